#include "qtui/direct_reader.h"

#include <QList>

#include <unistd.h>

namespace qtui {

namespace {

// A reader's side of the greeting is a few short lines.
constexpr qsizetype kMaxGreetingLine = 512;
constexpr int kMaxGreetingLines = 16;

} // namespace

DirectReader::DirectReader(QByteArray guid, std::function<bool()> peerIsThisUser)
    : m_guid(std::move(guid)), m_peerIsThisUser(std::move(peerIsThisUser))
{
}

qsizetype DirectReader::room() const
{
    // A whole call fits, and nothing longer is taken: a message that announces more is
    // refused from its first sixteen bytes, a greeting line from its 513th.
    return m_left ? 0 : std::max<qsizetype>(0, dbus_wire::kMaxIncoming - held());
}

void DirectReader::take(QByteArrayView bytes)
{
    if (m_left)
        return;
    if (m_taken) {
        m_input.remove(0, m_taken);
        m_taken = 0;
    }
    m_input.append(bytes.first(std::min(bytes.size(), room())));
}

bool DirectReader::waitsForRest() const
{
    return !m_left && (!m_greeted || held() > 0);
}

DirectReader::Step DirectReader::next()
{
    if (m_left)
        return Step::Leave;
    if (!m_greeted) {
        const Step step = greet();
        if (step != Step::NeedMore || !m_greeted)
            return step;
    }
    while (true) {
        const dbus_wire::ReadOutcome outcome =
            dbus_wire::readMessage(QByteArrayView(m_input).sliced(m_taken));
        if (outcome.read == dbus_wire::Read::Broken) {
            m_left = true;
            return Step::Leave;
        }
        if (outcome.read == dbus_wire::Read::NeedMore)
            return Step::NeedMore;
        m_taken += outcome.length;
        // Returns, errors and signals ask nothing.
        if (outcome.message.type == dbus_wire::Message::Type::MethodCall) {
            m_call = outcome.message.call;
            return Step::Call;
        }
    }
}

DirectReader::Step DirectReader::greet()
{
    if (!m_credentialsByte) {
        if (!held())
            return Step::NeedMore;
        if (m_input[m_taken] != '\0') {
            m_left = true;
            return Step::Leave;
        }
        ++m_taken;
        m_credentialsByte = true;
    }
    while (!m_greeted) {
        const qsizetype end = m_input.indexOf("\r\n", m_taken);
        if (end < 0) {
            if (held() > kMaxGreetingLine) {
                m_left = true;
                return Step::Leave;
            }
            return Step::NeedMore;
        }
        if (end - m_taken > kMaxGreetingLine || ++m_greetingLines > kMaxGreetingLines) {
            m_left = true;
            return Step::Leave;
        }
        const QByteArray line = m_input.sliced(m_taken, end - m_taken);
        m_taken = end + 2;
        const Step step = greetingLine(line);
        if (step != Step::NeedMore)
            return step;
    }
    return Step::NeedMore;
}

DirectReader::Step DirectReader::greetingLine(const QByteArray& line)
{
    const QList<QByteArray> words = line.split(' ');
    const QByteArray& command = words.first();
    if (command == "AUTH" && words.size() >= 2 && words[1] == "EXTERNAL") {
        if (words.size() == 2) {
            m_waitingForData = true;
            return replyWith("DATA\r\n");
        }
        return authenticate(words[2]);
    }
    if (command == "DATA" && m_waitingForData) {
        m_waitingForData = false;
        return authenticate(words.size() > 1 ? words[1] : QByteArray());
    }
    if (command == "AUTH" || command == "CANCEL" || command == "ERROR" || command == "DATA") {
        m_waitingForData = false;
        return replyWith("REJECTED EXTERNAL\r\n");
    }
    // Nothing is passed over this connection that needs a descriptor.
    if (command == "NEGOTIATE_UNIX_FD" && m_authenticated)
        return replyWith("ERROR\r\n");
    if (command == "BEGIN" && m_authenticated) {
        m_greeted = true;
        return Step::NeedMore;
    }
    return replyWith("ERROR\r\n");
}

// The user a reader names (in hexadecimal, as the greeting has it) must be this one, as must
// the user the system says is at the socket's other end.
DirectReader::Step DirectReader::authenticate(const QByteArray& hexUser)
{
    const QByteArray user = QByteArray::fromHex(hexUser);
    const bool named = hexUser.isEmpty() || user == QByteArray::number(geteuid());
    if (named && m_peerIsThisUser()) {
        m_authenticated = true;
        return replyWith("OK " + m_guid + "\r\n");
    }
    return replyWith("REJECTED EXTERNAL\r\n");
}

DirectReader::Step DirectReader::replyWith(QByteArray reply)
{
    m_reply = std::move(reply);
    return Step::Reply;
}

} // namespace qtui
