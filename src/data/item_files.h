#pragma once

#include "data/data_file.h"
#include "data/failure.h"
#include "data/item_line.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <stop_token>

namespace data {

// The item files in the order start-up reads them.
inline constexpr std::array<QLatin1StringView, 3> kItemFiles{kConsumeItemFile, kDropItemFile,
                                                             kEquipItemFile};

// The items read so far, up to the first failure. Reading touches no control and may run on any
// thread.
struct ItemList {
    QList<ItemLine> items;
    std::optional<Failure> failure;
};

// Reads item file `index` of kItemFiles line by line, appending its items to `list`, or sets the
// list's failure. A file that holds more kept lines than its line table fails as soon as the line
// that overfills it has been read. When `stop` is asked for, it returns early with what it has,
// for a caller that no longer needs it.
void readItemFile(const QString& programFolder, int index, ItemList& list,
                  std::stop_token stop = {});

// All three, one after the other, up to the first failure.
ItemList readItemFiles(const QString& programFolder);

} // namespace data
