#pragma once

#include "check/database_checker.h"

#include <QDialog>

#include <thread>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class ListControl;
class OriginalArea;
} // namespace ui

namespace qtui {

// "検査結果": the findings of the check of the original area's text, beside the main window and
// not in its way. The check runs on a thread of its own over a copy of the text, so that the
// window answers while it runs; nothing in the text is changed by it.
class FindingsWindow : public QDialog {
    Q_OBJECT

public:
    // `itemHeaders`: the item list's headers (List1B).
    FindingsWindow(ui::OriginalArea& area, const ui::ListControl& itemHeaders,
                   QWidget* parent = nullptr);
    ~FindingsWindow() override;

    // Checks the text as it stands now and shows the list when the check is done.
    void checkText();
    // Puts the caret on the next (+1) or previous (-1) finding of the list, in its order.
    void step(int direction);

    QTreeWidget* list() const { return m_list; }
    bool isChecking() const { return m_checking; }

signals:
    // The findings of a check are in the list.
    void checked();

private:
    void showFindings(const QList<check::Finding>& findings);
    void jumpTo(const QTreeWidgetItem* item);

    ui::OriginalArea& m_area;
    const ui::ListControl& m_itemHeaders;
    const check::Vocabulary m_vocabulary;
    QTreeWidget* m_list = nullptr;
    QLabel* m_state = nullptr;
    QPushButton* m_again = nullptr;
    bool m_checking = false;
    // The text changed since it was copied for the check.
    bool m_changed = false;
    // A check started after another drops what the earlier one finds.
    int m_generation = 0;
    std::thread m_worker;
};

} // namespace qtui
