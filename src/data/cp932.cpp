#include "data/cp932.h"

#include "data/cp932_tables.h"
#include "data/file_identity.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

namespace data {

namespace {

using cp932tables::isLeadByte;
using cp932tables::isTrailByte;

// The single bytes glibc refuses and the platform maps, both ways.
struct PlatformByte {
    uchar byte;
    char16_t unit;
};
constexpr PlatformByte kPlatformBytes[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3},
};

constexpr char16_t keptByte(uint b)
{
    return char16_t(kKeptByteBase + b);
}

// What encoded[] holds for a unit: nothing, one byte (0x100 and the byte), or a pair (lead
// byte first; a lead byte is at least 0x81).
constexpr quint16 kNoBytes = 0;
constexpr quint16 oneByte(uint b)
{
    return quint16(0x100 | b);
}
constexpr bool isPair(quint16 code)
{
    return code >= 0x8100;
}

bool isPlatformUnit(char16_t unit)
{
    for (const PlatformByte& p : kPlatformBytes)
        if (p.unit == unit)
            return true;
    return false;
}

// Calls onPair(code, unit) for every pair iconv reads.
template <typename OnPair> void forEachPair(OnPair&& onPair)
{
    for (const cp932tables::PairRow& row : cp932tables::pairRows()) {
        for (uint i = 0; i < cp932tables::kRowSize; ++i) {
            if (const char16_t unit = row.units[i])
                onPair(quint16(row.lead << 8 | (cp932tables::kFirstTrailByte + i)), unit);
        }
    }
}

// Decoding is what start-up pays for, so its tables are made on their own; the encoding table,
// another 128 KiB, waits for the first save.
struct DecodeTables {
    // What each byte reads as on its own; a lead byte reads as its kept-byte character.
    std::array<char16_t, 256> single{};
    // The character of every pair iconv decodes, 0 for none, and which of them the code page
    // writes back as the same pair.
    std::array<char16_t, 0x10000> pair{};
    std::bitset<0x10000> canonical;
    // What each byte shows as on its own in a name: U+FFFD where it is no character.
    std::array<char16_t, 256> shown{};

    DecodeTables()
    {
        for (const cp932tables::ByteRun& run : cp932tables::byteRuns())
            for (uint b = run.first; b <= run.last; ++b)
                single[b] = char16_t(run.unit + (b - run.first));
        for (uint b = 0; b < 256; ++b)
            if (isLeadByte(b))
                single[b] = keptByte(b);
        for (const PlatformByte& p : kPlatformBytes)
            single[p.byte] = p.unit;
        // The decoders copy runs of ASCII as they stand.
        for (uint b = 0; b < 0x80; ++b)
            Q_ASSERT(single[b] == b);
        for (uint b = 0; b < 256; ++b)
            shown[b] = isLeadByte(b) || isPlatformUnit(single[b])
                           ? char16_t(QChar::ReplacementCharacter)
                           : single[b];

        forEachPair([this](quint16 code, char16_t unit) {
            pair[code] = unit;
            canonical[code] = true;
        });
        for (const quint16 code : cp932tables::pairsWrittenBackDifferently())
            canonical[code] = false;
    }
};

const DecodeTables& decodeTables()
{
    static const DecodeTables instance;
    return instance;
}

struct EncodeTable {
    // Every unit of the basic plane: what it is written as.
    std::array<quint16, 0x10000> encoded{};

