#include "check_command/console_bytes.h"
#include "support/test_registry.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// What the program wrote, its line ends made LF.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The lines as the program writes them, each ended.
QByteArray linesOf(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += consoleBytes(line) + '\n';
    return bytes;
}

// The program as a pre-commit hook starts it, in the folder given (the current one when it is
// not named), with nothing on its standard input.
Run runCheck(const QStringList& arguments, const QString& workingFolder = QString())
{
    QProcess process;
    process.setProgram(QStringLiteral(OSKEL_CHECK_BINARY));
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start();
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(60000)) {
        run.err = process.errorString().toUtf8();
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = process.readAllStandardOutput().replace("\r\n", "\n");
    run.err = process.readAllStandardError().replace("\r\n", "\n");
    return run;
}

QString folder(const char* name)
{
    return QStringLiteral(FIXTURE_DIR "/check_folders/") + QLatin1StringView(name);
}

} // namespace

class OskelCheckTest : public QObject {
    Q_OBJECT

private slots:
    void checksAFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("summary");
        const QStringList errors{
            u"special_db.txt:3:2: error: missing-return: item 502 のイベント OnConsume が return で終わっていません"_s,
            u"special_db.txt:6:2: error: missing-return: item 501 のイベント OnAttack が return で終わっていません"_s,
            u"special_db.txt:7:2: error: unbalanced-if: if に対応する endif がありません"_s,
        };
        const QStringList warnings{
            u"special_db.txt:3:2: warning: likely-misspelling: HaelHP は HealHP ではありませんか"_s,
            u"special_db.txt:5:1: note: unknown-item: item 777 はアイテムファイルにありません"_s,
        };
        QTest::newRow("clean") << u"clean"_s << QStringList() << 0 << QStringList()
                               << u"エラー 0 件、警告 0 件、情報 0 件"_s;
        QTest::newRow("clean, strict") << u"clean"_s << QStringList{u"--strict"_s} << 0
                                       << QStringList() << u"エラー 0 件、警告 0 件、情報 0 件"_s;
        QTest::newRow("errors") << u"errors"_s << QStringList() << 1 << errors
                                << u"エラー 3 件、警告 0 件、情報 0 件"_s;
        QTest::newRow("warnings") << u"warnings"_s << QStringList() << 0 << warnings
                                  << u"エラー 0 件、警告 1 件、情報 1 件"_s;
        QTest::newRow("warnings, strict") << u"warnings"_s << QStringList{u"--strict"_s} << 1
                                          << warnings << u"エラー 0 件、警告 1 件、情報 1 件"_s;
        QTest::newRow("warnings, English")
            << u"warnings"_s << QStringList{u"--english"_s} << 0
            << QStringList{u"special_db.txt:3:2: warning: likely-misspelling: HaelHP: did you mean HealHP?"_s,
                           u"special_db.txt:5:1: note: unknown-item: item 777 is in none of the item files"_s}
            << u"0 errors, 1 warning, 1 note"_s;
        QTest::newRow("errors, English")
            << u"errors"_s << QStringList{u"--english"_s} << 1
            << QStringList{u"special_db.txt:3:2: error: missing-return: event OnConsume of item 502 does not end in return"_s,
                           u"special_db.txt:6:2: error: missing-return: event OnAttack of item 501 does not end in return"_s,
                           u"special_db.txt:7:2: error: unbalanced-if: if without endif"_s}
            << u"3 errors, 0 warnings, 0 notes"_s;
    }
    void checksAFolder()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        QFETCH(QString, summary);
        const Run run = runCheck(options + QStringList{folder(qPrintable(name))});
        QCOMPARE(run.out, linesOf(lines));
        QCOMPARE(run.err, linesOf({summary}));
        QCOMPARE(run.status, status);
    }

    // Without a folder it checks the current one.
    void checksTheCurrentFolder()
    {
        const Run run = runCheck({}, folder("errors"));
        QVERIFY2(run.status == 1, run.err.constData());
        QCOMPARE(run.out.count('\n'), 3);
    }

    // The files that the editor would not start on end the check with its own start-up message.
    void filesThatCannotBeReadExitWithTwo_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such folder")
            << u"/nonexistent/oskel"_s
            << u"special_db.txt: ファイルオープンエラー\n"
               u"プログラム起動に必要なデータベースファイルが見つかりません\n"
               u"special_db.txtを実行フォルダへ用意して下さい\n"_s;
        QTest::newRow("item line without its fields")
            << folder("bad_item_line")
            << u"item_drop_db.txt: 不明なエラー\n不明なエラーが発生しました\nエラー番号 9\n"
               u"item_drop_db.txt の 2 行目\n"_s;
        // A skill line short of a field shifts the records after it, and the table ends inside
        // one: that line is named, not where the table ends.
        QTest::newRow("skill line short of a field")
            << folder("short_skill_line")
            << u"skillnametable.dat: ファイルオープンエラー\nデータベースファイル形式が不正です\n"
               u"未入力項目や適正値超過・入力列超過などが\n"
               u"データベース内に存在するとプログラムを起動出来ません\n"
               u"skillnametable.dat の 2 行目\n"_s;
    }
    void filesThatCannotBeReadExitWithTwo()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        const Run run = runCheck({path});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.endsWith(consoleBytes(message)), run.err.constData());
    }

    // A folder that is not there is named as the system writes paths (backslashes on
    // Windows), before the start-up message says what is missing.
    void aMissingFolderIsNamedAsTheSystemWritesIt_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("line");
        QTest::newRow("Japanese") << QStringList() << u"oskel_check: フォルダ %1 がありません"_s;
        QTest::newRow("English") << QStringList{u"--english"_s}
                                 << u"oskel_check: there is no folder %1"_s;
    }
    void aMissingFolderIsNamedAsTheSystemWritesIt()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, line);
        QTemporaryDir parent;
        const QString missing = parent.path() + u"/ゲーム データ/無い"_s;
        const Run run = runCheck(options + QStringList{missing});
        QCOMPARE(run.status, 2);
        QString shown = missing;
        shown.replace(u'/', QDir::separator());
        QVERIFY2(run.err.startsWith(consoleBytes(line.arg(shown)) + '\n'), run.err.constData());
    }

    void helpSaysItAll_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("exitStatuses");
        QTest::newRow("Japanese") << QStringList{u"--help"_s} << u"終了コード"_s;
        QTest::newRow("English") << QStringList{u"--help"_s, u"--english"_s} << u"Exit status"_s;
    }
    void helpSaysItAll()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, exitStatuses);
        const Run run = runCheck(options);
        QCOMPARE(run.status, 0);
        const QByteArray& help = run.out;
        for (const char* kind :
             {"missing-return", "unclosed-comment", "unbalanced-if", "duplicate-item",
              "unknown-event", "likely-misspelling", "unknown-item", "outside-block",
              "unreadable-bytes", "unwritable-character", "--english", "--strict",
              "special_db.txt:"})
            QVERIFY2(help.contains(kind), kind);
        QVERIFY(help.contains(consoleBytes(exitStatuses)));
    }

    void unknownOptionsAreRefused()
    {
        const Run run = runCheck({u"--fast"_s});
        QCOMPARE(run.status, 2);
        QVERIFY(run.err.contains("--help"));
    }
};

EDITOR_TEST(OskelCheckTest)

#include "tst_oskel_check.moc"
