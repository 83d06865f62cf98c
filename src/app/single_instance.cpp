#include "app/single_instance.h"

#include "app/single_instance_p.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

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

SingleInstance::SingleInstance(const QString& executablePath, QObject* parent)
    : QObject(parent), m_place(platform::meetingPlace(executablePath))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: once the lock is free, the next first copy may already
    // listen at the same path, and closing ours then would remove its socket file.
    m_server.close();
}

bool SingleInstance::claim()
{
    if (m_lock.isHeld())
        return true;
    if (m_place.lockName.isEmpty())
        return true; // nowhere safe to meet: this copy runs on its own

    // The lock, not the socket, says whether a first copy runs: the system drops it when that
    // copy ends, crashed or not, and of two copies starting together exactly one gets it.
    switch (m_lock.tryLock(m_place.lockName)) {
    case platform::InstanceLock::Result::TakenByAnother:
        m_secondCopy = true;
        return false;
    case platform::InstanceLock::Result::Unavailable:
        return true;
    case platform::InstanceLock::Result::Held:
        break;
    }

    // A server left by a copy that crashed goes first. Listening can fail (a path too long for
    // a socket); this copy then only loses the hand-over.
    platform::clearStaleServer(m_place.serverName);
    m_server.listen(m_place.serverName);
    return true;
}

void SingleInstance::askToComeForward(const QString& caption)
{
    if (!m_secondCopy || !platform::mayBeOurServer(m_place.serverName))
        return;
    const QByteArray bytes = request(caption);
    if (bytes.isEmpty())
        return;

    const QDeadlineTimer deadline(kHandOverBudgetMs);
    QLocalSocket socket;
    socket.connectToServer(m_place.serverName);
    if (!socket.waitForConnected(msLeft(deadline)) || !platform::peerIsThisUser(socket, false)) {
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
        if (!platform::peerIsThisUser(*peer, true)) {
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
