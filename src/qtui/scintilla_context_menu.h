#pragma once

class QsciScintilla;
class QMenu;

namespace qtui {

// QScintilla's own context menu speaks English, and no Japanese translation of it is shipped,
// so the original area gets a menu of its own with the usual editing commands.
void installJapaneseContextMenu(QsciScintilla* editor);

// The menu as it would open now (entries enabled as the editor's state allows); the caller
// owns it.
QMenu* createJapaneseContextMenu(QsciScintilla* editor);

} // namespace qtui
