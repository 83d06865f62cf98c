#include "check_command/check_run.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Where scripts/install-sarif-validator.sh put the validator's packages.
QString validatorFolder()
{
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME", QDir::homePath() + u"/.cache"_s);
    return cache + u"/oskel-editor/sarif-validator"_s;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

// The SARIF logs are checked by a real validator against SARIF 2.1.0's published JSON schema
// (from an npm package, not written here). Linux only: the validator runs on Node.js.
class SarifValidTest : public QObject {
    Q_OBJECT

private slots:
    // Every fixture's log in both languages, folded notes, and each form a file's URI takes
    // (relative with spaces, "%" and Japanese, or a colon; absolute; no folder), in one run of the
    // validator; a log spoilt on purpose is refused, so that a validator that passes everything
    // fails here.
    void logsMatchThePublishedSchema()
    {
        const QString node = QStandardPaths::findExecutable(u"node"_s);
        QVERIFY2(!node.isEmpty(), "no node: run bash scripts/install-sarif-validator.sh");
        QTemporaryDir logs;
        QTemporaryDir work;
        QVERIFY(logs.isValid() && work.isValid());
        QStringList files;
        const auto log = [&](const QString& name, const QStringList& arguments,
                             const QString& workingFolder = QString()) {
            const CheckRun run =
                runCheck(QStringList{u"--format=sarif"_s} + arguments, workingFolder);
            const QString path = logs.filePath(name + u".sarif"_s);
            files.append(path);
            return run.status >= 0 && run.status <= 1 && writeFile(path, run.out);
        };
        for (const char* fixture : {"clean", "errors", "warnings", "formats"}) {
            QVERIFY(log(QLatin1StringView(fixture), {checkFolder(fixture)}));
            QVERIFY(
                log(QLatin1StringView(fixture) + u"-en"_s, {u"--english"_s, checkFolder(fixture)}));
        }
        const QString named = u"ゲーム データ/50% 完成"_s;
        QVERIFY(copyCheckFolder("formats", work.path(), named));
        QVERIFY(log(u"relative"_s, {named}, work.path()));
        QVERIFY(log(u"current-folder"_s, {}, QDir(work.path()).filePath(named)));
        // A colon in the first segment, which would read as a URI's scheme.
        QVERIFY(copyCheckFolder("errors", work.path(), u"a:b"_s));
        QVERIFY(log(u"colon"_s, {u"a:b"_s}, work.path()));
        QVERIFY(copyCheckFolder("clean", work.path(), u"folded"_s));
        QByteArray unknown;
        for (int item = 0; item < 103; ++item)
            unknown += "item " + QByteArray::number(9000 + item) +
                       "\r\n\tevent OnAttack:\r\n\tHealHP 1\r\nreturn\r\n";
        QVERIFY(writeFile(work.filePath(u"folded/special_db.txt"_s), unknown));
        QVERIFY(log(u"folded"_s, {u"folded"_s}, work.path()));

        QFile errors(logs.filePath(u"errors.sarif"_s));
        QVERIFY(errors.open(QIODevice::ReadOnly));
        const QByteArray spoilt =
            errors.readAll().replace("\"level\": \"error\"", "\"level\": \"fatal\"");
        const QString spoiltPath = logs.filePath(u"spoilt.sarif"_s);
        QVERIFY(writeFile(spoiltPath, spoilt));

        QProcess validator;
        validator.start(node, QStringList{QStringLiteral(SARIF_VALIDATOR), validatorFolder()} +
                                  files + QStringList{spoiltPath});
        QVERIFY(validator.waitForFinished(60000));
        const QByteArray said =
            validator.readAllStandardOutput() + validator.readAllStandardError();
        QVERIFY2(validator.exitStatus() == QProcess::NormalExit && validator.exitCode() == 1,
                 said.constData());
        QStringList expected;
        for (const QString& file : files)
            expected.append(u"ok "_s + file);
        QStringList lines = QString::fromUtf8(said).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() == files.size() + 1 &&
                     lines.last().startsWith(u"invalid "_s + spoiltPath + u": "_s),
                 said.constData());
        lines.removeLast();
        QCOMPARE(lines, expected);
    }
};

EDITOR_TEST(SarifValidTest)

#include "tst_sarif_valid_unix.moc"
