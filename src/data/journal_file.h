#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace data {

// Where this user's recovery journals live: on Linux $XDG_STATE_HOME (else ~/.local/state), on
// Windows the local application data folder, then oskel-editor/journals. Never the game's data
// folder. The folder must be ours alone: no symbolic link, owned by this user, closed to others
// (0700); otherwise no journal is read or written there.
struct JournalFolder {
    enum class State {
        Ours,
        // Not there yet; makeJournalFolder() makes it.
        Missing,
        // There, but a link, another user's or open to others, and it cannot be made ours.
        NotOurs,
        // No home or state folder to put it in.
        Unavailable,
    };
    QString path;
    State state = State::Unavailable;
};

// Looks, never makes anything.
JournalFolder journalFolder();
// Makes the folder (and those above it that are missing, 0700) and checks it as journalFolder()
// does.
JournalFolder makeJournalFolder();

// The journal's file name for a database: a hash of its canonical path, so that every program
// folder has its own.
QString journalFileName(const QString& canonicalDatabasePath);

// One journal file, open and locked for this process alone: no two copies of the editor (say,
// two program files beside one database) ever write one. Files are made 0600.
class JournalFile {
public:
    enum class Open {
        Done,
        // Another process holds it.
        Locked,
        // A link, not a plain file, or another user's.
        NotOurs,
        Missing,
        Failed,
    };

    JournalFile() = default;
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // An existing journal, to read and then to take over.
    Open open(const QString& path);
    // A new, empty journal, replacing any file left at `path` that no other process holds.
    Open create(const QString& path);
    // A file that only holds the lock: made when missing, never emptied.
    Open lock(const QString& path);
    void close();
    bool isOpen() const { return m_handle != kNone; }
    const QString& path() const { return m_path; }

    // The whole file; false when it could not be read.
    bool readAll(QByteArray& bytes);
    // At the end of the file; false on any failure (a full disk, say).
    bool append(QByteArrayView bytes);
    // What was appended, on the disk itself (fdatasync / FlushFileBuffers).
    bool sync();
    // Puts the file under another name, atomically, replacing what stood there; the lock stays.
    bool rename(const QString& path);
    // Removes the file while it is still held.
    bool remove();

private:
    Open take(qintptr handle, const QString& path);
    static constexpr qintptr kNone = -1;
    qintptr m_handle = kNone;
    QString m_path;
};

} // namespace data
