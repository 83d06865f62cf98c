/*
 * Writes a SARIF 2.1.0 log with a single run in it, as text put together by hand in
 * FindingWriter's buffer. begin() writes what comes before the findings: the tool with its rules,
 * the same rules in the other language, and the files read; it leaves the results array open.
 * write() adds one result each time, and end() closes the array and reports the folded notes.
 * Results point back by number at the rules and at the files, so the order in which begin() writes
 * those must agree with ruleIndex() and with the fixed index of the database.
 */
#include "oskel_check/sarif_writer.h"

#include "data/data_file.h"
#include "oskel_check/json_text.h"
#include "oskel_check/kind_description.h"
#include "oskel_check/shown_path.h"

#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace oskelcheck {

namespace {

// The tool's own, and its translations', made once for this program: a translation names the
// component it translates by this.
constexpr QStringView kDriverGuid = u"453d4fa2-ea1a-48d6-a5b3-5072a70dca46";
constexpr QStringView kJapaneseGuid = u"dc29224f-e79f-4309-8f84-186c3c5b4ce8";
constexpr QStringView kEnglishGuid = u"c214208d-2c5c-4760-a81f-912ad2d9a7e0";

QStringView languageTag(check::Language language)
{
    return language == check::Language::Japanese ? u"ja-JP" : u"en-US";
}

QStringView levelOf(check::Kind kind)
{
    switch (check::severityOf(kind)) {
    case check::Severity::Error:
        return u"error";
    case check::Severity::Warning:
        return u"warning";
    case check::Severity::Note:
        break;
    }
    return u"note";
}

// The rules stand in the order of the kinds; a second code is reported under the rule of the
// unreadable bytes, as the text names it.
int ruleIndex(check::Kind kind)
{
    // The result is a position in the array that appendRules() fills from namedKinds(), which
    // starts at kind 0 and skips none, so the enum value serves as the index: the kind with value
    // 3 is rules[3].
    return kind == check::Kind::SecondCode ? int(check::Kind::UnreadableBytes) : int(kind);
}

} // namespace

SarifWriter::SarifWriter(const RunFacts& facts)
    : FindingWriter(facts, Reader::Program),
      m_databaseUri(fileUri(facts.folderArgument, facts.folder, data::kScriptDatabaseFile))
{
}

