#pragma once

#include "qtui/dbus_wire.h"

#include <QByteArray>

#include <functional>

namespace qtui {

// What a screen reader sends over its own connection to the editor, read as it arrives and
// acted on one step at a time: the greeting (EXTERNAL authentication, settled by the socket's
// own credentials), then its calls, one by one. It knows no socket: the connection gives it the
// bytes it has room for and does each step, so that it can stop between two calls.
class DirectReader {
public:
    enum class Step {
        // Nothing more to do until more bytes come.
        NeedMore,
        // Write reply() to the peer (a line of the greeting).
        Reply,
        // Answer call().
        Call,
        // The peer is no reader, or broke the protocol: let it go.
        Leave,
    };

    // `peerIsThisUser` says whether the system's credentials for the socket's other end are
    // this user's; it is asked once, when the peer names its user.
    DirectReader(QByteArray guid, std::function<bool()> peerIsThisUser);

    // How many more bytes it takes now: what it holds never passes one call's bound.
    qsizetype room() const;
    void take(QByteArrayView bytes);

    Step next();
    const QByteArray& reply() const { return m_reply; }
    const dbus_wire::Call& call() const { return m_call; }

    // Whether it waits for the rest of something the peer began: its greeting, or a call.
    bool waitsForRest() const;

private:
    Step greet();
    Step greetingLine(const QByteArray& line);
    Step authenticate(const QByteArray& hexUser);
    Step replyWith(QByteArray reply);
    qsizetype held() const { return m_input.size() - m_taken; }

    const QByteArray m_guid;
    std::function<bool()> m_peerIsThisUser;
    QByteArray m_input;
    // How much of m_input is done with.
    qsizetype m_taken = 0;
    QByteArray m_reply;
    dbus_wire::Call m_call;
    bool m_credentialsByte = false;
    bool m_waitingForData = false;
    bool m_authenticated = false;
    bool m_greeted = false;
    bool m_left = false;
    int m_greetingLines = 0;
};

} // namespace qtui
