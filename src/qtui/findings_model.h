#pragma once

#include "check/finding.h"

#include <QAbstractTableModel>
#include <QList>

namespace qtui {

// The rows of 検査結果: one per finding (行, 種類, 内容), in the order the user sorted them.
// A large database gives hundreds of thousands of findings, each checked again as the user
// types: the rows are the findings themselves, their texts made only for the rows in view.
class FindingsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { LineColumn, KindColumn, MessageColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // In place of the rows there were, sorted as the rows were last sorted.
    void setFindings(const QList<check::Finding>& findings);
    const QList<check::Finding>& findings() const { return m_findings; }
    // The finding's number (its place) of a row, or -1.
    int findingOf(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : -1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // By the line as a number; by the severity, then the line; by the message's text.
    void sort(int column, Qt::SortOrder order) override;

private:
    void sortRows();

    QList<check::Finding> m_findings;
    // The lists of the checks before, until they are given back.
    QList<QList<check::Finding>> m_retired;
    QList<int> m_rows;
    int m_sortColumn = KindColumn;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};

} // namespace qtui
