#pragma once

namespace ui {
class DazezerAv;
}

namespace panel {

// The last step of start-up: puts the built-in tables into their pickers and keyword lists in
// the fill order (the event; set 1's effect tables EP, TG, HL, BA, RA, ST, SC, DR, ETC; set 1's
// category; the same for set 2), leaving every one without a selected row. The skill pickers
// were filled from the skill name table before and are left alone.
void fillCatalogue(ui::DazezerAv& form);

} // namespace panel
