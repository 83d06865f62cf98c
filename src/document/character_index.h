#pragma once

#include <QByteArrayView>
#include <QList>

#include <functional>

namespace document {

// Character positions (UTF-16 code units, as Qt counts them) of a UTF-8 buffer that changes,
// found without counting from its start: checkpoints every few KiB say how many characters
// stand before their byte, and a position is counted from the nearest one before it. An edit
// moves the checkpoints behind it by what it added or took away, so a position near the end
// of a large buffer costs what one near its start does, before and after any edit.
//
// The buffer is well-formed UTF-8 (the editor's own). It is read through a function that
// hands out a range of it in place: asking an editor for the whole buffer at once can move
// megabytes (Scintilla closes the gap where it inserts), while a range that misses the gap costs
// nothing. A checkpoint stands on the first byte of a character.
class CharacterIndex {
public:
    // About how many bytes lie between two checkpoints.
    static constexpr qsizetype kSpacing = 16 * 1024;

    // `length` bytes of the buffer from `start`, all within it.
    using ByteReader = std::function<QByteArrayView(qsizetype start, qsizetype length)>;

    // The character position at byte `byte` (at the start of a character) of the buffer of
    // `size` bytes.
    qsizetype characterAt(const ByteReader& read, qsizetype size, qsizetype byte);
    // The byte at which character position `character` starts; `size` at or past the end.
    qsizetype byteAt(const ByteReader& read, qsizetype size, qsizetype character);

    // `bytes` bytes holding `characters` characters were inserted at `byte`.
    void inserted(qsizetype byte, qsizetype bytes, qsizetype characters);
    // `bytes` bytes holding `characters` characters were removed at `byte`.
    void removed(qsizetype byte, qsizetype bytes, qsizetype characters);
    // Forgets every checkpoint: the text was replaced, or changed without being followed.
    void clear() { m_points.clear(); }

    qsizetype checkpointCount() const { return m_points.size(); }

private:
    struct Checkpoint {
        qsizetype byte = 0;
        qsizetype character = 0;
    };
    qsizetype nearestByByte(qsizetype byte) const;
    qsizetype nearestByCharacter(qsizetype character) const;
    Checkpoint stepFrom(const ByteReader& read, qsizetype index, Checkpoint from);

    // Ordered by byte, and so by character; the start of the text {0, 0} is never stored.
    QList<Checkpoint> m_points;
};

} // namespace document
