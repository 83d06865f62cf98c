#include "data/data_file_p.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

DataFileOpen openRegularFile(const QString& path, QFile& file, qint64& size)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for good if none comes;
    // with it the open returns at once, and the file's type is asked of what it opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
            return DataFileOpen::Missing;
        case EACCES:
        case EPERM:
            return DataFileOpen::NotPermitted;
        // A socket, or a device without its driver, does not open at all.
        case ENXIO:
        case ENODEV:
            return DataFileOpen::NotAFile;
        default:
            return DataFileOpen::Failed;
        }
    }
    struct stat status {};
    DataFileOpen outcome = DataFileOpen::Opened;
    if (::fstat(fd, &status) != 0)
        outcome = DataFileOpen::Failed;
    else if (S_ISDIR(status.st_mode))
        outcome = DataFileOpen::Directory;
    else if (!S_ISREG(status.st_mode))
        outcome = DataFileOpen::NotAFile;
    // Reads of a regular file do not block anyway; the flag goes so that none is ever cut short.
    else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        outcome = DataFileOpen::Failed;
    if (outcome != DataFileOpen::Opened) {
        ::close(fd);
        return outcome;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return DataFileOpen::Failed;
    }
    size = qint64(status.st_size);
    return DataFileOpen::Opened;
}

} // namespace data
