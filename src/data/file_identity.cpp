#include "data/file_identity.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace data {

namespace {

// Changing what serialized() writes means a new version; fromSerialized() reads only its own.
constexpr char kMagic[4] = {'F', 'I', 'D', '1'};
// No file id or hash of any platform is near this long; anything longer is no identity.
constexpr quint32 kMaxField = 64;
constexpr qsizetype kReadPiece = qsizetype(1) << 17;

void appendNumber(QByteArray& out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

void appendField(QByteArray& out, const QByteArray& field)
{
    char length[4];
    qToLittleEndian(quint32(field.size()), length);
    out.append(length, 4);
    out.append(field);
}

// Reads from the front of `bytes`, which shrinks by what was read; false when too few are left.
bool takeNumber(QByteArrayView& bytes, quint64& value)
{
    if (bytes.size() < 8)
        return false;
    value = qFromLittleEndian<quint64>(bytes.data());
    bytes = bytes.sliced(8);
    return true;
}

bool takeField(QByteArrayView& bytes, QByteArray& field)
{
    if (bytes.size() < 4)
        return false;
    const quint32 length = qFromLittleEndian<quint32>(bytes.data());
    bytes = bytes.sliced(4);
    if (length > kMaxField || qsizetype(length) > bytes.size())
        return false;
    field = bytes.first(qsizetype(length)).toByteArray();
    bytes = bytes.sliced(qsizetype(length));
    return true;
}

} // namespace

bool FileIdentity::sameMetadata(const FileIdentity& other) const
{
    return size == other.size && modifiedNs == other.modifiedNs && fileId == other.fileId;
}

QByteArray FileIdentity::serialized() const
{
    QByteArray out(kMagic, sizeof kMagic);
    appendNumber(out, quint64(size));
    appendNumber(out, quint64(modifiedNs));
    appendField(out, fileId);
    appendField(out, hash);
    return out;
}

std::optional<FileIdentity> FileIdentity::fromSerialized(QByteArrayView bytes)
{
    if (!bytes.startsWith(QByteArrayView(kMagic, sizeof kMagic)))
        return std::nullopt;
    bytes = bytes.sliced(sizeof kMagic);
    FileIdentity identity;
    quint64 size = 0;
    quint64 modified = 0;
    if (!takeNumber(bytes, size) || !takeNumber(bytes, modified) ||
        !takeField(bytes, identity.fileId) || !takeField(bytes, identity.hash) || !bytes.isEmpty())
        return std::nullopt;
    identity.size = qint64(size);
    identity.modifiedNs = qint64(modified);
    // Sizes below -1 are made by nothing.
    if (identity.size < -1)
        return std::nullopt;
    return identity;
}

void ContentHasher::addWord(quint64 word)
{
    // Each round is a bijection of the state for a given word and of the word for a given
    // state, so a change within any one word always changes the result.
    word *= 0x9e3779b97f4a7c15ULL;
    word ^= word >> 29;
    m_state = (m_state ^ word) * 0xbf58476d1ce4e5b9ULL;
    m_state ^= m_state >> 31;
}

void ContentHasher::add(QByteArrayView bytes)
{
    // An empty view may have no data at all, which memcpy may not be given.
    if (bytes.isEmpty())
        return;
    m_length += quint64(bytes.size());
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    if (m_tailSize > 0) {
        const qsizetype filling = qMin<qsizetype>(8 - m_tailSize, left);
        std::memcpy(m_tail + m_tailSize, data, size_t(filling));
        m_tailSize += int(filling);
        data += filling;
        left -= filling;
        if (m_tailSize < 8)
            return;
        addWord(qFromLittleEndian<quint64>(m_tail));
        m_tailSize = 0;
    }
    for (; left >= 8; data += 8, left -= 8)
        addWord(qFromLittleEndian<quint64>(data));
    std::memcpy(m_tail, data, size_t(left));
    m_tailSize = int(left);
}

QByteArray ContentHasher::result()
{
    // The length tells "ab" from "ab\0": the last word is padded with zeros.
    std::memset(m_tail + m_tailSize, 0, size_t(8 - m_tailSize));
    addWord(qFromLittleEndian<quint64>(m_tail));
    addWord(m_length);
    m_tailSize = 0;
    QByteArray out(8, Qt::Uninitialized);
    qToBigEndian(m_state, out.data());
    return out;
}

QByteArray ContentHasher::of(QByteArrayView bytes)
{
    ContentHasher hasher;
    hasher.add(bytes);
    return hasher.result();
}

std::optional<FileIdentity> identifyFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Gone, or never a regular file: what statFile says about it is all there is to say.
        const FileIdentity now = statFile(path);
        if (!now.exists())
            return now;
        return std::nullopt;
    }
    FileIdentity identity = statOpenFile(file.handle());
    if (!identity.exists())
        return std::nullopt;
    ContentHasher hasher;
    QByteArray piece(kReadPiece, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        hasher.add(QByteArrayView(piece).first(qsizetype(got)));
    }
    identity.hash = hasher.result();
    return identity;
}

} // namespace data
