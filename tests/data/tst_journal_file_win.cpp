#include "data/journal_file.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <windows.h>

using namespace Qt::StringLiterals;

// The journal's file on Windows: every spelling of one database's path meets one journal, and a
// journal held cannot be deleted or renamed by anyone else.
class JournalFileWinTest : public QObject {
    Q_OBJECT

private slots:
    void everySpellingMeetsOneJournal_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("another case") << u"FOLDER/Special_DB.TXT"_s;
        QTest::newRow("a detour") << u"folder/../folder/./special_db.txt"_s;
        QTest::newRow("backslashes") << u"folder\\special_db.txt"_s;
    }

    void everySpellingMeetsOneJournal()
    {
        QFETCH(QString, spelling);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
        const QString plain = dir.filePath(u"folder/special_db.txt"_s);
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString key = data::databaseKeyPath(plain);
        const QString other = data::databaseKeyPath(dir.path() + u'/' + spelling);
        QVERIFY2(data::sameDatabasePath(key, other), qPrintable(key + u" / "_s + other));
        QCOMPARE(data::journalFileName(other), data::journalFileName(key));
        // Another file is another journal.
        QVERIFY(data::journalFileName(data::databaseKeyPath(dir.filePath(u"other.txt"_s))) !=
                data::journalFileName(key));
    }

    // Held, the journal cannot lose its name to another program; this one still renames and
    // removes it through its own handle.
    void aHeldJournalKeepsItsName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.journal"_s);
        const QString moved = dir.filePath(u"b.journal"_s);
        data::JournalFile journal;
        QCOMPARE(journal.create(path), data::JournalFile::Open::Done);
        QVERIFY(journal.append("abc"));
        QVERIFY(!DeleteFileW(QDir::toNativeSeparators(path).toStdWString().c_str()));
        QVERIFY(!MoveFileExW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                             QDir::toNativeSeparators(moved).toStdWString().c_str(), 0));
        QVERIFY(!journal.hasLostName());
        // Over a file already there, as a new journal replaces the old one.
        QFile old(moved);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        QVERIFY(journal.rename(moved));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!journal.hasLostName());
        QVERIFY(journal.append("d"));
        QVERIFY(journal.remove());
        journal.close();
        QVERIFY(!QFileInfo::exists(moved));
    }

    void endingByNameRemovesIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"special_db-0.journal"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        QVERIFY(data::endJournalAt(path));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(data::endJournalAt(path));
    }
};
EDITOR_TEST(JournalFileWinTest)

#include "tst_journal_file_win.moc"
