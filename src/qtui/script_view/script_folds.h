#pragma once

#include <QObject>

class QsciScintilla;

namespace qtui {

class ScriptLexer;

// The folds of the original area: each block and each event section, from the levels the lexer
// gives its lines. A margin of fold marks beside the line numbers, and commands for the caret's
// block and for all of them. Folding only hides lines: the text stays as it is.
class ScriptFolds : public QObject {
    Q_OBJECT

public:
    // The margin the fold marks take.
    static constexpr int kMargin = 2;

    ScriptFolds(QsciScintilla* editor, ScriptLexer& lexer, QObject* parent = nullptr);

    // Shown with the line numbers, hidden with them.
    void setMarginShown(bool shown);

    // Folds the innermost block or section around the caret that is not folded yet, and brings
    // the caret to its header.
    void foldAtCaret();
    // Unfolds the folded header on the caret's line.
    void unfoldAtCaret();
    // Folds every block (and every section outside a block); unfolds everything.
    void foldAll();
    void unfoldAll();

private:
    long caretLine() const;
    bool isHeader(long line) const;
    // The caret onto a line that is shown, its header's, when a fold hid it.
    void keepCaretShown();

    QsciScintilla* m_editor;
    ScriptLexer& m_lexer;
};

} // namespace qtui
