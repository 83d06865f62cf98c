#pragma once

#include "data/failure.h"

#include <QList>
#include <QString>

#include <optional>

namespace ui {
class DazezerAv;
class OriginalArea;
} // namespace ui

namespace app {

class DatabaseFile;

// The loading steps of start-up, in their order: the script database, the skill name table,
// the item files, the effect catalogue, all from the program folder of `database`. Returns the
// first failure; the steps after it do not run, so the failure reported is always that of the
// earliest file. With `itemFileEnds`, how many rows the item list has after each item file read.
std::optional<data::Failure> loadAll(DatabaseFile& database, ui::DazezerAv& form,
                                     ui::OriginalArea& area,
                                     QList<qsizetype>* itemFileEnds = nullptr);

} // namespace app
