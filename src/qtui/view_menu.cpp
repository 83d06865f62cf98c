/*
 * Attaches a lexer, folds and completion to the area's editor and ties them to menu actions looked
 * up by name. Construction needs only the area; followCheck() adds the check and the tips later,
 * and has to come before useSettings() for the remembered check state to be taken. From then on a
 * toggled action runs colour() or checkAsTyped(), which apply the state first and store it when
 * settings are held.
 */
#include "qtui/view_menu.h"

#include "qtui/area_tips.h"
#include "qtui/scintilla_original_area.h"
#include "qtui/script_view/script_completion.h"
#include "qtui/script_view/script_folds.h"
#include "qtui/script_view/script_lexer.h"
#include "qtui/text_check.h"
#include "qtui/window_settings.h"
#include "script/line_form.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace qtui {

ViewMenu::ViewMenu(QObject* parent, ScintillaOriginalArea& area,
                   const std::function<QAction*(const QString&)>& actionFor)
    : QObject(parent),
      m_reader({script::eventNames(), script::lineFirstWords()}, script::catalogueKeywords())
{
    QsciScintilla* editor = area.editor();
    m_lexer = new ScriptLexer(editor, m_reader, this);
    m_folds = new ScriptFolds(editor, *m_lexer, this);
    m_completion = new ScriptCompletion(editor, m_reader, this);

    // Kept because followCheck() looks up further actions after construction, so whatever the
    // function refers to must still exist then.
    m_actionFor = actionFor;
    m_colours = actionFor(u"mnuViewColours"_s);
    m_colours->setCheckable(true);
    m_colours->setChecked(true);
    connect(m_colours, &QAction::toggled, this, &ViewMenu::colour);
    connect(actionFor(u"mnuViewFold"_s), &QAction::triggered, m_folds, &ScriptFolds::foldAtCaret);
    connect(actionFor(u"mnuViewUnfold"_s), &QAction::triggered, m_folds,
            &ScriptFolds::unfoldAtCaret);
    connect(actionFor(u"mnuViewFoldAll"_s), &QAction::triggered, m_folds, &ScriptFolds::foldAll);
    connect(actionFor(u"mnuViewUnfoldAll"_s), &QAction::triggered, m_folds,
            &ScriptFolds::unfoldAll);

    QAction* lineNumbers = actionFor(u"mnuEditLineNumbers"_s);
    connect(lineNumbers, &QAction::toggled, m_folds, &ScriptFolds::setMarginShown);
    // toggled reports only later changes, so the margin's first state is copied from the area
    // here.
    m_folds->setMarginShown(area.lineNumbersShown());
}

ViewMenu::~ViewMenu() = default;

void ViewMenu::followCheck(TextCheck& check, AreaTips& tips)
{
    m_check = &check;
    m_liveCheck = m_actionFor(u"mnuViewLiveCheck"_s);
    m_liveCheck->setCheckable(true);
    m_liveCheck->setChecked(true);
    // The action was checked before its signal is connected, so the check has to be switched on
    // directly.
    check.setLive(true);
    connect(m_liveCheck, &QAction::toggled, this, &ViewMenu::checkAsTyped);
    connect(m_actionFor(u"mnuViewItemTip"_s), &QAction::triggered, &tips, &AreaTips::showAtCaret);
    tips.setLineStates([lexer = m_lexer](long line) { return lexer->stateBefore(line); });
}

void ViewMenu::useSettings(WindowSettings* settings)
{
    // Cleared while the actions are set: their toggled signals still apply the new state, but
    // nothing is written back to the old or the new settings.
    m_settings = nullptr;
    m_colours->setChecked(!settings || settings->colours());
    if (m_liveCheck)
        m_liveCheck->setChecked(!settings || settings->liveCheck());
    m_settings = settings;
}

void ViewMenu::checkAsTyped(bool live)
{
    m_check->setLive(live);
    if (m_settings)
        m_settings->setLiveCheck(live);
}

void ViewMenu::colour(bool coloured)
{
    m_lexer->setColoured(coloured);
    if (m_settings)
        m_settings->setColours(coloured);
}

} // namespace qtui
