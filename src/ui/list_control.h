#pragma once

#include "ui/control.h"

#include <QStringList>

namespace ui {

// A list box or a drop-down picker: rows of text, one selected row (-1 for none) and the
// current text (the selected row's text, or "" for none).
//
// The Click rule the whole editing panel is built on:
//  - setSelectedRow() from code raises clicked() at once, before it returns, when the row
//    changes; setting the row the control already has raises nothing (so -1 on a control
//    without a selection raises nothing either);
//  - choose() is a choice by the user and raises clicked() even when the row is unchanged.
// Clicks nest: a handler may set other rows, whose Clicks run inside it.
class ListControl : public Control {
    Q_OBJECT

public:
    explicit ListControl(const QString& name, QObject* parent = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    const QStringList& rows() const { return m_rows; }
    QString row(int index) const { return m_rows.value(index); }
    void addRow(const QString& text);

    // A fill of many rows, such as the loading steps of start-up: between beginFill() and
    // endFill() every row still raises its rowAdded at once, but rowsAdded waits and reports all
    // the rows of the fill in one, so a bound widget takes them in one batch rather than one
    // model update per row. A selected row set during a fill reports the waiting rows first.
    void beginFill();
    void endFill();

    int selectedRow() const { return m_selectedRow; }
    QString currentText() const;

    // Rows outside -1 .. rowCount() - 1 are a programming error; they are refused.
    void setSelectedRow(int row);
    void choose(int row);

signals:
    void clicked();
    void rowAdded(const QString& text);
    // Rows first .. first + count - 1 were added at the end; what a widget follows.
    void rowsAdded(int first, int count);

private:
    bool isValidRow(int row) const { return row >= -1 && row < rowCount(); }
    void reportWaitingRows();

    QStringList m_rows;
    int m_selectedRow = -1;
    bool m_filling = false;
    int m_reported = 0; // rows already reported by rowsAdded
};

} // namespace ui
