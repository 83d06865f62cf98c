/*
 * Runs the checker through runCheck over fixture folders and compares what it writes as text,
 * JSON, SARIF and GitHub annotations. The main test keeps one expected list per row in the form
 * finding() builds; the text output is compared with it as bytes, while findingsIn reads the other
 * formats back into the same form. The remaining tests look at what is particular to one format,
 * such as SARIF's rules and translations or the escaping of annotations, and at notes folded past
 * the hundredth. Temporary folders hold the copies whose names or contents a test changes.
 */
#include "check_command/check_run.h"
#include "check_command/console_bytes.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One finding as "LINE:COLUMN-END: severity: kind: message", the end left out ("LINE:COLUMN")
// where the format has none.
QString finding(int line, int column, int end, QStringView severity, QStringView kind,
                QStringView message)
{
    // A negative end means the format gives none. An end of 0 is still written, so a JSON or SARIF
    // finding whose endColumn is missing reads as "3:2-0" and does not match.
    const QString place =
        end < 0 ? u"%1:%2"_s.arg(line).arg(column) : u"%1:%2-%3"_s.arg(line).arg(column).arg(end);
    // The four parts go in by one arg() call, which fills all places in a single pass. Chained
    // calls would search text already put in, and a message may hold a "%" of its own.
    return u"%1: %2: %3: %4"_s.arg(place, severity, kind, message);
}

// Makes "3:2-18: error: ..." into "3:2: error: ...", for the formats that give no end. The list is
// taken by value, so the caller's keeps its ends.
QStringList withoutEnds(QStringList findings)
{
    // Anchored at the start, so that digits and hyphens further on in a message are left alone.
    static const QRegularExpression end(u"^(\\d+:\\d+)-\\d+"_s);
    for (QString& f : findings)
        f.replace(end, u"\\1"_s);
    return findings;
}

// What a workflow command's escapes stand for.
QString unescaped(QString text)
{
    // "%25" has to be undone last. The message text "9%0A" is written as "9%250A"; undoing "%25"
    // first would give "%0A", which the next step would then turn into a line end.
    return text.replace(u"%0D"_s, u"\r"_s)
        .replace(u"%0A"_s, u"\n"_s)
        .replace(u"%3A"_s, u":"_s)
        .replace(u"%2C"_s, u","_s)
        .replace(u"%25"_s, u"%"_s);
}

// Broken JSON, or JSON whose top level is no object, comes back as an empty object. The warning
// gives the parser's reason and offset, which a later mismatch would not show.
QJsonObject parsed(const QByteArray& out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s at %d", qPrintable(error.errorString()), error.offset);
    return document.object();
}

// The data files in the order the editor's start-up reads them.
const QStringList kFilesRead{u"special_db.txt"_s, u"skillnametable.dat"_s, u"item_consume_db.txt"_s,
                             u"item_drop_db.txt"_s, u"item_equip_db.txt"_s};

// The order matters as well: SARIF's rules are compared with this list as a whole, and
// missing-return has to stay first for the checks that read rule 0.
const QStringList kKinds{u"missing-return"_s,      u"unclosed-comment"_s, u"unbalanced-if"_s,
                         u"duplicate-item"_s,      u"unknown-event"_s,    u"likely-misspelling"_s,
                         u"unknown-item"_s,        u"outside-block"_s,    u"unreadable-bytes"_s,
                         u"unwritable-character"_s};

} // namespace

