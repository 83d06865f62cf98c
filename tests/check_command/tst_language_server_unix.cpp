/*
 * Starts Neovim headless on a temporary copy of a fixture folder and checks what its built-in
 * client received from the language server. Paths go to the Lua session script through environment
 * variables; the answers come back in one JSON file, read once the process has ended. That object
 * holds the diagnostics before and after an edit, a hover, a completion list and whether the
 * server stopped, or a failure text that ends the test first.
 */
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Each diagnostic as Neovim shows it, one line: "2:1-2:17 1 missing-return oskel_check: …".
QStringList shownLines(const QJsonArray& diagnostics)
{
    QStringList lines;
    for (const QJsonValue& value : diagnostics) {
        const QJsonObject d = value.toObject();
        // Neovim counts lines and columns from 0, so the finding that oskel_check prints at 3:2
        // stands here as 2:1. The three strings go into one arg() call, so that a percent sign and
        // digit inside a message is not taken for a place to fill.
        lines.append(u"%1:%2-%3:%4 %5 %6 %7: %8"_s.arg(d[u"lnum"_s].toInt())
                         .arg(d[u"col"_s].toInt())
                         .arg(d[u"end_lnum"_s].toInt())
                         .arg(d[u"end_col"_s].toInt())
                         .arg(d[u"severity"_s].toInt())
                         .arg(d[u"code"_s].toString(), d[u"source"_s].toString(),
                              d[u"message"_s].toString()));
    }
    return lines;
}

} // namespace

// A real client: Neovim's built-in one, headless, on a copy of a fixture database, as the README
// tells a user to set it up. Linux only: Debian's neovim.
class NeovimClientTest : public QObject {
    Q_OBJECT

private slots:
    void showsWhatTheServerSays()
    {
        const QString neovim = QStandardPaths::findExecutable(u"nvim"_s);
        // A missing Neovim fails the test rather than skipping it, so the set-up cannot go
        // unchecked unnoticed.
        if (neovim.isEmpty())
            QFAIL("nvim is missing; scripts/install-deps.sh installs Debian's neovim");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Only the files directly in the folder are copied; the fixture itself stays untouched
        // whatever the session writes.
        const QDir fixture(QStringLiteral(FIXTURE_DIR "/check_folders/errors"));
        for (const QString& name : fixture.entryList(QDir::Files))
            QVERIFY(QFile::copy(fixture.filePath(name), dir.filePath(name)));

        QProcess process;
        // Starts from the system's environment, so that PATH and the like still reach Neovim and
        // the server it starts.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"OSKEL_CHECK"_s, QStringLiteral(OSKEL_CHECK_BINARY));
        environment.insert(u"DATABASE"_s, dir.filePath(u"special_db.txt"_s));
        environment.insert(u"RESULT"_s, dir.filePath(u"result.json"_s));
        // Neovim's own state and the user's settings stay out of it.
        environment.insert(u"XDG_STATE_HOME"_s, dir.filePath(u"state"_s));
        environment.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
        process.setProcessEnvironment(environment);
        process.setProgram(neovim);
        // No user configuration is loaded and no swap file is made; the script runs once start-up
        // is over.
        process.setArguments({u"--headless"_s, u"--clean"_s, u"-u"_s, u"NONE"_s, u"-n"_s, u"-c"_s,
                              u"luafile "_s + QStringLiteral(NEOVIM_SESSION_SCRIPT)});
        // Standard error passes straight through to the test's own, while standard output is kept
        // for the failure text below.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        process.closeWriteChannel();
        // Also false when Neovim could not be started. The second wait lets the killed process end
        // before its temporary folder is removed.
        if (!process.waitForFinished(90000)) {
            process.kill();
            process.waitForFinished(10000);
            QFAIL("Neovim did not end");
        }
        QFile resultFile(dir.filePath(u"result.json"_s));
        QVERIFY2(resultFile.open(QIODevice::ReadOnly), process.readAllStandardOutput().constData());
        // Text that is not JSON gives an empty object here, which then fails at the first
        // comparison of diagnostics.
        const QJsonObject result = QJsonDocument::fromJson(resultFile.readAll()).object();
        QVERIFY2(!result.contains(u"failure"_s), qPrintable(result[u"failure"_s].toString()));

        // The locale the set-up names is Japanese: so are the messages. Neovim's severities
        // count from 1 (error), as the protocol's.
        QCOMPARE(
            shownLines(result[u"diagnostics"_s].toArray()),
            (QStringList{
                u"2:1-2:17 1 missing-return oskel_check: item 502 のイベント OnConsume が return で終わっていません"_s,
                u"5:1-5:16 1 missing-return oskel_check: item 501 のイベント OnAttack が return で終わっていません"_s,
                u"6:1-6:3 1 unbalanced-if oskel_check: if に対応する endif がありません"_s,
            }));
        // A missing key at any level gives an empty string, so an absent hover fails the
        // comparison.
        QCOMPARE(result[u"hover"_s][u"contents"_s][u"value"_s].toString(),
                 u"白ポーション (item_consume_db.txt)"_s);
        QStringList labels;
        for (const QJsonValue& item : result[u"completion"_s][u"items"_s].toArray())
            labels.append(item[u"label"_s].toString());
        // Only these two are asked for, so the list may hold other commands too.
        QVERIFY2(labels.contains(u"HealHP"_s) && labels.contains(u"HealSP"_s),
                 qPrintable(labels.join(u' ')));
        // The mended event's diagnostic is gone; the others moved down with the new line.
        QCOMPARE(
            shownLines(result[u"mended"_s].toArray()),
            (QStringList{
                u"6:1-6:16 1 missing-return oskel_check: item 501 のイベント OnAttack が return で終わっていません"_s,
                u"7:1-7:3 1 unbalanced-if oskel_check: if に対応する endif がありません"_s,
            }));
        QVERIFY(result[u"stopped"_s].toBool());
    }
};

EDITOR_TEST(NeovimClientTest)

#include "tst_language_server_unix.moc"
