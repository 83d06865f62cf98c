#include "data/save_target.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace data {

namespace {

// The kind that picks the message, from what the system said; `otherwise` names the step.
SaveError systemError(int code, QFileDevice::FileError otherwise)
{
    QFileDevice::FileError kind = otherwise;
    switch (code) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        kind = QFileDevice::ResourceError;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        kind = QFileDevice::PermissionsError;
        break;
    default:
        break;
    }
    return {kind, qt_error_string(code)};
}

class UnixInPlaceFile final : public InPlaceFile {
public:
    explicit UnixInPlaceFile(int fd) : m_fd(fd) {}
    ~UnixInPlaceFile() override { ::close(m_fd); }
    UnixInPlaceFile(const UnixInPlaceFile&) = delete;
    UnixInPlaceFile& operator=(const UnixInPlaceFile&) = delete;

    qint64 size() override
    {
        struct stat status {};
        if (::fstat(m_fd, &status) != 0) {
            fail(errno, QFileDevice::ReadError);
            return -1;
        }
        return status.st_size;
    }

    qint64 read(qint64 offset, char* data, qint64 length) override
    {
        qint64 done = 0;
        while (done < length) {
            const ssize_t got =
                ::pread(m_fd, data + done, size_t(length - done), off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                fail(errno, QFileDevice::ReadError);
                return -1;
            }
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    bool reserve(qint64 from, qint64 to) override
    {
        const int result = ::posix_fallocate(m_fd, off_t(from), off_t(to - from));
        // No room can be reserved on this file system: the writes find out.
        if (result == EOPNOTSUPP || result == ENOSYS || result == EINVAL)
            return true;
        return result == 0 || fail(result, QFileDevice::WriteError);
    }

    qint64 write(qint64 offset, QByteArrayView bytes) override
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::pwrite(m_fd, bytes.data() + done, size_t(bytes.size() - done),
                                             off_t(offset + done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                fail(written < 0 ? errno : EIO, QFileDevice::WriteError);
                break;
            }
            done += written;
        }
        return done;
    }

    bool truncate(qint64 length) override
    {
        while (::ftruncate(m_fd, off_t(length)) != 0)
            if (errno != EINTR)
                return fail(errno, QFileDevice::ResizeError);
        return true;
    }

    bool sync() override
    {
        while (::fdatasync(m_fd) != 0)
            if (errno != EINTR)
                return fail(errno, QFileDevice::WriteError);
        return true;
    }

    SaveError error() const override { return m_error; }

private:
    bool fail(int code, QFileDevice::FileError otherwise)
    {
        m_error = systemError(code, otherwise);
        return false;
    }

    int m_fd;
    SaveError m_error;
};

} // namespace

SaveTargetFacts inspectSaveTarget(const QString& path)
{
    SaveTargetFacts facts;
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return facts;
    facts.exists = true;
    facts.hasOtherLinks = status.st_nlink > 1;

    // The new file would be made beside the file the links lead to, so that folder is asked,
    // for the effective user: the one who would make it.
    QByteArray folder = name;
    if (char* real = ::realpath(name.constData(), nullptr)) {
        folder = real;
        std::free(real);
    }
    const qsizetype slash = folder.lastIndexOf('/');
    folder = slash < 0 ? "."_ba : slash == 0 ? "/"_ba : folder.first(slash);
    facts.folderWritable = ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
    return facts;
}

namespace {

// The old file's extended attributes on the new one, its POSIX access list among them
// (system.posix_acl_access), which also brings back the group's own rights that fchmod made
// the list's mask. False only when the new file refuses one the old file has; an attribute
// that cannot be read (gone meanwhile, too large to have changed) is passed over.
bool copyAttributes(const QByteArray& from, int to)
{
    ssize_t length = ::listxattr(from.constData(), nullptr, 0);
    if (length <= 0)
        return true;
    QByteArray names(qsizetype(length), Qt::Uninitialized);
    length = ::listxattr(from.constData(), names.data(), size_t(names.size()));
    if (length <= 0)
        return true;
    names.truncate(qsizetype(length));
    QByteArray value;
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t size = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            continue;
        value.resize(qsizetype(size));
        const ssize_t got =
            ::getxattr(from.constData(), name.constData(), value.data(), size_t(size));
        if (got < 0)
            continue;
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(got), 0) != 0)
            return false;
    }
    return true;
}

} // namespace

bool writeToDisk(int handle, QByteArrayView bytes, SaveError& error)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(handle, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = systemError(written < 0 ? errno : EIO, QFileDevice::WriteError);
            return false;
        }
        done += written;
    }
    return true;
}

bool syncToDisk(int handle, SaveError& error)
{
    while (::fsync(handle) != 0) {
        if (errno == EINTR)
            continue;
        // A file system that cannot sync (a pipe, some network mounts) has nothing to wait for.
        if (errno == EINVAL || errno == EROFS)
            return true;
        error = systemError(errno, QFileDevice::WriteError);
        return false;
    }
    return true;
}

bool keepOwnerAndMode(int handle, const QString& oldPath)
{
    struct stat old {};
    struct stat made {};
    // Nothing there any more to take the owner from: the new file stays as it was made.
    const QByteArray oldName = QFile::encodeName(oldPath);
    if (::stat(oldName.constData(), &old) != 0 || ::fstat(handle, &made) != 0)
        return true;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(handle, old.st_uid, old.st_gid) != 0)
        return false;
    // Qt copies the read, write and execute bits only, and giving a file away may clear the
    // set-id bits: the whole mode, once the owner is settled.
    (void)::fchmod(handle, old.st_mode & 07777);
    return copyAttributes(oldName, handle);
}

std::unique_ptr<InPlaceFile> openInPlace(const QString& path, SaveError& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = systemError(errno, QFileDevice::OpenError);
        return nullptr;
    }
    return std::make_unique<UnixInPlaceFile>(fd);
}

} // namespace data
