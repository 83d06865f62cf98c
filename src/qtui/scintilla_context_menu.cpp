/*
 * Builds the editor's right-click menu from one table of captions, editor functions and
 * availability tests. Once installed, each request for a menu builds a new one, so its enabled
 * entries match the editor at that moment. A chosen entry acts directly on the editor.
 */
#include "qtui/scintilla_context_menu.h"

#include "ui/texts.h"

#include <QMenu>
#include <Qsci/qsciscintilla.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

// A row with a caption must have `available` set, since it is called unchecked; a null `run` in
// such a row means select all.
struct MenuCommand {
    QString caption;
    void (QsciScintilla::*run)();
    std::function<bool(const QsciScintilla&)> available;
};

bool hasSelection(const QsciScintilla& e)
{
    return e.hasSelectedText();
}
bool editableSelection(const QsciScintilla& e)
{
    return !e.isReadOnly() && e.hasSelectedText();
}

} // namespace

QMenu* createJapaneseContextMenu(QsciScintilla* editor)
{
    // An empty caption is a separator line.
    const MenuCommand commands[] = {
        {u"元に戻す(&U)"_s, &QsciScintilla::undo,
         [](const QsciScintilla& e) { return !e.isReadOnly() && e.isUndoAvailable(); }},
        {u"やり直し(&R)"_s, &QsciScintilla::redo,
         [](const QsciScintilla& e) { return !e.isReadOnly() && e.isRedoAvailable(); }},
        {QString(), nullptr, nullptr},
        {u"切り取り(&T)"_s, &QsciScintilla::cut, editableSelection},
        {u"コピー(&C)"_s, &QsciScintilla::copy, hasSelection},
        {u"貼り付け(&P)"_s, &QsciScintilla::paste,
         [](const QsciScintilla& e) {
             return !e.isReadOnly() && e.SendScintilla(QsciScintillaBase::SCI_CANPASTE) != 0;
         }},
        {u"削除(&D)"_s, &QsciScintilla::removeSelectedText, editableSelection},
        {QString(), nullptr, nullptr},
        {u"すべて選択(&A)"_s, nullptr, [](const QsciScintilla& e) { return e.length() > 0; }},
    };

    // The editor is the Qt parent, so a menu still alive when the editor is destroyed goes with
    // it.
    auto* menu = new QMenu(editor);
    for (const MenuCommand& command : commands) {
        if (command.caption.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(command.caption);
        action->setEnabled(command.available(*editor));
        // selectAll() takes a bool, so it does not fit `run`; connected directly it would also
        // receive the signal's checked flag, false here, and deselect.
        if (command.run)
            QObject::connect(action, &QAction::triggered, editor, command.run);
        else
            QObject::connect(action, &QAction::triggered, editor,
                             [editor] { editor->selectAll(); });
    }
    return menu;
}

void installJapaneseContextMenu(QsciScintilla* editor)
{
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(editor, &QWidget::customContextMenuRequested, editor,
                     [editor](const QPoint& at) {
                         QMenu* menu = createJapaneseContextMenu(editor);
                         // popup() returns at once, so the menu must outlive this handler; it
                         // deletes itself when closed, and menus do not pile up on the editor.
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         // For a scroll area the requested point is in viewport coordinates, hence
                         // the viewport's mapping.
                         menu->popup(editor->viewport()->mapToGlobal(at));
                     });
}

} // namespace qtui
