#pragma once

#include <QStringList>
#include <optional>

namespace ui {
class DazezerAv;
}

namespace script {

// The choices a block cannot be written without, in the order they are checked.
enum class MissingChoice { Item, Event, Category, EffectItem, LeftValue, RightValue };

// The first missing choice of the item list, the event and set 1, or none when a block can be
// written. Set 2 is optional and never checked: whatever it holds is written as it stands.
std::optional<MissingChoice> firstMissingChoice(const ui::DazezerAv& form);

// The two lines of the refusal that names the missing choice by its frame colour.
QStringList refusalLines(MissingChoice missing);

} // namespace script
