#include "data/save_target.h"

#include <algorithm>
#include <new>

namespace data {

SaveWay chooseSaveWay(const SaveTargetFacts& facts)
{
    // A file that is not there yet is made new whichever way; the rest goes in place where a
    // new file beside it could not be made, could not stand for all its names, or would change
    // hands.
    if (!facts.exists)
        return SaveWay::Rename;
    if (facts.hasOtherLinks || !facts.folderWritable || !facts.ownerKeepable)
        return SaveWay::InPlace;
    return SaveWay::Rename;
}

namespace {

// How much of the old file is read at a time to find where the new bytes begin to differ.
constexpr qint64 kComparePiece = qint64(1) << 20;

// How many bytes at the start of the file already are `bytes`; -1 when the file cannot be read.
qint64 samePrefix(InPlaceFile& file, QByteArrayView bytes, qint64 oldLength, QByteArray& piece)
{
    const qint64 common = std::min<qint64>(oldLength, bytes.size());
    qint64 same = 0;
    while (same < common) {
        const qint64 length = std::min(kComparePiece, common - same);
        if (file.read(same, piece.data(), length) != length)
            return -1;
        const auto [ours, theirs] =
            std::mismatch(piece.constData(), piece.constData() + length, bytes.data() + same);
        same += ours - piece.constData();
        if (ours != piece.constData() + length)
            break;
    }
    return same;
}

} // namespace

InPlaceResult writeInPlace(InPlaceFile& file, QByteArrayView bytes, SaveError& error)
{
    // The old bytes stay in memory until the new ones are on the disk: they are what a failure
    // part way puts back. Only those from the first that differs on: an edit near the end of a
    // database of hundreds of megabytes holds a few pieces, not a second copy of the file.
    // Room for a longer text is taken first, so that a full disk or a size limit refuses before
    // any old byte is touched.
    const qint64 oldLength = file.size();
    QByteArray old;
    qint64 same = -1;
    try {
        QByteArray piece(qsizetype(std::clamp<qint64>(oldLength, 0, kComparePiece)),
                         Qt::Uninitialized);
        if (oldLength >= 0)
            same = samePrefix(file, bytes, oldLength, piece);
        if (same >= 0) {
            piece = QByteArray();
            old.resize(qsizetype(oldLength - same));
        }
    } catch (const std::bad_alloc&) {
        error = {.kind = QFileDevice::ResourceError, .system = {}, .outOfMemory = true};
        return InPlaceResult::OldKept;
    }
    if (same < 0 || file.read(same, old.data(), old.size()) != old.size()) {
        error = file.error();
        return InPlaceResult::OldKept;
    }
    const qint64 newLength = bytes.size();
    const QByteArrayView changed = bytes.sliced(same);
    qint64 overwritten = 0;
    bool cut = false;
    const bool written = [&] {
        if (newLength > oldLength && !file.reserve(oldLength, newLength))
            return false;
        overwritten = file.write(same, changed);
        if (overwritten < changed.size())
            return false;
        cut = newLength < oldLength;
        return file.truncate(newLength) && file.sync();
    }();
    if (written)
        return InPlaceResult::Written;
    error = file.error();

    // Back as far as the new bytes went, all of it once the end was cut off, and the old
    // length, which also takes back any room reserved past it. A file still of its old length
    // is not cut again: on a full disk some systems (Wine) refuse even a cut to the same length.
    const qint64 back = cut ? old.size() : std::min<qint64>(overwritten, old.size());
    const bool restored = file.write(same, QByteArrayView(old).first(back)) == back &&
                          (file.size() == oldLength || file.truncate(oldLength)) && file.sync();
    return restored ? InPlaceResult::OldKept : InPlaceResult::Incomplete;
}

} // namespace data
