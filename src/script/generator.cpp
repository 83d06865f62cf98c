/*
 * Ties a click on Command2 to checking the form, then building the block and putting it in the
 * test area. The form and the message boxes are held by reference, so both must outlive the
 * generator.
 */
#include "script/generator.h"

#include "script/event_block.h"
#include "script/modifier_words.h"
#include "script/selection_check.h"
#include "ui/dazezer_av.h"
#include "ui/message_boxes.h"

using namespace Qt::StringLiterals;

namespace script {

Generator::Generator(ui::DazezerAv& form, ui::MessageBoxes& messages, QObject* parent)
    : QObject(parent), m_form(form), m_messages(messages)
{
    connect(&form.Command2, &ui::CommandButton::clicked, this, &Generator::generate);
}

bool Generator::generate()
{
    const ModifierWords set1Words = modifierWords(m_form.set(1));
    const ModifierWords set2Words = modifierWords(m_form.set(2));
    // The check comes before eventBlock, which does not itself test for missing choices. A refusal
    // returns early, leaving Text1TEST as it was.
    if (const auto missing = firstMissingChoice(m_form)) {
        m_messages.show({.prompt = ui::texts::joinLines(refusalLines(*missing)),
                         .title = u"空値エラー"_s,
                         .icon = ui::MessageIcon::Exclamation});
        return false;
    }
    // The block replaces whatever the test area held; its old text is never read.
    m_form.Text1TEST.setText(eventBlock(m_form, set1Words, set2Words));
    return true;
}

} // namespace script
