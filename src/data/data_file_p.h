#pragma once

#include <QFile>
#include <QString>

namespace data {

// What opening a data file for reading came to.
enum class DataFileOpen {
    Opened,
    Missing,
    Directory,
    // Something that is no file of the disk: a named pipe, a device, a socket.
    NotAFile,
    NotPermitted,
    Failed,
};

// Opens `path` for reading into `file` without waiting for anything (for a writer at a named
// pipe, say), and only when what it opened is a regular file of the disk; `size` is then the
// size that the open file announces. Whatever else it opened is closed again at once.
DataFileOpen openRegularFile(const QString& path, QFile& file, qint64& size);

} // namespace data
