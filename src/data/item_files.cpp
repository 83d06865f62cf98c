#include "data/item_files.h"

namespace data {

namespace {

// Kept lines each file's line table holds: one row of it goes to the end marker.
constexpr std::array<int, 3> kCapacities{999, 999, 9999};

// What is read of an item file at a time: a line table's worth of short lines, and never more
// than this of the file in memory at once.
constexpr qint64 kPieceBytes = 64 << 10;

} // namespace

void readItemFile(const QString& programFolder, int index, ItemList& list, std::stop_token stop)
{
    const QLatin1StringView name = kItemFiles[size_t(index)];
    const int capacity = kCapacities[size_t(index)];
    QFile file;
    qint64 length = 0;
    if ((list.failure = openDataFile(programFolder, name, file, length)))
        return;

    ItemLineReader reader;
    QList<std::optional<ItemLine>> lines;
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    for (qint64 got = -1; got != 0;) {
        if (stop.stop_requested())
            return;
        // Read to the end the file reports, not to the length it had when it was looked at.
        got = file.read(piece.data(), piece.size());
        if (got < 0) {
            list.failure = Failure{FailureCode::DeviceIo, name};
            return;
        }
        reader.read(QByteArrayView(piece.constData(), got), got == 0, lines);
        if (lines.size() > capacity) {
            list.failure =
                Failure{FailureCode::BadItemFile, name, reader.keptLineNumbers()[capacity]};
            return;
        }
    }

    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i]) {
            list.failure = Failure{FailureCode::BadItemFile, name, reader.keptLineNumbers()[i]};
            return;
        }
        list.items.append(std::move(*lines[i]));
    }
}

ItemList readItemFiles(const QString& programFolder)
{
    ItemList list;
    for (int index = 0; index < int(kItemFiles.size()) && !list.failure; ++index)
        readItemFile(programFolder, index, list);
    return list;
}

} // namespace data
