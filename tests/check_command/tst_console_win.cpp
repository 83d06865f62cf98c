// What a user sees of oskel_check.exe in a console window, read back from the console itself
// (console/console_reader_win.cpp): its Japanese as characters, whatever the console's code
// page. Redirected to a file or a pipe it writes that code page, as the other cases read it.

#include "support/test_registry.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

class OskelCheckConsoleTest : public QObject {
    Q_OBJECT

private slots:
    void japaneseReadsRightInAConsole_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("findings")
            << QStringList()
            << QStringList{
                   u"special_db.txt:3:2: error: missing-return: item 502 のイベント OnConsume が return で終わっていません"_s,
                   u"special_db.txt:6:2: error: missing-return: item 501 のイベント OnAttack が return で終わっていません"_s,
                   u"special_db.txt:7:2: error: unbalanced-if: if に対応する endif がありません"_s,
                   u"エラー 3 件、警告 0 件、情報 0 件"_s,
                   u"exit 1"_s,
               };
        // Characters that no Japanese code page has reach the console too.
        QTest::newRow("a folder named in several scripts")
            << QStringList{u"--english"_s}
            << QStringList{
                   u"oskel_check: there is no folder %1"_s,
               };
    }
    void japaneseReadsRightInAConsole()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, shown);
        QString folder = QStringLiteral(FIXTURE_DIR "/check_folders/errors");
        QTemporaryDir parent;
        if (shown.size() == 1) {
            folder = parent.path() + u"/データ Ωμέγα €"_s;
            shown[0] = shown[0].arg(QDir::toNativeSeparators(folder));
        } else {
            // The findings name the file as the folder was given.
            for (QString& line : shown)
                if (line.startsWith(u"special_db.txt:"_s))
                    line.prepend(QDir::toNativeSeparators(folder + u'/'));
        }
        QProcess reader;
        reader.setProgram(QStringLiteral(CONSOLE_READER_BINARY));
        reader.setArguments(QStringList{QDir::toNativeSeparators(OSKEL_CHECK_BINARY)} + options +
                            QStringList{QDir::toNativeSeparators(folder)});
        reader.start();
        reader.closeWriteChannel();
        QVERIFY2(reader.waitForFinished(90000), qPrintable(reader.errorString()));
        QCOMPARE(reader.exitCode(), 0);
        QStringList lines =
            QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        if (shown.size() == 1) {
            // The start-up message of the missing database follows; the folder's line is first.
            QVERIFY2(lines.size() > 1, qUtf8Printable(lines.join(u'\n')));
            QCOMPARE(lines.last(), u"exit 2"_s);
            lines = lines.first(1);
        }
        QCOMPARE(lines, shown);
    }
};

EDITOR_TEST(OskelCheckConsoleTest)

#include "tst_console_win.moc"
