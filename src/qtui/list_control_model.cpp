/*
 * Reads row texts live from the control but reports a row count of its own, which after
 * construction changes only in takeNewRows, between the begin and end signals views rely on.
 */
#include "qtui/list_control_model.h"

#include "ui/list_control.h"

namespace qtui {

ListControlModel::ListControlModel(const ui::ListControl& control, QObject* parent)
    : QAbstractListModel(parent), m_control(control), m_rows(control.rowCount())
{
}

int ListControlModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant ListControlModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_control.row(index.row());
}

void ListControlModel::takeNewRows()
{
    const int rows = m_control.rowCount();
    if (rows <= m_rows)
        return;
    // Growing from 3 rows to 5 announces 3 to 4, both ends included.
    beginInsertRows({}, m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

} // namespace qtui
