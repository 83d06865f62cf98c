#pragma once

#include <QString>

namespace ui {
class DazezerAv;
}

namespace script {

struct ModifierWords;

// The event block for the current choices: the item header, the event section with set 1's and
// set 2's lines, and, on the equip event with Check2A ticked and a set 1 category that can be
// undone, the unequip half with the mirror lines. Every line ends in CR LF; the block ends with
// a blank line.
QString eventBlock(const ui::DazezerAv& form, const ModifierWords& set1Words,
                   const ModifierWords& set2Words);

} // namespace script
