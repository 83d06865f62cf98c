#pragma once

#include "data/failure.h"
#include "data/item_line.h"

#include <QList>
#include <QString>

#include <optional>

namespace ui {
class DazezerAv;
}

namespace data {

// Start-up: reads item_consume_db.txt, item_drop_db.txt and item_equip_db.txt, one after the
// other, and appends a row per kept line to List1A (item name), List1B (item header) and List1
// (item id).
std::optional<Failure> readItemFiles(const QString& programFolder, ui::DazezerAv& form);

// The same in two halves: reading the files touches no control and may run on any thread;
// filling appends the rows of the items read (up to a failure).
struct ItemList {
    QList<ItemLine> items;
    std::optional<Failure> failure;
};
ItemList parseItemFiles(const QString& programFolder);
void fillItemRows(const ItemList& list, ui::DazezerAv& form);

} // namespace data
