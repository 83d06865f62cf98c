#include "faults/editor_process.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

enum class Fault { Directory, Unreadable, NamedPipe, Device, RandomBytes, HugeLine };

// Tens of megabytes without a line end, and a few hundred kilobytes of noise. The script
// database's line is shorter: the original area lays a line out whole before it shows any of
// it, some 0.5 s a megabyte, which is measured by hand rather than paid on every test run.
constexpr qsizetype kHugeLineBytes = 32 << 20;
constexpr qsizetype kHugeDatabaseLineBytes = 4 << 20;
constexpr qsizetype kRandomBytes = 256 << 10;

// What the user gets, by the last line of the start-up: the dialog's title and prompt (as the
// program traces it), or the window.
const QString kShown = u"shown"_s;
QString dialog(int code)
{
    return u"dialog 不明なエラー / 不明なエラーが発生しました / エラー番号 %1"_s.arg(code);
}
// A file that cannot be opened is named.
QString openDialog(int code, const QString& fileName)
{
    return dialog(code) + u" / "_s + fileName + u" を開けません"_s;
}
const QString kRecordCut = u"dialog ファイルオープンエラー / データベースファイル形式が不正です / "
                           u"未入力項目や適正値超過・入力列超過などが / "
                           u"データベース内に存在するとプログラムを起動出来ません"_s;

// Within these the user has the dialog or the window, also from the sanitizer build on a busy
// two-core machine; the program itself needs a fraction of them.
constexpr int kStartMs = 60000;
constexpr qint64 kMemoryKiB = 3 << 20;

} // namespace