    EncodeTable()
    {
        // What iconv writes: the bytes that read as a unit and are written back alike, and the
        // units written as bytes that read as another.
        for (const cp932tables::ByteRun& run : cp932tables::byteRuns())
            for (uint b = run.first; b <= run.last; ++b)
                encoded[run.unit + (b - run.first)] = oneByte(b);
        const DecodeTables& d = decodeTables();
        forEachPair([this, &d](quint16 code, char16_t unit) {
            if (d.canonical[code])
                encoded[unit] = code;
        });
        for (const cp932tables::OneWayUnit& w : cp932tables::oneWayUnits())
            encoded[w.unit] = w.code < 0x100 ? oneByte(w.code) : w.code;
        for (const PlatformByte& p : kPlatformBytes)
            encoded[p.unit] = oneByte(p.byte);
        for (uint b = kFirstKeptByte; b <= uint(kLastKeptByte); ++b)
            encoded[keptByte(b)] = oneByte(b);
    }
};

const EncodeTable& encodeTable()
{
    static const EncodeTable instance;
    return instance;
}

// Eight bytes at a time while they are all ASCII, which every byte below 0x80 reads as.
qsizetype asciiRun(const uchar* s, qsizetype n)
{
    qsizetype i = 0;
    for (quint64 word; i + 8 <= n; i += 8) {
        std::memcpy(&word, s + i, 8);
        if (word & 0x8080808080808080ULL)
            break;
    }
    while (i < n && s[i] < 0x80)
        ++i;
    return i;
}

// Decodes `bytes` losslessly: onAscii(bytes, count) for each run of ASCII, onUnit(unit) for
// every other character. Returns how many bytes it took (all of them when `final`).
template <typename Ascii, typename Unit>
qsizetype forEachCharacter(QByteArrayView bytes, bool final, Ascii&& onAscii, Unit&& onUnit)
{
    const DecodeTables& t = decodeTables();
    const auto* s = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (const qsizetype run = asciiRun(s + i, n - i)) {
            onAscii(s + i, run);
            i += run;
            continue;
        }
        const uint b = s[i];
        if (!isLeadByte(b)) {
            onUnit(t.single[b]);
            ++i;
            continue;
        }
        if (i + 1 == n) {
            if (!final)
                break;
            onUnit(keptByte(b));
            ++i;
            continue;
        }
        const uint trail = s[i + 1];
        if (!isTrailByte(trail)) {
            // The next byte is read on its own, so a stray lead byte never swallows a line end.
            onUnit(keptByte(b));
            ++i;
            continue;
        }
        const quint16 code = quint16(b << 8 | trail);
        if (t.canonical[code]) {
            onUnit(t.pair[code]);
        } else {
            onUnit(keptByte(b));
            onUnit(keptByte(trail));
        }
        i += 2;
    }
    return i;
}

char* putUtf8(char16_t unit, char* out)
{
    if (unit < 0x80) {
        *out++ = char(unit);
    } else if (unit < 0x800) {
        *out++ = char(0xC0 | unit >> 6);
        *out++ = char(0x80 | (unit & 0x3F));
    } else {
        *out++ = char(0xE0 | unit >> 12);
        *out++ = char(0x80 | (unit >> 6 & 0x3F));
        *out++ = char(0x80 | (unit & 0x3F));
    }
    return out;
}

// One character of a text being encoded: its code point (or -1 for a byte of UTF-8 that starts
// none) and how many code units it takes.
struct Character {
    char32_t point;
    qsizetype units;
};

Character characterAt(const QString& text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(at + 1)), 2};
    return {c.unicode(), 1};
}

Character characterAt(QByteArrayView utf8, qsizetype at)
{
    const auto* s = reinterpret_cast<const uchar*>(utf8.data()) + at;
    const qsizetype left = utf8.size() - at;
    const uint b = s[0];
    if (b < 0x80)
        return {b, 1};
    qsizetype units = 0;
    char32_t point = 0;
    char32_t least = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        units = 2;
        point = b & 0x1F;
        least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        units = 3;
        point = b & 0x0F;
        least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        units = 4;
        point = b & 0x07;
        least = 0x10000;
    } else {
        return {char32_t(-1), 1};
    }
    if (units > left)
        return {char32_t(-1), 1};
    for (qsizetype k = 1; k < units; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return {char32_t(-1), 1};
        point = point << 6 | (s[k] & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return {char32_t(-1), 1};
    return {point, units};
}

QString characterText(const Character& c)
{
    if (c.point == char32_t(-1))
        return QString(QChar::ReplacementCharacter);
    // Not QString::fromUcs4(), which takes a leading U+FEFF for a byte-order mark and drops it.
    return QStringView(QChar::fromUcs4(c.point)).toString();
}

// Where code unit `at` stands: line and column from 1, in characters.
template <typename Text> void locate(const Text& text, qsizetype at, int& line, int& column)
{
    line = 1;
    column = 1;
    qsizetype i = 0;
    while (i < at) {
        const Character c = characterAt(text, i);
        const bool crLf = c.point == u'\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (c.point == u'\n' || (c.point == u'\r' && !crLf)) {
            ++line;
            column = 1;
        } else if (c.point != u'\r') {
            ++column;
        }
        i += c.units;
    }
}

