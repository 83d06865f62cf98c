#pragma once

#include "data/failure.h"
#include "data/file_identity.h"

#include <QByteArray>
#include <QIODevice>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace data {

// Reads a script database and decodes it from code page 932 to UTF-8 on a second thread, piece
// by piece and a few pieces ahead of the one being taken, so that reading and decoding overlap
// with what the original area does with each piece, and the file never stands whole in memory
// beside the area's buffer. The pieces together are exactly decodeCp932ToUtf8() of the whole; a
// lead byte cut off at the end of a piece goes to the next one. Where no second thread can be
// had, each piece is read and decoded when it is asked for.
class PieceDecoder {
public:
    // Reads `length` bytes of `device`, which is only read by the decoder until it is gone.
    // `hasher`, when given, is fed every byte as it is read, on the thread that reads it; it
    // holds the hash of them all once the decoder is gone.
    PieceDecoder(QIODevice& device, qint64 length, ContentHasher* hasher = nullptr);
    // Decodes the whole text into `whole` instead, which has room for the most the file can
    // become (three bytes of UTF-8 for each byte), so that no piece is copied again: the text
    // is the bytes before what nextInPlace() last said. Until the decoder is gone, `whole` is
    // only read, and only that far.
    PieceDecoder(QIODevice& device, qint64 length, ContentHasher* hasher, char* whole);
    ~PieceDecoder();
    PieceDecoder(const PieceDecoder&) = delete;
    PieceDecoder& operator=(const PieceDecoder&) = delete;

    // Waits for the next piece and appends it to `piece`; false when none is left.
    bool next(QByteArray& piece);
    // Waits for the next piece decoded into the whole text and sets `decoded` to how far the
    // text now goes; false when none is left.
    bool nextInPlace(qsizetype& decoded);
    // Why the pieces ended short, once next() has said false: DeviceIo when the device ended
    // before `length` bytes, OutOfMemory when a piece found no memory; nothing when they did not.
    std::optional<FailureCode> failure() const { return m_failure; }

private:
    void start();
    void decodeAll();
    // Reads and decodes the next piece into `piece` (in place, after what is decoded); false
    // when the bytes are done or failed.
    bool decodePiece(QByteArray& piece);
    // Reads the next piece's bytes after what the last one left over.
    bool readPiece();

    QIODevice& m_device;
    const qint64 m_length;
    ContentHasher* const m_hasher;
    qint64 m_read = 0;
    // What the last piece left over: a lead byte at its end.
    QByteArray m_bytes;
    std::optional<FailureCode> m_failure;
    // The whole text being decoded in place, and how much of it is decoded; what the taker has
    // been told of.
    char* m_whole = nullptr;
    qsizetype m_decoded = 0;
    qsizetype m_told = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_ready;
    bool m_finished = false;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace data
