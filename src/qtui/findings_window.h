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
} // namespace ui

namespace qtui {

class FindingPlaces;
class ScintillaOriginalArea;

// "検査結果": the findings of the check of the original area's text, beside the main window and
// not in its way. The check runs on a thread of its own over a copy of the text, so that the
// window answers while it runs; nothing in the text is changed by it. Each finding's place is
// marked in the area, so that a jump finds it where the edits since have moved it.
class FindingsWindow : public QDialog {
    Q_OBJECT

public:
    // `itemHeaders`: the item list's headers (List1B).
    FindingsWindow(ScintillaOriginalArea& area, const ui::ListControl& itemHeaders,
                   QWidget* parent = nullptr);
    ~FindingsWindow() override;

    // Checks the text as it stands now and shows the list when the check is done.
    void checkText();
    // Selects the next (+1) or previous (-1) finding of the list, in its order: after a check,
    // the first (or the last). Findings whose text has been deleted since are passed over.
    void step(int direction);

    QTreeWidget* list() const { return m_list; }
    bool isChecking() const { return m_checking; }

signals:
    // The findings of a check are in the list.
    void checked();

private:
    void showFindings(const QList<check::Finding>& findings);
    // Selects what the finding names in the original area, as it stands now; false when its
    // text is gone.
    bool jumpTo(const QTreeWidgetItem* item);
    void markPlaces(const QList<check::Finding>& findings);

    ScintillaOriginalArea& m_area;
    FindingPlaces* m_places = nullptr;
    const ui::ListControl& m_itemHeaders;
    const check::Vocabulary m_vocabulary;
    QTreeWidget* m_list = nullptr;
    QLabel* m_state = nullptr;
    QPushButton* m_again = nullptr;
    bool m_checking = false;
    // The text changed since it was copied for the check.
    bool m_changed = false;
    // No finding was gone to since the list was filled: F8 takes the first, not the second.
    bool m_fresh = false;
    // A check started after another drops what the earlier one finds.
    int m_generation = 0;
    std::thread m_worker;
};

} // namespace qtui
