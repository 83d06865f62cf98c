/*
 * Runs oskel_check through runCheck() on fixture folders and on databases written by the tests,
 * and compares its output byte for byte where the wording matters. Findings are expected on
 * standard output and the summary or a failure on standard error. The exit status is 0 when the
 * check passes, 1 when its findings fail it and 2 when it could not be done. Most tests are
 * tables: a _data slot fills the rows, and Qt Test calls the slot of the same name once for each.
 * The small helpers at the top build the expected bytes in the console's encoding.
 */
#include "check_command/check_run.h"
#include "check_command/console_bytes.h"
#include "support/test_registry.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Run = CheckRun;

// The lines as the program writes them, each ended.
QByteArray linesOf(const QStringList& lines)
{
    // An empty list gives no bytes at all, which is what a check without findings must leave on
    // standard output.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += consoleBytes(line) + '\n';
    return bytes;
}

QString folder(const char* name)
{
    return checkFolder(name);
}

// The default is the database, as nearly all expected findings lie in it; the tests of unreadable
// files name others.
QString shown(const QString& folderPath, const QString& fileName = u"special_db.txt"_s)
{
    return shownFile(folderPath, fileName);
}

// The lines, each after the file's name.
QStringList named(const QString& file, const QStringList& lines)
{
    // "3:2: error: …" becomes "special_db.txt:3:2: error: …" after the folder's path. Lines about
    // a whole file have no position and are put together without this helper.
    QStringList result;
    for (const QString& line : lines)
        result.append(file + u':' + line);
    return result;
}

} // namespace

