#include "data/piece_decoder.h"

#include "data/cp932.h"

namespace data {

namespace {

constexpr qsizetype kPieceBytes = qsizetype(1) << 18;
// How far the decoder may run ahead: a few pieces keep both threads busy, and no more of the
// text stands decoded beside the original area's buffer than that.
constexpr size_t kPiecesAhead = 3;

} // namespace

PieceDecoder::PieceDecoder(QByteArrayView bytes) : m_bytes(bytes), m_worker([this] { decodeAll(); })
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
    for (qsizetype done = 0; done < m_bytes.size();) {
        const qsizetype size = qMin(kPieceBytes, m_bytes.size() - done);
        const bool last = done + size == m_bytes.size();
        QByteArray piece;
        done += decodeCp932ToUtf8(m_bytes.sliced(done, size), piece, last);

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
