#include "document/line_ends.h"

#include <cstring>

namespace document {

namespace {

// memchr goes over the bytes between two line ends many at a time, which a plain count of the
// bytes does not at this build's optimisation: a fifth of the time on a large database.
template <typename OnFound>
void forEachByte(const char* s, const char* end, char c, OnFound&& onFound)
{
    for (const char* at = s; at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, c, size_t(end - at)));
        if (!at)
            return;
        onFound(at);
    }
}

} // namespace

// Once over the whole text at a load, and over each edit's own bytes.
LineEndCounts countLineEnds(QByteArrayView bytes)
{
    const char* s = bytes.data();
    const char* end = s + bytes.size();
    qint64 crs = 0, pairs = 0, lfs = 0;
    forEachByte(s, end, '\r', [&](const char* at) {
        ++crs;
        pairs += at + 1 < end && at[1] == '\n';
    });
    forEachByte(s, end, '\n', [&](const char*) { ++lfs; });
    return {pairs, lfs - pairs, crs - pairs};
}

LineEndCounts countLineEnds(char before, QByteArrayView bytes, char after)
{
    LineEndCounts counts = countLineEnds(bytes);
    for (const char alone : {before, after})
        counts += {0, alone == '\n', alone == '\r'};
    const auto join = [&counts](char left, char right) {
        if (left == '\r' && right == '\n')
            counts += {1, -1, -1};
    };
    if (bytes.isEmpty()) {
        join(before, after);
    } else {
        join(before, bytes.front());
        join(bytes.back(), after);
    }
    return counts;
}

LineEnd mostUsedLineEnd(const LineEndCounts& counts)
{
    if (counts.crLf >= counts.lf && counts.crLf >= counts.cr)
        return LineEnd::CrLf;
    return counts.lf >= counts.cr ? LineEnd::Lf : LineEnd::Cr;
}

bool mixedLineEnds(const LineEndCounts& counts)
{
    return int(counts.crLf > 0) + int(counts.lf > 0) + int(counts.cr > 0) > 1;
}

} // namespace document
