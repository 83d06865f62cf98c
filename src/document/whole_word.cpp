#include "document/whole_word.h"

#include "document/processor.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace document {
namespace {

constexpr unsigned char foldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

constexpr bool isAsciiLetter(unsigned char lower)
{
    return lower >= 'a' && lower <= 'z';
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// A byte that starts no well-formed sequence stands for itself, as a value past every code
// point: it equals only the same byte, folds to nothing else and is no letter.
constexpr char32_t kMalformedByte = 0x110000;

struct Decoded {
    char32_t c;
    int length;
};

// Decodes the code point that starts at `pos`.
Decoded decodeAt(QByteArrayView text, qsizetype pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return {lead, 1};
    const Decoded malformed{kMalformedByte + lead, 1};
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || lead > 0xF4 || pos + extra >= text.size())
        return malformed;
    char32_t c = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if (!isContinuation(next))
            return malformed;
        c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return malformed;
    return {c, extra + 1};
}

// Simple case folding, one code point to one; the ASCII letters, nearly all of the database,
// without a call into Qt's tables.
char32_t fold(char32_t c)
{
    if (c < 0x80)
        return foldAscii(static_cast<unsigned char>(c));
    return c < kMalformedByte ? QChar::toCaseFolded(c) : c;
}

bool wordBefore(QByteArrayView text, qsizetype pos)
{
    if (pos == 0)
        return false;
    qsizetype start = pos - 1;
    while (start > 0 && pos - start < 4 && isContinuation(static_cast<unsigned char>(text[start])))
        --start;
    const Decoded before = decodeAt(text, start);
    // Otherwise the byte before `pos` ends no character: it is a malformed one of its own.
    return start + before.length == pos && isWordCharacter(before.c);
}

bool wordAt(QByteArrayView text, qsizetype pos)
{
    return pos < text.size() && isWordCharacter(decodeAt(text, pos).c);
}

// The sum of the eight bytes of `x`, each a counter below 256.
qsizetype byteSum(quint64 x)
{
    x = (x & 0x00FF00FF00FF00FFULL) + ((x >> 8) & 0x00FF00FF00FF00FFULL);
    x = (x & 0x0000FFFF0000FFFFULL) + ((x >> 16) & 0x0000FFFF0000FFFFULL);
    return qsizetype((x & 0xFFFFFFFFULL) + (x >> 32));
}

// What is sought, and how many of its first bytes are ASCII characters whose every case
// variant is a single ASCII byte: all of ASCII but k and s, which the Kelvin sign and the long
// s fold to. Those bytes stand at the same offsets in every match, so the vector steps can look
// for them; the rest of a match may take more or fewer bytes than `bytes`.
struct Needle {
    Needle(QByteArrayView what, MatchRule rule) : bytes(what), rule(rule)
    {
        // Compared as they stand, every byte of the needle is at a fixed offset.
        if (rule.matchCase)
            prefix = bytes.size();
        while (prefix < bytes.size()) {
            const auto c = static_cast<unsigned char>(bytes[prefix]);
            if (c >= 0x80 || foldAscii(c) == 'k' || foldAscii(c) == 's')
                break;
            ++prefix;
        }
    }

