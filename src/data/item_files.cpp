#include "data/item_files.h"

#include "data/cp932.h"
#include "data/data_file.h"
#include "ui/dazezer_av.h"

#include <QStringList>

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

// Lines end at CR LF or a lone CR; a lone LF belongs to the line. Empty lines and lines that
// start with "/" are comments and dropped.
QStringList keptLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const auto keep = [&](qsizetype end) {
        if (end > start && text.at(start) != u'/')
            lines.append(text.mid(start, end - start));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\r')
            continue;
        keep(i);
        if (i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    keep(text.size());
    return lines;
}

// Field 2, or what stands after its opening double quote up to the next one (or to its end).
QString itemName(const QString& field)
{
    if (!field.startsWith(u'"'))
        return field;
    const qsizetype close = field.indexOf(u'"', 1);
    return close < 0 ? field.mid(1) : field.mid(1, close - 1);
}

std::optional<Failure> readItemFile(const QString& programFolder, const ItemFile& itemFile,
                                    ui::DazezerAv& form)
{
    QByteArray bytes;
    if (std::optional<Failure> failure = readDataFile(programFolder, itemFile.name, bytes))
        return failure;
    const QStringList lines = keptLines(decodeCp932ForDisplay(bytes));
    if (lines.size() > itemFile.capacity)
        return Failure{kBadItemFile, itemFile.name};

    for (const QString& line : lines) {
        // Every comma separates, also one inside quotes; nothing is trimmed.
        const QStringList fields = line.split(u',');
        if (fields.size() < 3)
            return Failure{kBadItemFile, itemFile.name};
        form.List1B.addRow(u"item "_s + fields[1]);
        form.List1.addRow(fields[1]);
        form.List1A.addRow(itemName(fields[2]));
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
