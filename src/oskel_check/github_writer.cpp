#include "oskel_check/github_writer.h"

#include "data/data_file.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace oskelcheck {

namespace {

// A command's data ends at its line's end, and a "%" starts an escape there: both are escaped
// in a message. A property ends at "," and the properties at "::", so there those go too.
void appendEscaped(QString& out, QStringView text, bool property)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'%':
            out.append(u"%25"_s);
            break;
        case u'\r':
            out.append(u"%0D"_s);
            break;
        case u'\n':
            out.append(u"%0A"_s);
            break;
        case u':':
            out.append(property ? u"%3A"_s : u":"_s);
            break;
        case u',':
            out.append(property ? u"%2C"_s : u","_s);
            break;
        default:
            out.append(c);
            break;
        }
    }
}

QStringView commandOf(check::Severity severity)
{
    switch (severity) {
    case check::Severity::Error:
        return u"::error ";
    case check::Severity::Warning:
        return u"::warning ";
    case check::Severity::Note:
        break;
    }
    return u"::notice ";
}

} // namespace

// The file as the repository names it, with "/" also on Windows.
GithubWriter::GithubWriter(const RunFacts& facts) : FindingWriter(facts, Reader::Program)
{
    appendEscaped(m_file, QDir::fromNativeSeparators(shown(data::kScriptDatabaseFile)), true);
}

void GithubWriter::command(check::Kind kind, QStringView properties, QStringView message)
{
    QString& o = out();
    o.append(commandOf(check::severityOf(kind)))
        .append(u"file="_s)
        .append(m_file)
        .append(properties)
        .append(u",title="_s)
        .append(check::kindName(kind))
        .append(u"::"_s);
    appendEscaped(o, message, false);
    o.append(u'\n');
}

void GithubWriter::write(const check::Finding& finding)
{
    command(finding.kind, u",line=%1,col=%2"_s.arg(finding.line).arg(finding.column),
            check::message(finding, facts().language));
    flushIfLong();
}

void GithubWriter::end(const FindingFilter& filter)
{
    for (const FindingFilter::Folded& folded : filter.folded())
        command(folded.kind, {}, FindingFilter::foldedMessage(folded.count, facts().language));
    flush();
}

} // namespace oskelcheck
