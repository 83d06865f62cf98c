#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace data {

// Decodes a script database from code page 932 to UTF-8 on a second thread, piece by piece and
// a few pieces ahead of the one being taken, so that decoding overlaps with what the original
// area does with each piece. The pieces together are exactly decodeCp932ToUtf8() of the whole;
// a lead byte cut off at the end of a piece goes to the next one.
class PieceDecoder {
public:
    // `bytes` must stay as they are until the decoder is gone.
    explicit PieceDecoder(QByteArrayView bytes);
    ~PieceDecoder();
    PieceDecoder(const PieceDecoder&) = delete;
    PieceDecoder& operator=(const PieceDecoder&) = delete;

    // Waits for the next piece and appends it to `piece`; false when none is left.
    bool next(QByteArray& piece);

private:
    void decodeAll();

    const QByteArrayView m_bytes;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_ready;
    bool m_finished = false;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace data
