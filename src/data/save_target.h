#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <memory>

// How a save replaces the database file. The choice and the guard of an in-place write are
// the same everywhere (save_target.cpp); what the system is asked, one file per platform
// (save_target_unix.cpp).
namespace data {

// What decides how a save replaces the database. A symbolic link counts as the file it leads
// to, through every link of a chain.
struct SaveTargetFacts {
    // A regular file is there to be replaced; anything else is left to QSaveFile, which makes
    // the file or says why it cannot.
    bool exists = false;
    // Other names lead to the same file, and a rename would leave them on the old text.
    bool hasOtherLinks = false;
    // A new file can be made in the folder that holds it.
    bool folderWritable = false;
    // A new file can be given its owner and group, its access list and attributes. Only trying
    // tells for sure, so this starts true and the rename way finds out.
    bool ownerKeepable = true;
};

enum class SaveWay {
    // A new file beside the old one, renamed over it once every byte is on the disk.
    Rename,
    // The old file's own bytes overwritten, guarded by writeInPlace().
    InPlace,
};

SaveWay chooseSaveWay(const SaveTargetFacts& facts);

// Asks the system about the file `path` leads to, for the user the process acts as.
SaveTargetFacts inspectSaveTarget(const QString& path);

// Gives the new file open as `handle` the owner, group and mode of the file `oldPath` leads
// to, and its access list and extended attributes. False when the system refuses to give the
// owner or group away, or to take an attribute the old file has.
bool keepOwnerAndMode(int handle, const QString& oldPath);

// Why a step of a save failed: the kind, which picks the message, and the system's own words.
struct SaveError {
    QFileDevice::FileError kind = QFileDevice::UnspecifiedError;
    QString system;
    // The process could not have the memory the step needed; `kind` then says nothing.
    bool outOfMemory = false;
};

// Writes all of `bytes` through `handle` (QFileDevice::handle()) from where the file stands,
// however many writes that takes; false, with `error` set from the system's own failure, when
// a write fails. The kind, which picks the message, is the one an in-place write of the same
// failure gets: a size limit reads as a full disk does, whichever way the file is saved.
bool writeToDisk(int handle, QByteArrayView bytes, SaveError& error);

// Returns once what was written through `handle` (QFileDevice::handle()) is on the disk; false,
// with `error` set, when the system says it is not.
bool syncToDisk(int handle, SaveError& error);

// The few things an in-place save does to the open file, one implementation per platform.
class InPlaceFile {
public:
    virtual ~InPlaceFile() = default;

    // The file's length as it stands; -1 when the system cannot say.
    virtual qint64 size() = 0;
    // Reads `length` bytes at `offset` into `data`, however many reads that takes; returns how
    // many were read, fewer at the end of the file, -1 when a read failed.
    virtual qint64 read(qint64 offset, char* data, qint64 length) = 0;
    // Makes room for the file to grow from `from` to `to` bytes. A file system that cannot
    // reserve room counts as done; false only when it refuses (a full disk, a size limit).
    virtual bool reserve(qint64 from, qint64 to) = 0;
    // Writes `bytes` at `offset`, however many writes that takes; returns how many of them
    // are written, fewer when a write failed.
    virtual qint64 write(qint64 offset, QByteArrayView bytes) = 0;
    virtual bool truncate(qint64 length) = 0;
    // Returns once the written bytes are on the disk.
    virtual bool sync() = 0;
    // Why the last step that returned false (or wrote short) failed.
    virtual SaveError error() const = 0;
};

// Opens the file that `path` leads to for reading and writing, as it stands; null, with
// `error` set, when it cannot be opened.
std::unique_ptr<InPlaceFile> openInPlace(const QString& path, SaveError& error);

enum class InPlaceResult {
    Written,
    // The file holds its old bytes: nothing was touched, or what was is put back.
    OldKept,
    // Putting the old bytes back failed as well; the file may be anything in between.
    Incomplete,
};

// Writes `bytes` over the file from its start and cuts it to their length. When a step fails,
// `error` says why, and the old bytes are written back where any were overwritten. Only the old
// bytes from the first that differs on are held in memory; when even that much cannot be had,
// nothing is touched.
InPlaceResult writeInPlace(InPlaceFile& file, QByteArrayView bytes, SaveError& error);

} // namespace data
