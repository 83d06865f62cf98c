#pragma once

#include <QListView>

namespace ui {
class ListControl;
}

namespace qtui {

class ListControlModel;

// A list box that reports each choice of the user once: a click on a row (also on the row
// already chosen) or a move by the keyboard. Rows set by code are not choices.
//
// Its rows are read from the bound list control in place, through a model: the item list holds
// some twelve thousand rows, and an item object per row would cost more memory than the rows'
// texts themselves.
class ChoiceListWidget : public QListView {
    Q_OBJECT

public:
    explicit ChoiceListWidget(QWidget* parent = nullptr);

    // Shows the rows of `control` (which must outlive the widget) from now on.
    void showRowsOf(const ui::ListControl& control);
    // Takes in the rows the control has gained since.
    void takeNewRows();

    int count() const;
    int currentRow() const;
    QString rowText(int row) const;
    QRect visualRowRect(int row) const;
    void scrollToRow(int row);

    // Shows `row` (-1: none) as the chosen row, scrolled into view, without reporting it.
    void showRow(int row);

signals:
    void chosen(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    QModelIndex rowIndex(int row) const;

    ListControlModel* m_rows = nullptr;
    bool m_showing = false;
};

} // namespace qtui
