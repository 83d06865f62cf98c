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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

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

    // With the user's limit of processes reached no second thread can be had: the program
    // loads everything in the one it has, and shows its window.
    void noSecondThreadStillStarts()
    {
        ProgramFolder folder;
        QVERIFY(folder.isValid());
        // Root has no such limit: the program runs as nobody, from a folder opened for it.
        const bool asNobody = ::geteuid() == 0;
        if (asNobody)
            QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);
        const auto oneProcess = [asNobody] {
            if (asNobody) {
                // Raw system calls: this runs between fork and exec.
                ::syscall(SYS_setgroups, 0, nullptr);
                ::syscall(SYS_setresgid, 65534, 65534, 65534);
                ::syscall(SYS_setresuid, 65534, 65534, 65534);
            }
            const rlimit limit{1, 1};
            ::setrlimit(RLIMIT_NPROC, &limit);
        };
        EditorProcess editor;
        QVERIFY(editor.start(folder, {}, oneProcess));
        const std::optional<QString> outcome = editor.waitForLine({}, kStartMs);
        QVERIFY2(outcome, editor.isRunning() ? "no dialog and no window in time" : "it ended");
        QCOMPARE(*outcome, u"shown"_s);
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
