#include "faults/editor_process.h"
#include "support/test_registry.h"

#include <QtTest>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Within these the user has the dialog or the window, also from the sanitizer build on a busy
// two-core machine.
constexpr int kStartMs = 60000;
constexpr qint64 kGiB = qint64(1) << 30;

QString dialog(int code)
{
    return u"dialog 不明なエラー / 不明なエラーが発生しました / エラー番号 %1"_s.arg(code);
}

// A file that claims `size` bytes, nearly all of them a hole that takes no disk: `head` first.
bool writeHugeFile(const QString& path, const QByteArray& head, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(head) == head.size() && file.resize(size);
}

// No more address space than this for the program: what it cannot allocate fails there and
// then, as on a machine without the memory. AddressSanitizer reserves terabytes of it for its
// own books, so there the limit is left off.
std::function<void()> addressSpaceLimit(qint64 bytes)
{
    return [bytes] {
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        ::setrlimit(RLIMIT_AS, &limit);
    };
}

// Root has no limit of processes: the program runs as a user of its own, from a folder opened
// for it, with no more than `tasks` tasks (the window thread counting as one). The limit counts
// every process of the user, so the user is one that no other test, nor anything else on the
// machine, runs as: a number of this test run's own, in no user database.
std::function<void()> asOtherUserWithTasks(const ProgramFolder& folder, int tasks)
{
    const bool asOther = ::geteuid() == 0;
    if (asOther)
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    const long user = 3000000L + long(::getpid());
    return [asOther, tasks, user] {
        if (asOther) {
            // Raw system calls: this runs between fork and exec.
            ::syscall(SYS_setgroups, 0, nullptr);
            ::syscall(SYS_setresgid, user, user, user);
            ::syscall(SYS_setresuid, user, user, user);
        }
        const rlimit limit{rlim_t(tasks), rlim_t(tasks)};
        ::setrlimit(RLIMIT_NPROC, &limit);
    };
}

QProcessEnvironment withDisplay(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, display);
    return environment;
}

} // namespace

