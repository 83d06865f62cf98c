/*
 * Decides finding by finding what is written and counts what is not. Each call of shows() changes
 * the counts, so it is to be called once for a finding, and the folded numbers are complete only
 * after the last one.
 */
#include "oskel_check/finding_filter.h"

using namespace Qt::StringLiterals;

namespace oskelcheck {

bool FindingFilter::shows(const check::Finding& finding)
{
    const check::Severity severity = check::severityOf(finding.kind);
    // Errors come first in Severity: what is below the least one asked for comes after it.
    bool shown = severity <= m_least;
    // The count goes on past the limit: the 101st note of a kind makes it 101 and is left out.
    // Notes hidden by severity, or all notes under m_all, are not counted here, so folded() does
    // not report them.
    if (shown && severity == check::Severity::Note && !m_all)
        shown = ++m_found[size_t(finding.kind)] <= kNotesShown;
    if (!shown)
        ++m_leftOut;
    return shown;
}

QList<FindingFilter::Folded> FindingFilter::folded() const
{
    QList<Folded> folded;
    for (size_t index = 0; index < m_found.size(); ++index)
        if (m_found[index] > kNotesShown)
            folded.append({check::Kind(index), m_found[index] - kNotesShown});
    return folded;
}

QString FindingFilter::foldedMessage(int count, check::Language language)
{
    return language == check::Language::Japanese
               ? u"同じ種類の情報が他に %1 件あります (--all で全て表示します)"_s.arg(count)
               : u"%1 more like this (--all shows them)"_s.arg(count);
}

QStringList FindingFilter::foldedLines(check::Language language) const
{
    QStringList lines;
    for (const Folded& folded : folded())
        lines.append(u"%1: %2: %3"_s.arg(check::severityName(check::severityOf(folded.kind)),
                                         check::kindName(folded.kind),
                                         foldedMessage(folded.count, language)));
    return lines;
}

} // namespace oskelcheck
