/*
 * Serves a check's findings to a view as a flat table. m_rows holds, for each row, the number of a
 * finding in m_findings, and the texts are made from that finding when the view asks for them.
 * Both setFindings() and sort() go through sortRows(), which rebuilds m_rows from the findings,
 * the sort column and the order. Sorting moves rows but not finding numbers, so FindingsWindow can
 * pass such a number to TextCheck for the finding's place.
 */
#include "qtui/findings_model.h"

#include "qtui/findings_window.h"

#include <QTimer>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace qtui {

void FindingsModel::setFindings(const QList<check::Finding>& findings)
{
    // The list of the check before is given back in an event of its own: hundreds of thousands
    // of texts freed are a pause of their own.
    if (m_retired.isEmpty() && !m_findings.isEmpty())
        QTimer::singleShot(0, this, [this] { m_retired = {}; });
    m_retired.append(m_findings);
    // A reset invalidates the view's current index, so FindingsWindow notes that row beforehand
    // and selects one again afterwards. m_rows has to be rebuilt before the reset ends, since its
    // numbers belong to the list being replaced.
    beginResetModel();
    // Shared with the check's own list until either changes.
    m_findings = findings;
    sortRows();
    endResetModel();
}

int FindingsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FindingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FindingsModel::data(const QModelIndex& index, int role) const
{
    const int finding = findingOf(index.row());
    if (finding < 0)
        return {};
    const check::Finding& f = m_findings[finding];
    if (role == Qt::TextAlignmentRole && index.column() == LineColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case LineColumn:
        return QString::number(f.line);
    case KindColumn:
        return severityText(check::severityOf(f.kind));
    case MessageColumn:
        return check::message(f);
    }
    return {};
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case LineColumn:
        return u"行"_s;
    case KindColumn:
        return u"種類"_s;
    case MessageColumn:
        return u"内容"_s;
    }
    return {};
}

void FindingsModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> findings;
    findings.reserve(before.size());
    // Read before sortRows(), while m_rows still tells which finding stood on each row.
    for (const QModelIndex& index : before)
        findings.append(findingOf(index.row()));
    m_sortColumn = column;
    m_order = order;
    sortRows();
    // The rows the view keeps (the current one) follow their findings.
    QList<int> rowOf(m_rows.size());
    // The inverse of m_rows: with m_rows {2, 0, 1}, finding 2 is on row 0, so rowOf becomes {1, 2,
    // 0}.
    for (int row = 0; row < m_rows.size(); ++row)
        rowOf[m_rows[row]] = row;
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(findings[i] < 0 ? QModelIndex()
                                     : index(rowOf[findings[i]], before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FindingsModel::sortRows()
{
    m_rows.resize(m_findings.size());
    std::iota(m_rows.begin(), m_rows.end(), 0);
    const auto line = [this](int i) { return m_findings[i].line; };
    switch (m_sortColumn) {
    case LineColumn:
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&line](int a, int b) { return line(a) < line(b); });
        break;
    case MessageColumn: {
        // Only when asked for: every message made once.
        QStringList messages;
        messages.reserve(m_findings.size());
        for (const check::Finding& f : std::as_const(m_findings))
            messages.append(check::message(f));
        // Compares the texts by their code units, not by a locale's order.
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&messages](int a, int b) { return messages[a] < messages[b]; });
        break;
    }
    default: {
        // The check gives its findings in the text's order: then the severities, each in that
        // order, in one pass, even for hundreds of thousands of them.
        const bool byLine = std::is_sorted(
            m_findings.cbegin(), m_findings.cend(),
            [](const check::Finding& a, const check::Finding& b) { return a.line < b.line; });
        if (byLine) {
            m_rows.clear();
            // A severity left out here would give its findings no row. The enum's values must also
            // rise in this order, or the key below would sort differently.
            for (const check::Severity severity :
                 {check::Severity::Error, check::Severity::Warning, check::Severity::Note})
                for (int i = 0; i < m_findings.size(); ++i)
                    if (check::severityOf(m_findings[i].kind) == severity)
                        m_rows.append(i);
            break;
        }
        const auto key = [this](int i) {
            return quint64(check::severityOf(m_findings[i].kind)) << 32 |
                   quint64(m_findings[i].line);
        };
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&key](int a, int b) { return key(a) < key(b); });
        break;
    }
    }
    // Turns the whole order round, ties included: findings on the same line come last one first.
    if (m_order == Qt::DescendingOrder)
        std::reverse(m_rows.begin(), m_rows.end());
}

} // namespace qtui
