#pragma once

#include "data/failure.h"

#include <QString>

#include <optional>

namespace check {
class ItemNames;
} // namespace check

namespace ui {
class DazezerAv;
class OriginalArea;
} // namespace ui

namespace app {

class DatabaseFile;

// The loading steps of start-up, in their order: the script database, the skill name table,
// the item files, the effect catalogue, all from the program folder of `database`. Returns the
// first failure; the steps after it do not run, so the failure reported is always that of the
// earliest file. With `itemNames`, the items of the item files are named there too, each with
// its file.
std::optional<data::Failure> loadAll(DatabaseFile& database, ui::DazezerAv& form,
                                     ui::OriginalArea& area, check::ItemNames* itemNames = nullptr);

} // namespace app
