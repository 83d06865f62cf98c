#include "faults/child_process.h"
#include "faults/editor_process.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Within these the user has the window or the dialog, also from the sanitizer build on a busy
// two-core machine.
constexpr int kStartMs = 60000;
constexpr int kAnswerMs = 10000;

// A database folder apart from the program: the made-up data, less the files `without`.
class DataFolder {
public:
    explicit DataFolder(const QStringList& without = {})
    {
        const QDir complete(QStringLiteral(FIXTURE_DIR "/data/complete"));
        for (const QString& name : complete.entryList(QDir::Files))
            if (!without.contains(name))
                QFile::copy(complete.filePath(name), m_dir.filePath(name));
    }
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace

// The program started on a database folder given on its command line, as the user starts it:
// one editor per folder, the program folder's own as before when none is given.
class DatabaseFoldersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(useOwnRuntimeFolder(m_runtime));
        QVERIFY(m_program.isValid());
        // The journals of this test's folders, shared by the editors it starts, and by no other
        // test.
        QVERIFY(m_state.isValid());
        m_oldState = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    }
    void cleanupTestCase() { qputenv("XDG_STATE_HOME", m_oldState); }

    void twoFoldersAreTwoWindows()
    {
        DataFolder a;
        DataFolder b;
        EditorProcess first;
        EditorProcess second;
        QVERIFY(first.start(m_program, {}, {}, {a.path()}));
        QVERIFY(first.waitForLine(u"shown"_s, kStartMs));
        QVERIFY(second.start(m_program, {}, {}, {b.path()}));
        QVERIFY(second.waitForLine(u"shown"_s, kStartMs));
        // And the program folder's own editor, started without a folder, is a third.
        EditorProcess third;
        QVERIFY(third.start(m_program));
        QVERIFY(third.waitForLine(u"shown"_s, kStartMs));
        QVERIFY(first.isRunning());
        QVERIFY(second.isRunning());
        QCOMPARE(first.count(u"forward"_s), 0);
        QCOMPARE(second.count(u"forward"_s), 0);
    }

    // Every spelling of one folder is that folder: the second start hands over and ends.
    void theSameFolderTwiceIsOneWindow_data()
    {
        QTest::addColumn<bool>("programFolder");
        QTest::addColumn<QString>("spelling");
        QTest::newRow("as given") << false << u"%1"_s;
        QTest::newRow("another spelling") << false << u"%1/./"_s;
        QTest::newRow("through a link") << false << u"link"_s;
        QTest::newRow("program folder, named") << true << u"%1"_s;
    }
    void theSameFolderTwiceIsOneWindow()
    {
        QFETCH(bool, programFolder);
        QFETCH(QString, spelling);
        DataFolder data;
        QTemporaryDir links;
        const QString folder = programFolder ? m_program.path() : data.path();
        const QString second =
            spelling == u"link"_s ? links.filePath(u"link"_s) : spelling.arg(folder);
        if (spelling == u"link"_s)
            QVERIFY(QFile::link(folder, second));

        EditorProcess first;
        QVERIFY(
            first.start(m_program, {}, {}, programFolder ? QStringList() : QStringList{folder}));
        QVERIFY(first.waitForLine(u"shown"_s, kStartMs));
        QCOMPARE(runSecondCopy(m_program, 5000, {second}), std::optional<int>(0));
        QVERIFY(first.waitForLine(u"forward"_s, kAnswerMs));
    }

    // What the user is told instead of a window: the file missing, in the folder given.
    void aFolderWithoutTheFilesIsNamed_data()
    {
        QTest::addColumn<QStringList>("without");
        QTest::addColumn<QString>("missing");
        QTest::newRow("no database") << QStringList{u"special_db.txt"_s} << u"special_db.txt"_s;
        QTest::newRow("empty") << QStringList{u"special_db.txt"_s, u"skillnametable.dat"_s,
                                              u"item_consume_db.txt"_s, u"item_drop_db.txt"_s,
                                              u"item_equip_db.txt"_s}
                               << u"special_db.txt"_s;
        QTest::newRow("no item file")
            << QStringList{u"item_drop_db.txt"_s} << u"item_drop_db.txt"_s;
    }
    void aFolderWithoutTheFilesIsNamed()
    {
        QFETCH(QStringList, without);
        QFETCH(QString, missing);
        DataFolder data(without);
        EditorProcess editor;
        QVERIFY(editor.start(m_program, {}, {}, {data.path()}));
        const std::optional<QString> said = editor.waitForLine(u"dialog"_s, kStartMs);
        QVERIFY(said);
        QCOMPARE(*said, u"dialog ファイルオープンエラー / "
                        u"プログラム起動に必要なデータベースファイルが見つかりません / "_s +
                            missing + u"を "_s + QDir::toNativeSeparators(data.path()) +
                            u" へ用意して下さい"_s);
    }

    // A path that is no folder is said, and nothing is read.
    void aPathThatIsNoFolderIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a file") << u"special_db.txt"_s;
        QTest::newRow("nothing there") << u"gone"_s;
        QTest::newRow("a name of options") << u"-x; rm -rf ~"_s;
    }
    void aPathThatIsNoFolderIsRefused()
    {
        QFETCH(QString, name);
        DataFolder data;
        const QString path = data.filePath(name);
        EditorProcess editor;
        QVERIFY(editor.start(m_program, {}, {}, {path}));
        const std::optional<QString> said = editor.waitForLine(u"dialog"_s, kStartMs);
        QVERIFY(said);
        QCOMPARE(*said, u"dialog フォルダエラー / フォルダが見つかりません / "_s +
                            QDir::toNativeSeparators(path));
        QVERIFY(QFileInfo(data.filePath(u"special_db.txt"_s)).isFile());
    }

    // Keys typed in two folders' editors, both killed: the program started on each folder asks
    // 復元確認 for that folder's journal, and started on a third asks nothing.
    void eachFolderIsOfferedItsOwnJournal()
    {
        DataFolder a;
        DataFolder b;
        for (const DataFolder* folder : {&a, &b}) {
            ChildProcess child;
            child.start({folder->path(), u"yes"_s}, ChildProcess::environment(m_state.path()));
            QVERIFY(said(child, u"shown"_s));
            for (const QString& command : {u"end"_s, u"type q"_s, u"written"_s}) {
                child.send(command);
                QVERIFY2(said(child, u"done "_s + command.section(u' ', 0, 0)),
                         qPrintable(command));
            }
            child.kill();
        }
        for (const DataFolder* folder : {&a, &b}) {
            EditorProcess editor;
            QVERIFY(editor.start(m_program, {}, {}, {folder->path()}));
            const std::optional<QString> box = editor.waitForLine(u"box "_s, kStartMs);
            QVERIFY(box);
            QVERIFY2(box->startsWith(u"box 復元確認 / "_s), qPrintable(*box));
            // Nothing is shown before the question is answered.
            QCOMPARE(editor.count(u"shown"_s), 0);
        }
        DataFolder c;
        EditorProcess editor;
        QVERIFY(editor.start(m_program, {}, {}, {c.path()}));
        // 復元確認 would come before the window, and hold it back until answered.
        QVERIFY(editor.waitForLine(u"shown"_s, kStartMs));
        QCOMPARE(editor.waitForLine(u"journal "_s, kStartMs), std::optional(u"journal on"_s));
    }

private:
    static bool said(ChildProcess& child, const QString& prefix)
    {
        const QDeadlineTimer deadline(kStartMs);
        while (const std::optional<QString> line = child.nextLine(deadline))
            if (line->startsWith(prefix))
                return true;
        return false;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_state;
    QByteArray m_oldState;
    ProgramFolder m_program;
};

EDITOR_TEST(DatabaseFoldersTest)

#include "tst_database_folders.moc"
