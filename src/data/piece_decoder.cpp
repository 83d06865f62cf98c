#include "data/piece_decoder.h"

#include "data/cp932.h"
#include "data/data_file.h"

namespace data {

namespace {

constexpr qsizetype kPieceBytes = qsizetype(1) << 17;
// How far the decoder may run ahead: a few pieces keep both threads busy, and no more of the
// text stands decoded beside the original area's buffer than that.
constexpr size_t kPiecesAhead = 2;

} // namespace

PieceDecoder::PieceDecoder(QIODevice& device, qint64 length)
    : m_device(device), m_length(length), m_worker([this] { decodeAll(); })
{
}

PieceDecoder::~PieceDecoder()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void PieceDecoder::decodeAll()
{
    QByteArray bytes;
    for (qint64 read = 0; read < m_length;) {
        // What the last piece left over (a lead byte at its end), then the next bytes.
        const qsizetype left = bytes.size();
        const qint64 size = qMin<qint64>(kPieceBytes, m_length - read);
        bytes.resize(left + size);
        if (!readExactly(m_device, bytes.data() + left, size)) {
            m_readFailed = true;
            break;
        }
        read += size;
        QByteArray piece;
        const qsizetype taken = decodeCp932ToUtf8(bytes, piece, read == m_length);
        bytes.remove(0, taken);
        // The decoder made room for the most the bytes could take; only what they took waits.
        piece.squeeze();

        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopping || m_ready.size() < kPiecesAhead; });
        if (m_stopping)
            return;
        m_ready.push_back(std::move(piece));
        lock.unlock();
        m_changed.notify_all();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

bool PieceDecoder::next(QByteArray& piece)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_finished || !m_ready.empty(); });
    if (m_ready.empty())
        return false;
    if (piece.isEmpty())
        piece = std::move(m_ready.front());
    else
        piece.append(m_ready.front());
    m_ready.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return true;
}

} // namespace data
