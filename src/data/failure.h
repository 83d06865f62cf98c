#pragma once

#include <QString>

namespace data {

// Why start-up could not finish, by the number the start-up error dialog shows ("エラー番号") or
// chooses its text by.
enum class FailureCode : int {
    // Start-up ran out of memory (a file too large for what the process may hold).
    OutOfMemory = 7,
    // An item line lacks a field, or an item file has more lines than its table holds.
    BadItemFile = 9,
    // A thread that start-up had to have could not be started.
    NoThread = 31,
    // Anything else that went wrong inside a loading step.
    InternalError = 51,
    // A data file does not exist.
    FileMissing = 53,
    // Reading a data file stopped short.
    DeviceIo = 57,
    // skillnametable.dat ends inside a record.
    RecordCut = 62,
    // The file is there but cannot be read as a file: this user may not read it, or it is no
    // regular file (a named pipe, a device, a socket).
    Unreadable = 70,
    // The file cannot be opened (a directory in its place, say).
    FileAccess = 75,
};

// Why start-up could not finish: the failure code, and the data file it concerns (the missing
// file's name goes into the code-53 dialog).
struct Failure {
    FailureCode code = FailureCode::InternalError;
    QString fileName;
    // The line of that file where it went wrong, from 1; 0 when the failure has no line.
    int line = 0;
    // Whether the fault lies only near that line: the file does not tell exactly where.
    bool nearLine = false;

    friend bool operator==(const Failure&, const Failure&) = default;
};

} // namespace data