// Qt Test runs a slot once for each row of the slot of the same name ending in _data, and a slot
// without one just once.
class OutputFormatsTest : public QObject {
    Q_OBJECT

private:
    // The findings of `path` in `format` (other than the text), read back from what it writes.
    static QStringList findingsIn(const QString& format, const QString& path, const CheckRun& run)
    {
        // Output that does not fit is returned as a list of one line saying what was wrong.
        // QCOMPARE in the caller then fails and shows that line, which a check in this static
        // helper could not do by itself.
        QStringList found;
        // The name as the checker shows it. JSON has to repeat it exactly, while SARIF and the
        // annotations use "/" and so are compared after converting the separators.
        const QString file = shownFile(path);
        if (format == u"json") {
            const QJsonObject json = parsed(run.out);
            for (const QJsonValue value : json[u"findings"_s].toArray()) {
                const QJsonObject f = value.toObject();
                if (f[u"file"_s].toString() != file)
                    return {u"another file: "_s + f[u"file"_s].toString()};
                found.append(finding(f[u"line"_s].toInt(), f[u"column"_s].toInt(),
                                     f[u"endColumn"_s].toInt(), f[u"severity"_s].toString(),
                                     f[u"kind"_s].toString(), f[u"message"_s].toString()));
            }
        } else if (format == u"sarif") {
            const QJsonObject log = parsed(run.out);
            // Only the first run is read; sarifHasARuleForEachKind checks that a log holds just
            // one.
            const QJsonObject run0 = log[u"runs"_s].toArray().at(0).toObject();
            const QJsonArray rules = run0[u"tool"_s][u"driver"_s][u"rules"_s].toArray();
            for (const QJsonValue value : run0[u"results"_s].toArray()) {
                const QJsonObject r = value.toObject();
                const QJsonObject location =
                    r[u"locations"_s].toArray().at(0)[u"physicalLocation"_s].toObject();
                const QString uri = location[u"artifactLocation"_s][u"uri"_s].toString();
                // toLocalFile undoes the URI's percent-encoding and gives an empty string for
                // anything but a file: URI, so a relative URI does not match here. The callers
                // therefore pass a full path.
                if (QUrl(uri).toLocalFile() != QDir::fromNativeSeparators(file))
                    return {u"another file: "_s + uri};
                const QString rule = r[u"ruleId"_s].toString();
                // A result names its rule twice, by id and by place in the driver's list, and the
                // two have to agree. An index past the end gives an undefined value, whose id
                // reads as empty.
                if (rules.at(r[u"ruleIndex"_s].toInt())[u"id"_s].toString() != rule)
                    return {u"ruleIndex not of "_s + rule};
                const QJsonObject region = location[u"region"_s].toObject();
                found.append(finding(region[u"startLine"_s].toInt(),
                                     region[u"startColumn"_s].toInt(),
                                     region[u"endColumn"_s].toInt(), r[u"level"_s].toString(), rule,
                                     r[u"message"_s][u"text"_s].toString()));
            }
        } else {
            // One finding has to be one line, which holds because line ends inside a message are
            // escaped. The empty part after the last line end is skipped.
            for (const QString& line :
                 QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts)) {
                // The file's name may end at the first comma because a comma within it is written
                // "%2C". The line and column are required, so the annotation for folded notes,
                // which has neither, would not match.
                static const QRegularExpression form(
                    u"^::(error|warning|notice) file=([^,]*),line=(\\d+),col=(\\d+),"
                    u"title=([a-z-]+)::(.*)$"_s);
                const QRegularExpressionMatch m = form.match(line);
                // Unescaping comes after the match; done before, a comma in the file's name would
                // look like the end of the field.
                if (!m.hasMatch() || unescaped(m.captured(2)) != QDir::fromNativeSeparators(file))
                    return {u"not an annotation line: "_s + line};
                // GitHub's word for the lowest level is "notice" where the other formats say
                // "note".
                const QString level = m.captured(1) == u"notice" ? u"note"_s : m.captured(1);
                found.append(finding(m.captured(3).toInt(), m.captured(4).toInt(), -1, level,
                                     m.captured(5), unescaped(m.captured(6))));
            }
        }
        return found;
    }

