#include "document/line_ends.h"

#include <algorithm>

namespace document {

// Once over the whole text at a load: plain counts of each byte, which the compiler does many
// bytes at a time, and a pass that pairs them.
LineEndCounts countLineEnds(QByteArrayView bytes)
{
    const char* s = bytes.data();
    const qsizetype n = bytes.size();
    const qint64 crs = std::count(s, s + n, '\r');
    const qint64 lfs = std::count(s, s + n, '\n');
    qint64 pairs = 0;
    if (crs > 0 && lfs > 0) {
        for (qsizetype i = 0; i + 1 < n; ++i)
            pairs += (s[i] == '\r') & (s[i + 1] == '\n');
    }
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
