#include "data/piece_decoder.h"

#include "data/cp932.h"
#include "data/data_file.h"

#include <system_error>

namespace data {

namespace {

constexpr qsizetype kPieceBytes = qsizetype(1) << 17;
// How far the decoder may run ahead: a few pieces keep both threads busy, and no more of the
// text stands decoded beside the original area's buffer than that.
constexpr size_t kPiecesAhead = 2;

} // namespace

PieceDecoder::PieceDecoder(QIODevice& device, qint64 length, ContentHasher* hasher)
    : m_device(device), m_length(length), m_hasher(hasher)
{
    start();
}

PieceDecoder::PieceDecoder(QIODevice& device, qint64 length, ContentHasher* hasher, char* whole)
    : m_device(device), m_length(length), m_hasher(hasher), m_whole(whole)
{
    start();
}

void PieceDecoder::start()
{
    try {
        m_worker = std::thread([this] { decodeAll(); });
    } catch (const std::system_error&) {
        // No second thread to be had (the user's limit of processes reached, say): next()
        // decodes each piece itself.
    }
}

PieceDecoder::~PieceDecoder()
{
    if (!m_worker.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

bool PieceDecoder::readPiece()
{
    if (m_read >= m_length)
        return false;
    const qsizetype left = m_bytes.size();
    const qint64 size = qMin<qint64>(kPieceBytes, m_length - m_read);
    m_bytes.resize(left + size);
    if (!readExactly(m_device, m_bytes.data() + left, size)) {
        m_failure = FailureCode::DeviceIo;
        return false;
    }
    m_read += size;
    if (m_hasher)
        m_hasher->add(QByteArrayView(m_bytes).sliced(left, qsizetype(size)));
    return true;
}

bool PieceDecoder::decodePiece(QByteArray& piece)
{
    if (!readPiece())
        return false;
    qsizetype taken = 0;
    if (m_whole) {
        // Only this thread writes the whole text, after what it has already told of.
        qsizetype decoded = 0;
        {
            const std::lock_guard lock(m_mutex);
            decoded = m_decoded;
        }
        const char* const end =
            decodeCp932ToUtf8(m_bytes, m_whole + decoded, m_read == m_length, taken);
        {
            const std::lock_guard lock(m_mutex);
            m_decoded = end - m_whole;
        }
    } else {
        taken = decodeCp932ToUtf8(m_bytes, piece, m_read == m_length);
    }
    m_bytes.remove(0, taken);
    return true;
}

void PieceDecoder::decodeAll()
{
    try {
        if (m_whole) {
            // In place, nothing waits: each piece is told of as soon as it is there.
            for (QByteArray none; decodePiece(none);) {
                m_changed.notify_all();
                const std::lock_guard lock(m_mutex);
                if (m_stopping)
                    return;
            }
        }
        for (QByteArray piece; !m_whole && decodePiece(piece); piece = QByteArray()) {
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
    } catch (const std::bad_alloc&) {
        // Nothing may leave a thread's function; the one who takes the pieces learns it.
        m_failure = FailureCode::OutOfMemory;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

bool PieceDecoder::nextInPlace(qsizetype& decoded)
{
    if (!m_worker.joinable()) {
        try {
            QByteArray none;
            if (!decodePiece(none))
                return false;
        } catch (const std::bad_alloc&) {
            m_failure = FailureCode::OutOfMemory;
            return false;
        }
        decoded = m_told = m_decoded;
        return true;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_finished || m_decoded > m_told; });
    if (m_decoded == m_told)
        return false;
    decoded = m_told = m_decoded;
    return true;
}

bool PieceDecoder::next(QByteArray& piece)
{
    if (!m_worker.joinable()) {
        try {
            return decodePiece(piece);
        } catch (const std::bad_alloc&) {
            m_failure = FailureCode::OutOfMemory;
            return false;
        }
    }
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
