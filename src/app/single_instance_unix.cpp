#include "app/single_instance_p.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace app::platform {

namespace {

// The session's runtime folder when it is really ours (owned by us, closed to everyone else);
// otherwise a folder of our own under the temp folder, made 0700 and checked to be ours, not a
// link someone planted. Empty when neither can be had.
QString privateFolder()
{
    const uid_t uid = ::geteuid();
    struct stat info {};

    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &info) == 0 &&
        S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & 077) == 0)
        return QFile::decodeName(runtime);

    const QString own = QDir::tempPath() + u"/oskel_editor-"_s + QString::number(uid);
    const QByteArray ownPath = QFile::encodeName(own);
    if (::mkdir(ownPath.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (::lstat(ownPath.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid)
        return {};
    if ((info.st_mode & 077) != 0 && ::chmod(ownPath.constData(), 0700) != 0)
        return {};
    return own;
}

QString baseName(const QString& executablePath, const QString& databaseFolder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QFile::encodeName(executablePath));
    hash.addData(QByteArrayView("\0", 1));
    // The folder the copy edits (canonical, as the caller gives it): one copy per folder.
    if (!databaseFolder.isEmpty()) {
        hash.addData(QFile::encodeName(databaseFolder));
        hash.addData(QByteArrayView("\0", 1));
    }
    hash.addData(QByteArray::number(quint64(::geteuid())));
    return u"oskel_editor-"_s + QString::fromLatin1(hash.result().toHex().left(32));
}

std::optional<uid_t> peerUid(qintptr descriptor)
{
    if (descriptor < 0)
        return std::nullopt;
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(int(descriptor), &uid, &gid) != 0)
        return std::nullopt;
    return uid;
#endif
}

} // namespace

MeetingPlace meetingPlace(const QString& executablePath, const QString& databaseFolder)
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    const QString base = folder + u'/' + baseName(executablePath, databaseFolder);
    return {base + u".sock"_s, base + u".lock"_s};
}

InstanceLock::~InstanceLock()
{
    if (m_handle == kNone)
        return;
    // Removed while still held, so that no copy can take a lock on it after we are gone.
    ::unlink(QFile::encodeName(m_name).constData());
    ::close(int(m_handle));
}

InstanceLock::Result InstanceLock::tryLock(const QString& name)
{
    if (m_handle != kNone)
        return Result::Held;
    // The kernel drops a flock when the copy holding it ends, crashed or not.
    const QByteArray path = QFile::encodeName(name);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return Result::Unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool taken = errno == EWOULDBLOCK;
            ::close(fd);
            return taken ? Result::TakenByAnother : Result::Unavailable;
        }
        // A first copy removes its lock file as it ends; a lock on a file that is no longer the
        // one under that name says nothing, so take the one that is.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            m_handle = fd;
            m_name = name;
            return Result::Held;
        }
        ::close(fd);
    }
    return Result::Unavailable;
}

// A socket file that another user put there is not one to talk to.
Server serverAt(const QString& serverName)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(serverName).constData(), &info) != 0)
        return errno == ENOENT ? Server::NotThere : Server::NotOurs;
    return S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid() ? Server::MaybeOurs
                                                                : Server::NotOurs;
}

bool peerIsThisUser(const QLocalSocket& socket, bool)
{
    return peerUid(socket.socketDescriptor()) == ::geteuid();
}

// A window manager decides about the front on its own; the first copy asks it itself.
void letPeerComeForward(const QLocalSocket&) {}

void clearStaleServer(const QString& serverName)
{
    QLocalServer::removeServer(serverName);
}

} // namespace app::platform
