#pragma once

#include <QListWidget>

namespace qtui {

// A list box that reports each choice of the user once: a click on a row (also on the row
// already chosen) or a move by the keyboard. Rows set by code are not choices.
class ChoiceListWidget : public QListWidget {
    Q_OBJECT

public:
    explicit ChoiceListWidget(QWidget* parent = nullptr);

    // Shows `row` (-1: none) as the chosen row, scrolled into view, without reporting it.
    void showRow(int row);

signals:
    void chosen(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool m_showing = false;
};

} // namespace qtui
