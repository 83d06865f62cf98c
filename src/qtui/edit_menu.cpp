/*
 * Binds menu actions to the two text areas and keeps their enabled states in step with them. Focus
 * changes set m_onTestArea, and that one flag decides both where a triggered command goes and
 * whose state updateStates reads. Signals from the editor, the test area and the clipboard all end
 * in updateStates, which works everything out afresh instead of tracking single changes. Find and
 * replace go through one FindDialog built on demand, while going to a line builds a new dialog
 * each time. The line-number action drives the margin and, once useSettings has supplied a store,
 * records the choice there.
 */
#include "qtui/edit_menu.h"

#include "qtui/find_dialog.h"
#include "qtui/go_to_line_dialog.h"
#include "qtui/scintilla_original_area.h"
#include "qtui/window_settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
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
    // One command on whichever text area it acts on.
    const auto command = [&](const QString& name, auto onOriginal, auto onTest) {
        QAction* action = actionFor(name);
        // The inner lambda outlives this function, so it captures the editor and the two handlers
        // by value. The flag is read when the action is triggered, not when it is connected, so
        // one connection serves both areas.
        connect(action, &QAction::triggered, this, [this, editor, onOriginal, onTest] {
            if (m_onTestArea)
                onTest(m_testArea);
            else
                onOriginal(editor);
        });
        return action;
    };
    m_undo = command(
        u"mnuEditUndo"_s, [](QsciScintilla* e) { e->undo(); },
        [](QPlainTextEdit* t) { t->undo(); });
    m_redo = command(
        u"mnuEditRedo"_s, [](QsciScintilla* e) { e->redo(); },
        [](QPlainTextEdit* t) { t->redo(); });
    m_cut = command(
        u"mnuEditCut"_s, [](QsciScintilla* e) { e->cut(); }, [](QPlainTextEdit* t) { t->cut(); });
    m_copy = command(
        u"mnuEditCopy"_s, [](QsciScintilla* e) { e->copy(); },
        [](QPlainTextEdit* t) { t->copy(); });
    m_paste = command(
        u"mnuEditPaste"_s, [](QsciScintilla* e) { e->paste(); },
        [](QPlainTextEdit* t) { t->paste(); });
    // The selection, or the character after the caret should the selection have gone since the
    // states were last followed: the key never does nothing.
    m_delete = command(
        u"mnuEditDelete"_s,
        [](QsciScintilla* e) { e->SendScintilla(QsciScintillaBase::SCI_CLEAR); },
        [](QPlainTextEdit* t) { t->textCursor().removeSelectedText(); });
    // The returned action is not kept, because updateStates never enables or disables this one.
    command(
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

// A menu or a dialog taking the focus leaves the target as it was.
void EditMenu::followFocus(QWidget* now)
{
    // A null widget means that the application has lost the focus. The find dialog is a window of
    // its own, so working in it does not change the target either.
    if (!now || now->window() != m_window)
        return;
    // Any other widget of the main window, not just the editor, switches the target back to the
    // original area.
    m_onTestArea = now == m_testArea;
    updateStates();
}

// Reads the current state of the target area alone, so it can be called at any time and in any
// order once the actions exist.
void EditMenu::updateStates()
{
    bool undo = false, redo = false, selection = false, paste = false;
    if (m_onTestArea) {
        undo = m_testArea->document()->isUndoAvailable();
        redo = m_testArea->document()->isRedoAvailable();
        selection = m_testArea->textCursor().hasSelection();
        // The cached clipboard flag is used here, so this frequent path does not query the
        // clipboard.
        paste = m_clipboardHasText && !m_testArea->isReadOnly();
    } else {
        const QsciScintilla* editor = m_area.editor();
        undo = editor->isUndoAvailable();
        redo = editor->isRedoAvailable();
        selection = editor->hasSelectedText();
        paste = m_clipboardHasText && !editor->isReadOnly();
    }
    m_undo->setEnabled(undo);
    m_redo->setEnabled(redo);
    m_cut->setEnabled(selection);
    m_copy->setEnabled(selection);
    m_delete->setEnabled(selection);
    m_paste->setEnabled(paste);
}

void EditMenu::goToLine()
{
    // caretLine counts from 0 and the dialog from 1: a caret on the first line gives 0 + 1 = 1.
    auto* dialog = new GoToLineDialog(m_area.caretLine() + 1, m_area.lineCount(), m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open returns at once, so the jump has to wait for accepted. WA_DeleteOnClose deletes the
    // dialog through a deferred event, so its line number can still be read here.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        document::TextFinder(m_area).goToLine(dialog->lineNumber());
        m_area.setFocus();
    });
    dialog->open();
}

} // namespace qtui
