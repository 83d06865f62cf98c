#include "qtui/choice_list_widget.h"

#include "qtui/list_control_model.h"

#include <QMouseEvent>

namespace qtui {

ChoiceListWidget::ChoiceListWidget(QWidget* parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line of the same font: the view never measures rows one by one, which
    // keeps filling a list of thousands of items linear.
    setUniformItemSizes(true);
}

void ChoiceListWidget::showRowsOf(const ui::ListControl& control)
{
    m_rows = new ListControlModel(control, this);
    setModel(m_rows);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_showing && current.isValid())
                    emit chosen(current.row());
            });
}

void ChoiceListWidget::takeNewRows()
{
    if (m_rows)
        m_rows->takeNewRows();
}

int ChoiceListWidget::count() const
{
    return m_rows ? m_rows->rowCount() : 0;
}

int ChoiceListWidget::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

QModelIndex ChoiceListWidget::rowIndex(int row) const
{
    return m_rows ? m_rows->index(row, 0) : QModelIndex();
}

QString ChoiceListWidget::rowText(int row) const
{
    return rowIndex(row).data().toString();
}

QRect ChoiceListWidget::visualRowRect(int row) const
{
    return visualRect(rowIndex(row));
}

void ChoiceListWidget::scrollToRow(int row)
{
    scrollTo(rowIndex(row));
}

// Through the view's own setCurrentIndex() (not its selection model's), so the view knows that
// its current row was set: otherwise it would make its first row current when it gets the focus
// (as the item list does when the window opens), which would count as the user's pick.
void ChoiceListWidget::showRow(int row)
{
    m_showing = true;
    if (row < 0) {
        setCurrentIndex(QModelIndex());
        clearSelection();
    } else if (row != currentRow() || !selectionModel()->isSelected(rowIndex(row))) {
        setCurrentIndex(rowIndex(row));
    }
    if (row >= 0)
        scrollToRow(row);
    m_showing = false;
}

void ChoiceListWidget::mousePressEvent(QMouseEvent* event)
{
    const int before = currentRow();
    QListView::mousePressEvent(event);
    // A click on the row that was chosen already moves nothing, yet it is a choice.
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && pressed.isValid() && pressed.row() == before &&
        currentRow() == before)
        emit chosen(before);
}

// Qt 6.4's list view tells screen readers that its new current row has the focus whether the
// view has the focus or not. The id strip List1, whose row follows each pick in the item list
// and which the keyboard never reaches, took the reader's focus from the list the user picks
// in; only the view with the focus says so.
void ChoiceListWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (hasFocus())
        QListView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

} // namespace qtui
