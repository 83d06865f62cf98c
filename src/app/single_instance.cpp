#include "app/single_instance.h"

#include "app/single_instance_p.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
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

// The first copy's answer to the request: it has the request and will act on it.
constexpr char kAnswer[] = {'D', 'Z', 'O', 'K'};
constexpr qsizetype kAnswerSize = sizeof kAnswer;

// Between two tries, while the first copy holds its lock but does not answer yet.
constexpr int kRetryPauseMs = 20;

const QByteArray& magic()
{
    static const QByteArray bytes(kMagic, kMagicSize);
    return bytes;
}

const QByteArray& answerBytes()
{
    static const QByteArray bytes(kAnswer, kAnswerSize);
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

SingleInstance::SingleInstance(const QString& executablePath, const QString& databaseFolder,
                               QObject* parent)
    : QObject(parent), m_place(platform::meetingPlace(executablePath, databaseFolder))
{
}

SingleInstance::~SingleInstance()
{
    if (!m_serverHome)
        return;
    // The socket goes before the lock: once the lock is free, the next first copy may already
    // listen at the same path, and closing ours then would remove its socket file.
    onServerThread([this] {
        delete m_server;
        m_server = nullptr;
    });
    if (m_serverThread) {
        m_serverThread->quit();
        m_serverThread->wait();
    }
    m_serverHome.reset();
}

void SingleInstance::onServerThread(const std::function<void()>& work)
{
    if (m_serverThread && m_serverThread->isRunning())
        QMetaObject::invokeMethod(m_serverHome.get(), work, Qt::BlockingQueuedConnection);
    else
        work();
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
    m_serverHome = std::make_unique<QObject>();
    m_server = new QLocalServer(m_serverHome.get());
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The server is its own context, so that it accepts and reads in its own thread.
    connect(m_server, &QLocalServer::newConnection, m_server, [this] { acceptConnections(); });
    // Without a thread (a process limit) the window thread serves, answering when it is free.
    m_serverThread = std::make_unique<QThread>();
    m_serverThread->setObjectName(u"hand-over"_s);
    m_serverThread->start();
    if (m_serverThread->isRunning())
        m_serverHome->moveToThread(m_serverThread.get());
    else
        m_serverThread.reset();
    onServerThread([this] { m_server->listen(m_place.serverName); });
    return true;
}

void SingleInstance::askToComeForward(const QString& caption)
{
    if (!m_secondCopy)
        return;
    const QByteArray bytes = request(caption);
    if (bytes.isEmpty())
        return;

    // The first copy takes its lock before it listens: until it listens, this copy tries again.
    const QDeadlineTimer deadline(SingleInstance::kHandOverBudget);
    while (!deadline.hasExpired()) {
        if (handOver(bytes, deadline) != HandOver::TryAgain)
            return;
        QThread::msleep(std::min(kRetryPauseMs, msLeft(deadline)));
    }
}

SingleInstance::HandOver SingleInstance::handOver(const QByteArray& bytes,
                                                  const QDeadlineTimer& deadline)
{
    switch (platform::serverAt(m_place.serverName)) {
    case platform::Server::NotThere:
        return HandOver::TryAgain; // not listening yet, or never: the time bounds it
    case platform::Server::NotOurs:
        return HandOver::Done;
    case platform::Server::MaybeOurs:
        break;
    }
    QLocalSocket socket;
    socket.connectToServer(m_place.serverName);
    if (!socket.waitForConnected(msLeft(deadline)))
        return HandOver::TryAgain;
    if (!platform::peerIsThisUser(socket, false)) {
        socket.abort();
        return HandOver::Done;
    }
    // Before the request: the first copy acts on it at once, and brings its window to the
    // front only where this copy, the one in front, lets it.
    platform::letPeerComeForward(socket);
    socket.write(bytes);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(msLeft(deadline))) {
    }
    if (socket.bytesToWrite() > 0) {
        socket.abort();
        return HandOver::TryAgain; // the request never left
    }
    // Once the request is out it is never sent again, so the first copy never comes forward
    // twice for one start: this copy waits for the answer, keeping its end of the connection
    // open meanwhile (a Windows pipe whose writer is gone loses what it carried), and ends
    // with or without it.
    QByteArray answer;
    while (answer.size() < kAnswerSize) {
        answer += socket.read(kAnswerSize - answer.size());
        if (answer.size() == kAnswerSize || !socket.waitForReadyRead(msLeft(deadline)))
            break;
    }
    socket.abort();
    return HandOver::Done;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        // The folder is closed to others, but a local peer is still a peer.
        if (!platform::peerIsThisUser(*peer, true)) {
            drop(peer);
            continue;
        }
        peer->setReadBufferSize(kHeaderSize + kMaxCaptionBytes);
        connect(peer, &QLocalSocket::readyRead, peer, [this, peer] { readRequest(peer); });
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
    // Whatever else the peer sent is not read. The answer tells the second copy that the
    // request arrived; the second copy hangs up once it has read it (or the timeout drops the
    // peer). Hanging up here instead could throw the answer away unread: a Windows pipe whose
    // server end disconnects loses what its client has not read yet.
    disconnect(peer, &QLocalSocket::readyRead, peer, nullptr);
    peer->write(answerBytes());
    peer->flush();
    QMetaObject::invokeMethod(this, [this, caption] { emit comeForwardRequested(caption); });
}

} // namespace app
