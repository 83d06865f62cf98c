#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// One system call of a running process held where a test wants it, by strace's fault injection:
// strace attaches to the process and its threads (those it starts later too) and delays the
// call, at its entry or once it is done, for as long as the hold lasts. Releasing the hold ends
// strace, and the process goes on with the call as if nothing had happened. Linux only, where
// strace may trace (as root, as CI runs).
class SyscallHold {
public:
    enum class At { Entry, Exit };

    struct Call {
        // The system calls held, as strace names them ("linkat", "faccessat,faccessat2").
        QString names;
        At at = At::Entry;
        // Only the nth such call of each thread, counted from 1; 0 holds every one.
        int nth = 0;
        // Only calls that name this path (strace -P); empty for any.
        QString path;
    };

    SyscallHold() = default;
    ~SyscallHold() { release(); }
    SyscallHold(const SyscallHold&) = delete;
    SyscallHold& operator=(const SyscallHold&) = delete;

    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty();
    }

    // False when strace has not said within 10 s that it holds the process; what it said
    // instead is in said().
    bool attach(qint64 pid, const Call& call)
    {
        if (!m_folder.isValid())
            return false;
        m_log = m_folder.filePath(QStringLiteral("calls"));
        m_names = call.names.split(u',');
        // Longer than any test lasts: the hold ends when release() ends strace.
        QString inject = QStringLiteral("inject=%1:delay_%2=3600s")
                             .arg(call.names, call.at == At::Entry ? QStringLiteral("enter")
                                                                   : QStringLiteral("exit"));
        if (call.nth > 0)
            inject += QStringLiteral(":when=%1").arg(call.nth);
        QStringList arguments = {QStringLiteral("-f"),
                                 QStringLiteral("-o"),
                                 m_log,
                                 QStringLiteral("-e"),
                                 QStringLiteral("trace=") + call.names,
                                 QStringLiteral("-e"),
                                 inject,
                                 QStringLiteral("-p"),
                                 QString::number(pid)};
        if (!call.path.isEmpty())
            arguments += {QStringLiteral("-P"), call.path};
        m_strace.start(QStringLiteral("strace"), arguments);
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_strace.state() != QProcess::NotRunning) {
            m_strace.waitForReadyRead(50);
            m_said += m_strace.readAllStandardError();
            if (m_said.contains("attached"))
                return true;
        }
        m_said += m_strace.readAllStandardError();
        return false;
    }

    QByteArray said() const { return m_said; }

    // Waits, up to `timeoutMs`, until a call has come to its hold: strace writes the start of
    // the call's line as the call begins, and marks it "(DELAYED)" once it is done. Events run
    // meanwhile, so that what the test writes to the process reaches it.
    bool waitUntilHeld(int timeoutMs = 60000) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        do {
            QFile log(m_log);
            if (log.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : log.readAll().split('\n'))
                    for (const QString& name : m_names)
                        if (line.contains(' ' + name.toLatin1() + '(') &&
                            (!line.contains(") = ") || line.contains("(DELAYED)")))
                            return true;
            }
            QTest::qWait(10);
        } while (!deadline.hasExpired());
        return false;
    }

    // The held call goes on, and every later one is left alone.
    void release()
    {
        if (m_strace.state() != QProcess::NotRunning) {
            m_strace.kill();
            m_strace.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir m_folder;
    QString m_log;
    QStringList m_names;
    QByteArray m_said;
    QProcess m_strace;
};
