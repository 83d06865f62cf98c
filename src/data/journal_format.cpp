#include "data/journal_format.h"

#include "data/cp932.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// zlib's CRC-32 is the one the journal has always used (the polynomial 0xEDB88320, the value
// inverted before and after), taken many bytes at a time where a table loop takes one: a base
// of megabytes is checksummed at each first edit after a load or save. Called through this
// function because Qt's own zlib on Windows renames crc32 by a macro.
quint32 zlibCrc32(quint32 crc, const char* bytes, qsizetype size)
{
    // zlib counts a piece's length in an unsigned int.
    constexpr qsizetype kMost = qsizetype(1) << 30;
    uLong value = crc;
    while (size > 0) {
        const qsizetype piece = std::min(size, kMost);
        value = ::crc32(value, reinterpret_cast<const Bytef*>(bytes), uInt(piece));
        bytes += piece;
        size -= piece;
    }
    return quint32(value);
}

} // namespace

#ifdef crc32
#undef crc32
#endif

namespace data {

namespace journal {

namespace {

void appendNumber32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendNumber64(QByteArray& out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

// A record's type and length, as its head begins.
void headStart(char* head, RecordType type, quint32 length)
{
    head[0] = char(type);
    qToLittleEndian(length, head + 1);
}

// The record's head from its type and payload, appended to `out`.
void appendHead(QByteArray& out, RecordType type, QByteArrayView payload)
{
    out.append(recordHead(type, quint32(payload.size()),
                          crc32(payload, recordCrcStart(type, quint32(payload.size())))));
}

} // namespace

quint32 crc32(QByteArrayView bytes, quint32 crc)
{
    return zlibCrc32(crc, bytes.data(), bytes.size());
}

QByteArray fileHeader()
{
    QByteArray header = kMagic.toByteArray();
    appendNumber32(header, kVersion);
    return header;
}

quint32 recordCrcStart(RecordType type, quint32 length)
{
    char head[5];
    headStart(head, type, length);
    return crc32(QByteArrayView(head, 5));
}

QByteArray recordHead(RecordType type, quint32 length, quint32 crc)
{
    char head[5];
    headStart(head, type, length);
    QByteArray bytes(head, 5);
    appendNumber32(bytes, crc);
    return bytes;
}

QByteArray recordHead(RecordType type, QByteArrayView payload)
{
    QByteArray head;
    appendHead(head, type, payload);
    return head;
}

QByteArray record(RecordType type, QByteArrayView payload)
{
    QByteArray bytes;
    bytes.reserve(kRecordHeadSize + payload.size());
    appendHead(bytes, type, payload);
    bytes.append(payload);
    return bytes;
}

QByteArray databaseRecord(const QString& canonicalPath)
{
    return record(RecordType::Database, canonicalPath.toUtf8());
}

void appendInsert(QByteArray& out, qint64 position, QByteArrayView utf8)
{
    // Written straight into `out`: a keystroke costs its own bytes and a head, nothing more.
    const qsizetype start = out.size();
    out.resize(start + kRecordHeadSize);
    appendNumber64(out, quint64(position));
    out.append(utf8);
    const QByteArrayView payload = QByteArrayView(out).sliced(start + kRecordHeadSize);
    QByteArray head;
    appendHead(head, RecordType::Insert, payload);
    std::memcpy(out.data() + start, head.constData(), size_t(kRecordHeadSize));
}

void appendRemove(QByteArray& out, qint64 position, qint64 length)
{
    QByteArray payload;
    appendNumber64(payload, quint64(position));
    appendNumber64(payload, quint64(length));
    out.append(record(RecordType::Remove, payload));
}

// The edits before it, the way, then each hash after the length of it in one byte.
QByteArray saveRecord(const SaveNote& save)
{
    QByteArray payload;
    appendNumber64(payload, save.editsBefore);
    payload.append(char(save.inPlace ? 1 : 0));
    for (const QByteArray& hash : {save.hash, save.oldHash}) {
        payload.append(char(hash.size()));
        payload.append(hash);
    }
    return record(RecordType::Save, payload);
}

} // namespace journal

namespace {

using journal::RecordType;

// No hash of ContentHasher's is longer; a longer field is no save the editor recorded.
constexpr qsizetype kMaxHash = 32;

// A save record that fits the journal read so far: its edits among those applied.
std::optional<journal::SaveNote> saveNoteOf(QByteArrayView payload, qsizetype edits)
{
    if (payload.size() < 9 || uchar(payload[8]) > 1)
        return std::nullopt;
    journal::SaveNote save;
    save.editsBefore = qFromLittleEndian<quint64>(payload.data());
    save.inPlace = payload[8] == 1;
    if (save.editsBefore != journal::SaveNote::kBeforeBase && save.editsBefore > quint64(edits))
        return std::nullopt;
    payload = payload.sliced(9);
    for (QByteArray* hash : {&save.hash, &save.oldHash}) {
        if (payload.isEmpty() || uchar(payload[0]) > kMaxHash ||
            uchar(payload[0]) > payload.size() - 1)
            return std::nullopt;
        *hash = payload.sliced(1, uchar(payload[0])).toByteArray();
        payload = payload.sliced(1 + uchar(payload[0]));
    }
    if (!payload.isEmpty() || save.hash.isEmpty())
        return std::nullopt;
    return save;
}

// The text being rebuilt, with a gap where the last edit was: hours of typing in one place of a
// large database cost what they typed, not a move of the rest of the text per keystroke.
class GapText {
public:
    explicit GapText(QByteArray text) : m_bytes(std::move(text)), m_gapStart(m_bytes.size())
    {
        m_gapEnd = m_gapStart;
    }

    qint64 size() const { return m_bytes.size() - (m_gapEnd - m_gapStart); }

