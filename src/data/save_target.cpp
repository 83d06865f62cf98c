#include "data/save_target.h"

#include <algorithm>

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

InPlaceResult writeInPlace(InPlaceFile& file, QByteArrayView bytes, SaveError& error)
{
    // The old bytes stay in memory until the new ones are on the disk: they are what a failure
    // part way puts back. Room for a longer text is taken first, so that a full disk or a size
    // limit refuses before any old byte is touched.
    QByteArray old;
    if (!file.readAll(old)) {
        error = file.error();
        return InPlaceResult::OldKept;
    }
    const qint64 oldLength = old.size();
    const qint64 newLength = bytes.size();
    qint64 overwritten = 0;
    bool cut = false;
    const bool written = [&] {
        if (newLength > oldLength && !file.reserve(oldLength, newLength))
            return false;
        overwritten = file.write(0, bytes);
        if (overwritten < newLength)
            return false;
        cut = newLength < oldLength;
        return file.truncate(newLength) && file.sync();
    }();
    if (written)
        return InPlaceResult::Written;
    error = file.error();

    // Back as far as the new bytes went, all of it once the end was cut off, and the old
    // length, which also takes back any room reserved past it.
    const qint64 back = cut ? oldLength : std::min(overwritten, oldLength);
    const bool restored = file.write(0, QByteArrayView(old).first(back)) == back &&
                          file.truncate(oldLength) && file.sync();
    return restored ? InPlaceResult::OldKept : InPlaceResult::Incomplete;
}

} // namespace data
