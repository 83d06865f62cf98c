#pragma once

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// How the script's text is cut up, byte for byte, the same for the check and for everything else
// that reads the script: a difference between them would colour as code what the check skips.
namespace check {

inline std::string_view viewOf(QByteArrayView bytes)
{
    return {bytes.data(), size_t(bytes.size())};
}

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Asked of nearly every byte of code: one look in a table.
inline constexpr std::array<bool, 256> kWordBytes = [] {
    std::array<bool, 256> bytes{};
    for (int c = 0; c < 256; ++c)
        bytes[size_t(c)] =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return bytes;
}();

inline bool isWordByte(char c)
{
    return kWordBytes[static_cast<unsigned char>(c)];
}

// Calls `comment(from, to)` for each comment of one line, `inComment` telling whether a /*
// comment runs into it and, after it, out of it. Returns where the comment that runs out of it
// began, or npos. A slash inside a string ("http://…") begins no comment.
template <typename Comment>
size_t forEachComment(std::string_view line, bool& inComment, Comment&& comment)
{
    size_t opened = std::string::npos;
    bool quoted = false;
    size_t from = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (inComment) {
            if (line[i] == '*' && i + 1 < line.size() && line[i + 1] == '/') {
                ++i;
                comment(from, i + 1);
                inComment = false;
                opened = std::string::npos;
            }
            continue;
        }
        if (line[i] == '"')
            quoted = !quoted;
        if (quoted || line[i] != '/' || i + 1 >= line.size())
            continue;
        if (line[i + 1] == '/') {
            comment(i, line.size());
            return opened;
        }
        if (line[i + 1] == '*') {
            opened = from = i;
            inComment = true;
            ++i;
        }
    }
    if (inComment)
        comment(from, line.size());
    return opened;
}

// Blanks out the comments of one line in place, byte for byte, so that offsets stay.
inline size_t blankComments(std::string& code, bool& inComment)
{
    return forEachComment(code, inComment, [&](size_t from, size_t to) {
        std::fill(code.begin() + std::ptrdiff_t(from), code.begin() + std::ptrdiff_t(to), ' ');
    });
}

} // namespace check
