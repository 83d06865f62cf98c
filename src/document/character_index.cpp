#include "document/character_index.h"

#include "document/whole_word.h"

#include <algorithm>

namespace document {

namespace {

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

// Index of the last checkpoint at or before `byte`; -1 for the start of the text.
qsizetype CharacterIndex::nearestByByte(qsizetype byte) const
{
    const auto after =
        std::upper_bound(m_points.begin(), m_points.end(), byte,
                         [](qsizetype b, const Checkpoint& p) { return b < p.byte; });
    return (after - m_points.begin()) - 1;
}

qsizetype CharacterIndex::nearestByCharacter(qsizetype character) const
{
    const auto after =
        std::upper_bound(m_points.begin(), m_points.end(), character,
                         [](qsizetype c, const Checkpoint& p) { return c < p.character; });
    return (after - m_points.begin()) - 1;
}

// The next checkpoint about kSpacing bytes after `from`, which stands at `index` (-1: the
// start), stored there unless one lies close behind it already. Only called where more than
// kSpacing bytes follow `from`.
CharacterIndex::Checkpoint CharacterIndex::stepFrom(const ByteReader& read, qsizetype index,
                                                    Checkpoint from)
{
    // One byte more than the step: a character may begin just after it.
    const QByteArrayView chunk = read(from.byte, kSpacing + 1);
    qsizetype length = kSpacing;
    while (length > 1 && isContinuation(chunk[length]))
        --length;
    const Checkpoint next{from.byte + length, from.character + utf16Length(chunk.first(length))};
    const qsizetype byte = next.byte;
    const qsizetype following = index + 1;
    if (following >= m_points.size() || m_points[following].byte > byte + kSpacing / 2)
        m_points.insert(following, next);
    return next;
}

qsizetype CharacterIndex::characterAt(const ByteReader& read, qsizetype size, qsizetype byte)
{
    byte = std::clamp<qsizetype>(byte, 0, size);
    qsizetype index = nearestByByte(byte);
    Checkpoint from = index < 0 ? Checkpoint{} : m_points[index];
    // A long stretch without checkpoints (the end not asked for yet, a large paste) gets them
    // on the way, so that the next question nearby is short.
    while (byte - from.byte > kSpacing) {
        from = stepFrom(read, index, from);
        index = nearestByByte(from.byte);
    }
    return from.character + utf16Length(read(from.byte, byte - from.byte));
}

qsizetype CharacterIndex::byteAt(const ByteReader& read, qsizetype size, qsizetype character)
{
    if (character <= 0)
        return 0;
    qsizetype index = nearestByCharacter(character);
    Checkpoint from = index < 0 ? Checkpoint{} : m_points[index];
    // Past the last step the position lies within kSpacing bytes of `from`.
    while (size - from.byte > kSpacing) {
        // So it does when the next stored checkpoint lies no more than a step away: the
        // position stands before it, and counting the step again would only find it.
        const qsizetype following = index + 1;
        if (following < m_points.size() && m_points[following].byte - from.byte <= kSpacing)
            break;
        const Checkpoint next = stepFrom(read, index, from);
        if (next.character > character)
            break;
        from = next;
        index = nearestByByte(from.byte);
    }
    const qsizetype length = std::min(size - from.byte, kSpacing);
    return from.byte + utf8Offset(read(from.byte, length), character - from.character);
}

void CharacterIndex::inserted(qsizetype byte, qsizetype bytes, qsizetype characters)
{
    // A checkpoint at the insert itself still counts what stands before it.
    for (qsizetype i = nearestByByte(byte) + 1; i < m_points.size(); ++i) {
        m_points[i].byte += bytes;
        m_points[i].character += characters;
    }
}

void CharacterIndex::removed(qsizetype byte, qsizetype bytes, qsizetype characters)
{
    const qsizetype first = nearestByByte(byte) + 1;
    qsizetype kept = first;
    for (qsizetype i = first; i < m_points.size(); ++i) {
        if (m_points[i].byte < byte + bytes)
            continue; // inside what was removed
        const Checkpoint moved{m_points[i].byte - bytes, m_points[i].character - characters};
        if (kept > 0 && m_points[kept - 1].byte == moved.byte)
            continue; // the end of what was removed met a checkpoint at its start
        m_points[kept++] = moved;
    }
    m_points.resize(kept);
}

} // namespace document
