#pragma once

#include <QString>

namespace data {

// Why start-up could not finish: the failure code that picks the start-up error dialog, and
// the data file it concerns (the missing file's name goes into the code-53 dialog).
struct Failure {
    int code = 0;
    QString fileName;

    friend bool operator==(const Failure&, const Failure&) = default;
};

// A data file does not exist.
inline constexpr int kFileMissing = 53;
// skillnametable.dat ends inside a record.
inline constexpr int kRecordCut = 62;
// An item line lacks a field, or an item file has more lines than its table holds.
inline constexpr int kBadItemFile = 9;

// The other ways reading a data file can fail, each with a number of its own so the dialog's
// "エラー番号" tells them apart: the file is there but may not be read, it cannot be opened
// (a directory in its place, say), or reading it stopped short.
inline constexpr int kPermissionDenied = 70;
inline constexpr int kFileAccess = 75;
inline constexpr int kDeviceIo = 57;

// Start-up ran out of a resource of the system: memory (a file too large for what the process
// may hold), or a thread where it had to have one.
inline constexpr int kOutOfMemory = 7;
inline constexpr int kNoThread = 31;
// Anything else that went wrong inside a loading step.
inline constexpr int kInternalError = 51;

} // namespace data
