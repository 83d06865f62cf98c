#pragma once

#include <QByteArrayView>

namespace document {

// The word rule of the locate: ASCII letters and digits, the underscore, and every other letter
// or digit of Unicode are word characters. "item 100" is not a whole word inside "item 1001"
// nor after "xitem 100".
bool isWordCharacter(char32_t c);

// Bytes of a buffer: the first one, and the one just after the last.
struct ByteRange {
    qsizetype start = -1;
    qsizetype end = -1;
    bool isValid() const { return start >= 0; }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// Searches a UTF-8 buffer in place for the first whole-word occurrence of `what` (UTF-8),
// letters compared without regard to case: code point for code point, by Unicode's simple case
// folding ("Ａ" matches "ａ", "ς" matches "Σ", the Kelvin sign matches "k"). A byte that is no
// part of well-formed UTF-8 matches only itself. The match has as many code points as `what`,
// but it may take more or fewer bytes; an invalid range when there is none.
ByteRange findWholeWordUtf8(QByteArrayView text, QByteArrayView what);

// How a search of the user's compares: letters as typed or without regard to case (folded as
// above), and whether a match must stand as a whole word by the word rule above.
struct MatchRule {
    bool matchCase = false;
    bool wholeWord = false;
};

// The first match of `what` by `rule` that starts at byte `from` or later and before byte `to`
// (the end of the text when negative). `from` is the first byte of a character. The word rule
// looks at the text on both sides of the match, beyond `from` and `to` too.
ByteRange findUtf8(QByteArrayView text, QByteArrayView what, MatchRule rule, qsizetype from = 0,
                   qsizetype to = -1);

// The number of UTF-16 code units that the UTF-8 bytes encode (a character of four bytes
// counts two). Linear in the bytes.
qsizetype utf16Length(QByteArrayView utf8);

// The byte offset in `utf8` at which UTF-16 position `position` starts; the size of the buffer
// when the position lies at or past its end.
qsizetype utf8Offset(QByteArrayView utf8, qsizetype position);

} // namespace document