// The most bytes a text can take: two for a unit of UTF-16, and in UTF-8 never more than the
// text has ("?" for a character outside the basic plane takes one of its four).
qsizetype maxEncodedSize(const QString& text)
{
    return text.size() * 2;
}
qsizetype maxEncodedSize(QByteArrayView utf8)
{
    return utf8.size();
}

template <typename Text> Cp932Encoded encodeText(const Text& text)
{
    const EncodeTable& t = encodeTable();
    Cp932Encoded result;
    result.bytes = QByteArray(maxEncodedSize(text), Qt::Uninitialized);
    char* out = result.bytes.data();
    for (qsizetype i = 0; i < text.size();) {
        const Character c = characterAt(text, i);
        const quint16 code = c.point < 0x10000 ? t.encoded[c.point] : kNoBytes;
        if (code == kNoBytes) {
            if (result.unencodable++ == 0) {
                locate(text, i, result.firstLine, result.firstColumn);
                result.firstCharacter = characterText(c);
            }
            *out++ = '?';
        } else if (isPair(code)) {
            *out++ = char(code >> 8);
            *out++ = char(code & 0xFF);
        } else {
            *out++ = char(code & 0xFF);
        }
        i += c.units;
    }
    result.bytes.truncate(out - result.bytes.constData());
    return result;
}

// The pair for a well-formed three-byte sequence of UTF-8 (U+0800 to U+FFFF, no surrogate) that
// the code page writes as a pair; 0 for anything else, which takes the general way.
quint16 threeByteCode(const EncodeTable& t, const uchar* s, qsizetype left)
{
    if (left < 3 || (s[0] & 0xF0) != 0xE0 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80)
        return 0;
    const uint point = (s[0] & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
    if (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    const quint16 code = t.encoded[point];
    return isPair(code) ? code : 0;
}

// The script database is mostly ASCII, whose bytes UTF-8 and the code page write alike: runs of
// it are copied as they stand, and only the other characters are looked up one by one. The
// bytes are hashed as they are written, block by block while they are still in the cache, so
// that the identity of the saved file costs no second pass over them.
void encodeUtf8(QByteArrayView utf8, Cp932Encoded& result)
{
    const EncodeTable& t = encodeTable();
    result.unencodable = 0;
    result.firstLine = 0;
    result.firstColumn = 0;
    result.firstCharacter.clear();
    // Made at the size needed: a buffer kept from save to save would hold the database's size
    // for the whole run, memory that a large database may not have to spare.
    result.bytes = QByteArray(maxEncodedSize(utf8), Qt::Uninitialized);
    char* const start = result.bytes.data();
    char* out = start;
    const char* hashed = start;
    ContentHasher hasher;
    constexpr qsizetype kHashBlock = 64 * 1024;
    const auto* s = reinterpret_cast<const uchar*>(utf8.data());
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n;) {
        if (const qsizetype run = asciiRun(s + i, qMin(n - i, kHashBlock))) {
            std::memcpy(out, s + i, size_t(run));
            out += run;
            i += run;
        } else if (const quint16 pair = threeByteCode(t, s + i, n - i)) {
            // Kana and kanji, the database's comments: three bytes of UTF-8 to a pair.
            *out++ = char(pair >> 8);
            *out++ = char(pair & 0xFF);
            i += 3;
        } else {
            const Character c = characterAt(utf8, i);
            const quint16 code = c.point < 0x10000 ? t.encoded[c.point] : kNoBytes;
            if (code == kNoBytes) {
                if (result.unencodable++ == 0) {
                    locate(utf8, i, result.firstLine, result.firstColumn);
                    result.firstCharacter = characterText(c);
                }
                *out++ = '?';
            } else if (isPair(code)) {
                *out++ = char(code >> 8);
                *out++ = char(code & 0xFF);
            } else {
                *out++ = char(code & 0xFF);
            }
            i += c.units;
        }
        if (out - hashed >= kHashBlock) {
            hasher.add(QByteArrayView(hashed, out - hashed));
            hashed = out;
        }
    }
    hasher.add(QByteArrayView(hashed, out - hashed));
    result.bytes.truncate(out - start);
    result.hash = hasher.result();
}

} // namespace

