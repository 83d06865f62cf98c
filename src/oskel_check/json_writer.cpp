/*
 * Writes one run as a single JSON object, piece by piece into the buffer that FindingWriter holds.
 * begin() opens the object and leaves the findings array open, write() adds one element each time,
 * and end() closes that array, adds the folded notes and closes the object, so the output parses
 * only once begin() and end() have run around the findings. Messages, file names and the version
 * go through appendJsonString(); kind and severity names are put between quotes as they are.
 */
#include "oskel_check/json_writer.h"

#include "data/data_file.h"
#include "oskel_check/json_text.h"

using namespace Qt::StringLiterals;

namespace oskelcheck {

JsonWriter::JsonWriter(const RunFacts& facts)
    : FindingWriter(facts, Reader::Program), m_file(shown(data::kScriptDatabaseFile))
{
}

void JsonWriter::begin()
{
    QString& o = out();
    o.append(u"{\"tool\": {\"name\": \"oskel_check\", \"version\": "_s);
    appendJsonString(o, toolVersion());
    o.append(u"},\n \"files\": ["_s);
    const QStringList files = filesRead();
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i > 0)
            o.append(u", "_s);
        appendJsonString(o, shown(files[i]));
    }
    o.append(u"],\n \"findings\": ["_s);
}

void JsonWriter::write(const check::Finding& finding)
{
    QString& o = out();
    // The comma goes before each element but the first, since write() cannot know whether another
    // finding follows.
    o.append(m_first ? u"\n  {\"file\": "_s : u",\n  {\"file\": "_s);
    m_first = false;
    appendJsonString(o, m_file);
    o.append(u", \"line\": "_s)
        .append(QString::number(finding.line))
        .append(u", \"column\": "_s)
        .append(QString::number(finding.column))
        .append(u", \"endColumn\": "_s)
        .append(QString::number(endColumn(finding)))
        .append(u", \"severity\": \""_s)
        .append(check::severityName(check::severityOf(finding.kind)))
        .append(u"\", \"kind\": \""_s)
        .append(check::kindName(finding.kind))
        .append(u"\", \"message\": "_s);
    appendJsonString(o, check::message(finding, facts().language));
    o.append(u'}');
    flushIfLong();
}

void JsonWriter::end(const FindingFilter& filter)
{
    QString& o = out();
    // With no finding written the bracket closes at once, giving []; otherwise it goes on a line
    // of its own.
    o.append(m_first ? u"],\n \"folded\": ["_s : u"\n ],\n \"folded\": ["_s);
    bool first = true;
    for (const FindingFilter::Folded& folded : filter.folded()) {
        o.append(first ? u"\n  {\"kind\": \""_s : u",\n  {\"kind\": \""_s);
        first = false;
        o.append(check::kindName(folded.kind))
            .append(u"\", \"severity\": \""_s)
            .append(check::severityName(check::severityOf(folded.kind)))
            .append(u"\", \"count\": "_s)
            .append(QString::number(folded.count))
            .append(u", \"message\": "_s);
        appendJsonString(o, FindingFilter::foldedMessage(folded.count, facts().language));
        o.append(u'}');
    }
    o.append(first ? u"]}\n"_s : u"\n ]}\n"_s);
    flush();
}

} // namespace oskelcheck