// Each data file replaced by something that is not a data file, with the real program: it
// gives its start-up dialog, or starts normally where the format takes anything, within a
// bounded time and memory, and never crashes.
class StartUpFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(useOwnRuntimeFolder(m_runtime));

        // Made once and linked into each folder: one line of letters and spaces, no comma, no
        // quote, no line end; and noise of every byte value, the same noise on every run.
        QVERIFY(m_shared.isValid());
        QByteArray chunk;
        for (int i = 0; i < 4096; ++i)
            chunk.append(i % 7 == 6 ? ' ' : char('a' + i % 26));
        for (const auto& [name, size] : {std::pair{u"huge"_s, kHugeLineBytes},
                                         std::pair{u"huge database"_s, kHugeDatabaseLineBytes}}) {
            QFile huge(m_shared.filePath(name));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            for (qsizetype written = 0; written < size; written += chunk.size())
                QVERIFY(huge.write(chunk) == chunk.size());
        }

        QFile noise(m_shared.filePath(u"noise"_s));
        QVERIFY(noise.open(QIODevice::WriteOnly));
        QRandomGenerator random(20261222);
        QByteArray bytes(kRandomBytes, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        noise.write(bytes);
    }

    void eachFaultGivesWhatItShould_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QStringList>("expected"); // any of these

        const QStringList files{u"special_db.txt"_s, u"skillnametable.dat"_s,
                                u"item_consume_db.txt"_s, u"item_drop_db.txt"_s,
                                u"item_equip_db.txt"_s};
        for (const QString& file : files) {
            const bool database = file == u"special_db.txt"_s;
            const bool skills = file == u"skillnametable.dat"_s;
            // The database takes any bytes; item lines of noise lack their commas; the skill
            // table's fields come three at a time or not, as the noise falls. One huge line:
            // the database shows it; one skill field is a record cut short; an item line
            // without commas lacks its fields.
            const QStringList noise = database ? QStringList{kShown}
                                      : skills ? QStringList{kShown, kRecordCut}
                                               : QStringList{dialog(9)};
            const QStringList hugeLine = database ? QStringList{kShown}
                                         : skills ? QStringList{kRecordCut}
                                                  : QStringList{dialog(9)};
            const QByteArray name = file.toUtf8();
            QTest::addRow("%s is a directory", name.constData())
                << file << Fault::Directory << QStringList{openDialog(75, file)};
            QTest::addRow("%s may not be read", name.constData())
                << file << Fault::Unreadable << QStringList{openDialog(70, file)};
            // Opening a pipe would wait for a writer, and a device is read without end: both
            // are refused as a file that cannot be read, at once.
            QTest::addRow("%s is a named pipe", name.constData())
                << file << Fault::NamedPipe << QStringList{openDialog(70, file)};
            QTest::addRow("%s is a link to /dev/zero", name.constData())
                << file << Fault::Device << QStringList{openDialog(70, file)};
            QTest::addRow("%s holds random bytes", name.constData())
                << file << Fault::RandomBytes << noise;
            QTest::addRow("%s is one huge line", name.constData())
                << file << Fault::HugeLine << hugeLine;
        }
    }
    void eachFaultGivesWhatItShould()
    {
        QFETCH(QString, fileName);
        QFETCH(Fault, fault);
        QFETCH(QStringList, expected);

        ProgramFolder folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(fileName);
        QVERIFY(QFile::remove(path));
        QStringList wrapper;
        switch (fault) {
        case Fault::Directory:
            QVERIFY(QDir().mkdir(path));
            break;
        case Fault::Unreadable:
            QVERIFY(QFile::copy(u"" FIXTURE_DIR "/data/complete/"_s + fileName, path));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
            if (::geteuid() == 0) {
                // Root reads any file; the program runs as nobody instead, from a folder
                // opened for it.
                const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
                if (setpriv.isEmpty())
                    QSKIP("runs as root without setpriv: no user to whom the file is closed");
                QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);
                wrapper = QStringList{setpriv, u"--reuid=65534"_s, u"--regid=65534"_s,
                                      u"--clear-groups"_s};
            }
            break;
        case Fault::NamedPipe:
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
            break;
        case Fault::Device:
            QVERIFY(QFile::link(u"/dev/zero"_s, path));
            break;
        case Fault::RandomBytes:
        case Fault::HugeLine: {
            const QString source =
                m_shared.filePath(fault == Fault::RandomBytes       ? u"noise"_s
                                  : fileName == u"special_db.txt"_s ? u"huge database"_s
                                                                    : u"huge"_s);
            if (::link(QFile::encodeName(source).constData(), QFile::encodeName(path).constData()))
                QVERIFY(QFile::copy(source, path));
            break;
        }
        }

        EditorProcess editor;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(editor.start(folder, wrapper));
        const std::optional<QString> outcome = editor.waitForLine({}, kStartMs);
        QVERIFY2(outcome, editor.isRunning() ? "no dialog and no window in time" : "it ended");
        // A malformed data file names its line too; which line the noise hits is the noise's.
        static const QRegularExpression where(u" / (\\S+) の [1-9][0-9]* 行目(付近)?$"_s);
        QString shown = *outcome;
        if (const QRegularExpressionMatch match = where.match(shown); match.hasMatch()) {
            QCOMPARE(match.captured(1), fileName);
            shown.chop(match.capturedLength());
        }
        QVERIFY2(expected.contains(shown), qPrintable(*outcome));
        QVERIFY(editor.isRunning());
        const qint64 memory = editor.peakMemoryKiB();
        QVERIFY2(memory < kMemoryKiB, qPrintable(u"%1 KiB"_s.arg(memory)));
        qInfo("%s after %lld ms, peak %lld KiB", qPrintable(*outcome), clock.elapsed(), memory);
    }

    // A skill table written a record to a line, one line of which has a field too few or too
    // many: the dialog names that line, not where the table ends. Where the lines do not hold a
    // record each, no line can be named for sure, and it names the one the fault lies near.
    void recordCutNamesTheLine_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("where");
        QTest::newRow("a line short of a field")
            << "SK_1,a,1\r\nSK_2,b\r\nSK_3,c,3\r\nSK_4,d,4\r\n"_ba << u"の 2 行目"_s;
        QTest::newRow("a line with a field too many")
            << "SK_1,a,1,x\r\nSK_2,b,2\r\nSK_3,c,3\r\n"_ba << u"の 1 行目"_s;
        QTest::newRow("a field to a line")
            << "SK_1\r\na\r\n1\r\nSK_2\r\nb\r\n"_ba << u"の 4 行目付近"_s;
    }
    void recordCutNamesTheLine()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, where);
        ProgramFolder folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(u"skillnametable.dat"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(table), table.size());
        file.close();

        EditorProcess editor;
        QVERIFY(editor.start(folder));
        const std::optional<QString> outcome = editor.waitForLine({}, kStartMs);
        QVERIFY2(outcome, editor.isRunning() ? "no dialog and no window in time" : "it ended");
        QCOMPARE(*outcome, kRecordCut + u" / skillnametable.dat "_s + where);
    }

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_shared;
};

EDITOR_TEST(StartUpFaultsTest)

#include "tst_start_up_faults.moc"