    QByteArrayView bytes;
    MatchRule rule;
    qsizetype prefix = 0;
};

// The end of a match of `what` at `pos` whose prefix has matched, or -1: the rest of the needle
// compared by folded code points, then the word rule (if asked for) at the real end. Kept
// apart from the prefix comparison, which is all that most candidates of a step get to.
[[gnu::noinline]] qsizetype matchEnd(QByteArrayView text, qsizetype pos, const Needle& what)
{
    qsizetype end = pos + what.prefix;
    for (qsizetype i = what.prefix; i < what.bytes.size();) {
        if (end >= text.size())
            return -1;
        const Decoded sought = decodeAt(what.bytes, i);
        const Decoded found = decodeAt(text, end);
        if (fold(found.c) != fold(sought.c))
            return -1;
        i += sought.length;
        end += found.length;
    }
    if (!what.rule.wholeWord)
        return end;
    return wordBefore(text, pos) || wordAt(text, end) ? -1 : end;
}

// A match of `what` at `pos`, or an invalid range; the prefix is known to fit in the text.
ByteRange matchAt(QByteArrayView text, qsizetype pos, const Needle& what)
{
    if (what.rule.matchCase) {
        if (std::memcmp(text.data() + pos, what.bytes.data(), size_t(what.prefix)) != 0)
            return {};
    } else {
        for (qsizetype i = 0; i < what.prefix; ++i)
            if (foldAscii(static_cast<unsigned char>(text[pos + i])) !=
                foldAscii(static_cast<unsigned char>(what.bytes[i])))
                return {};
    }
    const qsizetype end = matchEnd(text, pos, what);
    return end < 0 ? ByteRange{} : ByteRange{pos, end};
}

// The closer look at the places a step of sixteen or thirty-two let through, a bit of `mask`
// for each place from `pos` on; none at or past `to`.
ByteRange firstMatchOf(QByteArrayView text, const Needle& what, qsizetype pos, unsigned mask,
                       qsizetype to)
{
    for (; mask; mask &= mask - 1) {
        const qsizetype at = pos + std::countr_zero(mask);
        if (at >= to)
            return {};
        const ByteRange found = matchAt(text, at, what);
        if (found.isValid())
            return found;
    }
    return {};
}

// The places too near the end for a whole step, one at a time.
ByteRange findFrom(QByteArrayView text, const Needle& what, qsizetype pos, qsizetype to)
{
    for (; pos < to && pos + what.prefix <= text.size(); ++pos) {
        const ByteRange found = matchAt(text, pos, what);
        if (found.isValid())
            return found;
    }
    return {};
}

// A needle whose first character has case variants beyond ASCII (or is no ASCII character)
// gives the vector steps no byte to look for: every character of the text is tried, folded,
// against the first one sought. Item headers never start so; this is the rare search.
ByteRange findCharacterByCharacter(QByteArrayView text, const Needle& what, qsizetype pos,
                                   qsizetype to)
{
    const char32_t first = fold(decodeAt(what.bytes, 0).c);
    for (; pos < to;) {
        // An ASCII byte, most of the database, costs no call into the decoder.
        const auto lead = static_cast<unsigned char>(text[pos]);
        const Decoded here = lead < 0x80 ? Decoded{lead, 1} : decodeAt(text, pos);
        if (fold(here.c) == first) {
            const ByteRange found = matchAt(text, pos, what);
            if (found.isValid())
                return found;
        }
        pos += here.length;
    }
    return {};
}

#if EDITOR_SSE2
// Sixteen places at a time: a place is worth a closer look only where its first byte and the
// byte under the last one of the needle's ASCII prefix both match (either case), which in a
// script database is a few places in a thousand. Far faster than any byte-wise search with the
// short needles an item header makes.
ByteRange findSixteenAtATime(QByteArrayView text, const Needle& what, qsizetype pos, qsizetype to)
{
    const auto either = [&what](char c, bool upper) {
        if (what.rule.matchCase)
            return _mm_set1_epi8(c);
        const auto u = static_cast<unsigned char>(c);
        const unsigned char lower = foldAscii(u);
        const bool letter = lower >= 'a' && lower <= 'z';
        return _mm_set1_epi8(static_cast<char>(letter && upper ? lower - ('a' - 'A') : lower));
    };
    const qsizetype last = what.prefix - 1;
    const __m128i firstLower = either(what.bytes[0], false);
    const __m128i firstUpper = either(what.bytes[0], true);
    const __m128i lastLower = either(what.bytes[last], false);
    const __m128i lastUpper = either(what.bytes[last], true);
    const char* const base = text.data();
    for (; pos < to && pos + last + 16 <= text.size(); pos += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + pos));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + pos + last));
        const __m128i candidates = _mm_and_si128(
            _mm_or_si128(_mm_cmpeq_epi8(starts, firstLower), _mm_cmpeq_epi8(starts, firstUpper)),
            _mm_or_si128(_mm_cmpeq_epi8(ends, lastLower), _mm_cmpeq_epi8(ends, lastUpper)));
        // Most steps let nothing through; they cost no call.
        const unsigned mask = unsigned(_mm_movemask_epi8(candidates));
        if (mask == 0)
            continue;
        const ByteRange found = firstMatchOf(text, what, pos, mask, to);
        if (found.isValid())
            return found;
    }
    return findFrom(text, what, pos, to);
}
#endif

#if EDITOR_AVX2_PATH
// The same search, thirty-two places at a time, where the processor has AVX2 (asked once, at
// run time). A letter of the prefix matches either case as the byte with 0x20 set; for any
// other byte that merely lets a few more places through to the closer look.
EDITOR_TARGET_AVX2 ByteRange findThirtyTwoAtATime(QByteArrayView text, const Needle& what,
                                                  qsizetype pos, qsizetype to)
{
    const qsizetype last = what.prefix - 1;
    const bool exact = what.rule.matchCase;
    const auto lowered = [exact](char c) {
        const auto u = static_cast<unsigned char>(c);
        return exact ? u : foldAscii(u);
    };
    const unsigned char firstLower = lowered(what.bytes[0]);
    const unsigned char lastLower = lowered(what.bytes[last]);
    const __m256i firstFold = _mm256_set1_epi8(!exact && isAsciiLetter(firstLower) ? 0x20 : 0);
    const __m256i first = _mm256_set1_epi8(static_cast<char>(firstLower));
    const __m256i lastFold = _mm256_set1_epi8(!exact && isAsciiLetter(lastLower) ? 0x20 : 0);
    const __m256i lastByte = _mm256_set1_epi8(static_cast<char>(lastLower));
    const char* const base = text.data();
    for (; pos < to && pos + last + 32 <= text.size(); pos += 32) {
        const __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + pos));
        const __m256i ends =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + pos + last));
        const __m256i candidates =
            _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(starts, firstFold), first),
                             _mm256_cmpeq_epi8(_mm256_or_si256(ends, lastFold), lastByte));
        const unsigned mask = unsigned(_mm256_movemask_epi8(candidates));
        if (mask == 0)
            continue;
        const ByteRange found = firstMatchOf(text, what, pos, mask, to);
        if (found.isValid())
            return found;
    }
    return findFrom(text, what, pos, to);
}
#endif

} // namespace

bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '_';
    return QChar::isLetterOrNumber(c);
}

ByteRange findWholeWordUtf8(QByteArrayView text, QByteArrayView what)
{
    return findUtf8(text, what, {.matchCase = false, .wholeWord = true});
}

ByteRange findUtf8(QByteArrayView text, QByteArrayView what, MatchRule rule, qsizetype from,
                   qsizetype to)
{
    if (to < 0 || to > text.size())
        to = text.size();
    from = qMax<qsizetype>(0, from);
    if (what.isEmpty() || from >= to)
        return {};
    const Needle needle(what, rule);
    if (needle.prefix == 0)
        return findCharacterByCharacter(text, needle, from, to);
    if (needle.prefix > text.size() - from)
        return {};
#if EDITOR_AVX2_PATH
    if (cpuHasAvx2())
        return findThirtyTwoAtATime(text, needle, from, to);
#endif
#if EDITOR_SSE2
    return findSixteenAtATime(text, needle, from, to);
#else
    // Horspool's search for the ASCII prefix over ASCII-folded bytes with a plain table of
    // shifts: the database is searched whole at every pick, so each step must cost a table
    // look-up, not a hash.
    const qsizetype last = needle.prefix - 1;
    std::array<qsizetype, 256> shift;
    shift.fill(needle.prefix);
    for (qsizetype i = 0; i < last; ++i) {
        const auto c = static_cast<unsigned char>(what[i]);
        shift[foldAscii(c)] = last - i;
        if (c >= 'a' && c <= 'z')
            shift[c - ('a' - 'A')] = last - i;
        else if (c >= 'A' && c <= 'Z')
            shift[foldAscii(c)] = shift[c] = last - i;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char lastFolded = foldAscii(static_cast<unsigned char>(what[last]));
    for (qsizetype pos = from; pos < to && pos + last < text.size();) {
        const unsigned char end = bytes[pos + last];
        if (foldAscii(end) == lastFolded) {
            const ByteRange found = matchAt(text, pos, needle);
            if (found.isValid())
                return found;
        }
        pos += shift[end];
    }
    return {};
#endif
}

qsizetype utf16Length(QByteArrayView utf8)
{
    // Eight bytes at a time: every byte but a continuation byte (10xxxxxx) starts a character,
    // and a lead byte of 0xF0 or more stands for two UTF-16 units.
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    qsizetype units = 0;
#if EDITOR_SSE2
    // Sixteen bytes at a time where the processor has them (every x86-64 does): as bytes with
    // a sign, a continuation byte is below -64 (0xC0) and a lead of 0xF0 or more lies in -16 to
    // -1.
    while (end - p >= 16) {
        const char* const roundEnd = p + std::min<qsizetype>(end - p, 255 * 16) / 16 * 16;
        __m128i continuation = _mm_setzero_si128();
        __m128i fourByteLeads = _mm_setzero_si128();
        units += roundEnd - p;
        for (; p < roundEnd; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // A true comparison is -1 in its byte: subtracting it counts one.
            continuation = _mm_sub_epi8(continuation, _mm_cmplt_epi8(bytes, _mm_set1_epi8(-64)));
            fourByteLeads = _mm_sub_epi8(fourByteLeads,
                                         _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-17)),
                                                       _mm_cmplt_epi8(bytes, _mm_setzero_si128())));
        }
        const auto sum = [](__m128i counters) {
            const __m128i halves = _mm_sad_epu8(counters, _mm_setzero_si128());
            return qsizetype(_mm_cvtsi128_si64(halves)) +
                   qsizetype(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
        };
        units += sum(fourByteLeads) - sum(continuation);
    }
#endif
    // Continuation bytes are counted in eight byte-wide counters, added up only every so
    // often; a run of ASCII, as most of the database is, costs a test per eight bytes.
    constexpr int kRound = 255 * 8; // bytes before a counter could overflow
    while (end - p >= 8) {
        const char* const roundEnd = p + std::min<qsizetype>(end - p, kRound) / 8 * 8;
        quint64 continuation = 0;
        quint64 fourByteLeads = 0;
        units += roundEnd - p;
        for (; p < roundEnd; p += 8) {
            quint64 w;
            std::memcpy(&w, p, sizeof w);
            if (!(w & kHigh))
                continue;
            continuation += (w & ~(w << 1) & kHigh) >> 7;
            fourByteLeads += (w & (w << 1) & (w << 2) & (w << 3) & kHigh) >> 7;
        }
        units += byteSum(fourByteLeads) - byteSum(continuation);
    }
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (!isContinuation(c))
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

qsizetype utf8Offset(QByteArrayView utf8, qsizetype position)
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (isContinuation(c))
            continue;
        if (units >= position)
            return i;
        units += c >= 0xF0 ? 2 : 1;
    }
    return utf8.size();
}

} // namespace document
