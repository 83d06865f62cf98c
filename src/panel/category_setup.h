#pragma once

#include <QString>

namespace panel {

// Which of a set's two checkboxes a category uses; the other one is hidden.
enum class ShownCheck { None, Direction, Switch };

// What a set shows for one category row besides its effect picker (the category table itself
// says which picker that is).
struct CategorySetup {
    QString leftCaption;
    bool leftBoxShown = false;
    QString rightCaption;
    bool rightBoxShown = false;
    ShownCheck check = ShownCheck::None;
    QString checkCaption = {}; // only for the shown checkbox
};

// The set-up of category rows 1 to 16; nullptr for the cancel row, -1 and anything else, which
// have no set-up of their own.
const CategorySetup* categorySetup(int categoryRow);

} // namespace panel
