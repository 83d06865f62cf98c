#include "qtui/direct_accessibility.h"

#include "qtui/atspi_calls.h"
#include "qtui/dbus_wire.h"
#include "qtui/direct_reader.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <chrono>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

// Where Qt's bridge lives: its connection to the accessibility bus, and the path under which
// it answers for every accessible object.
const QString kBusConnection = u"a11y"_s;
const QString kObjectsPath = u"/org/a11y/atspi/accessible"_s;
const QString kRootPath = u"/org/a11y/atspi/accessible/root"_s;

// No more calls of a reader are answered while this much of its answers waits for it to read.
constexpr qint64 kMaxUnread = 4 * 1024 * 1024;
constexpr int kMaxPeers = 32;
// A reader writes a call whole, at once; one that is this long in the middle of one (or of its
// greeting) without completing it is gone or no reader.
constexpr std::chrono::milliseconds kMaxIdle{10000};

// Stands where Qt's bridge was registered and hands it every question it may be asked but one:
// where a reader may reach the editor directly.
class BusFront : public QDBusVirtualObject {
public:
    BusFront(QDBusVirtualObject* bridge, QString address, QObject* parent)
        : QDBusVirtualObject(parent), m_bridge(bridge), m_address(std::move(address))
    {
    }

    QString introspect(const QString& path) const override
    {
        return m_bridge ? m_bridge->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Qt's bridge takes a call's arguments by position, without counting them, and a
        // table's cells by place without looking whether there is one: such calls ended the
        // editor. Whatever comes over the bus or the direct connection is checked here first.
        std::optional<atspi_calls::Refusal> refusal = atspi_calls::refusal(
            message.interface(), message.member(), message.signature(), message.arguments());
        if (!refusal && atspi_calls::isForTable(message.interface(), message.arguments())) {
            refusal = atspi_calls::tableRefusal(message.interface(), message.member(),
                                                message.arguments(), tableAt(message.path()));
        }
        if (refusal) {
            if (message.isReplyRequired())
                connection.send(message.createErrorReply(refusal->name, refusal->text));
            return true;
        }
        if (message.interface() == u"org.a11y.atspi.Application"_s &&
            message.member() == u"GetApplicationBusAddress"_s) {
            connection.send(message.createReply(m_address));
            return true;
        }
        return m_bridge && m_bridge->handleMessage(message, connection);
    }

private:
    // The table of the object at `path`, found as Qt's bridge finds the object.
    static std::optional<atspi_calls::TableShape> tableAt(const QString& path)
    {
        const QStringList parts = path.split(u'/');
        QAccessibleInterface* object =
            path == kRootPath   ? QAccessible::queryAccessibleInterface(qApp)
            : parts.size() == 6 ? QAccessible::accessibleInterface(parts[5].toUInt())
                                : nullptr;
        QAccessibleTableInterface* table = object ? object->tableInterface() : nullptr;
        if (!table)
            return std::nullopt;
        return atspi_calls::TableShape{table->rowCount(), table->columnCount()};
    }

    QPointer<QDBusVirtualObject> m_bridge;
    QString m_address;
};

bool peerIsThisUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == geteuid();
}

