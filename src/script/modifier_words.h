#pragma once

#include <QString>

namespace ui {
class EditSet;
}

namespace script {

// The words a set's two checkboxes give its lines: the direction word from the direction
// checkbox, the switch word from the switch checkbox, and the opposites that the unequip half
// uses to undo on unequipping what the event did on equipping.
struct ModifierWords {
    QString direction;         // "Add" ticked, "Sub" not ticked
    QString oppositeDirection; // "Sub" ticked, "Add" not ticked
    QString switchWord;        // "Enable" ticked, "Disable" not ticked
    QString oppositeSwitch;    // "Disable" ticked, "Enable" not ticked
};

// Read whether the checkboxes are shown or hidden: a hidden one keeps the state the user last
// gave it.
ModifierWords modifierWords(const ui::EditSet& set);

} // namespace script
