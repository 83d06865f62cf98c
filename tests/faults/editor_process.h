#pragma once

#include "support/sanitizer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

// The copies a test starts meet in a runtime folder of the test's own, private as the program
// wants it, and nowhere else.
inline bool useOwnRuntimeFolder(const QTemporaryDir& runtime)
{
    if (!runtime.isValid() || ::chmod(QFile::encodeName(runtime.path()).constData(), 0700) != 0)
        return false;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    return true;
}

// The built editor as the user runs it: its own folder (the program folder), its data files
// beside it, a real process under the offscreen platform. With OSKEL_EDITOR_TRACE set the
// program says on its standard output when its window is shown, when it comes forward and
// which start-up dialog it shows; that is what these tests watch.
class ProgramFolder {
public:
    // A folder holding the program and, when `withData`, the complete set of made-up data.
    explicit ProgramFolder(bool withData = true)
    {
        const QString program = m_dir.filePath(QStringLiteral("oskel_editor"));
        // A hard link where the file system allows one: the sanitizer build's program is large,
        // and a symbolic link would make the build folder the program folder.
        if (::link(EDITOR_BINARY, QFile::encodeName(program).constData()) != 0)
            QFile::copy(QStringLiteral(EDITOR_BINARY), program);
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner |
                                           QFile::ExeGroup | QFile::ExeOther);
        if (withData) {
            const QDir complete(QStringLiteral(FIXTURE_DIR "/data/complete"));
            for (const QString& name : complete.entryList(QDir::Files))
                QFile::copy(complete.filePath(name), filePath(name));
        }
    }

    bool isValid() const { return m_dir.isValid() && QFileInfo(program()).isExecutable(); }
    QString path() const { return m_dir.path(); }
    // As the program names the folder it edits.
    QString canonicalPath() const { return QFileInfo(m_dir.path()).canonicalFilePath(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QString program() const
    {
        return QFileInfo(filePath(QStringLiteral("oskel_editor"))).canonicalFilePath();
    }

private:
    QTemporaryDir m_dir;
};

class EditorProcess {
public:
    EditorProcess() { m_process.setProcessChannelMode(QProcess::SeparateChannels); }
    ~EditorProcess() { stop(); }

    // `wrapper` runs the program through another (setpriv, say), given before it; `inChild`
    // runs in the new process just before the program starts (to lower a limit, say), and may
    // only make system calls; `arguments` go to the program (a database folder).
    bool start(const ProgramFolder& folder, const QStringList& wrapper = {},
               const std::function<void()>& inChild = {}, const QStringList& arguments = {})
    {
        m_process.setChildProcessModifier(inChild);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OSKEL_EDITOR_TRACE"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        // Qt's own warnings would go to the test's log; only our lines are read.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        if (wrapper.isEmpty()) {
            m_process.setProgram(folder.program());
            m_process.setArguments(arguments);
        } else {
            m_process.setProgram(wrapper.first());
            m_process.setArguments(wrapper.mid(1) << folder.program() << arguments);
        }
        m_process.start();
        return m_process.waitForStarted(5000);
    }

    // Waits for the next line the program writes that starts with `prefix`, skipping others.
    std::optional<QString> waitForLine(const QString& prefix, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            // What an event loop has read meanwhile is already in the process's buffer, where
            // waitForReadyRead would not see it.
            collect();
            while (m_read < m_lines.size()) {
                const QString line = m_lines.at(m_read++);
                if (line.startsWith(prefix))
                    return line;
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            collect();
        }
    }

    // Every line written so far that equals `line`.
    int count(const QString& line)
    {
        collect();
        return int(m_lines.count(line));
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QProcess& process() { return m_process; }

    // The most memory the process has held so far, in KiB (0 when it is gone).
    qint64 peakMemoryKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        return 0;
    }

    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void stop() { kill(); }

private:
    void collect()
    {
        m_buffer += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
    qsizetype m_read = 0;
};

// A second copy of the program in `folder`: it must end by itself, with status 0, in a few
// seconds. Returns how it ended, or nothing when it had to be killed.
inline std::optional<int> runSecondCopy(const ProgramFolder& folder, int timeoutMs = 5000,
                                        const QStringList& arguments = {})
{
    QProcess second;
    second.setProgram(folder.program());
    second.setArguments(arguments);
    second.setStandardOutputFile(QProcess::nullDevice());
    second.setStandardErrorFile(QProcess::nullDevice());
    second.start();
    if (!second.waitForStarted(5000))
        return std::nullopt;
    if (!second.waitForFinished(timeoutMs)) {
        second.kill();
        second.waitForFinished(5000);
        return std::nullopt;
    }
    if (second.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return second.exitCode();
}
