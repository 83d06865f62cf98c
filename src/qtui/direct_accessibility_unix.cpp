#include "qtui/direct_accessibility.h"

#include "qtui/dbus_wire.h"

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

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

// Where Qt's bridge lives: its connection to the accessibility bus, and the path under which
// it answers for every accessible object.
const QString kBusConnection = u"a11y"_s;
const QString kObjectsPath = u"/org/a11y/atspi/accessible"_s;

// A reader that neither reads its answers nor goes away is let go once this much waits for it.
constexpr qint64 kMaxUnread = 256 * 1024 * 1024;
constexpr int kMaxPeers = 32;
// A reader's side of the greeting is a few short lines.
constexpr qsizetype kMaxGreetingLine = 512;
constexpr int kMaxGreetingLines = 16;

// Stands where Qt's bridge was registered and hands it every question but one: where a reader
// may reach the editor directly.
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
        if (message.interface() == u"org.a11y.atspi.Application"_s &&
            message.member() == u"GetApplicationBusAddress"_s) {
            connection.send(message.createReply(m_address));
            return true;
        }
        // Qt's bridge reads a property's interface and name from the first two arguments
        // without counting them: GetAll, which has one, ended the editor. Properties are read
        // one at a time, with the arguments they need.
        if (message.interface() == u"org.freedesktop.DBus.Properties"_s) {
            const qsizetype needed = message.member() == u"Get"_s   ? 2
                                     : message.member() == u"Set"_s ? 3
                                                                    : -1;
            if (message.arguments().size() != needed) {
                connection.send(message.createErrorReply(
                    QDBusError::NotSupported,
                    u"Properties are read one at a time, by interface and name"_s));
                return true;
            }
        }
        return m_bridge && m_bridge->handleMessage(message, connection);
    }

private:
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

// One reader's connection: the greeting (EXTERNAL authentication, which the socket's own
// credentials settle), then its calls, each answered by Qt's bridge called in this thread.
class Peer : public QObject {
public:
    Peer(QLocalSocket* socket, QString guid, QObject* parent)
        : QObject(parent), m_socket(socket), m_guid(std::move(guid))
    {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, &Peer::read);
        connect(socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
    }

private:
    void read()
    {
        m_input.append(m_socket->readAll());
        if (!m_greeted)
            greet();
        if (m_greeted)
            answerCalls();
        if (m_socket->bytesToWrite() > kMaxUnread)
            leave();
        else
            m_socket->flush();
    }

    void leave()
    {
        m_input.clear();
        m_socket->abort();
        deleteLater();
    }

    void send(const QByteArray& bytes) { m_socket->write(bytes); }

    void greet()
    {
        if (!m_credentialsByte) {
            if (m_input.isEmpty())
                return;
            if (m_input[0] != '\0')
                return leave();
            m_input.remove(0, 1);
            m_credentialsByte = true;
        }
        while (!m_greeted) {
            const qsizetype end = m_input.indexOf("\r\n");
            if (end < 0) {
                if (m_input.size() > kMaxGreetingLine)
                    leave();
                return;
            }
            if (end > kMaxGreetingLine || ++m_greetingLines > kMaxGreetingLines)
                return leave();
            const QByteArray line = m_input.left(end);
            m_input.remove(0, end + 2);
            greetingLine(line);
        }
    }

    void greetingLine(const QByteArray& line)
    {
        const QList<QByteArray> words = line.split(' ');
        const QByteArray& command = words.first();
        if (command == "AUTH" && words.size() >= 2 && words[1] == "EXTERNAL") {
            if (words.size() == 2) {
                m_waitingForData = true;
                send("DATA\r\n");
            } else {
                authenticate(words[2]);
            }
        } else if (command == "DATA" && m_waitingForData) {
            m_waitingForData = false;
            authenticate(words.size() > 1 ? words[1] : QByteArray());
        } else if (command == "AUTH" || command == "CANCEL" || command == "ERROR" ||
                   command == "DATA") {
            m_waitingForData = false;
            send("REJECTED EXTERNAL\r\n");
        } else if (command == "NEGOTIATE_UNIX_FD" && m_authenticated) {
            // Nothing is passed over this connection that needs a descriptor.
            send("ERROR\r\n");
        } else if (command == "BEGIN" && m_authenticated) {
            m_greeted = true;
        } else {
            send("ERROR\r\n");
        }
    }

    // The user a reader names (in hexadecimal, as the greeting has it) must be this one, as
    // must the user the system says is at the socket's other end.
    void authenticate(const QByteArray& hexUser)
    {
        const QByteArray user = QByteArray::fromHex(hexUser);
        const bool named = hexUser.isEmpty() || user == QByteArray::number(geteuid());
        if (named && peerIsThisUser(m_socket->socketDescriptor())) {
            m_authenticated = true;
            send("OK " + m_guid.toLatin1() + "\r\n");
        } else {
            send("REJECTED EXTERNAL\r\n");
        }
    }

    void answerCalls()
    {
        qsizetype taken = 0;
        while (true) {
            const dbus_wire::ReadOutcome outcome =
                dbus_wire::readMessage(QByteArrayView(m_input).sliced(taken));
            if (outcome.read == dbus_wire::Read::Broken)
                return leave();
            if (outcome.read == dbus_wire::Read::NeedMore)
                break;
            taken += outcome.length;
            if (outcome.message.type == dbus_wire::Message::Type::MethodCall)
                answer(outcome.message.call);
        }
        m_input.remove(0, taken);
    }

    void answer(const dbus_wire::Call& call)
    {
        const QByteArray reply = replyTo(call);
        if (call.replyExpected)
            send(reply);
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
        // thread, by the object registered for its path: Qt's bridge (through BusFront). Its
        // answer names objects by the bus connection's name, as the reader knows them.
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
    const QString m_guid;
    QByteArray m_input;
    bool m_credentialsByte = false;
    bool m_waitingForData = false;
    bool m_authenticated = false;
    bool m_greeted = false;
    int m_greetingLines = 0;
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
    // its connection to the bus stands: it is looked for a few times after that.
    void tryToOffer()
    {
        for (const int delay : {0, 100, 500, 2000, 8000}) {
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
                if (findChildren<Peer*>(Qt::FindDirectChildrenOnly).size() >= kMaxPeers ||
                    !peerIsThisUser(socket->socketDescriptor())) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                new Peer(socket, guid, this);
            }
        });
        m_address = u"unix:path="_s + addressValue(server->fullServerName());
        return true;
    }

    QString m_address;
    BusFront* m_front = nullptr;
};

} // namespace

void startDirectAccessibility(QObject* owner)
{
    new DirectAccessibility(owner);
}

} // namespace qtui
