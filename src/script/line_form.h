#pragma once

#include <QString>
#include <QStringList>

namespace ui {
class EditSet;
}

namespace script {

struct ModifierWords;

// The line a set adds to its event section: a tab, the body its category row gives, and CR LF;
// empty when the row has no line for that set.
QString effectLine(const ui::EditSet& set, const ModifierWords& words);

// The body of the mirror line that the unequip half writes for the set (no tab, no line end);
// empty when the row has none.
QString unequipBody(const ui::EditSet& set, const ModifierWords& words);

// Whether the category row has an unequip line in set 1: it decides whether a block on the
// equip event gets its unequip half at all.
bool hasUnequipLine(int categoryRow);

// Every first word an effect line or a mirror line can start with, for every choice of
// category, effect item and checkbox ("AddExtParam", "AttrSubDamage", "HealHP" …), each once.
// The skills come from a file and are no first word of any line.
QStringList lineFirstWords();

// The event names of the event table's headers: "OnAttack" for "event OnAttack:".
QStringList eventNames();

// The keywords of the category and effect tables ("ExtParam User", "VAR_STRAMOUNT" …), each once,
// for a reader of the script that knows the catalogue's words wherever they stand.
QStringList catalogueKeywords();

} // namespace script
