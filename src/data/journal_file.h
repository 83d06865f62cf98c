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
    // When not Ours: the folder at fault (`path` or one above it) and the system's error code.
    QString failed = {};
    int error = 0;
};

// Why the system refused, in a few words the user can act on (a full disk, a read-only one, no
// permission); the system's own text for anything else.
QString describeFileError(int error);

// Looks, never makes anything.
JournalFolder journalFolder();
// Makes the folder (and those above it that are missing, 0700) and checks it as journalFolder()
// does.
JournalFolder makeJournalFolder();

// The path a database's journal is known by: on Linux its canonical path; on Windows the final
// path of the file itself as the system resolves it (links, short names, a drive letter's
// other spellings), so that every spelling of one path meets one journal. The absolute path
// as given when the file cannot be opened.
QString databaseKeyPath(const QString& databasePath);
// Whether two such paths name one database: on Windows without regard to case.
bool sameDatabasePath(const QString& a, const QString& b);

// The journal's file name for a database: a hash of its key path (on Windows in one case), so
// that every program folder has its own.
QString journalFileName(const QString& canonicalDatabasePath);
// The name this user journals under when `journalPath` or its lock is another user's: beside
// it, never over it.
QString ownJournalPath(const QString& journalPath);
// Where a journal is kept once it is no longer offered (answered "いいえ", or it could not be
// removed after a save): beside it, with the date and time, never over another.
QString asideJournalPath(const QString& journalPath);
// Whether `name` (no folder) is a journal still in place: not one kept aside, nor a lock, nor a
// new one not yet put in place.
bool isLiveJournalName(const QString& name);

// The user a file belongs to when that is not this user; empty when it is ours or not there.
// Always empty on Windows, where the profile's own folder is closed to others by its access list.
QString otherOwner(const QString& path);

// Ends a journal by its name: removes it when it is a plain file of ours, or else moves it aside
// when it cannot be removed; the folder is synced. False when the name is still there.
bool endJournalAt(const QString& path);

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

    // An existing journal, to read and then to take over; opened to read alone where it cannot
    // be written (a read-only disk).
    Open open(const QString& path);
    // A new, empty journal, replacing any file left at `path` that no other process holds.
    Open create(const QString& path);
    // A file that only holds the lock: made when missing, never emptied.
    Open lock(const QString& path);
    void close();
    bool isOpen() const { return m_handle != kNone; }
    bool isReadOnly() const { return m_readOnly; }
    const QString& path() const { return m_path; }
    // The system's error code of the last call that failed.
    int error() const { return m_error; }

    // The whole file; false when it could not be read.
    bool readAll(QByteArray& bytes);
    // At the end of the file; false on any failure (a full disk, say).
    bool append(QByteArrayView bytes);
    // What was appended, on the disk itself (fdatasync / FlushFileBuffers).
    bool sync();
    // Puts the file under another name, atomically, replacing what stood there; the lock stays.
    // The folder is not synced: syncFolder() does that.
    bool rename(const QString& path);
    // Makes the last rename or removal in the file's folder last through a crash.
    bool syncFolder();
    // Removes the file while it is still held.
    bool remove();
    // Whether the open file no longer stands under its name (removed, or another file put
    // there): what is written to it then could never be found again.
    bool hasLostName();

private:
    Open take(qintptr handle, const QString& path);
    static constexpr qintptr kNone = -1;
    bool fail();
    qintptr m_handle = kNone;
    QString m_path;
    bool m_readOnly = false;
    int m_error = 0;
};

} // namespace data
