#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <optional>

namespace qtui {

// The few pieces of the D-Bus wire format that a screen reader's own connection to the editor
// needs (see DirectAccessibility): method calls read from a peer, their returns and errors
// written back. A call's arguments are read as far as AT-SPI's calls go (numbers, strings,
// paths, signatures, and variants of those); returns are written from what Qt's bridge answers,
// containers and variants of any depth included. Everything read comes from another process
// and is checked against its own lengths before it is used.
namespace dbus_wire {

// Calls and returns are small; a peer that announces more is not a screen reader.
inline constexpr qsizetype kMaxIncoming = 1024 * 1024;

struct Call {
    quint32 serial = 0;
    bool replyExpected = true;
    QString path;
    QString interface;
    QString member;
    QString signature;
    QVariantList arguments;
    // The arguments could not be read (a container among them): the call is answered with an
    // error instead of being carried out.
    bool unsupportedArguments = false;
};

struct Message {
    enum class Type { MethodCall = 1, MethodReturn = 2, Error = 3, Signal = 4 };
    Type type = Type::MethodCall;
    Call call;
};

enum class Read { Message, NeedMore, Broken };

struct ReadOutcome {
    Read read = Read::NeedMore;
    // How many bytes of the buffer the message took.
    qsizetype length = 0;
    Message message;
};

// The first message of `bytes`, if it is all there.
ReadOutcome readMessage(QByteArrayView bytes);

// A method return to `serial`, with `arguments` of the given signature (each a complete type).
// Values may be Qt's plain types, QDBusVariant, QDBusObjectPath, QDBusSignature, or a
// QDBusArgument being read (what a call through QtDBus answers). Nothing when a value does not
// fit its type.
std::optional<QByteArray> methodReturn(quint32 serial, const QString& signature,
                                       const QVariantList& arguments);
QByteArray error(quint32 serial, const QString& name, const QString& text);

} // namespace dbus_wire
} // namespace qtui
