/*
 * Keeps the rows and the selection, and raises the signals that handlers and widgets follow. Added
 * rows are reported at once, or together when a fill ends or a selection needs them.
 */
#include "ui/list_control.h"

namespace ui {

ListControl::ListControl(const QString& name, QObject* parent) : Control(name, parent) {}

void ListControl::addRow(const QString& text)
{
    m_rows.append(text);
    emit rowAdded(text);
    if (!m_filling)
        reportWaitingRows();
}

void ListControl::beginFill()
{
    m_filling = true;
}

void ListControl::endFill()
{
    m_filling = false;
    reportWaitingRows();
}

void ListControl::reportWaitingRows()
{
    // The count moves on before the signal, so a nested call cannot report the same rows twice.
    // With 3 reported of 5 rows, this raises rowsAdded(3, 2).
    const int first = m_reported;
    m_reported = rowCount();
    if (m_reported > first)
        emit rowsAdded(first, m_reported - first);
}

QString ListControl::currentText() const
{
    return m_selectedRow < 0 ? QString() : m_rows.at(m_selectedRow);
}

void ListControl::setSelectedRow(int row)
{
    Q_ASSERT(isValidRow(row));
    if (!isValidRow(row) || row == m_selectedRow)
        return;
    reportWaitingRows();
    m_selectedRow = row;
    emit changed();
    emit clicked();
}

void ListControl::choose(int row)
{
    Q_ASSERT(isValidRow(row));
    if (!isValidRow(row))
        return;
    reportWaitingRows();
    if (row != m_selectedRow) {
        m_selectedRow = row;
        emit changed();
    }
    emit clicked();
}

} // namespace ui
