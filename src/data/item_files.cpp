#include "data/item_files.h"

#include "data/cp932.h"
#include "data/data_file.h"
#include "data/item_line.h"
#include "ui/dazezer_av.h"

#include <array>

namespace data {

namespace {

struct ItemFile {
    QLatin1StringView name;
    // Kept lines the file's line table holds: one row of it goes to the end marker.
    int capacity;
};

constexpr std::array<ItemFile, 3> kItemFiles{{
    {kConsumeItemFile, 999},
    {kDropItemFile, 999},
    {kEquipItemFile, 9999},
}};

std::optional<Failure> readItemFile(const QString& programFolder, const ItemFile& itemFile,
                                    QList<ItemLine>& items)
{
    QByteArray bytes;
    if (std::optional<Failure> failure = readDataFile(programFolder, itemFile.name, bytes))
        return failure;
    const QStringList lines = keptItemLines(decodeCp932ForDisplay(bytes));
    if (lines.size() > itemFile.capacity)
        return Failure{kBadItemFile, itemFile.name};

    for (const QString& line : lines) {
        std::optional<ItemLine> item = readItemLine(line);
        if (!item)
            return Failure{kBadItemFile, itemFile.name};
        items.append(std::move(*item));
    }
    return std::nullopt;
}

} // namespace

ItemList parseItemFiles(const QString& programFolder)
{
    ItemList list;
    for (const ItemFile& itemFile : kItemFiles)
        if ((list.failure = readItemFile(programFolder, itemFile, list.items)))
            break;
    return list;
}

void fillItemRows(const ItemList& list, ui::DazezerAv& form)
{
    for (const ItemLine& item : list.items) {
        form.List1B.addRow(u"item "_s + item.id);
        form.List1.addRow(item.id);
        form.List1A.addRow(item.name);
    }
}

std::optional<Failure> readItemFiles(const QString& programFolder, ui::DazezerAv& form)
{
    const ItemList list = parseItemFiles(programFolder);
    fillItemRows(list, form);
    return list.failure;
}

} // namespace data
