#include "data/stray_temporaries_p.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data::stray {

namespace {

// The save gives its new file the old one's owner before writing it (keepOwnerAndMode), which
// only root can do for another user's file: root's temporary file is the database owner's.
bool isOwnersOwn(const struct stat& file, const struct stat* target)
{
    const uid_t user = ::geteuid();
    return file.st_uid == user || (user == 0 && target && file.st_uid == target->st_uid);
}

} // namespace

bool removeIfLeftBehind(const QString& folder, const QString& name, const QString& target)
{
    // Looked at and removed by its name in the folder as opened, not by a path that a link
    // planted on the way meanwhile would lead elsewhere. A name swapped for another file in
    // between is only ever a name in a folder that whoever swapped it may write.
    const int dir =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const QByteArray entry = QFile::encodeName(name);
    struct stat file {};
    struct stat saved {};
    const bool hasTarget = ::stat(QFile::encodeName(target).constData(), &saved) == 0;
    const bool leftBehind =
        ::fstatat(dir, entry.constData(), &file, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(file.st_mode) && file.st_nlink == 1 &&
        isOwnersOwn(file, hasTarget ? &saved : nullptr) &&
        !(hasTarget && file.st_dev == saved.st_dev && file.st_ino == saved.st_ino);
    const bool removed = leftBehind && ::unlinkat(dir, entry.constData(), 0) == 0;
    ::close(dir);
    return removed;
}

} // namespace data::stray
