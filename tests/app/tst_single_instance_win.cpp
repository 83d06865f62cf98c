// Windows only: one program file spelt in the many ways Windows allows meets one first copy.
// Under Wine a second drive letter for the temporary folder comes from the Wine stage, which
// names it in OSKEL_SECOND_DRIVE.

#include "app/single_instance.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <windows.h>

using namespace Qt::StringLiterals;

// Both tests share m_folder and m_program, and only the data function of the first test creates
// the program file and records its path. Qt Test runs the slots in declaration order, so the
// second test relies on the first one having been set up.
class SingleInstanceWinTest : public QObject {
    Q_OBJECT

private slots:
    void everySpellingOfTheFileMeetsOneInstance_data()
    {
        QTest::addColumn<QString>("spelling");
        QVERIFY(m_folder.isValid());
        const QString program = QDir::toNativeSeparators(m_folder.filePath(u"OskelEditor.exe"_s));
        QFile file(program);
        // Opening for writing creates an empty file; it has to exist on disk for the short name
        // lookup and the QFile::exists check to work.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        m_program = program;

        QTest::newRow("upper case") << program.toUpper();
        QTest::newRow("lower case") << program.toLower();
        QTest::newRow("forward slashes") << QDir::fromNativeSeparators(program);
        QTest::newRow("a dot folder")
            << QDir::toNativeSeparators(m_folder.path() + u"/./OSKELEDITOR.EXE"_s);
        wchar_t shortName[MAX_PATH];
        const DWORD length =
            ::GetShortPathNameW(reinterpret_cast<LPCWSTR>(program.utf16()), shortName, MAX_PATH);
        // A result of 0 means failure and one not below MAX_PATH means the buffer was too small,
        // so either way the row is left out.
        if (length > 0 && length < MAX_PATH)
            QTest::newRow("short name") << QString::fromWCharArray(shortName, int(length));
        const QString drive = qEnvironmentVariable("OSKEL_SECOND_DRIVE");
        const QString temp = QDir::toNativeSeparators(QDir::tempPath());
        // With the temporary folder at C:\Temp and X: as the drive, C:\Temp\a\OskelEditor.exe
        // becomes X:\a\OskelEditor.exe.
        if (!drive.isEmpty() && program.startsWith(temp, Qt::CaseInsensitive))
            QTest::newRow("another drive letter") << drive + program.mid(temp.size());
    }
    void everySpellingOfTheFileMeetsOneInstance()
    {
        QFETCH(QString, spelling);
        QVERIFY2(QFile::exists(spelling), qPrintable(spelling));
        // This object stays in scope to the end of the test, so its claim is still held when the
        // second one tries.
        app::SingleInstance first(m_program);
        QVERIFY(first.claim());
        app::SingleInstance second(spelling);
        QVERIFY(!second.claim());
        QCOMPARE(second.socketPath(), first.socketPath());
    }

    void anotherFileOfTheSameNameIsAnotherProgram()
    {
        QTemporaryDir other;
        const QString copy = other.filePath(u"OskelEditor.exe"_s);
        QVERIFY(QFile::copy(m_program, copy));
        app::SingleInstance first(m_program);
        QVERIFY(first.claim());
        app::SingleInstance there(copy);
        QVERIFY(there.claim());
    }

private:
    QTemporaryDir m_folder;
    QString m_program;
};

EDITOR_TEST(SingleInstanceWinTest)

#include "tst_single_instance_win.moc"
