#include "app/database_file.h"
#include "app/file_times.h"
#include "app/journal.h"
#include "app/test_files.h"
#include "data/cp932.h"
#include "data/file_identity.h"
#include "data/journal_file.h"
#include "data/journal_format.h"
#include "qtui/scintilla_original_area.h"
#include "support/scripted_message_boxes.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// "item 1" and a Japanese comment in code page 932, with a kept byte (a lone 0x82).
const QByteArray kLoaded = "// \x8C\x95\x82\xA0\r\nitem 1\r\n\t\x82\r\nreturn\r\n"_ba;

QByteArray utf8Of(const QByteArray& cp932)
{
    QByteArray utf8;
    data::decodeCp932ToUtf8(cp932, utf8);
    return utf8;
}

// What became of special_db.txt after the journal's last record.
enum class Change { None, WithAnOlderTime, AfterTheEdits };

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(ui::MessageAnswer)

// The journal in one process, on the real original area: what its base is, what the start-up
// question says, and when it ends. The killed editor is tests/faults/tst_journal_unix.cpp. Linux
// only: the journals' folder is put under the test's own by XDG_STATE_HOME.
class JournalTest : public QObject {
    Q_OBJECT

private:
    std::optional<QTemporaryDir> m_state;
    std::optional<QTemporaryDir> m_folder;
    std::unique_ptr<QsciScintilla> m_widget;
    std::unique_ptr<qtui::ScintillaOriginalArea> m_area;
    std::optional<app::DatabaseFile> m_database;
    ScriptedMessageBoxes m_messages;
    std::unique_ptr<app::Journal> m_journal;

    QString databasePath() const { return m_folder->filePath(u"special_db.txt"_s); }
    QString journalPath() const
    {
        return m_state->filePath(u"oskel-editor/journals/"_s) +
               data::journalFileName(QFileInfo(databasePath()).canonicalFilePath());
    }
    data::RecoveredJournal journal() const { return data::readJournal(readFile(journalPath())); }

    // Start-up as the program runs it: the load, then the journal.
    void start(bool active = true)
    {
        m_journal.reset();
        m_area.reset();
        m_widget = std::make_unique<QsciScintilla>();
        m_area = std::make_unique<qtui::ScintillaOriginalArea>(m_widget.get());
        m_database.emplace(m_folder->path());
        QCOMPARE(m_database->load(*m_area), std::nullopt);
        m_journal = std::make_unique<app::Journal>(m_folder->path(), *m_area, m_messages,
                                                   [this] { return m_database->lastIdentity(); });
        m_journal->startUp();
        QCOMPARE(m_journal->isActive(), active);
    }

    void type(const QByteArray& utf8)
    {
        m_widget->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        m_widget->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<uintptr_t>(utf8.size()),
                                utf8.constData());
        // What the window's own event loop would run next: the area's report of the insert.
        QCoreApplication::sendPostedEvents();
    }

    // Everything on the disk, including a base the writer had to ask the window thread for.
    void written()
    {
        for (int i = 0; i < 3; ++i) {
            m_journal->waitUntilWritten();
            QCoreApplication::sendPostedEvents();
        }
    }

private slots:
    void init()
    {
        m_state.emplace();
        m_folder.emplace();
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
        m_messages.shown.clear();
        m_messages.answers.clear();
        writeFile(databasePath(), kLoaded);
        start();
    }

    void cleanup()
    {
        m_journal.reset();
        m_area.reset();
        m_widget.reset();
    }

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

    void questionSaysWhatHappened_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<ui::MessageAnswer>("defaultAnswer");
        const auto yes = ui::MessageAnswer::Yes;
        QTest::newRow("plain") << Change::None << false << QStringList{} << yes;
        // Another program wrote it, keeping a time from before the edits.
        QTest::newRow("file changed, an older time")
            << Change::WithAnOlderTime << false
            << QStringList{u"special_db.txt はその記録の後に変更されています"_s} << yes;
        // Saved after the last record: the journal's text is the older one.
        QTest::newRow("file saved after the edits")
            << Change::AfterTheEdits << false
            << QStringList{u"この記録の後（"_s, u"）に保存または変更されています"_s,
                           u"記録の古い内容"_s}
            << ui::MessageAnswer::No;
        QTest::newRow("cut short")
            << Change::None << true << QStringList{u"読めた所までを復元します"_s} << yes;
    }

    // Yes restores the text exactly, as a modified text with no undo back past it.
    void questionSaysWhatHappened()
    {
        QFETCH(Change, change);
        QFETCH(bool, cut);
        QFETCH(QStringList, says);
        QFETCH(ui::MessageAnswer, defaultAnswer);
        type("xy");
        type("z");
        written();
        // A copy: the area hands out its buffer as it lies.
        const QByteArray before =
            QByteArray(m_area->utf8Text().constData(), m_area->utf8Text().size());
        m_journal.reset();
        if (cut) {
            QFile file(journalPath());
            QVERIFY(file.resize(file.size() - 1));
        }
        const qint64 loadedAt = modifiedNs(databasePath());
        if (change != Change::None) {
            // Past the journal's time even on a coarse clock.
            QTest::qWait(20);
            writeFile(databasePath(), "item 3\r\n"_ba);
        }
        if (change == Change::WithAnOlderTime)
            QVERIFY(setModifiedNs(databasePath(), loadedAt));

        m_messages.answers = {ui::MessageAnswer::Yes};
        start();
        QCOMPARE(m_messages.shown.size(), 1);
        const ui::Message& question = m_messages.shown.first();
        QCOMPARE(question.title, u"復元確認"_s);
        QCOMPARE(question.icon, ui::MessageIcon::Question);
        QCOMPARE(question.buttons, ui::MessageButtons::YesNo);
        QCOMPARE(question.defaultAnswer, defaultAnswer);
        QVERIFY(question.prompt.startsWith(
            u"前回エディタが終了した時、オリジナルエリアの編集内容が保存されていませんでした"_s));
        QVERIFY(question.prompt.endsWith(u"保存されていなかった編集内容を復元しますか？"_s));
        for (const QString& line : says)
            QVERIFY2(question.prompt.contains(line), qPrintable(question.prompt));
        QCOMPARE(question.prompt.contains(u"変更されています"_s), change != Change::None);

        QCOMPARE(m_area->utf8Text(), cut ? before.chopped(1) : before);
        QVERIFY(m_area->isModified());
        QVERIFY(!m_widget->isUndoAvailable());
        // The journal goes on from the restored text.
        type("!");
        written();
        QCOMPARE(journal().text, m_area->utf8Text());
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
        QDir(m_state->filePath(u"oskel-editor"_s)).removeRecursively();
        const QString path = m_state->filePath(folder);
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
