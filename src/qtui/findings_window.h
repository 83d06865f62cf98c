#pragma once

#include "check/finding.h"
#include "ui/original_area.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeView;

namespace qtui {

class FindingsModel;
class ScintillaOriginalArea;
class TextCheck;

// "エラー", "警告", "情報".
QString severityText(check::Severity severity);

// "検査結果": the findings of the check of the original area's text (TextCheck), beside the main
// window and not in its way. Shown by a check the user asks for; while it is open, it takes the
// findings of every later check, the row the user stands on kept where its finding still is.
class FindingsWindow : public QDialog {
    Q_OBJECT

public:
    FindingsWindow(TextCheck& check, ScintillaOriginalArea& area, QWidget* parent = nullptr);

    // Checks the text as it stands now and shows the list when the check is done.
    void checkText();
    // Selects the next (+1) or previous (-1) finding of the list, in its order: after a check
    // the user asked for, the first (or the last). Findings whose text has been deleted since
    // are passed over.
    void step(int direction);

    QTreeView* list() const { return m_list; }
    FindingsModel* model() const { return m_model; }
    bool isChecking() const { return m_asked; }

signals:
    // The findings of a check are in the list.
    void checked();

private:
    struct Kept {
        check::Finding finding;
        ui::Utf8Range place;
        int row = -1;
    };
    void keepCurrentRow();
    void showFindings();
    int currentRow() const;
    void setCurrentRow(int row);
    // The row of the finding kept by keepCurrentRow() in the list as it is now filled, or -1.
    int keptRow() const;
    // Selects what the finding of `row` names in the original area, as it stands now; false
    // when its text is gone.
    bool jumpTo(int row);

    TextCheck& m_check;
    ScintillaOriginalArea& m_area;
    FindingsModel* m_model = nullptr;
    QTreeView* m_list = nullptr;
    QLabel* m_state = nullptr;
    QPushButton* m_again = nullptr;
    // The user asked for a check (F7, 再検査): its findings open the list and bring it forward.
    bool m_asked = false;
    // The text changed since the findings in the list were checked.
    bool m_changed = false;
    // No finding was gone to since the list was filled: F8 takes the first, not the second.
    bool m_fresh = false;
    Kept m_kept;
};

} // namespace qtui
