#include "ui/whole_word.h"

#include <QChar>

#include <array>
#include <cstring>

namespace ui {
namespace {

constexpr unsigned char foldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Decodes the code point that starts at `pos`; malformed bytes decode as themselves, which the
// word rule then treats as no letter.
char32_t decodeAt(QByteArrayView text, qsizetype pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead < 0x80 || pos + extra >= text.size())
        return lead;
    char32_t c = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    return c;
}

bool wordBefore(QByteArrayView text, qsizetype pos)
{
    if (pos == 0)
        return false;
    qsizetype start = pos - 1;
    while (start > 0 && pos - start < 4 && isContinuation(static_cast<unsigned char>(text[start])))
        --start;
    return isWordCharacter(decodeAt(text, start));
}

bool wordAt(QByteArrayView text, qsizetype pos)
{
    return pos < text.size() && isWordCharacter(decodeAt(text, pos));
}

// How many bytes of `x` have their top bit set, when no other bit is: one multiplication adds
// the eight bits up in the top byte (no popcount instruction needed).
int highBits(quint64 x)
{
    return int(((x >> 7) * 0x0101010101010101ULL) >> 56);
}

} // namespace

bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '_';
    return QChar::isLetterOrNumber(c);
}

qsizetype findWholeWordUtf8(QByteArrayView text, QByteArrayView what)
{
    if (what.isEmpty() || what.size() > text.size())
        return -1;
    // Horspool's search over ASCII-folded bytes with a plain table of shifts: the database is
    // searched whole at every pick, so each step must cost a table look-up, not a hash.
    const qsizetype last = what.size() - 1;
    std::array<qsizetype, 256> shift;
    shift.fill(what.size());
    for (qsizetype i = 0; i < last; ++i) {
        const auto c = static_cast<unsigned char>(what[i]);
        shift[foldAscii(c)] = last - i;
        if (c >= 'a' && c <= 'z')
            shift[c - ('a' - 'A')] = last - i;
        else if (c >= 'A' && c <= 'Z')
            shift[foldAscii(c)] = shift[c] = last - i;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto* needle = reinterpret_cast<const unsigned char*>(what.data());
    const unsigned char lastFolded = foldAscii(needle[last]);
    for (qsizetype pos = 0; pos + last < text.size();) {
        const unsigned char end = bytes[pos + last];
        if (foldAscii(end) == lastFolded) {
            qsizetype i = 0;
            while (i < last && foldAscii(bytes[pos + i]) == foldAscii(needle[i]))
                ++i;
            if (i == last && !wordBefore(text, pos) && !wordAt(text, pos + what.size()))
                return pos;
        }
        pos += shift[end];
    }
    return -1;
}

qsizetype utf16Length(QByteArrayView utf8)
{
    // Eight bytes at a time: every byte but a continuation byte (10xxxxxx) starts a character,
    // and a lead byte of 0xF0 or more stands for two UTF-16 units.
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    qsizetype units = 0;
    for (; end - p >= 8; p += 8) {
        quint64 w;
        std::memcpy(&w, p, sizeof w);
        const quint64 continuation = w & ~(w << 1) & kHigh;
        const quint64 fourByteLead = w & (w << 1) & (w << 2) & (w << 3) & kHigh;
        units += 8 - highBits(continuation) + highBits(fourByteLead);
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

} // namespace ui
