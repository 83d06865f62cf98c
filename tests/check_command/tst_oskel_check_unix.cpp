#include "check_command/console_bytes.h"
#include "support/sanitizer.h"
#include "support/test_registry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

// Long enough for the sanitizer build on a busy machine; a check that has not ended by then
// hangs.
constexpr int kRunMs = 30000;

struct Run {
    // The exit status, or -1 when the program did not end by itself (killed, or aborted).
    int status = -1;
    bool timedOut = false;
    qint64 outBytes = 0;
    // What it wrote to standard output (only its first lines where it wrote more), and to
    // standard error.
    QByteArray out;
    QByteArray err;
    // The most memory the program held, in KiB, as the system counts it for the program alone.
    qint64 peakKiB = 0;
};

// Runs `command` with nothing on its standard input, reading what it writes as it comes, and
// kills it if it has not ended in time. Started and waited for by hand: only wait4() gives the
// peak memory of the one process, once it has ended.
Run run(const QStringList& command)
{
    Run result;
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<QByteArray> arguments;
    for (const QString& argument : command)
        arguments.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }

    constexpr qsizetype kKeptOut = 64 << 10;
    pollfd ends[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    char buffer[64 << 10];
    for (const QDeadlineTimer deadline(kRunMs); ends[0].fd >= 0 || ends[1].fd >= 0;) {
        if (deadline.hasExpired()) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(ends, 2, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        for (pollfd& end : ends) {
            if (end.fd < 0 || end.revents == 0)
                continue;
            const ssize_t got = ::read(end.fd, buffer, sizeof buffer);
            if (got <= 0) {
                ::close(end.fd);
                end.fd = -1;
            } else if (&end == &ends[0]) {
                result.outBytes += got;
                if (result.out.size() < kKeptOut)
                    result.out.append(buffer, qMin<qsizetype>(got, kKeptOut - result.out.size()));
            } else {
                result.err.append(buffer, got);
            }
        }
    }
    for (const pollfd& end : ends)
        if (end.fd >= 0)
            ::close(end.fd);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) == pid) {
        if (WIFEXITED(status))
            result.status = WEXITSTATUS(status);
        result.peakKiB = usage.ru_maxrss;
    }
    return result;
}

QStringList check(const QString& folder)
{
    return {QStringLiteral(OSKEL_CHECK_BINARY), folder};
}

// The editor's start-up message for failure `code` of the file at `path`, as the check writes
// it.
QByteArray failureMessage(const QString& path, int code, const QString& more = {})
{
    return consoleBytes(path + u": 不明なエラー\n不明なエラーが発生しました\nエラー番号 "_s +
                        QString::number(code) + u'\n' + more);
}

// A file that claims `size` bytes, nearly all of them a hole that takes no disk: `head` first.
bool writeHugeFile(const QString& path, const QByteArray& head, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(head) == head.size() && file.resize(size);
}

enum class Replacement { NamedPipe, Link };

} // namespace

