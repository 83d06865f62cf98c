/*
 * Splits text into fields, one for each next() call, at commas and line ends. A position and a
 * flag for a comma just passed carry over between calls. Each call skips blanks, and empty lines
 * unless the flag is set, then consumes the field and its separator.
 */
#include "data/skill_field_reader.h"

namespace data {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

bool SkillFieldReader::atLineEnd() const
{
    return m_pos < m_text.size() && (m_text.at(m_pos) == u'\r' || m_text.at(m_pos) == u'\n');
}

void SkillFieldReader::skipLineEnd()
{
    if (m_text.at(m_pos) == u'\r' && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'\n')
        ++m_pos;
    ++m_pos;
}

void SkillFieldReader::skipBlanks()
{
    for (;;) {
        while (m_pos < m_text.size() && isBlank(m_text.at(m_pos)))
            ++m_pos;
        // After a comma, a line end closes an empty field: "1," above "2" gives 1, empty, 2.
        if (m_afterComma || !atLineEnd())
            return;
        skipLineEnd();
    }
}

// Moves the position, though it only seems to ask.
bool SkillFieldReader::atEnd()
{
    skipBlanks();
    return !m_afterComma && m_pos >= m_text.size();
}

QString SkillFieldReader::readRest()
{
    const qsizetype start = m_pos;
    const QChar* const text = m_text.constData();
    const qsizetype size = m_text.size();
    while (m_pos < size && text[m_pos] != u',' && text[m_pos] != u'\r' && text[m_pos] != u'\n')
        ++m_pos;
    qsizetype end = m_pos;
    while (end > start && isBlank(m_text.at(end - 1)))
        --end;
    if (m_pos < m_text.size()) {
        m_afterComma = m_text.at(m_pos) == u',';
        if (m_afterComma)
            ++m_pos;
        else
            skipLineEnd();
    } else {
        m_afterComma = false;
    }
    return m_text.mid(start, end - start);
}

std::optional<QString> SkillFieldReader::next()
{
    if (atEnd())
        return std::nullopt;
    if (m_pos >= m_text.size()) {
        // A comma just before the end of the text opens one last, empty field.
        m_afterComma = false;
        return QString();
    }
    if (m_text.at(m_pos) != u'"')
        return readRest();
    const qsizetype open = m_pos + 1;
    // Commas and line ends within quotes belong to the field; an unclosed quote takes all the
    // remaining text.
    qsizetype close = m_text.indexOf(u'"', open);
    if (close < 0)
        close = m_text.size();
    const QString quoted = m_text.mid(open, close - open);
    m_pos = qMin(close + 1, m_text.size());
    // Unquoted text before the separator is joined on: "a,b" c gives a,b c.
    return quoted + readRest();
}

} // namespace data
