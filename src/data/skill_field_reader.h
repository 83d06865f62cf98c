#pragma once

#include <QString>

#include <optional>

namespace data {

// Reads the comma-separated fields of skillnametable.dat one after the other, regardless of
// line breaks, so that the reader can take them three at a time.
//
// Where the format leaves room, it reads the way a user of comma-separated lists expects:
//  - spaces and tabs around an unquoted field are not part of it;
//  - a field that starts with a double quote runs to the next double quote, commas and line
//    ends included; text between the closing quote and the next comma is kept after the
//    quoted part (`"Fire"ball` reads `Fireball`), without its trailing spaces;
//  - a blank line, or one of spaces only, holds no field at all; an empty field is one that a
//    comma opens (`a,,c`, or `a,b,` before the line end or the end of the file).
class SkillFieldReader {
public:
    explicit SkillFieldReader(const QString& text) : m_text(text) {}

    // Whether no field is left. Skips what holds none.
    bool atEnd();
    // The next field, or nothing when the text has ended.
    std::optional<QString> next();
    // Where the next field starts, in characters of the text.
    qsizetype position() const { return m_pos; }

private:
    bool atLineEnd() const;
    void skipLineEnd();
    void skipBlanks();
    // Reads up to the next comma, line end or the end of the text, and steps over the comma or
    // line end.
    QString readRest();

    const QString& m_text;
    qsizetype m_pos = 0;
    bool m_afterComma = false;
};

} // namespace data
