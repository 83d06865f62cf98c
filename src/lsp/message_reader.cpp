#include "lsp/message_reader.h"

#include <limits>
#include <utility>

namespace lsp {

namespace {

// The value of a "Content-Length: 52" line, -1 for another header, -2 for one that is no
// number; a number past what 64 bits hold is taken as the most they do.
qint64 contentLength(QByteArrayView line)
{
    const QByteArrayView name = "content-length:";
    if (line.size() < name.size() || line.first(name.size()).compare(name, Qt::CaseInsensitive))
        return -1;
    const QByteArrayView value = line.sliced(name.size()).trimmed();
    if (value.isEmpty())
        return -2;
    qint64 length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return -2;
        constexpr qint64 kMost = std::numeric_limits<qint64>::max();
        length = length > (kMost - 9) / 10 ? kMost : length * 10 + (c - '0');
    }
    return length;
}

} // namespace

void MessageReader::read(QByteArrayView bytes, QList<Frame>& frames)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (m_bodyLeft > 0) {
            const qsizetype take = qsizetype(qMin<qint64>(m_bodyLeft, bytes.size() - at));
            if (!m_skipping)
                m_body.append(bytes.sliced(at, take));
            at += take;
            m_bodyLeft -= take;
            if (m_bodyLeft == 0 && !m_skipping)
                frames.append({Frame::Kind::Body, std::exchange(m_body, {}), 0});
            m_skipping = m_skipping && m_bodyLeft > 0;
            continue;
        }
        const qsizetype newline = bytes.indexOf('\n', at);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        if (m_headerLost) {
            // Passed over up to the empty line that ends the block; the line read so far is
            // kept only as far as it tells whether the line is empty.
            for (qsizetype i = at; i < end; ++i) {
                const char c = bytes[i];
                if (c == '\n') {
                    m_headerLost = !(m_header.isEmpty() || m_header == "\r");
                    m_header.clear();
                } else if (m_header.size() < 2) {
                    m_header.append(c);
                }
            }
            at = end;
            continue;
        }
        m_header.append(bytes.sliced(at, end - at));
        at = end;
        if (m_header.size() > kMaxHeaderBytes) {
            frames.append({Frame::Kind::HeaderTooLong, {}, 0});
            m_header.clear();
            // Where the bytes stopped inside a line, that line is no empty one.
            m_headerLost = true;
            if (newline < 0)
                m_header = "x";
            continue;
        }
        if (newline < 0)
            continue;
        // A line has ended; an empty one ends the block (a client's stray empty lines between
        // messages are no block at all).
        QByteArrayView header(m_header);
        if (header.endsWith("\r\n\r\n") || header.endsWith("\n\n") || header.endsWith("\n\r\n") ||
            header == "\r\n" || header == "\n")
            endHeader(frames);
    }
}

void MessageReader::endHeader(QList<Frame>& frames)
{
    qint64 length = -1;
    bool bad = false;
    for (const QByteArray& line : m_header.split('\n')) {
        const qint64 value = contentLength(line.trimmed());
        if (value == -2)
            bad = true;
        else if (value >= 0)
            length = value;
    }
    const bool empty = QByteArrayView(m_header).trimmed().isEmpty();
    m_header.clear();
    if (empty)
        return;
    if (bad || length < 0) {
        frames.append({Frame::Kind::BadHeader, {}, 0});
        return;
    }
    if (length > kMaxBodyBytes) {
        frames.append({Frame::Kind::BodyTooLarge, {}, length});
        // Passed over as it comes, so that the next message is read where it begins.
        m_bodyLeft = length;
        m_skipping = true;
        return;
    }
    if (length == 0) {
        frames.append({Frame::Kind::Body, {}, 0});
        return;
    }
    m_bodyLeft = length;
    // The body grows as it comes: a length announced is not yet a body sent.
    m_body.reserve(qsizetype(qMin<qint64>(length, 1 << 20)));
}

} // namespace lsp
