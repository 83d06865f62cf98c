#include "qtui/edit_menu.h"

#include "qtui/dialog_places.h"
#include "qtui/find_dialog.h"
#include "qtui/go_to_line_dialog.h"
#include "qtui/scintilla_original_area.h"
#include "qtui/window_settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <Qsci/qsciscintilla.h>

using namespace Qt::StringLiterals;

namespace qtui {

EditMenu::EditMenu(QWidget* window, ScintillaOriginalArea& area, QPlainTextEdit* testArea,
                   const ActionFor& actionFor)
    : QObject(window), m_window(window), m_area(area), m_testArea(testArea)
{
    // Must come before the first updateStates, which dereferences the action pointers set here. It
    // also uses each action that actionFor returns without a null check, so every name asked for
    // has to exist.
    connectCommands(actionFor);

    // The signal covers the whole application, so followFocus has to sort out widgets of other
    // windows.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { followFocus(now); });
    QsciScintilla* editor = m_area.editor();
    connect(editor, &QsciScintilla::selectionChanged, this, &EditMenu::updateStates);
    connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, &EditMenu::updateStates);
    connect(&m_area, &ui::OriginalArea::textChanged, this, &EditMenu::updateStates);
    connect(m_testArea, &QPlainTextEdit::undoAvailable, this, &EditMenu::updateStates);
    connect(m_testArea, &QPlainTextEdit::redoAvailable, this, &EditMenu::updateStates);
    connect(m_testArea, &QPlainTextEdit::copyAvailable, this, &EditMenu::updateStates);
    // The clipboard is asked only when it changes or the menu opens, never at start-up: on some
    // systems each question is a round trip to another program, and the states follow every
    // keystroke. Until it is first asked, 貼り付け is offered.
    const auto followClipboard = [this] {
        m_clipboardHasText = !QGuiApplication::clipboard()->text().isEmpty();
        updateStates();
    };
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, followClipboard);
    if (QMenu* menu = actionFor(u"mnuEdit"_s)->menu())
        connect(menu, &QMenu::aboutToShow, this, followClipboard);
    // No signal has fired yet, so the states are set once by hand.
    updateStates();
}

void EditMenu::connectCommands(const ActionFor& actionFor)
{
    QsciScintilla* editor = m_area.editor();
    // A command that changes text acts on the control with the focus alone. With a list, a
    // picker or a button there, the original area may still hold a selection (the header a
    // pick located), and a Delete or a Ctrl+V that reached the window is not meant for it.
    const auto editing = [&](const QString& name, auto onOriginal, auto onTest, auto onBox) {
        QAction* action = actionFor(name);
        connect(action, &QAction::triggered, this, [this, editor, onOriginal, onTest, onBox] {
            switch (m_editing) {
            case Editing::OriginalArea:
                onOriginal(editor);
                break;
            case Editing::TestArea:
                onTest(m_testArea);
                break;
            case Editing::ValueBox:
                if (m_valueBox)
                    onBox(m_valueBox.data());
                break;
            case Editing::Nothing:
                break;
            }
        });
        return action;
    };
    // One that only takes from a text area, on whichever it acts on.
    const auto taking = [&](const QString& name, auto onOriginal, auto onTest) {
        QAction* action = actionFor(name);
        connect(action, &QAction::triggered, this, [this, editor, onOriginal, onTest] {
            if (m_onTestArea)
                onTest(m_testArea);
            else
                onOriginal(editor);
        });
        return action;
    };
    m_undo = editing(
        u"mnuEditUndo"_s, [](QsciScintilla* e) { e->undo(); }, [](QPlainTextEdit* t) { t->undo(); },
        [](QLineEdit* b) { b->undo(); });
    m_redo = editing(
        u"mnuEditRedo"_s, [](QsciScintilla* e) { e->redo(); }, [](QPlainTextEdit* t) { t->redo(); },
        [](QLineEdit* b) { b->redo(); });
    m_cut = editing(
        u"mnuEditCut"_s, [](QsciScintilla* e) { e->cut(); }, [](QPlainTextEdit* t) { t->cut(); },
        [](QLineEdit* b) { b->cut(); });
    m_copy = taking(
        u"mnuEditCopy"_s, [](QsciScintilla* e) { e->copy(); },
        [](QPlainTextEdit* t) { t->copy(); });
    m_paste = editing(
        u"mnuEditPaste"_s, [](QsciScintilla* e) { e->paste(); },
        [](QPlainTextEdit* t) { t->paste(); }, [](QLineEdit* b) { b->paste(); });
    // The selection, or the character after the caret should the selection have gone since the
    // states were last followed: the key never does nothing.
    m_delete = editing(
        u"mnuEditDelete"_s,
        [](QsciScintilla* e) { e->SendScintilla(QsciScintillaBase::SCI_CLEAR); },
        [](QPlainTextEdit* t) { t->textCursor().removeSelectedText(); },
        [](QLineEdit* b) { b->del(); });
    taking(
        u"mnuEditSelectAll"_s, [](QsciScintilla* e) { e->selectAll(); },
        [](QPlainTextEdit* t) { t->selectAll(); });

    connect(actionFor(u"mnuEditFind"_s), &QAction::triggered, this, [this] { find()->openFind(); });
    connect(actionFor(u"mnuEditFindNext"_s), &QAction::triggered, this,
            [this] { find()->findAgain(false); });
    connect(actionFor(u"mnuEditFindPrevious"_s), &QAction::triggered, this,
            [this] { find()->findAgain(true); });
    connect(actionFor(u"mnuEditReplace"_s), &QAction::triggered, this,
            [this] { find()->openReplace(); });
    connect(actionFor(u"mnuEditGoTo"_s), &QAction::triggered, this, &EditMenu::goToLine);
    m_lineNumbers = actionFor(u"mnuEditLineNumbers"_s);
    m_lineNumbers->setCheckable(true);
    connect(m_lineNumbers, &QAction::toggled, this, &EditMenu::showLineNumbers);
}

