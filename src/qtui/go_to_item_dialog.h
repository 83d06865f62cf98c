#pragma once

#include <QDialog>

class QLineEdit;

namespace ui {
class DazezerAv;
class MessageBoxes;
} // namespace ui

namespace qtui {

class ScintillaOriginalArea;

// アイテムへ移動: asks for an item's id or name, completing either from the item list's rows.
// It closes only on a text that names an item; on any other it says so and stays open.
class GoToItemDialog : public QDialog {
    Q_OBJECT

public:
    GoToItemDialog(const ui::DazezerAv& form, ui::MessageBoxes& messages, QWidget* parent);

    // The row of the item list named, once accepted.
    int itemRow() const { return m_row; }

    void accept() override;

private:
    const ui::DazezerAv& m_form;
    ui::MessageBoxes& m_messages;
    QLineEdit* m_typed = nullptr;
    int m_row = -1;
};

// Opens the dialog over `window`; once it is accepted, goes to the item (document::goToItem)
// and leaves the keyboard where the user goes on: in the original area at a located block, in
// the item list when the item was picked to write its first block.
void openGoToItem(QWidget* window, ui::DazezerAv& form, ScintillaOriginalArea& area,
                  QWidget* itemList);

} // namespace qtui
