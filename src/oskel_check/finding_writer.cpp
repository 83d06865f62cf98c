/*
 * Holds what the writers of the output formats share: the choice of a writer by format, and the
 * text gathered in m_out on its way to standard output. flushIfLong() sends it once it has reached
 * kHeld characters; anything shorter waits for a flush().
 */
#include "oskel_check/finding_writer.h"

#include "app/file_version.h"
#include "check/finding_extent.h"
#include "data/data_file.h"
#include "data/item_files.h"
#include "oskel_check/console_text.h"
#include "oskel_check/github_writer.h"
#include "oskel_check/json_writer.h"
#include "oskel_check/sarif_writer.h"
#include "oskel_check/shown_path.h"
#include "oskel_check/text_writer.h"

using namespace Qt::StringLiterals;

namespace oskelcheck {

namespace {

// How many characters are written at once: a few hundred findings.
constexpr qsizetype kHeld = qsizetype(1) << 15;

} // namespace

std::optional<Format> formatNamed(QStringView name)
{
    // Names match exactly, case included: "JSON" gives nothing, and the caller has to deal with
    // that.
    if (name == u"text")
        return Format::Text;
    if (name == u"json")
        return Format::Json;
    if (name == u"sarif")
        return Format::Sarif;
    if (name == u"github")
        return Format::Github;
    return std::nullopt;
}

std::unique_ptr<FindingWriter> FindingWriter::make(Format format, const RunFacts& facts)
{
    switch (format) {
    case Format::Json:
        return std::make_unique<JsonWriter>(facts);
    case Format::Sarif:
        return std::make_unique<SarifWriter>(facts);
    case Format::Github:
        return std::make_unique<GithubWriter>(facts);
    // Text leaves the switch for the return below it, so every path yields a writer; without a
    // default, a compiler can warn of a format added but not handled.
    case Format::Text:
        break;
    }
    return std::make_unique<TextWriter>(facts);
}

FindingWriter::FindingWriter(const RunFacts& facts, Reader reader)
    : m_facts(facts), m_reader(reader), m_lines(facts.text)
{
}

QString FindingWriter::toolVersion()
{
    return u"%1.%2.%3.%4"_s.arg(app::kFileVersion.major)
        .arg(app::kFileVersion.minor)
        .arg(app::kFileVersion.build)
        .arg(app::kFileVersion.revision);
}

QStringList FindingWriter::filesRead()
{
    QStringList files{data::kScriptDatabaseFile, data::kSkillTableFile};
    for (const QLatin1StringView file : data::kItemFiles)
        files.append(file);
    return files;
}

QString FindingWriter::shown(const QString& fileName) const
{
    return shownPath(m_facts.folderArgument, fileName);
}

int FindingWriter::endColumn(const check::Finding& finding)
{
    // The column is worked out from the finding's own line, so m_lines has to hold the text the
    // finding was made from.
    return check::endColumn(finding, m_lines.line(finding.line));
}

void FindingWriter::flushIfLong()
{
    if (m_out.size() >= kHeld)
        flush();
}

void FindingWriter::flush()
{
    // On Windows a redirected stream gets the console's code page for a person, but UTF-8 for a
    // program.
    if (m_reader == Reader::Person)
        writeText(stdout, m_out);
    else
        writeUtf8Text(stdout, m_out);
    // Emptied without giving up its memory, which the next piece fills again; clear() would free
    // it.
    m_out.truncate(0);
}

} // namespace oskelcheck