// One reader's connection, its bytes read by a DirectReader and each call answered by Qt's
// bridge called in this thread. Calls are answered one at a time, and none is read while the
// answers the reader has not read yet pass kMaxUnread: what a peer that writes without reading
// costs stays within that, one answer and one call.
class Peer : public QObject {
public:
    Peer(QLocalSocket* socket, const QString& guid, QObject* parent)
        : QObject(parent), m_socket(socket),
          m_reader(guid.toLatin1(), [socket] { return peerIsThisUser(socket->socketDescriptor()); })
    {
        socket->setParent(this);
        // What Qt takes from the socket waits in its own buffer until read here: bounded, the
        // rest waits in the system's, and a peer that goes on writing waits for the editor.
        socket->setReadBufferSize(dbus_wire::kMaxIncoming);
        connect(socket, &QLocalSocket::readyRead, this, &Peer::read);
        connect(socket, &QLocalSocket::bytesWritten, this, &Peer::resume);
        connect(socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
        m_idle.setSingleShot(true);
        m_idle.setInterval(kMaxIdle);
        connect(&m_idle, &QTimer::timeout, this, &Peer::leave);
        m_idle.start();
    }

private:
    void read()
    {
        bool done = false;
        while (!m_paused) {
            if (!advance(done))
                return;
            const qsizetype room = m_reader.room();
            if (m_paused || room == 0 || m_socket->bytesAvailable() == 0)
                break;
            m_reader.take(m_socket->read(room));
        }
        // A peer that stops in the middle of its greeting or of a call holds one of the places
        // for nothing, and so does one that goes on with it a byte at a time: the time runs
        // from the last step the peer completed. One whose answers wait is waited for.
        if (m_paused || !m_reader.waitsForRest())
            m_idle.stop();
        else if (done || !m_idle.isActive())
            m_idle.start();
    }

    // Does what the reader's bytes ask until it needs more of them or the answers waiting
    // pass the bound, and says in `done` whether it did anything; false once the peer is let
    // go.
    bool advance(bool& done)
    {
        while (true) {
            if (m_socket->bytesToWrite() > kMaxUnread) {
                m_paused = true;
                return true;
            }
            switch (m_reader.next()) {
            case DirectReader::Step::NeedMore:
                return true;
            case DirectReader::Step::Reply:
                m_socket->write(m_reader.reply());
                break;
            case DirectReader::Step::Call:
                answer(m_reader.call());
                break;
            case DirectReader::Step::Leave:
                leave();
                return false;
            }
            done = true;
            m_socket->flush();
        }
    }

    void resume()
    {
        if (m_paused && m_socket->bytesToWrite() <= kMaxUnread) {
            m_paused = false;
            read();
        }
    }

    void leave()
    {
        m_idle.stop();
        m_paused = true;
        m_socket->abort();
        deleteLater();
    }

    void answer(const dbus_wire::Call& call)
    {
        const QByteArray reply = replyTo(call);
        if (call.replyExpected)
            m_socket->write(reply);
    }

    static QByteArray replyTo(const dbus_wire::Call& call)
    {
        if (call.unsupportedArguments) {
            return dbus_wire::error(call.serial, u"org.freedesktop.DBus.Error.NotSupported"_s,
                                    u"Arguments of this kind are not read here"_s);
        }
        QDBusConnection bus(kBusConnection);
        if (!bus.isConnected()) {
            return dbus_wire::error(call.serial, u"org.freedesktop.DBus.Error.Disconnected"_s,
                                    u"Not connected to the accessibility bus"_s);
        }
        // Sent to the connection's own name, the call is carried out here and now, in this
        // thread, by the object registered for its path: Qt's bridge, through BusFront, which
        // checks its arguments as it does those of a call over the bus. Its answer names
        // objects by the bus connection's name, as the reader knows them.
        QDBusMessage message = QDBusMessage::createMethodCall(bus.baseService(), call.path,
                                                              call.interface, call.member);
        message.setArguments(call.arguments);
        const QDBusMessage answer = bus.call(message, QDBus::Block);
        if (answer.type() == QDBusMessage::ReplyMessage) {
            if (std::optional<QByteArray> reply =
                    dbus_wire::methodReturn(call.serial, answer.signature(), answer.arguments()))
                return *reply;
            return dbus_wire::error(call.serial, u"org.freedesktop.DBus.Error.Failed"_s,
                                    u"The answer could not be written"_s);
        }
        return dbus_wire::error(call.serial, answer.errorName(), answer.errorMessage());
    }

    QLocalSocket* m_socket;
    DirectReader m_reader;
    QTimer m_idle;
    bool m_paused = false;
};

// A D-Bus address's value, with what may not stand in it as it is escaped.
QString addressValue(const QString& text)
{
    QString escaped;
    for (const char c : text.toUtf8()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || QByteArrayView("-_/.\\*").contains(c);
        escaped += plain ? QString(QChar::fromLatin1(c))
                         : u"%"_s + QString::number(uchar(c), 16).rightJustified(2, u'0');
    }
    return escaped;
}

class DirectAccessibility : public QObject, public QAccessible::ActivationObserver {
public:
    explicit DirectAccessibility(QObject* owner) : QObject(owner)
    {
        QAccessible::installActivationObserver(this);
        if (QAccessible::isActive())
            tryToOffer();
    }

    ~DirectAccessibility() override { QAccessible::removeActivationObserver(this); }

    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            tryToOffer();
    }

private:
    // Qt's bridge registers its objects just after it says accessibility is on, and only once
    // its connection to the bus stands: it is looked for a few times after that. The first
    // look is queued now, before the bridge registers, so that it comes before any call the
    // window thread is handed for the bridge: calls that reach the bus in between (while the
    // bridge waits for the registry to take the application) are already addressed to the
    // bridge itself, and this is as early as BusFront can stand in its place without Qt's
    // private classes.
    void tryToOffer()
    {
        QMetaObject::invokeMethod(
            this, [this] { offer(); }, Qt::QueuedConnection);
        for (const int delay : {100, 500, 2000, 8000}) {
            QTimer::singleShot(delay, this, [this] { offer(); });
        }
    }

    void offer()
    {
        if (m_front)
            return;
        QDBusConnection bus(kBusConnection);
        if (!bus.isConnected())
            return;
        auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(kObjectsPath));
        if (!bridge || (m_address.isEmpty() && !listen()))
            return;
        auto* front = new BusFront(bridge, m_address, this);
        bus.unregisterObject(kObjectsPath);
        if (!bus.registerVirtualObject(kObjectsPath, front, QDBusConnection::SubPath)) {
            // Qt's bridge back where it was: readers go the bus's way, as without this.
            bus.registerVirtualObject(kObjectsPath, bridge, QDBusConnection::SubPath);
            delete front;
            return;
        }
        m_front = front;
    }

    // A socket in the user's own runtime folder, which no other user may enter; the socket
    // itself is the user's alone, and each peer's user is checked again when it greets.
    bool listen()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (folder.isEmpty())
            return false;
        const QString path = QDir(folder).filePath(
            u"oskel-editor-at-spi-%1"_s.arg(QCoreApplication::applicationPid()));
        auto* server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        // A socket left by an earlier process of the same number, which cannot be running.
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            delete server;
            return false;
        }
        const QString guid = QUuid::createUuid().toString(QUuid::Id128);
        connect(server, &QLocalServer::newConnection, this, [this, server, guid] {
            while (QLocalSocket* socket = server->nextPendingConnection()) {
                // Counted as they come and go: Peer has no meta-object of its own, and a
                // search of the children for it finds every child.
                if (m_peers >= kMaxPeers || !peerIsThisUser(socket->socketDescriptor())) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                auto* peer = new Peer(socket, guid, this);
                ++m_peers;
                connect(peer, &QObject::destroyed, this, [this] { --m_peers; });
            }
        });
        m_address = u"unix:path="_s + addressValue(server->fullServerName());
        return true;
    }

    QString m_address;
    BusFront* m_front = nullptr;
    int m_peers = 0;
};

} // namespace

void startDirectAccessibility(QObject* owner)
{
    new DirectAccessibility(owner);
}

} // namespace qtui