// The real program where the system has run out: memory that cannot be had, files far larger
// than memory, no thread to be started. It gives its dialog, or starts, and never aborts.
class StartUpLimitsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(useOwnRuntimeFolder(m_runtime)); }

    // The skill table is read whole; one of gigabytes does not fit and is out of memory.
    void memoryThatCannotBeHadIsErrorSeven()
    {
        if (kAddressSanitizer)
            QSKIP("the address space cannot be limited under AddressSanitizer");
        ProgramFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(writeHugeFile(folder.filePath(u"skillnametable.dat"_s), "SK_1,a,0\r\n", 4 * kGiB));
        EditorProcess editor;
        QVERIFY(editor.start(folder, {}, addressSpaceLimit(kGiB)));
        const std::optional<QString> outcome = editor.waitForLine({}, kStartMs);
        QVERIFY2(outcome, editor.isRunning() ? "no dialog and no window in time" : "it ended");
        QCOMPARE(*outcome, dialog(7));
    }

    // An item file is read line by line: one of gigabytes whose line table overflows near its
    // start fails at once, and one huge line without a comma holds no memory while it is read.
    void itemFilesOfGigabytesInBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("line"); // that the dialog names
        QByteArray lines;
        for (int i = 1; i <= 1000; ++i)
            lines += "0," + QByteArray::number(i) + ",n,0\r\n";
        QTest::newRow("a line table's worth of lines first") << lines << 1000;
        QTest::newRow("one line of gigabytes") << QByteArray("x") << 1;
    }
    void itemFilesOfGigabytesInBoundedMemory()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, line);
        ProgramFolder folder;
        QVERIFY(folder.isValid());
        // Sixteen gigabytes for the line table, which must not read past its start; two for the
        // one line, which is read to its end.
        const qint64 size = head.size() > 1 ? 16 * kGiB : 2 * kGiB;
        QVERIFY(writeHugeFile(folder.filePath(u"item_consume_db.txt"_s), head, size));
        EditorProcess editor;
        QVERIFY(editor.start(
            folder, {}, kAddressSanitizer ? std::function<void()>{} : addressSpaceLimit(kGiB)));
        const std::optional<QString> outcome = editor.waitForLine({}, kStartMs);
        QVERIFY2(outcome, editor.isRunning() ? "no dialog and no window in time" : "it ended");
        QCOMPARE(*outcome, dialog(9) + u" / item_consume_db.txt の %1 行目"_s.arg(line));
        const qint64 memoryKiB = editor.peakMemoryKiB();
        QVERIFY2(memoryKiB < 512 * 1024, qPrintable(u"%1 KiB"_s.arg(memoryKiB)));
    }

    // With the user's limit of processes reached, the threads that Qt waits for without end
    // cannot be had: the program says so on standard error and in the dialog, and ends.
    void tooFewThreadsIsErrorThirtyOne_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::newRow("no thread at all") << 1;
        QTest::newRow("two threads") << 3;
    }
    void tooFewThreadsIsErrorThirtyOne()
    {
        QFETCH(int, tasks);
        ProgramFolder folder;
        QVERIFY(folder.isValid());
        QTemporaryDir errors;
        QVERIFY(errors.isValid());
        QVERIFY(::chmod(QFile::encodeName(errors.path()).constData(), 0777) == 0);
        const QString errorFile = errors.filePath(u"stderr"_s);
        EditorProcess editor;
        // The program's own standard error, which the harness drops, goes to a file.
        QVERIFY(editor.start(folder, {u"/bin/sh"_s, u"-c"_s, u"exec \"$1\" 2>\"$0\""_s, errorFile},
                             asOtherUserWithTasks(folder, tasks)));
        const std::optional<QString> outcome = editor.waitForLine({}, kStartMs);
        QVERIFY2(outcome, editor.isRunning() ? "no dialog and no window in time" : "it ended");
        QCOMPARE(*outcome, dialog(31));
        QFile said(errorFile);
        QVERIFY(said.open(QIODevice::ReadOnly));
        QVERIFY2(QString::fromUtf8(said.readAll()).contains(u"エラー番号 31"_s),
                 "nothing on stderr");
    }

    // With threads enough for Qt and none to spare (no journal), the window appears painted on
    // a real X display: its picture holds the window's colours, not one blank colour.
    void fewThreadsWindowIsPainted()
    {
        for (const QString& tool : {u"Xvfb"_s, u"xdotool"_s, u"import"_s})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + u" is not installed (scripts/install-deps.sh)"_s));
        QProcess xvfb;
        // No reset when a client leaves: one that came just then would be turned away.
        xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-noreset"_s,
                               u"-screen"_s, u"0"_s, u"1280x800x24"_s});
        const auto stopXvfb = qScopeGuard([&xvfb] {
            xvfb.kill();
            xvfb.waitForFinished(5000);
        });
        QByteArray number;
        for (QDeadlineTimer deadline(kStartMs); !number.contains('\n') && !deadline.hasExpired();)
            if (xvfb.waitForReadyRead(1000))
                number += xvfb.readAllStandardOutput();
        QVERIFY2(number.contains('\n'), "Xvfb did not start");
        const QString display = u":"_s + QString::fromLatin1(number.trimmed());

        ProgramFolder folder;
        QVERIFY(folder.isValid());
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        const QByteArray oldDisplay = qgetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display.toLatin1());
        EditorProcess editor;
        const bool started = editor.start(folder, {}, asOtherUserWithTasks(folder, 4));
        qputenv("QT_QPA_PLATFORM", platform);
        qputenv("DISPLAY", oldDisplay);
        QVERIFY(started);

        const auto colours = [&] {
            QProcess search;
            search.setProcessEnvironment(withDisplay(display));
            search.start(u"xdotool"_s,
                         {u"search"_s, u"--pid"_s, QString::number(editor.process().processId())});
            search.waitForFinished(10000);
            const QString window =
                QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').first().trimmed();
            if (window.isEmpty())
                return 0;
            QProcess picture;
            picture.setProcessEnvironment(withDisplay(display));
            picture.start(u"import"_s, {u"-window"_s, window, u"rgb:-"_s});
            picture.waitForFinished(10000);
            const QByteArray pixels = picture.readAllStandardOutput();
            QSet<quint32> seen;
            for (qsizetype i = 0; i + 2 < pixels.size(); i += 3)
                seen.insert(quint32(uchar(pixels[i])) << 16 | quint32(uchar(pixels[i + 1])) << 8 |
                            uchar(pixels[i + 2]));
            return int(seen.size());
        };
        // The window's frames, text and controls; a window that never painted is one colour.
        int seen = 0;
        for (QDeadlineTimer deadline(kStartMs); seen < 16 && !deadline.hasExpired();) {
            QTest::qWait(500);
            seen = colours();
        }
        QVERIFY2(seen >= 16, qPrintable(u"%1 colours in the window's picture (%2)"_s.arg(seen).arg(
                                 editor.waitForLine({}, 1).value_or(u"nothing said"_s))));
        QVERIFY(editor.isRunning());
    }

    // The files are touched in the order of the steps: after a step fails no later file is
    // opened, so a named pipe in a later file's place, which would block until somebody writes
    // to it, never holds up the dialog of the earlier failure.
    void laterFilesWaitForTheEarlierSteps_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("pipe");
        QTest::newRow("database missing, an item file a pipe")
            << u"special_db.txt"_s << u"item_drop_db.txt"_s;
        QTest::newRow("database missing, the skill table a pipe")
            << u"special_db.txt"_s << u"skillnametable.dat"_s;
        QTest::newRow("skill table missing, an item file a pipe")
            << u"skillnametable.dat"_s << u"item_equip_db.txt"_s;
        QTest::newRow("first item file missing, the last a pipe")
            << u"item_consume_db.txt"_s << u"item_equip_db.txt"_s;
    }
    void laterFilesWaitForTheEarlierSteps()
    {
        QFETCH(QString, missing);
        QFETCH(QString, pipe);
        ProgramFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(QFile::remove(folder.filePath(missing)));
        QVERIFY(QFile::remove(folder.filePath(pipe)));
        QVERIFY(::mkfifo(QFile::encodeName(folder.filePath(pipe)).constData(), 0600) == 0);

        EditorProcess editor;
        QVERIFY(editor.start(folder));
        const std::optional<QString> outcome = editor.waitForLine({}, kStartMs);
        QVERIFY2(outcome, editor.isRunning() ? "no dialog and no window in time" : "it ended");
        QCOMPARE(*outcome, u"dialog ファイルオープンエラー / "
                           u"プログラム起動に必要なデータベースファイルが見つかりません / "_s +
                               missing + u"を実行フォルダへ用意して下さい"_s);
    }

private:
    QTemporaryDir m_runtime;
};

EDITOR_TEST(StartUpLimitsTest)

#include "tst_start_up_limits_unix.moc"
