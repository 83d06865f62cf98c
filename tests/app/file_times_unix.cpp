/*
 * Reads and sets modification times through stat and utimensat; a failed read returns 0, the same
 * value as the epoch itself.
 */
#include "app/file_times.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

qint64 modifiedNs(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

bool setModifiedNs(const QString& path, qint64 ns)
{
    // UTIME_OMIT leaves the access time untouched.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
