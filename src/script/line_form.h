#pragma once

#include <QString>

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

} // namespace script
