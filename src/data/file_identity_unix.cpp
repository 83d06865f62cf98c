/*
 * Turns a POSIX stat result, taken by path or from an open descriptor, into a FileIdentity through
 * one shared conversion, so that both ways give comparable metadata.
 */
#include "data/file_identity.h"

#include <QFile>
#include <QtEndian>

#include <sys/stat.h>

namespace data {

namespace {

FileIdentity identityOf(const struct stat& status)
{
    FileIdentity identity;
    // Folders, pipes and devices keep size -1, so exists() is false for them.
    if (!S_ISREG(status.st_mode))
        return identity;
    identity.size = qint64(status.st_size);
    identity.modifiedNs = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    // Device in bytes 0 to 7, inode in 8 to 15.
    identity.fileId = QByteArray(16, Qt::Uninitialized);
    qToLittleEndian(quint64(status.st_dev), identity.fileId.data());
    qToLittleEndian(quint64(status.st_ino), identity.fileId.data() + 8);
    return identity;
}

} // namespace

FileIdentity statFile(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return identityOf(status);
}

FileIdentity statOpenFile(int handle)
{
    struct stat status {};
    if (handle < 0 || ::fstat(handle, &status) != 0)
        return {};
    return identityOf(status);
}

} // namespace data
