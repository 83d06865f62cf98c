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
                                    ui::DazezerAv& form)
{
    QByteArray bytes;
    if (std::optional<Failure> failure = readDataFile(programFolder, itemFile.name, bytes))
        return failure;
    const QStringList lines = keptItemLines(decodeCp932ForDisplay(bytes));
    if (lines.size() > itemFile.capacity)
        return Failure{kBadItemFile, itemFile.name};

    for (const QString& line : lines) {
        const std::optional<ItemLine> item = readItemLine(line);
        if (!item)
            return Failure{kBadItemFile, itemFile.name};
        form.List1B.addRow(u"item "_s + item->id);
        form.List1.addRow(item->id);
        form.List1A.addRow(item->name);
    }
    return std::nullopt;
}

} // namespace

std::optional<Failure> readItemFiles(const QString& programFolder, ui::DazezerAv& form)
{
    for (const ItemFile& itemFile : kItemFiles) {
        if (std::optional<Failure> failure = readItemFile(programFolder, itemFile, form))
            return failure;
    }
    return std::nullopt;
}

} // namespace data
