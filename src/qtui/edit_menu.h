#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace qtui {

class FindDialog;
class ScintillaOriginalArea;
class WindowSettings;

// The entries of the 編集 menu: undo, redo, cut, paste and delete on the text area or value
// box that has the focus, and on nothing (greyed, their keys doing nothing) while a list, a
// picker, a button or a checkbox has it; copy and select all on the text area that has or last
// had the focus, the original area when the test area has not; each enabled only while it can
// act. Find, replace and go to a line in the original area; and its line-number margin.
class EditMenu : public QObject {
    Q_OBJECT

public:
    using ActionFor = std::function<QAction*(const QString& name)>;

    EditMenu(QWidget* window, ScintillaOriginalArea& area, QPlainTextEdit* testArea,
             const ActionFor& actionFor);

    // Where the margin's choice is kept from now on; it takes the choice kept there.
    void useSettings(WindowSettings* settings);

    // The find and replace dialog, once the user has opened it; nullptr before.
    FindDialog* findDialog() const { return m_find; }

private:
    void connectCommands(const ActionFor& actionFor);
    void followFocus(QWidget* now);
    void updateStates();
    void goToLine();
    FindDialog* find();
    void showLineNumbers(bool shown);

    QWidget* m_window;
    ScintillaOriginalArea& m_area;
    QPlainTextEdit* m_testArea;
    FindDialog* m_find = nullptr;
    WindowSettings* m_settings = nullptr;
    // Where the commands that change text act: the control with the focus among the window's
    // widgets, when it holds text the user edits.
    enum class Editing { Nothing, OriginalArea, TestArea, ValueBox };
    Editing m_editing = Editing::Nothing;
    QPointer<QLineEdit> m_valueBox;
    QList<QMetaObject::Connection> m_valueBoxFollowed;
    // Where copy and select all take from: the test area while it has or last had the focus
    // among the window's widgets, else the original area.
    bool m_onTestArea = false;
    bool m_clipboardHasText = true;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_cut = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_lineNumbers = nullptr;
};

} // namespace qtui
