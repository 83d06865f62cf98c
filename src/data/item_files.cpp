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
    // No more than the length the file announced when it was opened: one that grows while it is
    // read is read that far, and one that ends before it (cut meanwhile) stopped short.
    qint64 left = length;
    do {
        if (stop.stop_requested())
            return;
        const qint64 want = qMin<qint64>(piece.size(), left);
        const qint64 got = want > 0 ? file.read(piece.data(), want) : 0;
        if (got < 0 || (got == 0 && want > 0)) {
            list.failure = Failure{FailureCode::DeviceIo, name};
            return;
        }
        left -= got;
        reader.read(QByteArrayView(piece.constData(), got), left == 0, lines);
        if (lines.size() > capacity) {
            list.failure =
                Failure{FailureCode::BadItemFile, name, reader.keptLineNumbers()[capacity]};
            return;
        }
    } while (left > 0);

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
