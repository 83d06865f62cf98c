#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace app {

namespace {

// The one request: four magic bytes, the caption's length in bytes (32 bits, big endian) and
// the caption in UTF-8. Anything else on a connection is dropped.
constexpr char kMagic[] = {'D', 'Z', 'A', 'V'};
constexpr qsizetype kMagicSize = sizeof kMagic;
constexpr qsizetype kHeaderSize = kMagicSize + 4;
constexpr quint32 kMaxCaptionBytes = 1024;

// A connection that has not delivered its request by then is dropped, so a silent peer costs
// the first copy nothing.
constexpr int kRequestTimeoutMs = 1000;

// Everything the second copy waits for, together. It has no window and nothing to lose, so it
// gives up rather than keep the user waiting.
constexpr int kHandOverBudgetMs = 600;

const QByteArray& magic()
{
    static const QByteArray bytes(kMagic, kMagicSize);
    return bytes;
}

int msLeft(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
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

bool isOurs(const QLocalSocket& socket)
{
    return peerUid(socket.socketDescriptor()) == ::geteuid();
}

// A socket file that another user put there is not one to talk to.
bool isOurSocketFile(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           info.st_uid == ::geteuid();
}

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

QString baseName(const QString& executablePath)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QFile::encodeName(executablePath));
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArray::number(quint64(::geteuid())));
    return u"oskel_editor-"_s + QString::fromLatin1(hash.result().toHex().left(32));
}

QByteArray request(const QString& caption)
{
    const QByteArray text = caption.toUtf8();
    if (text.size() > qsizetype(kMaxCaptionBytes))
        return {};
    QByteArray bytes = magic();
    char length[4];
    qToBigEndian(quint32(text.size()), length);
    bytes.append(length, 4);
    bytes.append(text);
    return bytes;
}

void drop(QLocalSocket* peer)
{
    peer->abort();
    peer->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(const QString& executablePath, QObject* parent) : QObject(parent)
{
    const QString folder = privateFolder();
    if (!folder.isEmpty()) {
        const QString base = folder + u'/' + baseName(executablePath);
        m_socketPath = base + u".sock"_s;
        m_lockPath = base + u".lock"_s;
    }
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: once the lock is free, the next first copy may already
    // listen at the same path, and closing ours then would remove its socket file.
    m_server.close();
    if (m_lockFd >= 0) {
        // Removed while still held, so that no copy can take a lock on it after we are gone.
        ::unlink(QFile::encodeName(m_lockPath).constData());
        ::close(m_lockFd);
    }
}

bool SingleInstance::claim()
{
    if (m_lockFd >= 0)
        return true;
    if (m_lockPath.isEmpty())
        return true; // nowhere safe to meet: this copy runs on its own

    // The lock, not the socket, says whether a first copy runs: the kernel drops it when that
    // copy ends, crashed or not, and of two copies starting together exactly one gets it.
    const QByteArray lockPath = QFile::encodeName(m_lockPath);
    for (int attempt = 0; attempt < 3 && m_lockFd < 0; ++attempt) {
        const int fd =
            ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return true;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool taken = errno == EWOULDBLOCK;
            ::close(fd);
            m_secondCopy = taken;
            return !taken;
        }
        // A first copy removes its lock file as it ends; a lock on a file that is no longer the
        // one under that name says nothing, so take the one that is.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(lockPath.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            m_lockFd = fd;
        else
            ::close(fd);
    }
    if (m_lockFd < 0)
        return true;

    // A socket file still there was left by a copy that crashed. Listening can fail (a path too
    // long for a socket); this copy then only loses the hand-over.
    QLocalServer::removeServer(m_socketPath);
    m_server.listen(m_socketPath);
    return true;
}

void SingleInstance::askToComeForward(const QString& caption)
{
    if (!m_secondCopy || !isOurSocketFile(m_socketPath))
        return;
    const QByteArray bytes = request(caption);
    if (bytes.isEmpty())
        return;

    const QDeadlineTimer deadline(kHandOverBudgetMs);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(msLeft(deadline)) || !isOurs(socket)) {
        socket.abort();
        return;
    }
    socket.write(bytes);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(msLeft(deadline))) {
    }
    // The first copy hangs up once it has the request; waiting for that lets it act before
    // this copy is gone.
    if (socket.bytesToWrite() == 0)
        socket.waitForDisconnected(msLeft(deadline));
    socket.abort();
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* peer = m_server.nextPendingConnection()) {
        // The folder is closed to others, but a local peer is still a peer.
        if (!isOurs(*peer)) {
            drop(peer);
            continue;
        }
        peer->setReadBufferSize(kHeaderSize + kMaxCaptionBytes);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readRequest(peer); });
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        QTimer::singleShot(kRequestTimeoutMs, peer, [peer] { drop(peer); });
        if (peer->bytesAvailable() > 0)
            readRequest(peer);
    }
}

void SingleInstance::readRequest(QLocalSocket* peer)
{
    const QByteArray head = peer->peek(kHeaderSize);
    if (!magic().startsWith(head.left(kMagicSize))) {
        drop(peer);
        return;
    }
    if (head.size() < kHeaderSize)
        return;
    const quint32 length = qFromBigEndian<quint32>(head.constData() + kMagicSize);
    if (length > kMaxCaptionBytes) {
        drop(peer);
        return;
    }
    if (peer->bytesAvailable() < kHeaderSize + qsizetype(length))
        return;

    peer->skip(kHeaderSize);
    const QString caption = QString::fromUtf8(peer->read(length));
    // Whatever else the peer sent is not read; hanging up tells the second copy we have it.
    drop(peer);
    emit comeForwardRequested(caption);
}

} // namespace app
