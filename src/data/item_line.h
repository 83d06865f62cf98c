#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace data {

// What the item list takes from one kept line of an item file.
struct ItemLine {
    // Field 1, character for character.
    QString id;
    // Field 2, or what stands after its opening double quote up to the next one (or to its end).
    QString name;
};

// The kept lines of an item file's text. Lines end at CR LF or a lone CR; a lone LF belongs to
// the line. Empty lines and lines that start with "/" are comments and dropped.
QStringList keptItemLines(const QString& text);

// Every comma separates, also one inside quotes; nothing is trimmed. Nothing when the line has
// fewer than three fields.
std::optional<ItemLine> readItemLine(const QString& line);

} // namespace data