private slots:
    // Every format holds the findings that the text holds, under the same options, with the same
    // counts and exit status; the JSON and SARIF ones with where each ends, in UTF-16 units.
    void everyFormatHoldsTheSameFindings_data()
    {
        // The values of each row below have to follow these columns in number, order and type.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("findings");
        QTest::newRow("clean") << u"clean"_s << QStringList() << 0 << QStringList();
        // End columns are exclusive: "if" starts at column 2 and ends at 4.
        QTest::newRow("errors")
            << u"errors"_s << QStringList() << 1
            << QStringList{finding(3, 2, 18, u"error", u"missing-return",
                                   u"item 502 のイベント OnConsume が return で終わっていません"),
                           finding(6, 2, 17, u"error", u"missing-return",
                                   u"item 501 のイベント OnAttack が return で終わっていません"),
                           finding(7, 2, 4, u"error", u"unbalanced-if",
                                   u"if に対応する endif がありません")};
        // None of these findings is an error, yet the status is 1, which is what --strict changes.
        QTest::newRow("warnings, strict, English")
            << u"warnings"_s << QStringList{u"--strict"_s, u"--english"_s} << 1
            << QStringList{finding(3, 2, 8, u"warning", u"likely-misspelling",
                                   u"HaelHP: did you mean HealHP?"),
                           finding(5, 1, 9, u"note", u"unknown-item",
                                   u"item 777 is in none of the item files")};
        // Japanese words, a line of CR alone and one of LF alone before the last findings, bytes
        // code page 932 cannot read, and a "%0A", a comma, a quote and a backslash in what a
        // message names.
        const QStringList formats{
            finding(1, 1, 5, u"note", u"outside-block",
                    u"どのブロックのイベントにも属さない行です"),
            finding(2, 1, 14, u"note", u"unknown-item",
                    u"item 9%0A,\"\\1 はアイテムファイルにありません"),
            finding(3, 8, 14, u"warning", u"unknown-event",
                    u"イベント OnJump はイベント表にありません "
                    u"(OnAttack・OnConsume・OnStartEquip・OnFinishEquip)"),
            finding(4, 3, 9, u"warning", u"likely-misspelling",
                    u"HaelHP は HealHP ではありませんか"),
            finding(9, 2, 17, u"error", u"missing-return",
                    u"item 501 のイベント OnAttack が return で終わっていません"),
            finding(10, 2, 4, u"error", u"unbalanced-if", u"if に対応する endif がありません"),
            finding(11, 2, 4, u"error", u"unclosed-comment", u"/* のコメントが閉じられていません"),
            finding(12, 2, 3, u"note", u"unreadable-bytes",
                    u"コードページ932で読めないバイト xFF があります (この行に 2 個)")};
        QTest::newRow("formats") << u"formats"_s << QStringList() << 1 << formats;
        // Leaves out the three notes, at 0, 1 and 7 in the list. The errors remain, so the status
        // is still 1.
        QTest::newRow("formats, --severity=warning")
            << u"formats"_s << QStringList{u"--severity=warning"_s} << 1
            << QStringList{formats[2], formats[3], formats[4], formats[5], formats[6]};
    }
    void everyFormatHoldsTheSameFindings()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QStringList, findings);
        const QString path = checkFolder(qPrintable(name));
        // Run without --format. Its err is what every format's run has to repeat, so that choosing
        // a format changes only what goes to out.
        const CheckRun text = runCheck(options + QStringList{path});
        for (const QString& format : {u"text"_s, u"json"_s, u"sarif"_s, u"github"_s}) {
            const CheckRun run = runCheck(options + QStringList{u"--format="_s + format, path});
            // The checker's own words are shown on failure, since a wrong status often means that
            // it stopped before writing any findings.
            QVERIFY2(run.status == status, qPrintable(format + u": "_s + run.err));
            if (format == u"text") {
                // As the console takes them, which on Windows need not be UTF-8.
                QByteArray lines;
                // Each line is the shown file, a colon and the finding, as in "FILE:3:2: error:
                // missing-return: ...". With no findings the expected output is empty.
                for (const QString& f : withoutEnds(findings))
                    lines += consoleBytes(shownFile(path) + u':' + f) + '\n';
                QCOMPARE(run.out, lines);
            } else {
                // Only the annotations lack ends; JSON and SARIF have to match the full list.
                QCOMPARE(findingsIn(format, path, run),
                         format == u"github" ? withoutEnds(findings) : findings);
            }
            QCOMPARE(run.err, text.err);
        }
    }

    // The JSON object names the tool, its version and every file read, as the folder was typed.
    void jsonNamesTheRun()
    {
        // The second argument is the folder to run in, so "clean" is a relative path and the files
        // have to be reported relative too.
        const CheckRun run = runCheck({u"--format=json"_s, u"clean"_s}, checkFolder("."));
        QCOMPARE(run.status, 0);
        const QJsonObject json = parsed(run.out);
        QCOMPARE(json[u"tool"_s][u"name"_s].toString(), u"oskel_check"_s);
        // Four numbers with dots between them; the value is left open so that a new version does
        // not break the test.
        QVERIFY(QRegularExpression(u"^\\d+\\.\\d+\\.\\d+\\.\\d+$"_s)
                    .match(json[u"tool"_s][u"version"_s].toString())
                    .hasMatch());
        QStringList files;
        for (const QString& file : kFilesRead)
            files.append(shownFile(u"clean"_s, file));
        QCOMPARE(json[u"files"_s].toVariant().toStringList(), files);
        QCOMPARE(json[u"findings"_s].toArray(), QJsonArray());
        QCOMPARE(json[u"folded"_s].toArray(), QJsonArray());
    }

    // A rule for each kind, its id the kind's word, described in the messages' language and, as
    // the run's translation, in the other one; the files read, relative as the folder was typed.
    void sarifHasARuleForEachKind_data()
    {
        // Only the options are fetched by name in the test; the other columns are read by QTEST,
        // which compares a value with the current row's column of that name.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("translated");
        QTest::addColumn<QString>("missingReturn"); // in the driver
        QTest::addColumn<QString>("missingReturnTranslated");
        QTest::newRow("Japanese") << QStringList() << u"ja-JP"_s << u"en-US"_s
                                  << u"return で終わらないイベント"_s
                                  << u"an event that does not end in return"_s;
        QTest::newRow("English") << QStringList{u"--english"_s} << u"en-US"_s << u"ja-JP"_s
                                 << u"an event that does not end in return"_s
                                 << u"return で終わらないイベント"_s;
    }
    void sarifHasARuleForEachKind()
    {
        QFETCH(QStringList, options);
        const CheckRun run =
            runCheck(options + QStringList{u"--format=sarif"_s, u"errors"_s}, checkFolder("."));
        QCOMPARE(run.status, 1);
        const QJsonObject log = parsed(run.out);
        QCOMPARE(log[u"version"_s].toString(), u"2.1.0"_s);
        const QJsonArray runs = log[u"runs"_s].toArray();
        QCOMPARE(runs.size(), 1);
        const QJsonObject sarifRun = runs[0].toObject();
        QTEST(sarifRun[u"language"_s].toString(), "language");
        const QJsonObject driver = sarifRun[u"tool"_s][u"driver"_s].toObject();
        const QJsonArray translations = sarifRun[u"translations"_s].toArray();
        QCOMPARE(translations.size(), 1);
        const QJsonObject translation = translations[0].toObject();
        QTEST(translation[u"language"_s].toString(), "translated");
        // The guid is how a SARIF translation says which component it translates, here the driver.
        QCOMPARE(translation[u"associatedComponent"_s][u"guid"_s], driver[u"guid"_s]);
        // Both lists have to hold every kind in the same order, although this fixture gives
        // findings of only two kinds.
        for (const QJsonObject& component : {driver, translation}) {
            QStringList ids;
            for (const QJsonValue rule : component[u"rules"_s].toArray()) {
                ids.append(rule[u"id"_s].toString());
                QVERIFY(!rule[u"shortDescription"_s][u"text"_s].toString().isEmpty());
            }
            QCOMPARE(ids, kKinds);
        }
        // Rule 0 is missing-return, as the comparison with kKinds above has made sure.
        QTEST(driver[u"rules"_s][0][u"shortDescription"_s][u"text"_s].toString(), "missingReturn");
        QTEST(translation[u"rules"_s][0][u"shortDescription"_s][u"text"_s].toString(),
              "missingReturnTranslated");
        QStringList uris;
        for (const QJsonValue artifact : sarifRun[u"artifacts"_s].toArray())
            uris.append(artifact[u"location"_s][u"uri"_s].toString());
        QStringList files;
        // Joined with "/" and not by shownFile, because a URI has no other separator on any
        // system.
        for (const QString& file : kFilesRead)
            files.append(u"errors/"_s + file);
        QCOMPARE(uris, files);
    }

    // What a workflow command would take for its own syntax is escaped: in the file's name "%",
    // "," and ":", in a message "%" and line ends; the file named with "/" on every system.
    void githubLinesAreEscaped_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        // "50%,a" becomes "50%25%2Ca", while the "/" before the file's name stays as it is.
        QTest::newRow("percent and comma") << u"50%,a"_s << u"50%25%2Ca/special_db.txt"_s;
        QTest::newRow("below a folder") << u"x/y"_s << u"x/y/special_db.txt"_s;
        // Windows names take no colon.
        if (QDir::separator() == u'/')
            QTest::newRow("colon") << u"a:b"_s << u"a%3Ab/special_db.txt"_s;
    }
    void githubLinesAreEscaped()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QTemporaryDir parent;
        QVERIFY(parent.isValid());
        QVERIFY(copyCheckFolder("formats", parent.path(), folder));
        const CheckRun run = runCheck({u"--format=github"_s, folder}, parent.path());
        QCOMPARE(run.status, 1);
        // Empty parts are kept here, so an index is the line's true place in the output. value()
        // gives an empty string past the end, which fails the comparison instead of stopping the
        // program.
        const QStringList lines = QString::fromUtf8(run.out).split(u'\n');
        // Second in the output, as in the "formats" row above. Its "%0A" is text and not a line
        // end, so its "%" is escaped; the comma, quote and backslash may stand as they are in a
        // message.
        QCOMPARE(lines.value(1), u"::notice file="_s + file +
                                     u",line=2,col=1,title=unknown-item::item 9%250A,\"\\1 "
                                     u"はアイテムファイルにありません"_s);
        QCOMPARE(lines.value(4), u"::error file="_s + file +
                                     u",line=9,col=2,title=missing-return::item 501 のイベント "
                                     u"OnAttack が return で終わっていません"_s);
    }

    // Notes folded after the first hundred of a kind are said in every format: as JSON's
    // "folded", as SARIF's notifications, as one more annotation.
    void foldedNotesInEveryFormat()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QVERIFY(copyCheckFolder("clean", data.path(), u"db"_s));
        const QString folder = data.filePath(u"db"_s);
        // Replaces the database in the temporary copy only, leaving the fixture untouched.
        QFile database(QDir(folder).filePath(u"special_db.txt"_s));
        QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Items 9000 to 9102, each in none of the item files, give 103 notes of one kind: 100 are
        // listed and 3 folded. Each block is otherwise complete, so that no other finding disturbs
        // the counts.
        for (int item = 0; item < 103; ++item)
            database.write("item " + QByteArray::number(9000 + item) +
                           "\r\n\tevent OnAttack:\r\n\tHealHP 1\r\nreturn\r\n");
        // Writes out what is still buffered before the runs below read the file.
        database.close();
        const QString message = u"同じ種類の情報が他に 3 件あります (--all で全て表示します)"_s;

        // Each call is a run of its own on the same folder, typed as "db", which is why the
        // annotation below names db/special_db.txt.
        const auto output = [&](const QString& format) {
            return runCheck({u"--format="_s + format, u"db"_s}, data.path()).out;
        };
        const QJsonObject json = parsed(output(u"json"_s));
        QCOMPARE(json[u"findings"_s].toArray().size(), 100);
        const QJsonArray folded = json[u"folded"_s].toArray();
        // One entry for each folded kind, not one for each note; the count carries the 3.
        QCOMPARE(folded.size(), 1);
        QCOMPARE(folded[0][u"kind"_s].toString(), u"unknown-item"_s);
        QCOMPARE(folded[0][u"severity"_s].toString(), u"note"_s);
        QCOMPARE(folded[0][u"count"_s].toInt(), 3);
        QCOMPARE(folded[0][u"message"_s].toString(), message);

        const QJsonObject log = parsed(output(u"sarif"_s));
        const QJsonObject sarifRun = log[u"runs"_s][0].toObject();
        QCOMPARE(sarifRun[u"results"_s].toArray().size(), 100);
        // The folded notes are no results of their own: the results stay at 100 and the message
        // stands with the run's invocation, tied to its rule by id.
        const QJsonArray notifications =
            sarifRun[u"invocations"_s][0][u"toolExecutionNotifications"_s].toArray();
        QCOMPARE(notifications.size(), 1);
        QCOMPARE(notifications[0][u"associatedRule"_s][u"id"_s].toString(), u"unknown-item"_s);
        QCOMPARE(notifications[0][u"message"_s][u"text"_s].toString(), message);

        const QStringList lines =
            QString::fromUtf8(output(u"github"_s)).split(u'\n', Qt::SkipEmptyParts);
        // The 100 notes and the one line for the folded 3.
        QCOMPARE(lines.size(), 101);
        // It comes last and has no line or column, since it stands for notes in several places.
        QCOMPARE(lines.last(), u"::notice file=db/special_db.txt,title=unknown-item::"_s + message);
    }
};

EDITOR_TEST(OutputFormatsTest)

#include "tst_output_formats.moc"
