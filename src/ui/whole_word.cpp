#include "ui/whole_word.h"

#include <QChar>

#include <algorithm>
#include <functional>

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
    const auto hash = [](char c) { return std::hash<unsigned char>()(foldAscii(c)); };
    const auto equal = [](char a, char b) { return foldAscii(a) == foldAscii(b); };
    const std::boyer_moore_horspool_searcher searcher(what.begin(), what.end(), hash, equal);

    const char* const begin = text.begin();
    const char* from = begin;
    while (true) {
        const auto [first, last] = searcher(from, text.end());
        if (first == text.end())
            return -1;
        const qsizetype pos = first - begin;
        if (!wordBefore(text, pos) && !wordAt(text, last - begin))
            return pos;
        from = first + 1;
    }
}

qsizetype utf16Length(QByteArrayView utf8)
{
    qsizetype units = 0;
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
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
