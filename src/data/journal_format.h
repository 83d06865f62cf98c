#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace data {

// The recovery journal of the original area: enough to rebuild its exact text after the editor
// ended without saving, whatever became of special_db.txt since. A header (magic, version), then
// records, each with its type, its length and a CRC-32, so that a record the system did not
// finish writing is known as such:
//
//   the database's canonical path,
//   the identity of special_db.txt as it was loaded or saved (data::FileIdentity, serialized),
//   the base: the text as it stood then, either the file's own code page 932 bytes (which
//   decode to exactly the loaded text) or the area's UTF-8 as it lay in the buffer,
//   then the edits, in the order they were made: an insert of UTF-8 bytes at a byte position of
//   the area's buffer, or a removal of a byte range of it; among them, from version 2 on, a
//   record of each save begun while the journal was kept (SaveNote), written before the save's
//   first byte.
//
// Every number is little-endian. A reader takes the longest valid prefix and nothing after it.
// Version 1, without the saves, is still read: users have such journals on their disks.
namespace journal {

inline constexpr QByteArrayView kMagic("OSKJRNL\x1a", 8);
inline constexpr quint32 kVersion = 2;
inline constexpr quint32 kFirstVersion = 1;

enum class RecordType : quint8 {
    Database = 1,
    Identity = 2,
    BaseCp932 = 3,
    BaseUtf8 = 4,
    Insert = 5,
    Remove = 6,
    Save = 7,
};

// A save of the text that the journal's first `editsBefore` edits lead to: what tells, at the
// next start, whether special_db.txt holds that text, the text before it, or neither (a save
// in place cut off in the middle).
struct SaveNote {
    // The text the save wrote stood before this journal's base (which was begun meanwhile).
    static constexpr quint64 kBeforeBase = ~quint64(0);
    quint64 editsBefore = 0;
    // Written over the file's own bytes, which a kill can leave half old, half new.
    bool inPlace = false;
    // ContentHasher's, of the bytes the save writes, and of the file's bytes as last read or
    // written before it (empty when there was no file).
    QByteArray hash = {};
    QByteArray oldHash = {};

    friend bool operator==(const SaveNote&, const SaveNote&) = default;
};

// Type, length, checksum.
inline constexpr qsizetype kRecordHeadSize = 1 + 4 + 4;

quint32 crc32(QByteArrayView bytes, quint32 crc = 0);

QByteArray fileHeader();
// The head of a record whose payload follows it as it is: a base of megabytes is written from
// where it lies, never copied into a record first.
QByteArray recordHead(RecordType type, QByteArrayView payload);
// The same for a payload of `length` bytes that is read and written in pieces: its checksum is
// recordCrcStart() taken on with crc32() over each piece in turn.
quint32 recordCrcStart(RecordType type, quint32 length);
QByteArray recordHead(RecordType type, quint32 length, quint32 crc);
QByteArray record(RecordType type, QByteArrayView payload);
QByteArray databaseRecord(const QString& canonicalPath);

// Appended to `out`, as the window thread queues them.
void appendInsert(QByteArray& out, qint64 position, QByteArrayView utf8);
void appendRemove(QByteArray& out, qint64 position, qint64 length);
QByteArray saveRecord(const SaveNote& save);

} // namespace journal

struct RecoveredJournal {
    enum class State {
        // Every record read and applied.
        Complete,
        // A valid beginning, then a record cut short or damaged (the editor ended while writing
        // it, or the disk lost it): `text` is that of the last valid record.
        CutShort,
        // No valid base: nothing can be rebuilt.
        Unreadable,
        // Written by another version of the editor, whose records this one does not know.
        OtherVersion,
    };
    State state = State::Unreadable;
    // The version of the format it was written in.
    quint32 version = 0;
    QString database;
    QByteArray identity;
    // The original area's UTF-8, as the last valid record left it.
    QByteArray text;
    // Edits applied after the base.
    qsizetype edits = 0;
    // The saves it recorded, in their order.
    QList<journal::SaveNote> saves;
    // Bytes of the journal that hold the valid records.
    qsizetype validSize = 0;

    bool hasText() const { return state == State::Complete || state == State::CutShort; }
};

RecoveredJournal readJournal(QByteArrayView bytes);

} // namespace data