// oskel_check as a server's scripts run it, on what the system puts in its way: data files
// that are no files, more than the memory it may have, and more output than it need hold.
class OskelCheckUnixTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_folder.emplace();
        QVERIFY(m_folder->isValid());
        const QDir clean(QStringLiteral(FIXTURE_DIR "/check_folders/clean"));
        for (const QString& name : clean.entryList(QDir::Files))
            QVERIFY(QFile::copy(clean.filePath(name), m_folder->filePath(name)));
    }

    // A named pipe would keep the check waiting for a writer, for good; a device would be read
    // without end, or as an empty file. Each is refused at once, as the editor refuses it.
    void notAFileEndsTheCheckAtOnce_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<Replacement>("replacement");
        QTest::addColumn<QString>("target"); // of the link
        QTest::newRow("special_db.txt a named pipe")
            << u"special_db.txt"_s << Replacement::NamedPipe << QString();
        QTest::newRow("an item file a named pipe")
            << u"item_drop_db.txt"_s << Replacement::NamedPipe << QString();
        QTest::newRow("special_db.txt a link to /dev/zero")
            << u"special_db.txt"_s << Replacement::Link << u"/dev/zero"_s;
        QTest::newRow("special_db.txt a link to /dev/urandom")
            << u"special_db.txt"_s << Replacement::Link << u"/dev/urandom"_s;
        QTest::newRow("an item file a link to /dev/zero")
            << u"item_consume_db.txt"_s << Replacement::Link << u"/dev/zero"_s;
    }
    void notAFileEndsTheCheckAtOnce()
    {
        QFETCH(QString, fileName);
        QFETCH(Replacement, replacement);
        QFETCH(QString, target);
        const QString path = m_folder->filePath(fileName);
        QVERIFY(QFile::remove(path));
        if (replacement == Replacement::NamedPipe)
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        else
            QVERIFY(QFile::link(target, path));

        const Run result = run(check(m_folder->path()));
        QVERIFY2(!result.timedOut, "the check hangs");
        QCOMPARE(result.status, 2);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.err, failureMessage(path, 70, fileName + u" を開けません\n"_s));
    }

    // A file that does not fit in the memory the system gives: the check ends as the editor's
    // start-up does, with error 7, instead of aborting. The limit is the environment's own, as
    // a CI job's or a container's would be.
    void memoryThatCannotBeHadIsErrorSeven_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("size");
        QTest::newRow("special_db.txt")
            << u"special_db.txt"_s << "item 1\n"_ba << (qint64(1) << 30);
        QTest::newRow("skillnametable.dat")
            << u"skillnametable.dat"_s << "SK_1,a,0\r\n"_ba << (qint64(4) << 30);
    }
    void memoryThatCannotBeHadIsErrorSeven()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, head);
        QFETCH(qint64, size);
        if (kAddressSanitizer)
            QSKIP("the address space cannot be limited under AddressSanitizer");
        const QString prlimit = QStandardPaths::findExecutable(u"prlimit"_s);
        if (prlimit.isEmpty())
            QSKIP("prlimit (util-linux) is not installed");
        QVERIFY(writeHugeFile(m_folder->filePath(fileName), head, size));

        const Run result =
            run(QStringList{prlimit, u"--as=%1"_s.arg(512 << 20)} + check(m_folder->path()));
        QVERIFY2(!result.timedOut, "the check hangs");
        QVERIFY2(result.status == 2, result.err.constData());
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.err, failureMessage(m_folder->filePath(fileName), 7));
    }

    // Each finding is written as it is formatted: a database of hundreds of thousands of
    // findings does not hold its output in memory, let alone twice.
    void findingsAreWrittenAsTheyGo()
    {
        if (kAddressSanitizer)
            QSKIP("AddressSanitizer's own books outweigh the program's memory");
        // Six hundred thousand events that the event table does not know: a short line each,
        // and a long finding.
        constexpr int kEvents = 600000;
        QFile database(m_folder->filePath(u"special_db.txt"_s));
        QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray event = "event X:\nreturn\n"_ba;
        QCOMPARE(database.write(event.repeated(kEvents)), event.size() * kEvents);
        database.close();

        const Run result = run(check(m_folder->path()));
        QVERIFY2(!result.timedOut, "the check hangs");
        QCOMPARE(result.status, 0);
        QCOMPARE(result.err, consoleBytes(u"エラー 0 件、警告 %1 件、情報 0 件\n"_s.arg(kEvents)));
        QVERIFY(result.out.startsWith(QFile::encodeName(database.fileName()) +
                                      ":1:7: warning: unknown-event: "));
        const qint64 outKiB = result.outBytes / 1024;
        qInfo("%lld KiB written, peak %lld KiB", outKiB, result.peakKiB);
        QVERIFY2(result.peakKiB > 0 && result.peakKiB < outKiB,
                 qPrintable(u"peak %1 KiB for %2 KiB written"_s.arg(result.peakKiB).arg(outKiB)));
    }

private:
    std::optional<QTemporaryDir> m_folder;
};

EDITOR_TEST(OskelCheckUnixTest)

#include "tst_oskel_check_unix.moc"
