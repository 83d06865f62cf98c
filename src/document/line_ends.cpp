#include "document/line_ends.h"

#include "document/processor.h"

#include <bit>

namespace document {

namespace {

// The CRs, the LFs and the CRs followed by an LF of the bytes from `from` on, one at a time.
void countBytes(const char* s, qsizetype from, qsizetype n, qint64& crs, qint64& lfs, qint64& pairs)
{
    for (qsizetype i = from; i < n; ++i) {
        crs += s[i] == '\r';
        lfs += s[i] == '\n';
        pairs += s[i] == '\r' && i + 1 < n && s[i + 1] == '\n';
    }
}

} // namespace

// Once over the whole text at a load, on the window thread before the first paint, and over
// each edit's own bytes. A database holds a line end every twenty-odd bytes, so the text goes
// sixteen bytes at a time, counting its CRs, its LFs and the CRs that the byte after makes a
// pair, rather than stopping at each line end.
LineEndCounts countLineEnds(QByteArrayView bytes)
{
    const char* s = bytes.data();
    const qsizetype n = bytes.size();
    qint64 crs = 0, lfs = 0, pairs = 0;
    qsizetype i = 0;
#if EDITOR_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    // Each block beside the block one byte on, so that a pair across two blocks counts once.
    for (; i + 17 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
        const auto crMask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
        const auto lfMask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
        const auto lfAfter = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(next, lf)));
        crs += std::popcount(crMask);
        lfs += std::popcount(lfMask);
        pairs += std::popcount(crMask & lfAfter);
    }
#endif
    countBytes(s, i, n, crs, lfs, pairs);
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
