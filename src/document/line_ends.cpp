#include "document/line_ends.h"

#include "document/processor.h"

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
    const __m128i zero = _mm_setzero_si128();
    // Each block beside the block one byte on, so that a pair across two blocks counts once.
    // The counts gather in bytes for up to 255 blocks, then in 64-bit sums: no bit count,
    // which a plain x86-64 build has no instruction for.
    __m128i crSum = zero, lfSum = zero, pairSum = zero;
    while (i + 17 <= n) {
        __m128i crBytes = zero, lfBytes = zero, pairBytes = zero;
        const qsizetype stop = qMin(i + 255 * 16, n - 16);
        for (; i < stop; i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
            const __m128i isCr = _mm_cmpeq_epi8(block, cr);
            crBytes = _mm_sub_epi8(crBytes, isCr);
            lfBytes = _mm_sub_epi8(lfBytes, _mm_cmpeq_epi8(block, lf));
            pairBytes = _mm_sub_epi8(pairBytes, _mm_and_si128(isCr, _mm_cmpeq_epi8(next, lf)));
        }
        crSum = _mm_add_epi64(crSum, _mm_sad_epu8(crBytes, zero));
        lfSum = _mm_add_epi64(lfSum, _mm_sad_epu8(lfBytes, zero));
        pairSum = _mm_add_epi64(pairSum, _mm_sad_epu8(pairBytes, zero));
    }
    const auto total = [](__m128i sum) {
        quint64 halves[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), sum);
        return qint64(halves[0] + halves[1]);
    };
    crs = total(crSum);
    lfs = total(lfSum);
    pairs = total(pairSum);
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
