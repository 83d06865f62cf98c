/*
 * Cuts code page 932 bytes into lines and collects the two wanted fields of each, carrying a
 * half-read line in the reader's members from one piece to the next. read() finds line ends and
 * commas; endLine() decodes what was collected and resets the state for the next line.
 */
#include "data/item_line.h"

#include "data/cp932.h"

#include <algorithm>

namespace data {

namespace {

QString itemName(QByteArrayView field)
{
    if (!field.startsWith('"'))
        return decodeCp932ForDisplay(field);
    field = field.sliced(1);
    const qsizetype close = field.indexOf('"');
    return decodeCp932ForDisplay(close < 0 ? field : field.first(close));
}

} // namespace

void ItemLineReader::read(QByteArrayView bytes, bool end, QList<std::optional<ItemLine>>& lines)
{
    const char* p = bytes.data();
    const char* const stop = p + bytes.size();
    if (m_afterCr && p < stop) {
        m_afterCr = false;
        if (*p == '\n')
            ++p;
    }
    while (p < stop) {
        const char* lineEnd = std::find(p, stop, '\r');
        // Only a line's first byte decides: a piece that begins with "/" in mid-line finds
        // m_lineBytes above 0.
        if (m_lineBytes == 0 && p < lineEnd)
            m_comment = *p == '/';
        m_lineBytes += lineEnd - p;
        // Fields 1 and 2 are kept; field 0 and what follows the third comma are not wanted.
        while (!m_comment && m_commas < 3 && p < lineEnd) {
            const char* comma = std::find(p, lineEnd, ',');
            if (m_commas > 0)
                m_fields.append(p, comma - p);
            if (comma == lineEnd)
                break;
            // From 7,501,"Potion",x this leaves 501,"Potion" in m_fields; the third comma ends the
            // collecting.
            if (++m_commas == 2)
                m_fields.append(',');
            p = comma + 1;
        }
        if (lineEnd == stop)
            break;
        endLine(lines);
        p = lineEnd + 1;
        if (p == stop)
            m_afterCr = true;
        else if (*p == '\n')
            ++p;
    }
    if (end && m_lineBytes > 0)
        endLine(lines);
}

void ItemLineReader::endLine(QList<std::optional<ItemLine>>& lines)
{
    // Comments and empty lines count too, so the numbers match the file.
    ++m_lineNumber;
    if (m_lineBytes > 0 && !m_comment) {
        m_keptLineNumbers.append(m_lineNumber);
        // The empty entry keeps `lines` in step with m_keptLineNumbers.
        if (m_commas < 2) {
            lines.append(std::nullopt);
        } else {
            const QByteArrayView fields(m_fields);
            // Field 1 holds no comma, so the first one found is the separator read() put in.
            const qsizetype between = fields.indexOf(',');
            lines.append(ItemLine{decodeCp932ForDisplay(fields.first(between)),
                                  itemName(fields.sliced(between + 1))});
        }
    }
    m_fields.truncate(0);
    m_lineBytes = 0;
    m_comment = false;
    m_commas = 0;
}

} // namespace data