// Gives the URI of a file in the folder as it was typed. An absolute folder, or one that names a
// drive even where Qt counts it as relative, becomes a file: URL built from `folder`; otherwise
// the URI stays a relative reference, independent of where the folder lies on this machine.
QString SarifWriter::fileUri(const QString& folderArgument, const QString& folder,
                             const QString& fileName)
{
    const QString typed = QDir::fromNativeSeparators(folderArgument);
    if (!QDir::isRelativePath(typed) || namesADrive(typed))
        return QUrl::fromLocalFile(QDir(folder).filePath(fileName)).toString(QUrl::FullyEncoded);
    // Typed `data` and file `a.txt` give data/a.txt, `data/` gives the same, and an empty folder
    // gives a.txt alone, without a leading slash that would make it absolute.
    QString path = typed;
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    path += fileName;
    // A colon in the first segment would read as a scheme.
    if (path.section(u'/', 0, 0).contains(u':'))
        path.prepend(u"./"_s);
    // DecodedMode takes a percent sign in the name literally, and toString() then encodes it: a
    // folder `my 100%` becomes my%20100%25 instead of being read as a broken escape.
    QUrl url;
    url.setPath(path, QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

// Writes the rules array without a comma after it. begin() calls it once for each language, and
// both calls walk namedKinds(), so a rule and its translation have the same id and the same
// position.
void SarifWriter::appendRules(check::Language language, bool translation)
{
    QString& o = out();
    o.append(u"\"rules\": ["_s);
    bool first = true;
    for (const check::Kind kind : namedKinds()) {
        o.append(first ? u"\n     {\"id\": \""_s : u",\n     {\"id\": \""_s);
        first = false;
        o.append(check::kindName(kind)).append(u"\", \"shortDescription\": {\"text\": "_s);
        appendJsonString(o, kindDescription(kind, language));
        // A translation holds the texts alone.
        if (translation)
            o.append(u"}}"_s);
        else
            o.append(u"}, \"defaultConfiguration\": {\"level\": \""_s)
                .append(levelOf(kind))
                .append(u"\"}}"_s);
    }
    o.append(u"]"_s);
}

void SarifWriter::begin()
{
    const check::Language language = facts().language;
    const check::Language other = language == check::Language::Japanese ? check::Language::English
                                                                        : check::Language::Japanese;
    QString& o = out();
    o.append(u"{\"$schema\": \"https://docs.oasis-open.org/sarif/sarif/v2.1.0/os/schemas/"
             u"sarif-schema-2.1.0.json\",\n \"version\": \"2.1.0\",\n \"runs\": [{\n"
             u"  \"tool\": {\"driver\": {\"name\": \"oskel_check\", \"guid\": \""_s)
        .append(kDriverGuid)
        .append(u"\", \"version\": "_s);
    appendJsonString(o, toolVersion());
    o.append(u", \"language\": \""_s).append(languageTag(language)).append(u"\",\n    "_s);
    appendRules(language, false);
    o.append(u"}},\n  \"language\": \""_s)
        .append(languageTag(language))
        .append(u"\",\n  \"columnKind\": \"utf16CodeUnits\",\n"
                u"  \"translations\": [{\"name\": \"oskel_check\", \"guid\": \""_s)
        .append(other == check::Language::Japanese ? kJapaneseGuid : kEnglishGuid)
        .append(u"\", \"language\": \""_s)
        .append(languageTag(other))
        .append(u"\", \"contents\": [\"localizedData\"],\n    \"associatedComponent\": "
                u"{\"name\": \"oskel_check\", \"guid\": \""_s)
        .append(kDriverGuid)
        .append(u"\"},\n    \"translationMetadata\": {\"name\": \""_s)
        .append(other == check::Language::Japanese ? u"oskel_check 日本語"_s
                                                   : u"oskel_check in English"_s)
        .append(u"\"},\n    "_s);
    appendRules(other, true);
    o.append(u"}],\n  \"artifacts\": ["_s);
    // The database has to come first here, since write() refers to it as index 0.
    const QStringList files = filesRead();
    for (qsizetype i = 0; i < files.size(); ++i) {
        o.append(i > 0 ? u",\n   {\"location\": {\"uri\": "_s
                       : u"\n   {\"location\": {\"uri\": "_s);
        appendJsonString(o, fileUri(facts().folderArgument, facts().folder, files[i]));
        o.append(u"}}"_s);
    }
    o.append(u"],\n  \"results\": ["_s);
}

void SarifWriter::write(const check::Finding& finding)
{
    QString& o = out();
    o.append(m_first ? u"\n   {\"ruleId\": \""_s : u",\n   {\"ruleId\": \""_s);
    m_first = false;
    o.append(check::kindName(finding.kind))
        .append(u"\", \"ruleIndex\": "_s)
        .append(QString::number(ruleIndex(finding.kind)))
        .append(u", \"level\": \""_s)
        .append(levelOf(finding.kind))
        .append(u"\", \"message\": {\"text\": "_s);
    appendJsonString(o, check::message(finding, facts().language));
    o.append(u"},\n    \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": "_s);
    appendJsonString(o, m_databaseUri);
    o.append(u", \"index\": 0}, \"region\": {\"startLine\": "_s)
        .append(QString::number(finding.line))
        .append(u", \"startColumn\": "_s)
        .append(QString::number(finding.column))
        .append(u", \"endColumn\": "_s)
        .append(QString::number(endColumn(finding)))
        .append(u"}}}]}"_s);
    flushIfLong();
}

void SarifWriter::end(const FindingFilter& filter)
{
    QString& o = out();
    o.append(m_first ? u"],\n"_s : u"\n  ],\n"_s);
    // Written whether or not there were findings: errors in the database do not make the run
    // itself a failed one.
    o.append(u"  \"invocations\": [{\"executionSuccessful\": true"_s);
    const QList<FindingFilter::Folded> folded = filter.folded();
    // Folded notes are reported as notifications of the run, not as results, as each entry stands
    // for a number of findings and has no line to point at; without them the property is left out.
    if (!folded.isEmpty()) {
        o.append(u", \"toolExecutionNotifications\": ["_s);
        for (qsizetype i = 0; i < folded.size(); ++i) {
            o.append(i > 0 ? u",\n    {\"level\": \""_s : u"\n    {\"level\": \""_s)
                .append(levelOf(folded[i].kind))
                .append(u"\", \"message\": {\"text\": "_s);
            appendJsonString(o, FindingFilter::foldedMessage(folded[i].count, facts().language));
            o.append(u"}, \"associatedRule\": {\"id\": \""_s)
                .append(check::kindName(folded[i].kind))
                .append(u"\", \"index\": "_s)
                .append(QString::number(ruleIndex(folded[i].kind)))
                .append(u"}}"_s);
        }
        o.append(u"]"_s);
    }
    o.append(u"}]\n }]}\n"_s);
    flush();
}

} // namespace oskelcheck
