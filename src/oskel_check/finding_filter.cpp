#include "oskel_check/finding_filter.h"

using namespace Qt::StringLiterals;

namespace oskelcheck {

bool FindingFilter::shows(const check::Finding& finding)
{
    const check::Severity severity = check::severityOf(finding.kind);
    // Errors come first in Severity: what is below the least one asked for comes after it.
    bool shown = severity <= m_least;
    if (shown && severity == check::Severity::Note && !m_all)
        shown = ++m_found[size_t(finding.kind)] <= kNotesShown;
    if (!shown)
        ++m_leftOut;
    return shown;
}

QStringList FindingFilter::foldedLines(check::Language language) const
{
    QStringList lines;
    for (size_t index = 0; index < m_found.size(); ++index) {
        const int folded = m_found[index] - kNotesShown;
        if (folded <= 0)
            continue;
        const auto kind = check::Kind(index);
        const QString text =
            language == check::Language::Japanese
                ? u"同じ種類の情報が他に %1 件あります (--all で全て表示します)"_s.arg(folded)
                : u"%1 more like this (--all shows them)"_s.arg(folded);
        lines.append(u"%1: %2: %3"_s.arg(check::severityName(check::severityOf(kind)),
                                         check::kindName(kind), text));
    }
    return lines;
}

} // namespace oskelcheck
