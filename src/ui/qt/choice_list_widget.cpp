#include "ui/qt/choice_list_widget.h"

#include <QMouseEvent>

namespace qtui {

ChoiceListWidget::ChoiceListWidget(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of the same font: the view never measures rows one by one, which
    // keeps filling a list of thousands of items linear.
    setUniformItemSizes(true);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_showing && row >= 0)
            emit chosen(row);
    });
}

void ChoiceListWidget::showRow(int row)
{
    m_showing = true;
    if (row < 0) {
        setCurrentRow(-1);
        clearSelection();
    } else if (row != currentRow() || !item(row)->isSelected()) {
        setCurrentRow(row);
    }
    if (row >= 0)
        scrollToItem(item(row));
    m_showing = false;
}

// Qt makes the first row current when a list without a current row gets the focus (as the item
// list does when the window opens); that is no choice of the user, and the list keeps showing
// no row until the user picks one.
void ChoiceListWidget::focusInEvent(QFocusEvent* event)
{
    const bool hadCurrentRow = currentRow() >= 0;
    m_showing = true;
    QListWidget::focusInEvent(event);
    if (!hadCurrentRow && selectedItems().isEmpty())
        setCurrentRow(-1);
    m_showing = false;
}

void ChoiceListWidget::mousePressEvent(QMouseEvent* event)
{
    const int before = currentRow();
    QListWidget::mousePressEvent(event);
    // A click on the row that was chosen already moves nothing, yet it is a choice.
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && pressed.isValid() && pressed.row() == before &&
        currentRow() == before)
        emit chosen(before);
}

} // namespace qtui