QString decodeCp932(QByteArrayView bytes)
{
    // Never more characters than bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    forEachCharacter(
        bytes, true,
        [&out](const uchar* run, qsizetype count) { out = std::copy(run, run + count, out); },
        [&out](char16_t unit) { *out++ = unit; });
    text.truncate(out - reinterpret_cast<const char16_t*>(text.constData()));
    return text;
}

qsizetype decodeCp932ToUtf8(QByteArrayView bytes, QByteArray& out, bool final)
{
    // Three bytes of UTF-8 at most for each byte; what is left over is given back at the end,
    // and a caller decoding in pieces reuses the room for the next piece.
    const qsizetype start = out.size();
    out.resize(start + 3 * bytes.size());
    qsizetype taken = 0;
    const char* const end = decodeCp932ToUtf8(bytes, out.data() + start, final, taken);
    out.truncate(end - out.constData());
    return taken;
}

char* decodeCp932ToUtf8(QByteArrayView bytes, char* out, bool final, qsizetype& taken)
{
    taken = forEachCharacter(
        bytes, final,
        [&out](const uchar* run, qsizetype count) {
            std::memcpy(out, run, size_t(count));
            out += count;
        },
        [&out](char16_t unit) { out = putUtf8(unit, out); });
    return out;
}

QString decodeCp932ForDisplay(QByteArrayView bytes)
{
    const DecodeTables& t = decodeTables();
    const auto* s = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    // Never more characters than bytes.
    QString text(n, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < n;) {
        if (const qsizetype run = asciiRun(s + i, n - i)) {
            out = std::copy(s + i, s + i + run, out);
            i += run;
            continue;
        }
        const uint b = s[i];
        const char16_t unit = isLeadByte(b) && i + 1 < n ? t.pair[b << 8 | s[i + 1]] : 0;
        *out++ = unit ? unit : t.shown[b];
        i += unit ? 2 : 1;
    }
    text.truncate(out - reinterpret_cast<const char16_t*>(text.constData()));
    return text;
}

char16_t secondCodeCharacter(uchar lead, uchar trail)
{
    const DecodeTables& t = decodeTables();
    const quint16 code = quint16(lead << 8 | trail);
    return t.canonical[code] ? 0 : t.pair[code];
}

QList<ByteCharacter> byteCharacters()
{
    QList<ByteCharacter> characters;
    for (const PlatformByte& p : kPlatformBytes)
        characters.append({p.unit, p.byte});
    for (int b = kFirstKeptByte; b <= kLastKeptByte; ++b)
        characters.append({keptByte(uint(b)), uchar(b)});
    return characters;
}

bool decodedFromUtf8(QByteArrayView utf8)
{
    // Code page 932 that fails to read leaves kept bytes, U+F740 to U+F7FC: EF 9D 80 to EF 9F BC.
    // Without one, the bytes read as code page 932, whatever else they might be.
    bool kept = false;
    for (qsizetype i = utf8.indexOf('\xEF'); i >= 0 && i + 2 < utf8.size();
         i = utf8.indexOf('\xEF', i + 1)) {
        const uchar second = uchar(utf8[i + 1]);
        if (second >= 0x9D && second <= 0x9F) {
            const char32_t point = 0xF000 | (second & 0x3F) << 6 | (uchar(utf8[i + 2]) & 0x3F);
            if (point >= keptByte(kFirstKeptByte) && point <= keptByte(kLastKeptByte)) {
                kept = true;
                break;
            }
        }
    }
    return kept && encodeCp932FromUtf8(utf8).bytes.isValidUtf8();
}

bool canEncodeCp932(char32_t point)
{
    return point < 0x10000 && encodeTable().encoded[point] != kNoBytes;
}

Cp932Encoded encodeCp932(const QString& text)
{
    return encodeText(text);
}

Cp932Encoded encodeCp932FromUtf8(QByteArrayView utf8)
{
    Cp932Encoded result;
    encodeUtf8(utf8, result);
    return result;
}

} // namespace data
