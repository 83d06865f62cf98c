#pragma once

#include "data/failure.h"
#include "data/file_identity.h"
#include "data/save_target.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace data {

// What start-up's read of special_db.txt hands the text to: about how many bytes of UTF-8 the
// text makes, and a function that appends the next piece to the array it is given, one piece a
// call, until it returns false.
using PieceTaker =
    std::function<void(qsizetype sizeHint, const std::function<bool(QByteArray&)>& nextPiece)>;

// Reads special_db.txt whole, decoded from code page 932 to UTF-8 piece by piece for `take`, line
// ends as they stand; a zero-length file gives no piece. `opened`, when given, runs once the file
// is open, before its long read. A missing file fails before anything is opened. `read`, when
// given, receives on success the identity of the file as opened and of the bytes read from it.
std::optional<Failure> readScriptDatabase(const QString& programFolder, const PieceTaker& take,
                                          const std::function<void()>& opened = {},
                                          FileIdentity* read = nullptr);

// What follows the text as it is decoded in place: the text so far, each time a piece has been
// added to it, with about how many bytes of UTF-8 the whole text makes.
using TextFollower = std::function<void(QByteArrayView soFar, qsizetype sizeHint)>;

// Reads special_db.txt as readScriptDatabase() does, decoded on the reading thread straight
// into `text`, so that no piece is copied again; `follow` is told of each piece, and the memory
// of the text so far stays where it is until the end. Where the room for the most the file can
// become cannot be had, the text is read in pieces and `follow` is never told: the text is
// whole once this returns either way.
std::optional<Failure> readScriptDatabaseInPlace(const QString& programFolder, QByteArray& text,
                                                 const TextFollower& follow,
                                                 const std::function<void()>& opened = {});

// Why a save did not write the file: the failed step and the system's reason, and whether the
// file may now be incomplete (its old bytes could not be put back either).
struct SaveFailure {
    SaveError error;
    bool incomplete = false;
    // The save's `mayReplace` said no: the file is as it was, with nothing new beside it.
    bool stopped = false;
};

// Writes `bytes` (code page 932) over special_db.txt, or over the file its symbolic links lead
// to: a new file renamed over the old one where that keeps the file what it was; in place where
// the folder cannot take a new file, other hard links would keep the old text, or the owner
// could not be kept. A failure leaves the old bytes as they were wherever it can. `written`,
// when given, receives on success the identity of the file written and of `bytes`; `hash`, when
// not empty, is ContentHasher's hash of `bytes`, taken while they were made. `mayReplace`, when
// given, is asked at the last moment before the new bytes take the old ones' place (the new
// file written and synced, just before its rename; the file opened, before an in-place write),
// and its false stops the save there, as SaveFailure::stopped. The temporary files that an
// earlier save killed before its rename left beside the file are removed first. `writing`,
// when given, is told the way before the first byte is written that way (in place, only once
// `mayReplace` has let the save go on).
std::optional<SaveFailure> writeScriptDatabase(const QString& programFolder,
                                               const QByteArray& bytes,
                                               FileIdentity* written = nullptr,
                                               const QByteArray& hash = QByteArray(),
                                               const std::function<bool()>& mayReplace = {},
                                               const std::function<void(SaveWay)>& writing = {});

} // namespace data
