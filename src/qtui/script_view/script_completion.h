#pragma once

#include <QObject>

class QsciScintilla;

namespace check {
class ScriptReader;
}

namespace qtui {

// Ctrl+Space in the original area: a list of the words that begin with the letters before the
// caret (the catalogue's words, the VAR_ names, the event names, and the words the text already
// uses at its lines' starts). Enter or Tab puts the chosen one in place of those letters, as if
// typed; Escape closes the list. Nothing opens by itself while typing.
class ScriptCompletion : public QObject {
    Q_OBJECT

public:
    ScriptCompletion(QsciScintilla* editor, const check::ScriptReader& reader,
                     QObject* parent = nullptr);

    // Opens the list at the caret; nothing when no word fits.
    void complete();

private:
    QsciScintilla* m_editor;
    const check::ScriptReader& m_reader;
};

} // namespace qtui
