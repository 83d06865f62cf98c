#include "data/script_database.h"

#include "data/cp932.h"
#include "data/data_file.h"
#include "data/piece_decoder.h"
#include "data/save_target.h"
#include "data/stray_temporaries.h"

#include <QSaveFile>

namespace data {

namespace {

enum class Outcome { Saved, Failed, Incomplete, OwnerRefused, Stopped };

// QSaveFile writes a temporary file beside the target and renames it over the old one, so a
// failure at any point leaves the old database whole. It follows symbolic links itself (a
// chain, a link to a file not yet there), gives the new file the old one's permissions, and
// refuses a file the user may not write. The owner, group and attributes are ours to keep,
// before anything is written. The bytes go straight to the system through the file's handle,
// so that a write's failure (a full disk, a size limit) comes back from it, told as an
// in-place write tells it: QSaveFile's commit would flush a buffer, pass over the flush's
// failure and rename what is on the disk, an empty file. The new file is on the disk, checked,
// before `mayReplace` is asked, and only then does it take the old one's name.
Outcome saveByRename(const QString& path, bool replacing, const QByteArray& bytes,
                     const std::function<bool()>& mayReplace, SaveError& error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (replacing && !keepOwnerAndMode(file.handle(), path))
            return Outcome::OwnerRefused;
        if (writeToDisk(file.handle(), bytes, error) && syncToDisk(file.handle(), error)) {
            if (mayReplace && !mayReplace()) {
                file.cancelWriting();
                return Outcome::Stopped;
            }
            if (file.commit())
                return Outcome::Saved;
            error = {file.error(), file.errorString()};
        }
    } else {
        error = {file.error(), file.errorString()};
    }
    file.cancelWriting();
    return Outcome::Failed;
}

Outcome saveInPlace(const QString& path, const QByteArray& bytes,
                    const std::function<bool()>& mayReplace, SaveError& error)
{
    const std::unique_ptr<InPlaceFile> file = openInPlace(path, error);
    if (!file)
        return Outcome::Failed;
    if (mayReplace && !mayReplace())
        return Outcome::Stopped;
    switch (writeInPlace(*file, bytes, error)) {
    case InPlaceResult::Written:
        return Outcome::Saved;
    case InPlaceResult::OldKept:
        return Outcome::Failed;
    case InPlaceResult::Incomplete:
        return Outcome::Incomplete;
    }
    return Outcome::Failed;
}

Outcome save(SaveWay way, const QString& path, bool replacing, const QByteArray& bytes,
             const std::function<bool()>& mayReplace, SaveError& error)
{
    return way == SaveWay::Rename ? saveByRename(path, replacing, bytes, mayReplace, error)
                                  : saveInPlace(path, bytes, mayReplace, error);
}

// About the size of the text in UTF-8, from the file's length alone: Japanese text of two bytes
// a character takes three, and a script database is mostly ASCII with Japanese comments.
// Too little only makes the buffer grow once more.
qsizetype utf8SizeHint(qint64 length)
{
    return qsizetype(length + length / 6 + 4096);
}

} // namespace

std::optional<Failure> readScriptDatabase(const QString& programFolder, const PieceTaker& take,
                                          const std::function<void()>& opened, FileIdentity* read)
{
    QFile file;
    qint64 length = 0;
    if (std::optional<Failure> failure =
            openDataFile(programFolder, kScriptDatabaseFile, file, length))
        return failure;
    // The file as opened, before its first byte is read: a change while it is read leaves
    // another time or size on the disk than this, which the next save notices.
    FileIdentity identity = statOpenFile(file.handle());
    if (opened)
        opened();
    // Read and decoded piece by piece: the text never stands whole in a second form beside
    // what takes it, and the next pieces are read and decoded while it takes one. The reading
    // thread hashes each piece as it passes, so the hash costs no second pass over the file;
    // a caller that asks for no identity pays for no hash.
    ContentHasher hasher;
    {
        PieceDecoder decoder(file, length, read ? &hasher : nullptr);
        take(utf8SizeHint(length), [&decoder](QByteArray& piece) { return decoder.next(piece); });
        if (const std::optional<FailureCode> code = decoder.failure())
            return Failure{*code, kScriptDatabaseFile};
    }
    if (read) {
        identity.hash = hasher.result();
        *read = std::move(identity);
    }
    return std::nullopt;
}

std::optional<Failure> readScriptDatabaseInPlace(const QString& programFolder, QByteArray& text,
                                                 const TextFollower& follow,
                                                 const std::function<void()>& opened)
{
    QFile file;
    qint64 length = 0;
    if (std::optional<Failure> failure =
            openDataFile(programFolder, kScriptDatabaseFile, file, length))
        return failure;
    if (opened)
        opened();
    bool inPlace = true;
    try {
        // The system hands out only the pages written.
        text.resize(qsizetype(3 * length));
    } catch (const std::bad_alloc&) {
        inPlace = false;
        text = QByteArray();
        text.reserve(utf8SizeHint(length));
    }
    std::optional<FailureCode> code;
    if (inPlace) {
        PieceDecoder decoder(file, length, nullptr, text.data());
        qsizetype decoded = 0;
        while (decoder.nextInPlace(decoded))
            follow(QByteArrayView(text).first(decoded), utf8SizeHint(length));
        code = decoder.failure();
        // Cut, not moved: what `follow` was given stays where it is.
        text.truncate(decoded);
    } else {
        PieceDecoder decoder(file, length);
        while (decoder.next(text)) {
        }
        code = decoder.failure();
    }
    if (code)
        return Failure{*code, kScriptDatabaseFile};
    return std::nullopt;
}

std::optional<SaveFailure> writeScriptDatabase(const QString& programFolder,
                                               const QByteArray& bytes, FileIdentity* written,
                                               const QByteArray& hash,
                                               const std::function<bool()>& mayReplace,
                                               const std::function<void(SaveWay)>& writing)
{
    const QString path = dataFilePath(programFolder, kScriptDatabaseFile);
    // What an earlier save killed before its rename left beside the file goes first, and gives
    // back its room on a full disk.
    removeStrayTemporaries(path);
    SaveTargetFacts facts = inspectSaveTarget(path);
    SaveError error;
    const auto saveTheWay = [&] {
        const SaveWay way = chooseSaveWay(facts);
        if (way == SaveWay::Rename) {
            if (writing)
                writing(way);
            return save(way, path, facts.exists, bytes, mayReplace, error);
        }
        // In place, `writing` hears of the save only once `mayReplace` has let it go on: a save
        // in place recorded but stopped before its first byte would read, at the next start,
        // as one cut off half-way.
        const auto mayWrite = [&] {
            if (mayReplace && !mayReplace())
                return false;
            if (writing)
                writing(way);
            return true;
        };
        return save(way, path, facts.exists, bytes, mayWrite, error);
    };
    Outcome outcome = saveTheWay();
    // Only giving the new file away tells whether the owner can be kept. Where the system
    // refuses, the old file takes the text itself and stays whose it was.
    if (outcome == Outcome::OwnerRefused) {
        facts.ownerKeepable = false;
        outcome = saveTheWay();
    }
    if (outcome == Outcome::Stopped)
        return SaveFailure{.error = {}, .incomplete = false, .stopped = true};
    if (outcome == Outcome::Saved) {
        // The file that now stands under the name, whichever way it got there.
        if (written) {
            *written = statFile(path);
            written->hash = hash.isEmpty() ? ContentHasher::of(bytes) : hash;
        }
        return std::nullopt;
    }
    return SaveFailure{error, outcome == Outcome::Incomplete, false};
}

} // namespace data
