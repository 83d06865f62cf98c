#include "lsp/text_document.h"

#include <algorithm>

namespace lsp {

namespace {

// Appends to `starts` the line starts inside (from, to]: a line begins after LF, and after a CR
// that no LF follows.
void addLineStarts(QByteArrayView text, qsizetype from, qsizetype to, std::vector<quint32>& starts)
{
    const char* const data = text.data();
    for (qsizetype i = from; i < to; ++i) {
        const char c = data[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || data[i + 1] != '\n')))
            starts.push_back(quint32(i + 1));
    }
}

qsizetype utf8Length(uchar lead)
{
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

} // namespace

TextDocument::TextDocument(QByteArray text)
{
    setText(std::move(text));
}

void TextDocument::setText(QByteArray text)
{
    m_text = std::move(text);
    // Room for exactly the lines there are: a vector that grows by doubling holds its old and
    // its new numbers at once, and half again as many as it needs after.
    const qsizetype lineEnds = m_text.count('\n') + m_text.count('\r') - m_text.count("\r\n");
    m_lineStarts = std::vector<quint32>();
    m_lineStarts.reserve(size_t(lineEnds + 1));
    m_lineStarts.push_back(0);
    addLineStarts(m_text, 0, m_text.size(), m_lineStarts);
}

QByteArrayView TextDocument::line(qsizetype line) const
{
    if (line < 0 || line >= lineCount())
        return {};
    const qsizetype start = m_lineStarts[size_t(line)];
    qsizetype end =
        line + 1 < lineCount() ? qsizetype(m_lineStarts[size_t(line + 1)]) : m_text.size();
    if (end > start && m_text[end - 1] == '\n')
        --end;
    if (end > start && m_text[end - 1] == '\r')
        --end;
    return QByteArrayView(m_text).sliced(start, end - start);
}

qsizetype TextDocument::offsetOf(Position position, PositionEncoding encoding) const
{
    if (position.line < 0)
        return 0;
    if (position.line >= lineCount())
        return m_text.size();
    const QByteArrayView bytes = line(qsizetype(position.line));
    const qsizetype start = m_lineStarts[size_t(position.line)];
    if (encoding == PositionEncoding::Utf8)
        return start + qsizetype(std::clamp<qint64>(position.character, 0, bytes.size()));
    qsizetype at = 0;
    for (qint64 units = 0; units < position.character && at < bytes.size();) {
        const qsizetype length = utf8Length(uchar(bytes[at]));
        // A position between the two halves of a character counts as after it.
        units += length == 4 ? 2 : 1;
        at += length;
    }
    return start + qMin(at, bytes.size());
}

qint64 TextDocument::characterOf(QByteArrayView line, qsizetype byte, PositionEncoding encoding)
{
    byte = std::clamp<qsizetype>(byte, 0, line.size());
    if (encoding == PositionEncoding::Utf8)
        return byte;
    qint64 units = 0;
    for (qsizetype at = 0; at < byte;) {
        const qsizetype length = utf8Length(uchar(line[at]));
        units += length == 4 ? 2 : 1;
        at += length;
    }
    return units;
}

void TextDocument::replace(Position from, Position to, QByteArrayView replacement,
                           PositionEncoding encoding)
{
    const qsizetype start = offsetOf(from, encoding);
    const qsizetype end = qMax(start, offsetOf(to, encoding));
    replaceBytes(start, end, replacement);
}

void TextDocument::replaceBytes(qsizetype start, qsizetype end, QByteArrayView replacement)
{
    const qsizetype delta = replacement.size() - (end - start);
    m_text.replace(start, end - start, replacement.toByteArray());
    // Only the line starts from just before the change to just after it can differ (a CR before
    // it may meet an LF of the new text, or lose one); those after it move by the change's size.
    const qsizetype from = qMax<qsizetype>(0, start - 1);
    const auto first = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), quint32(from));
    const auto last = std::upper_bound(first, m_lineStarts.end(), quint32(end + 1));
    std::vector<quint32> starts;
    addLineStarts(m_text, from, qMin(start + replacement.size() + 1, m_text.size()), starts);
    for (auto it = last; it != m_lineStarts.end(); ++it)
        *it = quint32(qsizetype(*it) + delta);
    const auto at = m_lineStarts.erase(first, last);
    m_lineStarts.insert(at, starts.begin(), starts.end());
}

} // namespace lsp
