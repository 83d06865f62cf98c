#pragma once

#include "document/text_finder.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qtui {

class ScintillaOriginalArea;

// The find and replace dialog over the original area, modeless as in the Windows editors: the
// user goes on editing with it open. It opens beside the area where the screen has room, and
// moves out of the way of a match found under it. How many matches the text holds is counted
// once the found match is shown, never while the user types.
class FindDialog : public QDialog {
    Q_OBJECT

public:
    FindDialog(ScintillaOriginalArea& area, QWidget* parent);

    // Opened for finding, or with the replace row and buttons; the field takes the selection's
    // text when the selection lies on one line.
    void openFind();
    void openReplace();
    // The next match of what was last sought (F3, Shift+F3); opens the dialog when nothing was.
    void findAgain(bool upward);

private:
    void openAs(bool replacing);
    document::FindRequest request(bool upward) const;
    void remember();
    void findNext();
    void replace();
    void replaceAll();
    void report(document::TextFinder::Outcome outcome, bool upward);
    void countLater();
    void showCount();
    void clearMatch();

    ScintillaOriginalArea& m_area;
    document::TextFinder m_finder;
    QComboBox* m_what = nullptr;
    QLabel* m_withLabel = nullptr;
    QLineEdit* m_with = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QRadioButton* m_up = nullptr;
    QRadioButton* m_down = nullptr;
    QPushButton* m_findNext = nullptr;
    QPushButton* m_replace = nullptr;
    QPushButton* m_replaceAll = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_count = nullptr;
    // Raised by every find; a count asked for by an older one is not shown.
    int m_generation = 0;
    // Opened for replacing, with its taller rows.
    bool m_replacing = false;
};

} // namespace qtui
