/*
 * Appends findings as prefixed lines to the inherited output, then the folded notes, and flushes
 * last.
 */
#include "oskel_check/text_writer.h"

#include "data/data_file.h"

namespace oskelcheck {

TextWriter::TextWriter(const RunFacts& facts)
    : FindingWriter(facts, Reader::Person), m_prefix(shown(data::kScriptDatabaseFile) + u':')
{
}

void TextWriter::write(const check::Finding& finding)
{
    out().append(m_prefix);
    check::appendFinding(out(), finding, facts().language);
    out().append(u'\n');
    flushIfLong();
}

void TextWriter::end(const FindingFilter& filter)
{
    // A finding's position follows the prefix's colon directly; a folded line gets a space there
    // instead.
    for (const QString& line : filter.foldedLines(facts().language))
        out().append(m_prefix).append(u' ').append(line).append(u'\n');
    flush();
}

} // namespace oskelcheck
