#pragma once

#include "check/script_reader.h"

#include <QObject>

#include <functional>

class QAction;
class QsciScintilla;

namespace qtui {

class AreaTips;
class ScintillaOriginalArea;
class ScriptCompletion;
class ScriptFolds;
class ScriptLexer;
class TextCheck;
class WindowSettings;

// The 表示 menu's entries for the original area read as a script: 色分け (the colours, on
// unless the user turned them off), and the folds of the caret's block and of all blocks. The
// fold margin comes and goes with the line numbers. Entries are found by their window names
// through `actionFor`.
class ViewMenu : public QObject {
    Q_OBJECT

public:
    ViewMenu(QObject* parent, ScintillaOriginalArea& area,
             const std::function<QAction*(const QString&)>& actionFor);
    ~ViewMenu() override;

    // 入力中に検査 (the check as the user types, on unless the user turned it off) and
    // アイテム名を表示 (the tip at the caret).
    void followCheck(TextCheck& check, AreaTips& tips);

    // Where 色分け and 入力中に検査 are remembered from now on (nullptr: nowhere); takes what
    // is remembered there.
    void useSettings(WindowSettings* settings);

    const check::ScriptReader& reader() const { return m_reader; }
    ScriptLexer& lexer() const { return *m_lexer; }

private:
    void colour(bool coloured);
    void checkAsTyped(bool live);

    const check::ScriptReader m_reader;
    ScriptLexer* m_lexer = nullptr;
    ScriptFolds* m_folds = nullptr;
    ScriptCompletion* m_completion = nullptr;
    QAction* m_colours = nullptr;
    std::function<QAction*(const QString&)> m_actionFor;
    TextCheck* m_check = nullptr;
    QAction* m_liveCheck = nullptr;
    WindowSettings* m_settings = nullptr;
};

} // namespace qtui
