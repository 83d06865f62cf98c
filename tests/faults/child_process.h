#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The editor's classes in a process of their own (journal_child), set up as the program sets
// itself up and driven line by line: commands in, one line each of what it says out. The fault
// tests build their own ways of waiting on top of nextLine().
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The child's environment: the trace lines on, and `state` as its state folder.
    static QProcessEnvironment environment(const QString& state)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OSKEL_EDITOR_TRACE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        return environment;
    }

    // `inChild` runs in the child between fork and exec, and may only make system calls.
    // `wrapper`, when given, is the program (and its arguments) that starts the child, such as
    // strace holding one of its system calls.
    void start(const QStringList& arguments, const QProcessEnvironment& environment,
               const std::function<void()>& inChild = {}, const QStringList& wrapper = {})
    {
        if (inChild)
            m_process.setChildProcessModifier(inChild);
        m_process.setProcessEnvironment(environment);
        // Qt's own warnings would go to the test's log; only the child's lines are read.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        if (wrapper.isEmpty())
            m_process.start(QStringLiteral(JOURNAL_CHILD), arguments);
        else
            m_process.start(wrapper.first(), wrapper.mid(1) +
                                                 QStringList{QStringLiteral(JOURNAL_CHILD)} +
                                                 arguments);
    }

    // The next whole line the child says, or nothing when it is gone or `deadline` has passed.
    std::optional<QString> nextLine(const QDeadlineTimer& deadline)
    {
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end >= 0) {
                const QString line = QString::fromUtf8(m_buffer.left(end));
                m_buffer.remove(0, end + 1);
                return line;
            }
            if (!isRunning() || deadline.hasExpired())
                return std::nullopt;
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            m_buffer += m_process.readAllStandardOutput();
        }
    }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Waits for the child to end by itself: its exit code, or nothing when it did not or crashed.
    std::optional<int> waitForExit(int timeoutMs)
    {
        if (!m_process.waitForFinished(timeoutMs) || m_process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return m_process.exitCode();
    }
    void send(const QString& command) { m_process.write(command.toUtf8() + '\n'); }
    qint64 processId() const { return m_process.processId(); }

    void kill()
    {
        if (isRunning()) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
    QByteArray m_buffer;
};
