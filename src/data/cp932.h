#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace data {

// Code page 932 as the platform the files come from maps it: as glibc's iconv("CP932") does (not
// QStringConverter: Qt's converter uses ICU, whose table swaps the bytes 0x1A, 0x1C and 0x7F),
// from data made of it once and compiled in (cp932_tables.h), so that every platform reads and
// writes alike, plus the five single bytes glibc refuses and the platform maps: 0x80 <-> U+0080,
// 0xA0 <-> U+F8F0, 0xFD to 0xFF <-> U+F8F1 to U+F8F3. No byte-order mark is looked for or
// written; line ends pass unchanged.
//
// The script database is decoded losslessly: whatever bytes it holds, decoding and encoding
// again gives them back. A byte that starts no character (a lead byte without a fitting trail
// byte, one cut off by the end of the file) and both bytes of a pair that the code page would
// write back differently (a duplicate form such as NEC row 13's copies of JIS X 0208 symbols,
// or the NEC-selected IBM extensions) are each held as one kept-byte character, U+F700 plus the
// byte, which the original area shows as the byte's value.
inline constexpr char16_t kKeptByteBase = 0xF700;
inline constexpr int kFirstKeptByte = 0x40;
inline constexpr int kLastKeptByte = 0xFC;

// The characters the original area shows as a byte's value in a box ("xED") rather than as a
// glyph: every kept-byte character, and the five single bytes the platform maps to characters
// that no font draws.
struct ByteCharacter {
    char16_t character;
    uchar byte;
};
QList<ByteCharacter> byteCharacters();

QString decodeCp932(QByteArrayView bytes);

// Appends the UTF-8 of `bytes`, decoded as decodeCp932() does, to `out`. Without `final`, a lead
// byte at the very end is left for the next call, so a file can be decoded in pieces; returns
// how many bytes of `bytes` it took.
qsizetype decodeCp932ToUtf8(QByteArrayView bytes, QByteArray& out, bool final = true);
// The same into `out`, which has room for three bytes for each byte of `bytes`: returns where
// the UTF-8 ends, and in `taken` how many bytes it took.
char* decodeCp932ToUtf8(QByteArrayView bytes, char* out, bool final, qsizetype& taken);

// Whether the bytes that decoded into `utf8` (as decodeCp932ToUtf8() gives it) are no code page
// 932 but valid UTF-8 with text beyond ASCII: a database another editor saved in UTF-8. Their
// bytes are kept either way; what is typed is still written in code page 932.
bool decodedFromUtf8(QByteArrayView utf8);

// For names that are only shown and never written back (item files, skill table): duplicate
// forms read as their characters, and each byte that starts no character becomes U+FFFD.
QString decodeCp932ForDisplay(QByteArrayView bytes);

// The character the platform reads the pair `lead`, `trail` as, when the code page writes that
// character back as another pair: the pair is a second code of it (NEC row 13's copies of JIS
// X 0208 symbols, the NEC-selected IBM extensions of rows 89 to 92), which the database keeps as
// two kept-byte characters and a save writes back unchanged. 0 for any other pair.
char16_t secondCodeCharacter(uchar lead, uchar trail);

struct Cp932Encoded {
    QByteArray bytes;
    // Characters the code page cannot hold, each written as "?".
    int unencodable = 0;
    // Where the first of them stands: line and column from 1, counting characters; a line ends
    // at CR LF, a lone CR or a lone LF.
    int firstLine = 0;
    int firstColumn = 0;
    QString firstCharacter;
    // ContentHasher's hash of `bytes`; only encodeCp932FromUtf8 fills it.
    QByteArray hash;
};

// Kept-byte characters are written as their bytes. A character outside the basic plane counts
// as one character; so does a lone surrogate, and in UTF-8 each byte that starts no character.
Cp932Encoded encodeCp932(const QString& text);
// Whether a save can write the code point as itself (a kept-byte character as its byte).
bool canEncodeCp932(char32_t point);
Cp932Encoded encodeCp932FromUtf8(QByteArrayView utf8);

} // namespace data