// Built when first asked for, so that start-up does not wait for a dialog it may never show.
FindDialog* EditMenu::find()
{
    if (!m_find)
        m_find = new FindDialog(m_area, m_window);
    return m_find;
}

void EditMenu::useSettings(WindowSettings* settings)
{
    // setChecked may emit toggled, which runs showLineNumbers. With the pointer cleared first,
    // that call changes the margin but writes nothing, neither to the old store nor back to the
    // new one. A null argument unchecks the action and leaves later choices unrecorded.
    m_settings = nullptr;
    m_lineNumbers->setChecked(settings && settings->lineNumbers());
    m_settings = settings;
}

void EditMenu::showLineNumbers(bool shown)
{
    m_area.setLineNumbersShown(shown);
    if (m_settings)
        m_settings->setLineNumbers(shown);
}

// A menu, a dialog or another program taking the focus leaves the targets as they were; so
// does the menu bar, which has the keys for a moment after Alt, or after Escape closes one of
// its menus. The window active with no control in the focus takes the keys itself, and holds
// nothing to edit.
void EditMenu::followFocus(QWidget* now)
{
    if (!now && QApplication::activeWindow() == m_window)
        now = m_window;
    if (!now || now->window() != m_window || qobject_cast<QMenuBar*>(now))
        return;
    for (const QMetaObject::Connection& followed : std::as_const(m_valueBoxFollowed))
        disconnect(followed);
    m_valueBoxFollowed.clear();
    m_valueBox = qobject_cast<QLineEdit*>(now);
    if (now == m_area.editor())
        m_editing = Editing::OriginalArea;
    else if (now == m_testArea)
        m_editing = Editing::TestArea;
    else if (m_valueBox) {
        m_editing = Editing::ValueBox;
        // Its own keys edit it without the entries; they must still be right when the menu
        // opens.
        m_valueBoxFollowed = {
            connect(m_valueBox, &QLineEdit::textChanged, this, &EditMenu::updateStates),
            connect(m_valueBox, &QLineEdit::selectionChanged, this, &EditMenu::updateStates)};
    } else
        m_editing = Editing::Nothing;
    m_onTestArea = now == m_testArea;
    updateStates();
}

void EditMenu::updateStates()
{
    const QsciScintilla* editor = m_area.editor();
    bool undo = false, redo = false, selection = false, paste = false;
    switch (m_editing) {
    case Editing::OriginalArea:
        undo = editor->isUndoAvailable();
        redo = editor->isRedoAvailable();
        selection = editor->hasSelectedText();
        paste = m_clipboardHasText && !editor->isReadOnly();
        break;
    case Editing::TestArea:
        undo = m_testArea->document()->isUndoAvailable();
        redo = m_testArea->document()->isRedoAvailable();
        selection = m_testArea->textCursor().hasSelection();
        paste = m_clipboardHasText && !m_testArea->isReadOnly();
        break;
    case Editing::ValueBox:
        if (m_valueBox) {
            undo = m_valueBox->isUndoAvailable();
            redo = m_valueBox->isRedoAvailable();
            selection = m_valueBox->hasSelectedText();
            paste = m_clipboardHasText && !m_valueBox->isReadOnly();
        }
        break;
    case Editing::Nothing:
        break;
    }
    m_undo->setEnabled(undo);
    m_redo->setEnabled(redo);
    m_cut->setEnabled(selection);
    m_delete->setEnabled(selection);
    m_paste->setEnabled(paste);
    m_copy->setEnabled(m_onTestArea ? m_testArea->textCursor().hasSelection()
                                    : editor->hasSelectedText());
}

void EditMenu::goToLine()
{
    auto* dialog = new GoToLineDialog(m_area.caretLine() + 1, m_area.lineCount(), m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        document::TextFinder(m_area).goToLine(dialog->lineNumber());
        m_area.setFocus();
    });
    dialog->open();
    const QRect area = onScreen(m_area.editor());
    placeBeside(dialog, {area, matchLines(area, selectionOnScreen(m_area.editor()))});
}

} // namespace qtui
