#include "oskel_check/line_finder.h"

namespace oskelcheck {

namespace {

// The next `c` at or after `from`, or the text's size; `cached` holds the last answer.
qsizetype next(QByteArrayView text, char c, qsizetype from, qsizetype& cached)
{
    if (cached < from) {
        cached = text.sliced(from).indexOf(c);
        cached = cached < 0 ? text.size() : from + cached;
    }
    return cached;
}

} // namespace

qsizetype LineFinder::lineEnd(qsizetype from)
{
    return qMin(next(m_text, '\r', from, m_cr), next(m_text, '\n', from, m_lf));
}

QByteArrayView LineFinder::line(int number)
{
    if (number < m_number) {
        m_number = 1;
        m_start = 0;
        m_cr = m_lf = -1;
    }
    while (m_number < number && m_start < m_text.size()) {
        const qsizetype end = lineEnd(m_start);
        m_start = end + (m_text.sliced(end).startsWith("\r\n") ? 2 : 1);
        ++m_number;
    }
    if (m_number != number || m_start >= m_text.size())
        return {};
    return m_text.sliced(m_start, lineEnd(m_start) - m_start);
}

} // namespace oskelcheck