    void insert(qint64 position, QByteArrayView bytes)
    {
        if (m_gapEnd - m_gapStart < bytes.size())
            grow(bytes.size());
        moveGap(position);
        std::memcpy(m_bytes.data() + m_gapStart, bytes.data(), size_t(bytes.size()));
        m_gapStart += bytes.size();
    }

    void remove(qint64 position, qint64 length)
    {
        moveGap(position);
        m_gapEnd += length;
    }

    QByteArray take()
    {
        moveGap(size());
        m_bytes.truncate(m_gapStart);
        m_gapEnd = m_gapStart;
        return std::move(m_bytes);
    }

private:
    void moveGap(qint64 position)
    {
        char* data = m_bytes.data();
        if (position < m_gapStart) {
            const qint64 moved = m_gapStart - position;
            std::memmove(data + m_gapEnd - moved, data + position, size_t(moved));
            m_gapStart -= moved;
            m_gapEnd -= moved;
        } else if (position > m_gapStart) {
            const qint64 moved = position - m_gapStart;
            std::memmove(data + m_gapStart, data + m_gapEnd, size_t(moved));
            m_gapStart += moved;
            m_gapEnd += moved;
        }
    }

    void grow(qint64 needed)
    {
        const qint64 tail = m_bytes.size() - m_gapEnd;
        const qint64 extra = qMax(needed, qMax<qint64>(4096, m_bytes.size() / 2));
        m_bytes.resize(m_bytes.size() + extra);
        char* data = m_bytes.data();
        std::memmove(data + m_gapEnd + extra, data + m_gapEnd, size_t(tail));
        m_gapEnd += extra;
    }

    QByteArray m_bytes;
    qint64 m_gapStart = 0;
    qint64 m_gapEnd = 0;
};

struct Record {
    RecordType type;
    QByteArrayView payload;
};

// The record at `offset`, when it is whole and its checksum holds.
std::optional<Record> recordAt(QByteArrayView bytes, qsizetype offset)
{
    if (bytes.size() - offset < journal::kRecordHeadSize)
        return std::nullopt;
    const char* head = bytes.data() + offset;
    const quint32 length = qFromLittleEndian<quint32>(head + 1);
    if (quint64(length) > quint64(bytes.size() - offset - journal::kRecordHeadSize))
        return std::nullopt;
    const QByteArrayView payload = bytes.sliced(offset + journal::kRecordHeadSize, length);
    const quint32 crc = journal::crc32(payload, journal::crc32(QByteArrayView(head, 5)));
    if (crc != qFromLittleEndian<quint32>(head + 5))
        return std::nullopt;
    return Record{RecordType(uchar(head[0])), payload};
}

// Applies one edit; false when it does not fit the text as it stands, which no edit the editor
// made can do.
bool applyEdit(const Record& record, GapText& text)
{
    if (record.payload.size() < 8)
        return false;
    const quint64 position = qFromLittleEndian<quint64>(record.payload.data());
    if (position > quint64(text.size()))
        return false;
    if (record.type == RecordType::Insert) {
        text.insert(qint64(position), record.payload.sliced(8));
        return true;
    }
    if (record.type == RecordType::Remove && record.payload.size() == 16) {
        const quint64 length = qFromLittleEndian<quint64>(record.payload.data() + 8);
        if (length > quint64(text.size()) - position)
            return false;
        text.remove(qint64(position), qint64(length));
        return true;
    }
    return false;
}

} // namespace

RecoveredJournal readJournal(QByteArrayView bytes)
{
    RecoveredJournal recovered;
    const QByteArray header = journal::fileHeader();
    if (bytes.size() < header.size() || !bytes.startsWith(journal::kMagic))
        return recovered;
    recovered.version = qFromLittleEndian<quint32>(bytes.data() + journal::kMagic.size());
    if (recovered.version < journal::kFirstVersion || recovered.version > journal::kVersion) {
        recovered.state = RecoveredJournal::State::OtherVersion;
        return recovered;
    }

    // The records stand in a fixed order: the database, the identity, the base, the edits.
    qsizetype offset = header.size();
    std::optional<GapText> text;
    for (int step = 0;; ++step) {
        const std::optional<Record> record = recordAt(bytes, offset);
        if (!record)
            break;
        bool fits = false;
        if (step == 0) {
            fits = record->type == RecordType::Database;
            recovered.database = QString::fromUtf8(record->payload);
        } else if (step == 1) {
            fits = record->type == RecordType::Identity;
            recovered.identity = record->payload.toByteArray();
        } else if (step == 2) {
            if (record->type == RecordType::BaseCp932) {
                QByteArray utf8;
                decodeCp932ToUtf8(record->payload, utf8);
                text.emplace(std::move(utf8));
                fits = true;
            } else if (record->type == RecordType::BaseUtf8) {
                text.emplace(record->payload.toByteArray());
                fits = true;
            }
        } else if (record->type == RecordType::Save) {
            const std::optional<journal::SaveNote> save =
                recovered.version >= 2 ? saveNoteOf(record->payload, recovered.edits)
                                       : std::nullopt;
            fits = save.has_value();
            if (fits)
                recovered.saves += *save;
        } else {
            fits = applyEdit(*record, *text);
            recovered.edits += fits ? 1 : 0;
        }
        if (!fits)
            break;
        offset += journal::kRecordHeadSize + record->payload.size();
        if (text)
            recovered.validSize = offset;
    }

    if (!text)
        return recovered;
    recovered.text = text->take();
    recovered.state = recovered.validSize == bytes.size() ? RecoveredJournal::State::Complete
                                                          : RecoveredJournal::State::CutShort;
    return recovered;
}

} // namespace data
