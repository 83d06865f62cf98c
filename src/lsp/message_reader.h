#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace lsp {

// One thing the reader took from the stream: a message's body, or a fault of the framing that
// the server answers (the body's own faults are the server's to find).
struct Frame {
    enum class Kind {
        Body,
        // A header block without a Content-Length, or with one that is no number.
        BadHeader,
        // The header block did not end within kMaxHeaderBytes.
        HeaderTooLong,
        // Content-Length above kMaxBodyBytes: the body is passed over unread.
        BodyTooLarge,
    };
    Kind kind = Kind::Body;
    QByteArray body;
    // The length a too large body announced.
    qint64 announced = 0;
};

// Cuts the bytes of a language client into messages: header lines ("Content-Length: 52"), an
// empty line, then exactly that many bytes of body. The bytes come in pieces of any size, as a
// pipe hands them out. A client is another process and its bytes are checked before anything
// acts on them: a header block that never ends or a length beyond reason costs no more memory
// than its limit, and the stream goes on after the fault.
class MessageReader {
public:
    // A client's headers are a line or two.
    static constexpr qsizetype kMaxHeaderBytes = 4 * 1024;
    // Room for a database of some 200 MB, far beyond what a server keeps.
    static constexpr qint64 kMaxBodyBytes = qint64(256) * 1024 * 1024;

    // Reads on through `bytes`, appending what they complete to `frames`.
    void read(QByteArrayView bytes, QList<Frame>& frames);
    // Whether a message has begun and not ended: at the stream's end, it is lost.
    bool inMessage() const { return !m_header.isEmpty() || m_bodyLeft > 0; }

private:
    void endHeader(QList<Frame>& frames);

    QByteArray m_header;
    QByteArray m_body;
    // Bytes of the current body still to come; with m_skipping, to be passed over.
    qint64 m_bodyLeft = 0;
    bool m_skipping = false;
    // The header block ran past its limit: what follows up to its end is passed over.
    bool m_headerLost = false;
};

} // namespace lsp
