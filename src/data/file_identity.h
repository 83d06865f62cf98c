#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace data {

// What says that special_db.txt on disk is still the file the editor read or wrote.
struct FileIdentity {
    qint64 size = -1;      // bytes; -1: there was no file
    qint64 modifiedNs = 0; // modification time, nanoseconds since the epoch
    QByteArray fileId;     // Linux: st_dev and st_ino; Windows: volume serial and file index
    QByteArray hash;       // of the file's bytes, by ContentHasher; empty when not taken

    bool exists() const { return size >= 0; }
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;

    // Whether the size, modification time and file id agree; the hash is left out.
    bool sameMetadata(const FileIdentity& other) const;

    // Stable, versioned bytes, the same on every platform.
    QByteArray serialized() const;
    // Nothing when `bytes` are not what serialized() makes, whatever they hold.
    static std::optional<FileIdentity> fromSerialized(QByteArrayView bytes);
};

// Hashes bytes as they are read or written, piece by piece: the result depends on the bytes
// alone, not on how they were cut into pieces. Not a guard against anyone forging a file, only
// against overlooking a change by accident, so it is a plain 64-bit hash chosen for speed (it
// runs over the whole database at start-up): one multiply-and-shift round per eight bytes.
class ContentHasher {
public:
    void add(QByteArrayView bytes);
    // Eight bytes; the hasher may not be added to afterwards.
    QByteArray result();

    static QByteArray of(QByteArrayView bytes);

private:
    void addWord(quint64 word);

    quint64 m_state = 0x6f736b656c5f6462ULL;
    quint64 m_length = 0;
    // The last bytes of a piece that do not fill a word, waiting for the next piece.
    unsigned char m_tail[8] = {};
    int m_tailSize = 0;
};

// The file's metadata now, without its hash (hash left empty), following symbolic links as a
// save does; size -1 when there is no regular file there.
FileIdentity statFile(const QString& path);

// The metadata of a file already open as `handle` (QFileDevice::handle()), without its hash:
// what was opened, whatever the path leads to by now. Size -1 when the system cannot say.
FileIdentity statOpenFile(int handle);

// statFile plus the hash of its bytes, read in pieces; nothing when it cannot be read. A missing
// file is no failure: it gives size -1.
std::optional<FileIdentity> identifyFile(const QString& path);

} // namespace data
