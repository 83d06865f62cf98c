#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace data {

// What the item list takes from one kept line of an item file.
struct ItemLine {
    // Field 1, character for character.
    QString id;
    // Field 2, or what stands after its opening double quote up to the next one (or to its end).
    QString name;
};

// Reads an item file's bytes line by line, in pieces as they come from the file, and keeps of
// each line no more than the item list takes from it: a file of gigabytes, or a line of
// megabytes, never stands whole in memory.
//
// Lines end at CR LF or a lone CR; a lone LF belongs to the line. Empty lines and lines that
// start with "/" are comments. Every comma separates, also one inside quotes; nothing is
// trimmed. The line ends, commas, quotes and slashes are found in the bytes themselves: in code
// page 932 none of them can be the second byte of a character, so the fields come out exactly as
// if the whole text had been decoded first.
class ItemLineReader {
public:
    // Reads on through `bytes`. Each kept line that they complete is appended to `lines`: its
    // fields, or nothing when it has fewer than three. With `end`, the file ends after them, and
    // a last line without a line end is kept like the others.
    void read(QByteArrayView bytes, bool end, QList<std::optional<ItemLine>>& lines);
    // The line of the file, from 1, of each kept line appended so far.
    const QList<int>& keptLineNumbers() const { return m_keptLineNumbers; }

private:
    void endLine(QList<std::optional<ItemLine>>& lines);

    // The bytes of fields 1 and 2 of the line being read, with the comma between them.
    QByteArray m_fields;
    qsizetype m_lineBytes = 0;
    bool m_comment = false;
    int m_commas = 0;
    // The last piece ended in CR: an LF at the start of this one belongs to that line end.
    bool m_afterCr = false;
    int m_lineNumber = 0;
    QList<int> m_keptLineNumbers;
};

} // namespace data
