/*
 * Assembles the script text for the form's choices from the picked headers and the lines that
 * line_form gives for each set. The event section is always written; the unequip section follows
 * only if hasUnequipHalf agrees. The modifier words come from the caller and must belong to the
 * set they are passed with.
 */
#include "script/event_block.h"

#include "catalogue/category.h"
#include "catalogue/table.h"
#include "script/line_form.h"
#include "script/modifier_words.h"
#include "ui/dazezer_av.h"

using namespace Qt::StringLiterals;

namespace script {

namespace {

using catalogue::Event;
using catalogue::row;

const QString kLineEnd = u"\r\n"_s;

bool hasUnequipHalf(const ui::DazezerAv& form)
{
    return form.Check2A.isTicked() && form.Combo2A.selectedRow() == row(Event::OnStartEquip) &&
           hasUnequipLine(form.set(1).categoryPicker().selectedRow());
}

QString section(const QString& header, const QString& lines)
{
    return u'\t' + header + kLineEnd + lines + u"return"_s + kLineEnd;
}

} // namespace

QString eventBlock(const ui::DazezerAv& form, const ModifierWords& set1Words,
                   const ModifierWords& set2Words)
{
    const ui::EditSet& set1 = form.set(1);
    const ui::EditSet& set2 = form.set(2);
    QString block = form.List1B.currentText() + kLineEnd;
    block += section(form.List2A.currentText(),
                     effectLine(set1, set1Words) + effectLine(set2, set2Words));
    if (hasUnequipHalf(form)) {
        QString lines = u'\t' + unequipBody(set1, set1Words) + kLineEnd;
        // Set 1's body needs no such test, as hasUnequipHalf has already made sure its category
        // has one; set 2's category may have none.
        const QString second = unequipBody(set2, set2Words);
        if (!second.isEmpty())
            lines += u'\t' + second + kLineEnd;
        // The unequip header is the keyword of the unequip event itself.
        block += section(catalogue::eventTable().at(row(Event::OnFinishEquip)).keyword, lines);
    }
    return block + kLineEnd;
}

} // namespace script