class OskelCheckTest : public QObject {
    Q_OBJECT

private slots:
    void checksAFolder_data()
    {
        // Each row below must give its values in this order and with exactly these types, or Qt
        // Test stops at the row or at QFETCH.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("summary");
        const QStringList errors{
            u"3:2: error: missing-return: item 502 のイベント OnConsume が return で終わっていません"_s,
            u"6:2: error: missing-return: item 501 のイベント OnAttack が return で終わっていません"_s,
            u"7:2: error: unbalanced-if: if に対応する endif がありません"_s,
        };
        // Shared by the rows with and without --strict: the option changes the exit status, not a
        // word of the findings.
        const QStringList warnings{
            u"3:2: warning: likely-misspelling: HaelHP は HealHP ではありませんか"_s,
            u"5:1: note: unknown-item: item 777 はアイテムファイルにありません"_s,
        };
        QTest::newRow("clean") << u"clean"_s << QStringList() << 0 << QStringList()
                               << u"エラー 0 件、警告 0 件、情報 0 件"_s;
        // With nothing found, --strict has nothing to fail on and the status stays 0.
        QTest::newRow("clean, strict") << u"clean"_s << QStringList{u"--strict"_s} << 0
                                       << QStringList() << u"エラー 0 件、警告 0 件、情報 0 件"_s;
        QTest::newRow("errors") << u"errors"_s << QStringList() << 1 << errors
                                << u"エラー 3 件、警告 0 件、情報 0 件"_s;
        QTest::newRow("warnings") << u"warnings"_s << QStringList() << 0 << warnings
                                  << u"エラー 0 件、警告 1 件、情報 1 件"_s;
        // The one warning now makes the status 1, yet it is still printed and counted as a
        // warning, not as an error.
        QTest::newRow("warnings, strict") << u"warnings"_s << QStringList{u"--strict"_s} << 1
                                          << warnings << u"エラー 0 件、警告 1 件、情報 1 件"_s;
        // English needs the singular: "1 warning, 1 note" here, against "3 errors, 0 warnings" in
        // the next row.
        QTest::newRow("warnings, English")
            << u"warnings"_s << QStringList{u"--english"_s} << 0
            << QStringList{u"3:2: warning: likely-misspelling: HaelHP: did you mean HealHP?"_s,
                           u"5:1: note: unknown-item: item 777 is in none of the item files"_s}
            << u"0 errors, 1 warning, 1 note"_s;
        QTest::newRow("errors, English")
            << u"errors"_s << QStringList{u"--english"_s} << 1
            << QStringList{u"3:2: error: missing-return: event OnConsume of item 502 does not end in return"_s,
                           u"6:2: error: missing-return: event OnAttack of item 501 does not end in return"_s,
                           u"7:2: error: unbalanced-if: if without endif"_s}
            << u"3 errors, 0 warnings, 0 notes"_s;
    }
    void checksAFolder()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        QFETCH(QString, summary);
        const QString path = folder(qPrintable(name));
        const Run run = runCheck(options + QStringList{path});
        // The whole output is compared, so an extra line, another order or a summary on the wrong
        // stream fails as well.
        QCOMPARE(run.out, linesOf(named(shown(path), lines)));
        QCOMPARE(run.err, linesOf({summary}));
        QCOMPARE(run.status, status);
    }

    // Without a folder it checks the current one.
    void checksTheCurrentFolder()
    {
        // The second argument is the folder the program runs in; without it the fixture would not
        // be the current one.
        const Run run = runCheck({}, folder("errors"));
        QVERIFY2(run.status == 1, run.err.constData());
        // One line end for each of the three errors. The summary is not counted, since it goes to
        // standard error.
        QCOMPARE(run.out.count('\n'), 3);
    }

    // The file is named as its folder was given, so that a jump from a CI log or an editor's
    // list of errors, made from the folder the check ran in, opens it.
    void namesTheFileAsTheFolderWasGiven_data()
    {
        QTest::addColumn<QString>("workingFolder"); // under the fixtures' check_folders/
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("none") << u"errors"_s << QStringList() << u"special_db.txt"_s;
        QTest::newRow("relative") << u"."_s << QStringList{u"errors"_s}
                                  << u"errors/special_db.txt"_s;
        // The separator given is used as it is, not doubled.
        QTest::newRow("relative, with a separator at its end")
            << u"."_s << QStringList{u"errors/"_s} << u"errors/special_db.txt"_s;
        QTest::newRow("relative, upwards")
            << u"clean"_s << QStringList{u"../errors"_s} << u"../errors/special_db.txt"_s;
        // A dot that was given stays in the name, while the first row, with no argument, has the
        // bare file name.
        QTest::newRow("the current folder")
            << u"errors"_s << QStringList{u"."_s} << u"./special_db.txt"_s;
        QTest::newRow("absolute") << u"clean"_s << QStringList{folder("errors")}
                                  << folder("errors") + u"/special_db.txt"_s;
    }
    void namesTheFileAsTheFolderWasGiven()
    {
        QFETCH(QString, workingFolder);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const Run run = runCheck(arguments, folder(qPrintable(workingFolder)));
        QCOMPARE(run.status, 1);
        const QList<QByteArray> lines = run.out.split('\n');
        // Three ended lines split into four parts, the last of them empty.
        QCOMPARE(lines.size(), 4);
        // The rows are written with forward slashes; on Windows the program's output has
        // backslashes.
        const QString name = QDir::toNativeSeparators(file);
        QCOMPARE(
            lines[0],
            consoleBytes(
                name +
                u":3:2: error: missing-return: item 502 のイベント OnConsume が return で終わっていません"_s));
        QCOMPARE(
            lines[2],
            consoleBytes(name + u":7:2: error: unbalanced-if: if に対応する endif がありません"_s));
        // The file named there opens from the folder the check ran in.
        QVERIFY(QFileInfo(QDir(folder(qPrintable(workingFolder))).filePath(file)).isFile());
    }

    // More than a hundred notes of one kind are folded after the first hundred into one line
    // that says how many more there are, each kind apart, unless --all asks for every one.
    void foldsNotesOfOneKind_data()
    {
        QTest::addColumn<int>("strayLines");   // outside-block, at the top
        QTest::addColumn<int>("unknownItems"); // unknown-item, one block each after them
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("shownStray");
        QTest::addColumn<int>("shownUnknown");
        QTest::addColumn<QStringList>("folded");
        QTest::addColumn<QString>("summary");
        // The limit itself: a hundred are all shown, with no folded line and no count of hidden
        // ones in the summary.
        QTest::newRow("100 of a kind") << 0 << 100 << QStringList() << 0 << 100 << QStringList()
                                       << u"エラー 0 件、警告 0 件、情報 100 件"_s;
        QTest::newRow("101 of a kind")
            << 0 << 101 << QStringList() << 0 << 100
            << QStringList{u"note: unknown-item: 同じ種類の情報が他に 1 件あります (--all で全て表示します)"_s}
            << u"エラー 0 件、警告 0 件、情報 101 件 (うち 1 件は表示していません)"_s;
        QTest::newRow("101 of a kind, --all")
            << 0 << 101 << QStringList{u"--all"_s} << 0 << 101 << QStringList()
            << u"エラー 0 件、警告 0 件、情報 101 件"_s;
        // Of 150 and 120 notes a hundred each are shown, which leaves 50 and 20, together the 70
        // of the summary. The folded lines follow the order of the kinds, not of the file, where
        // the stray lines come first.
        QTest::newRow("two kinds, each apart")
            << 150 << 120 << QStringList() << 100 << 100
            << QStringList{u"note: unknown-item: 同じ種類の情報が他に 20 件あります (--all で全て表示します)"_s,
                           u"note: outside-block: 同じ種類の情報が他に 50 件あります (--all で全て表示します)"_s}
            << u"エラー 0 件、警告 0 件、情報 270 件 (うち 70 件は表示していません)"_s;
        // The kind with exactly a hundred gets no folded line, although the other one has.
        QTest::newRow("two kinds, only one over a hundred")
            << 100 << 130 << QStringList() << 100 << 100
            << QStringList{u"note: unknown-item: 同じ種類の情報が他に 30 件あります (--all で全て表示します)"_s}
            << u"エラー 0 件、警告 0 件、情報 230 件 (うち 30 件は表示していません)"_s;
        QTest::newRow("two kinds, English")
            << 150 << 120 << QStringList{u"--english"_s} << 100 << 100
            << QStringList{u"note: unknown-item: 20 more like this (--all shows them)"_s,
                           u"note: outside-block: 50 more like this (--all shows them)"_s}
            << u"0 errors, 0 warnings, 270 notes (70 not shown)"_s;
        QTest::newRow("two kinds, --all")
            << 150 << 120 << QStringList{u"--all"_s} << 150 << 120 << QStringList()
            << u"エラー 0 件、警告 0 件、情報 270 件"_s;
        // Notes left out by severity get no folded line either, but the summary still counts all
        // 270 and says that they are not shown.
        QTest::newRow("two kinds, --severity=warning")
            << 150 << 120 << QStringList{u"--severity=warning"_s} << 0 << 0 << QStringList()
            << u"エラー 0 件、警告 0 件、情報 270 件 (うち 270 件は表示していません)"_s;
    }
    void foldsNotesOfOneKind()
    {
        QFETCH(int, strayLines);
        QFETCH(int, unknownItems);
        QFETCH(QStringList, options);
        QFETCH(int, shownStray);
        QFETCH(int, shownUnknown);
        QFETCH(QStringList, folded);
        QFETCH(QString, summary);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        // The other data files must be there for the check to start; only the database is replaced
        // below.
        QVERIFY(copyCheckFolder("clean", data.path(), u"."_s));
        QFile database(data.filePath(u"special_db.txt"_s));
        // Not opened as text, so that the line ends are written as they stand on every system.
        QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
        database.write(QByteArray("stray\r\n").repeated(strayLines));
        // Each block takes four lines, which the expected positions below rely on. The numbers
        // start at 9000, where the copied item files have no item, so that each block gives one
        // unknown-item note.
        for (int item = 0; item < unknownItems; ++item)
            database.write("item " + QByteArray::number(9000 + item) +
                           "\r\n\tevent OnAttack:\r\n\tHealHP 1\r\nreturn\r\n");
        // Closing writes out what is still buffered, before another process reads the file.
        database.close();

        const Run run = runCheck(options + QStringList{data.path()});
        // However many notes there are, they never fail the check.
        QCOMPARE(run.status, 0);
        const bool english = options.contains(u"--english"_s);
        QStringList lines;
        for (int line = 1; line <= shownStray; ++line)
            lines.append(u"%1:1: note: outside-block: "_s.arg(line) +
                         (english ? u"line belongs to no event of any block"_s
                                  : u"どのブロックのイベントにも属さない行です"_s));
        for (int item = 0; item < shownUnknown; ++item)
            lines.append(u"%1:1: note: unknown-item: item %2 "_s.arg(strayLines + 1 + 4 * item)
                             .arg(9000 + item) +
                         (english ? u"is in none of the item files"_s
                                  : u"はアイテムファイルにありません"_s));
        const QString file = shown(data.path());
        // A folded line names the file but no position, and all of them come after the last
        // finding shown.
        QStringList foldedLines;
        for (const QString& line : folded)
            foldedLines.append(file + u": "_s + line);
        QCOMPARE(run.out, linesOf(named(file, lines) + foldedLines));
        QCOMPARE(run.err, linesOf({summary}));
    }

    // A second code is a note of a kind of its own, last of the kinds: its hundred and first is
    // folded and said like any other, not lost past the end of the filter's counts.
    void foldsSecondCodes()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QVERIFY(copyCheckFolder("clean", data.path(), u"."_s));
        QFile database(data.filePath(u"special_db.txt"_s));
        QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The two bytes stand in a comment on each line, so these lines give the 101 notes and
        // nothing else that the summary would count.
        database.write(QByteArray("// \xEE\xE0\r\n").repeated(101));
        database.close();

        const Run run = runCheck({data.path()});
        QCOMPARE(run.status, 0);
        const QList<QByteArray> out = run.out.split('\n');
        QCOMPARE(out.size(), 102); // the hundred shown, the folded line, and after its line end
        // Index 100 is the line after the hundred shown. The split took its line end away, so it
        // is put back for the comparison.
        QCOMPARE(out[100] + '\n',
                 linesOf({shown(data.path()) +
                          u": note: unreadable-bytes: "
                          u"同じ種類の情報が他に 1 件あります (--all で全て表示します)"_s}));
        QCOMPARE(run.err,
                 linesOf({u"エラー 0 件、警告 0 件、情報 101 件 (うち 1 件は表示していません)"_s}));
    }

    // The files that the editor would not start on end the check with its own start-up message.
    void filesThatCannotBeReadExitWithTwo_data()
    {
        // The message is the whole text after the file's name, with its own line ends, the last
        // one included.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such folder")
            << u"/nonexistent/oskel"_s << u"special_db.txt"_s
            << u"ファイルオープンエラー\n"
               u"プログラム起動に必要なデータベースファイルが見つかりません\n"
               u"special_db.txtを実行フォルダへ用意して下さい\n"_s;
        // Both the error number and the line are part of the message: the second line of the item
        // file is the bad one.
        QTest::newRow("item line without its fields")
            << folder("bad_item_line") << u"item_drop_db.txt"_s
            << u"不明なエラー\n不明なエラーが発生しました\nエラー番号 9\n"
               u"item_drop_db.txt の 2 行目\n"_s;
        // A skill line short of a field shifts the records after it, and the table ends inside
        // one: that line is named, not where the table ends.
        QTest::newRow("skill line short of a field")
            << folder("short_skill_line") << u"skillnametable.dat"_s
            << u"ファイルオープンエラー\nデータベースファイル形式が不正です\n"
               u"未入力項目や適正値超過・入力列超過などが\n"
               u"データベース内に存在するとプログラムを起動出来ません\n"
               u"skillnametable.dat の 2 行目\n"_s;
        // The skill table's step comes before the item files', however they are read.
        QTest::newRow("skill line short of a field, item line without its fields")
            << folder("both_bad") << u"skillnametable.dat"_s
            << u"ファイルオープンエラー\nデータベースファイル形式が不正です\n"
               u"未入力項目や適正値超過・入力列超過などが\n"
               u"データベース内に存在するとプログラムを起動出来ません\n"
               u"skillnametable.dat の 2 行目\n"_s;
    }
    void filesThatCannotBeReadExitWithTwo()
    {
        QFETCH(QString, path);
        QFETCH(QString, file);
        QFETCH(QString, message);
        const Run run = runCheck({path});
        QCOMPARE(run.status, 2);
        // Nothing may be reported as a finding when the data could not be read.
        QCOMPARE(run.out, QByteArray());
        // The file that failed is named as the folder was given.
        const QByteArray expected = consoleBytes(shown(path, file) + u": "_s + message);
        // For a missing folder another line comes first, so the message need only be the end of
        // the output. The line end before it makes sure that it starts a line of its own.
        QVERIFY2(run.err.endsWith('\n' + expected) || run.err == expected, run.err.constData());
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
        // Neither level exists under the temporary folder, and the name has a space and Japanese
        // characters, which must come through the arguments and the console's encoding unharmed.
        const QString missing = parent.path() + u"/ゲーム データ/無い"_s;
        const Run run = runCheck(options + QStringList{missing});
        QCOMPARE(run.status, 2);
        // This local hides the helper of the same name for the rest of the function.
        QString shown = missing;
        shown.replace(u'/', QDir::separator());
        // Only the beginning is compared, as the start-up message follows; the added line end
        // makes sure that the path is not cut or continued.
        QVERIFY2(run.err.startsWith(consoleBytes(line.arg(shown)) + '\n'), run.err.constData());
    }

    void helpSaysItAll_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("exitStatuses");
        QTest::newRow("Japanese") << QStringList{u"--help"_s} << u"終了コード"_s;
        // --english comes after --help and still counts, so the options must all be read before
        // the help is written.
        QTest::newRow("English") << QStringList{u"--help"_s, u"--english"_s} << u"Exit status"_s;
    }
    void helpSaysItAll()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, exitStatuses);
        const Run run = runCheck(options);
        QCOMPARE(run.status, 0);
        const QByteArray& help = run.out;
        // These names are plain ASCII and the same in both languages, so they are looked for as
        // they stand. A kind or option added to the program is only checked here once it is added
        // to this list. The second argument of QVERIFY2 names the missing one.
        for (const char* kind :
             {"missing-return", "unclosed-comment", "unbalanced-if", "duplicate-item",
              "unknown-event", "likely-misspelling", "unknown-item", "outside-block",
              "unreadable-bytes", "unwritable-character", "--english", "--strict",
              "--severity=", "--all", "--format=", "json", "sarif", "github", "special_db.txt:"})
            QVERIFY2(help.contains(kind), kind);
        // The heading differs by language and shows that the right text was chosen; in Japanese it
        // needs the console's encoding.
        QVERIFY(help.contains(consoleBytes(exitStatuses)));
    }

    void unknownOptionsAreRefused_data()
    {
        // Apart from the first row, the folders given exist, so the refusal can only come from the
        // arguments themselves.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--fast") << QStringList{u"--fast"_s};
        QTest::newRow("--severity=info") << QStringList{u"--severity=info"_s, folder("clean")};
        // Values are compared with their case, here and for --format=JSON below.
        QTest::newRow("--severity=Error") << QStringList{u"--severity=Error"_s, folder("clean")};
        QTest::newRow("--severity=") << QStringList{u"--severity="_s, folder("clean")};
        // The value must be joined to the option by the equals sign; as a word of its own it is
        // not accepted.
        QTest::newRow("--severity without =")
            << QStringList{u"--severity"_s, u"error"_s, folder("clean")};
        // No unknown option here: a second folder is refused in the same way rather than checked
        // or ignored.
        QTest::newRow("two folders") << QStringList{folder("clean"), folder("errors")};
        QTest::newRow("--format=xml") << QStringList{u"--format=xml"_s, folder("clean")};
        QTest::newRow("--format=JSON") << QStringList{u"--format=JSON"_s, folder("clean")};
        QTest::newRow("--format=") << QStringList{u"--format="_s, folder("clean")};
        QTest::newRow("--format without =")
            << QStringList{u"--format"_s, u"json"_s, folder("clean")};
    }
    void unknownOptionsAreRefused()
    {
        QFETCH(QStringList, arguments);
        const Run run = runCheck(arguments);
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        // Status 2 is also that of unreadable files, so the pointer to --help is what tells a
        // wrong call from wrong data.
        QVERIFY(run.err.contains("--help"));
    }
};

EDITOR_TEST(OskelCheckTest)

#include "tst_oskel_check.moc"
