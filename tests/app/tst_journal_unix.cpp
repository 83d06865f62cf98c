#include "app/journal_harness.h"
#include "support/test_registry.h"

using namespace Qt::StringLiterals;

// The journal in one process, on the real original area: what its base is, when it ends, what
// is said of a damaged journal and of its folders. Linux only: its folders are made a file or a
// link to another folder (on Windows a link is a shortcut file, and other folders' rights are
// the profile's). The cases that run on both platforms are tests/app/tst_journal_cases.cpp; the
// killed editor is tests/faults/tst_journal_unix.cpp.
class JournalTest : public QObject, private JournalHarness {
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // After a load the file's own bytes are the base; after a save, the area's text.
    void baseIsTheLoadedFileOrTheSavedText()
    {
        QVERIFY(!QFileInfo::exists(journalPath()));
        type("a");
        written();
        QVERIFY(readFile(journalPath()).contains(kLoaded));
        QCOMPARE(journal().text, utf8Of(kLoaded) + "a");

        QVERIFY(m_database->save(*m_area, m_messages));
        m_journal->saved();
        written();
        QVERIFY(!QFileInfo::exists(journalPath()));
        type(u"攻撃"_s.toUtf8());
        written();
        QCOMPARE(journal().state, data::RecoveredJournal::State::Complete);
        QCOMPARE(journal().text, m_area->utf8Text());
        QCOMPARE(journal().edits, 1);
    }

    // Changed on disk between the load and the first key: the file no longer holds the loaded
    // text, so the area's text becomes the base.
    void fileChangedBeforeTheFirstKey()
    {
        writeFile(databasePath(), "item 2\r\n"_ba);
        type("a");
        type("b");
        written();
        const data::RecoveredJournal recovered = journal();
        QCOMPARE(recovered.state, data::RecoveredJournal::State::Complete);
        QCOMPARE(recovered.text, utf8Of(kLoaded) + "ab");
        QVERIFY(!readFile(journalPath()).contains(kLoaded));
    }

    // Edits that came to nothing are nothing to ask about.
    void journalOfNoChangeIsDroppedQuietly()
    {
        type("a");
        m_widget->undo();
        QCoreApplication::sendPostedEvents();
        written();
        QVERIFY(QFileInfo::exists(journalPath()));
        m_journal.reset();
        start();
        QCOMPARE(m_messages.shown.size(), 0);
        QVERIFY(!QFileInfo::exists(journalPath()));
    }

    void damagedJournalIsKeptAsideAndSaid_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QByteArray otherVersion = data::journal::fileHeader();
        otherVersion[8] = 9;
        QTest::newRow("other version") << otherVersion << u"別の版のエディタ"_s;
        QTest::newRow("garbage") << "not a journal"_ba << u"壊れている"_s;
    }

    void damagedJournalIsKeptAsideAndSaid()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        m_journal.reset();
        writeFile(journalPath(), bytes);
        start();
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown.first().buttons, ui::MessageButtons::Ok);
        QVERIFY(m_messages.shown.first().prompt.contains(says));
        QCOMPARE(m_area->utf8Text(), utf8Of(kLoaded));
        QVERIFY(!QFileInfo::exists(journalPath()));
        const QStringList aside =
            QDir(QFileInfo(journalPath()).path()).entryList({u"*.journal"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(QFileInfo(journalPath()).path() + u'/' + aside.first()), bytes);
    }

    // Closing with "いいえ" drops the edits and their journal; a save that fails keeps it.
    void endsOnlyWhereTheEditsAreSafeOrDropped()
    {
        type("a");
        written();
        QVERIFY(QFile::remove(databasePath()));
        QVERIFY(QDir().mkdir(databasePath()));
        // Yes to overwriting what is now there; then the write itself fails.
        m_messages.answers = {ui::MessageAnswer::Yes};
        QVERIFY(!m_database->save(*m_area, m_messages));
        QCOMPARE(m_messages.shown.last().title, u"保存エラー"_s);
        written();
        QCOMPARE(journal().text, m_area->utf8Text());

        m_journal->discard();
        written();
        QVERIFY(!QFileInfo::exists(journalPath()));
    }

    // The message names the folder at fault, and why.
    void folderMessagesNameTheFolderAtFault_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("why");
        QTest::newRow("the editor's folder a file")
            << u"oskel-editor"_s << false << u"はフォルダではないため使えません"_s;
        QTest::newRow("the journals folder a file")
            << u"oskel-editor/journals"_s << false << u"はフォルダではないため使えません"_s;
        QTest::newRow("the editor's folder a link")
            << u"oskel-editor"_s << true << u"はリンクになっているため使えません"_s;
    }

    void folderMessagesNameTheFolderAtFault()
    {
        QFETCH(QString, folder);
        QFETCH(bool, link);
        QFETCH(QString, why);
        m_journal.reset();
        QDir(m_stateRoot + u"/oskel-editor"_s).removeRecursively();
        const QString path = m_stateRoot + u'/' + folder;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QTemporaryDir elsewhere;
        if (link)
            QVERIFY(QFile::link(elsewhere.path(), path));
        else
            writeFile(path, "x");
        m_messages.shown.clear();
        start(false);
        QTRY_COMPARE(m_messages.shown.size(), 1);
        QVERIFY2(m_messages.shown.first().prompt.contains(u"フォルダ "_s + path + u" "_s + why),
                 qPrintable(m_messages.shown.first().prompt));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }
};
EDITOR_TEST(JournalTest)

#include "tst_journal_unix.moc"
