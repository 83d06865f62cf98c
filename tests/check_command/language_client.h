#pragma once

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <functional>

// `oskel_check --lsp` as an editor starts it, spoken to as a client speaks: each message framed
// with its Content-Length, and the server's messages read back as they come. Every wait is
// bounded; the server never outlives the client.
class LanguageClient {
public:
    static constexpr int kWaitMs = 30000;

    LanguageClient()
    {
        m_process.setProgram(QStringLiteral(OSKEL_CHECK_BINARY));
        m_process.setArguments({QStringLiteral("--lsp")});
        m_process.start();
    }
    ~LanguageClient()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }
    LanguageClient(const LanguageClient&) = delete;
    LanguageClient& operator=(const LanguageClient&) = delete;

    bool started() { return m_process.waitForStarted(kWaitMs); }

    void sendRaw(const QByteArray& bytes)
    {
        m_process.write(bytes);
        // Written out now: the server's answer is waited for next.
        m_process.waitForBytesWritten(kWaitMs);
    }
    void send(const QJsonObject& message)
    {
        QJsonObject full = message;
        full.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
        const QByteArray body = QJsonDocument(full).toJson(QJsonDocument::Compact);
        sendRaw("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    void request(int id, const QString& method, const QJsonObject& params = {})
    {
        send({{QStringLiteral("id"), id},
              {QStringLiteral("method"), method},
              {QStringLiteral("params"), params}});
    }
    void notify(const QString& method, const QJsonObject& params = {})
    {
        send({{QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
    }

    // The first message not yet taken that `matches`, waiting for it as long as kWaitMs; an
    // empty object when none came.
    QJsonObject take(const std::function<bool(const QJsonObject&)>& matches)
    {
        const QDeadlineTimer deadline(kWaitMs);
        for (;;) {
            for (qsizetype i = 0; i < m_messages.size(); ++i)
                if (matches(m_messages[i]))
                    return m_messages.takeAt(i);
            if (deadline.hasExpired() || !readMore(deadline))
                return {};
        }
    }
    QJsonObject answer(int id)
    {
        return take([id](const QJsonObject& m) {
            return m.value(QStringLiteral("id")) == id && !m.contains(QStringLiteral("method"));
        });
    }
    QJsonObject answerWithoutId()
    {
        return take([](const QJsonObject& m) {
            return m.value(QStringLiteral("id")).isNull() && m.contains(QStringLiteral("error"));
        });
    }
    // The next diagnostics published; their params.
    QJsonObject diagnostics()
    {
        return take([](const QJsonObject& m) {
                   return m.value(QStringLiteral("method")) ==
                          QStringLiteral("textDocument/publishDiagnostics");
               })
            .value(QStringLiteral("params"))
            .toObject();
    }
    // Every message taken or not, in the order they came, that the server sent so far.
    const QList<QJsonObject>& waiting() const { return m_messages; }

    // Closes the server's input and waits for it to end: its exit status, -1 for a crash or
    // a server that did not end.
    int finish()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kWaitMs))
            return -1;
        while (parse()) {
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // Waits for a server told to exit.
    int exitStatus()
    {
        if (!m_process.waitForFinished(kWaitMs))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    bool readMore(const QDeadlineTimer& deadline)
    {
        if (parse())
            return true;
        if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        m_buffer += m_process.readAllStandardOutput();
        while (parse()) {
        }
        return true;
    }
    // One message off the buffer, when it holds one whole.
    bool parse()
    {
        m_buffer += m_process.readAllStandardOutput();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray header = m_buffer.first(end);
        if (!header.startsWith("Content-Length: ")) {
            m_buffer.clear();
            return false;
        }
        const qsizetype length = header.sliced(16).toLongLong();
        if (m_buffer.size() < end + 4 + length)
            return false;
        m_messages.append(QJsonDocument::fromJson(m_buffer.sliced(end + 4, length)).object());
        m_buffer.remove(0, end + 4 + length);
        return true;
    }

    QProcess m_process;
    QByteArray m_buffer;
    QList<QJsonObject> m_messages;
};
