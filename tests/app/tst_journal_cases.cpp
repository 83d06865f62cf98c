#include "app/file_times.h"
#include "app/journal_harness.h"
#include "support/test_registry.h"

using namespace Qt::StringLiterals;

namespace {

namespace journal = data::journal;

// What became of special_db.txt after the journal's last record.
enum class Change { None, WithAnOlderTime, AfterTheEdits };

QByteArray hashOf(const QByteArray& bytes)
{
    return data::ContentHasher::of(bytes);
}

// A journal of kLoaded as the editor writes it for `database`, in format `version`: `typed`
// inserted at the end one after another, and each save after the edits it holds (one of a text
// before the base first).
QByteArray journalOf(const QString& database, quint32 version, const QByteArrayList& typed,
                     const QList<journal::SaveNote>& saves)
{
    const data::FileIdentity loaded{
        .size = kLoaded.size(), .modifiedNs = 1, .fileId = "id"_ba, .hash = hashOf(kLoaded)};
    QByteArray bytes = journal::fileHeader() + journal::databaseRecord(database) +
                       journal::record(journal::RecordType::Identity, loaded.serialized()) +
                       journal::record(journal::RecordType::BaseCp932, kLoaded);
    bytes[8] = char(version);
    qint64 end = utf8Of(kLoaded).size();
    for (qsizetype edit = 0; edit <= typed.size(); ++edit) {
        for (const journal::SaveNote& save : saves)
            if (save.editsBefore == quint64(edit) ||
                (save.editsBefore == journal::SaveNote::kBeforeBase && edit == 0))
                bytes += journal::saveRecord(save);
        if (edit == typed.size())
            break;
        journal::appendInsert(bytes, end, typed[edit]);
        end += typed[edit].size();
    }
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(ui::MessageAnswer)
Q_DECLARE_METATYPE(journal::SaveNote)

// The journal's cases that hold on both platforms, in one process on the real original area:
// what the start-up question says and which answer it gives by default, and how large the
// journal may grow. Under Wine as on Linux.
class JournalCasesTest : public QObject, private JournalHarness {
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void questionSaysWhatHappened_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<ui::MessageAnswer>("defaultAnswer");
        const auto yes = ui::MessageAnswer::Yes;
        QTest::newRow("plain") << Change::None << false << QStringList{} << yes;
        // Another program wrote it, with a time from before the edits or after them: neither
        // the journal's base nor a save it recorded, which the times do not change. A Return
        // keeps the file.
        const QStringList neither = {u"この記録の後（"_s, u"）に保存または変更されています"_s,
                                     u"記録にある保存のどれとも違います"_s, u"記録の古い内容"_s};
        QTest::newRow("file changed, an older time")
            << Change::WithAnOlderTime << false << neither << ui::MessageAnswer::No;
        QTest::newRow("file changed after the edits")
            << Change::AfterTheEdits << false << neither << ui::MessageAnswer::No;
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
        const QByteArray before = areaText();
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
        // The journal goes on from the restored text (read once the editor has let it go: on
        // Windows no other program opens it while it is held).
        type("!");
        written();
        m_journal.reset();
        QCOMPARE(journal().text, m_area->utf8Text());
    }

    // The default answer follows what the file holds, against the journal's beginning and the
    // saves it recorded: "x" and "y" typed, the saves among them.
    void questionFollowsTheSavesRecorded_data()
    {
        QTest::addColumn<quint32>("version");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QList<journal::SaveNote>>("saves");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("says");
        QTest::addColumn<ui::MessageAnswer>("defaultAnswer");
        const auto yes = ui::MessageAnswer::Yes;
        const auto no = ui::MessageAnswer::No;
        const QByteArray x = kLoaded + "x";
        const QByteArray xy = kLoaded + "xy";
        const QByteArray other = "item 3\r\n"_ba;
        QTest::newRow("saved up to the first edit")
            << 2u << "xy"_ba << QList<journal::SaveNote>{{.editsBefore = 1, .hash = hashOf(x)}} << x
            << u"記録の途中までの内容が保存されています"_s << yes;
        // A character code page 932 lacks, saved as "?": the journal's text is not the file's,
        // but nothing in it is newer.
        QTest::newRow("saved after its last edit")
            << 2u << u"한"_s.toUtf8()
            << QList<journal::SaveNote>{{.editsBefore = 1, .hash = hashOf(kLoaded + "?")}}
            << kLoaded + "?" << u"この記録の最後までの内容が保存されています"_s << no;
        QTest::newRow("a save in place cut off")
            << 2u << "xy"_ba
            << QList<journal::SaveNote>{{.editsBefore = 1,
                                         .inPlace = true,
                                         .hash = hashOf(x),
                                         .oldHash = hashOf(kLoaded)}}
            << "xy" + kLoaded.sliced(1) << u"保存の途中で中断されたため"_s << yes;
        QTest::newRow("a save in place that wrote nothing")
            << 2u << "xy"_ba
            << QList<journal::SaveNote>{{.editsBefore = journal::SaveNote::kBeforeBase,
                                         .inPlace = true,
                                         .hash = hashOf(xy),
                                         .oldHash = hashOf(other)}}
            << other << QString() << yes;
        QTest::newRow("none of them, a save by rename recorded")
            << 2u << "xy"_ba << QList<journal::SaveNote>{{.editsBefore = 2, .hash = hashOf(xy)}}
            << other << u"他のプログラムによる変更"_s << no;
        // The first version knows no saves: as it decided, the file's time is older.
        QTest::newRow("first version, none of them")
            << 1u << "xy"_ba << QList<journal::SaveNote>{} << other
            << u"special_db.txt はその記録の後に変更されています"_s << yes;
        QTest::newRow("first version, the file is the beginning")
            << 1u << "xy"_ba << QList<journal::SaveNote>{} << kLoaded << QString() << yes;
    }

    void questionFollowsTheSavesRecorded()
    {
        QFETCH(quint32, version);
        QFETCH(QByteArray, typed);
        QFETCH(QList<journal::SaveNote>, saves);
        QFETCH(QByteArray, file);
        QFETCH(QString, says);
        QFETCH(ui::MessageAnswer, defaultAnswer);
        m_journal.reset();
        QByteArrayList keys;
        for (const QChar key : QString::fromUtf8(typed))
            keys += QString(key).toUtf8();
        const QByteArray left =
            journalOf(data::databaseKeyPath(databasePath()), version, keys, saves);
        writeFile(journalPath(), left);
        writeFile(databasePath(), file);
        // Before the journal's time: a first version's journal is then the newer.
        QVERIFY(setModifiedNs(databasePath(), modifiedNs(journalPath()) - 60'000'000'000));

        m_messages.answers = {ui::MessageAnswer::Yes};
        start();
        QCOMPARE(m_messages.shown.size(), 1);
        const ui::Message& question = m_messages.shown.first();
        QCOMPARE(question.title, u"復元確認"_s);
        QCOMPARE(question.defaultAnswer, defaultAnswer);
        const QStringList lines = question.prompt.split(u"\r\n"_s);
        if (says.isEmpty())
            QCOMPARE(lines.size(), 2);
        else
            QVERIFY2(question.prompt.contains(says), qPrintable(question.prompt));
        QCOMPARE(areaText(), data::readJournal(left).text);
    }

    // A journal that outlived a save (its folder full or read-only at that moment) is older than
    // the file: the question says when the file was saved, and its default, いいえ, keeps the
    // saved text; the journal is kept aside, not offered again.
    void aJournalOlderThanTheSavedFileIsRefusedByDefault()
    {
        type("xy");
        written();
        m_journal.reset();
        const QByteArray left = readFile(journalPath());
        const qint64 recordedAt = modifiedNs(journalPath());
        QVERIFY(!left.isEmpty());
        // Restored at the next start; then typed on and saved, past the journal's time even on
        // a coarse clock.
        m_messages.answers = {ui::MessageAnswer::Yes};
        start();
        QCOMPARE(areaText(), utf8Of(kLoaded) + "xy");
        QTest::qWait(20);
        type("z");
        QVERIFY(m_database->save(*m_area, m_messages));
        m_journal->saved();
        written();
        QVERIFY(!QFileInfo::exists(journalPath()));
        const QByteArray saved = readFile(databasePath());
        QCOMPARE(saved, kLoaded + "xyz");
        m_journal.reset();
        // The journal as the failed removal left it, with its own time.
        writeFile(journalPath(), left);
        QVERIFY(setModifiedNs(journalPath(), recordedAt));

        const QString savedAt = QDateTime::fromMSecsSinceEpoch(modifiedNs(databasePath()) / 1000000)
                                    .toString(u"yyyy/MM/dd HH:mm:ss"_s);

        m_messages.shown.clear();
        start();
        QCOMPARE(m_messages.shown.size(), 1);
        const ui::Message& question = m_messages.shown.first();
        QCOMPARE(question.title, u"復元確認"_s);
        QCOMPARE(question.defaultAnswer, ui::MessageAnswer::No);
        QVERIFY2(question.prompt.contains(u"special_db.txt はこの記録の後（"_s + savedAt +
                                          u"）に保存または変更されています"_s),
                 qPrintable(question.prompt));
        QCOMPARE(areaText(), utf8Of(saved));
        QVERIFY(!m_area->isModified());
        QVERIFY(!QFileInfo::exists(journalPath()));
        QVERIFY(m_database->save(*m_area, m_messages));
        QCOMPARE(readFile(databasePath()), saved);
        m_journal.reset();
        const QStringList aside =
            QDir(QFileInfo(journalPath()).path()).entryList({u"*.journal"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(QFileInfo(journalPath()).path() + u'/' + aside.first()), left);

        m_messages.shown.clear();
        start();
        QCOMPARE(m_messages.shown.size(), 0);
    }

    // The save's worker copies the text while the user may already be typing: the file holds
    // the text of the Ctrl+W; the area, and the journal begun after the save, hold the edits made
    // meanwhile as well, the journal as the save's own copy followed by those edits. Without
    // edits meanwhile the journal ends, and the next key begins one from the text saved.
    void editsDuringASaveFollowTheTextSaved_data()
    {
        QTest::addColumn<qsizetype>("pasted");
        QTest::addColumn<int>("edits");
        QTest::newRow("none meanwhile") << qsizetype(0) << 0;
        QTest::newRow("typed at once") << qsizetype(0) << 1;
        QTest::newRow("typed, then a removal at the start") << qsizetype(0) << 2;
        QTest::newRow("typed into a copy of 8 MB") << qsizetype(8 << 20) << 2;
    }

    void editsDuringASaveFollowTheTextSaved()
    {
        QFETCH(qsizetype, pasted);
        QFETCH(int, edits);
        QByteArray paste = QByteArray("\titem pasted\r\n").repeated(pasted / 14 + 1);
        paste.truncate(pasted);
        type(paste + "a");
        written();
        const QByteArray taken = areaText();
        m_database->setSaveListener(m_journal.get());
        std::optional<bool> ended;
        QByteArray given;
        m_database->startSave(*m_area, m_messages, [&](bool written) {
            given = m_database->takeWrittenText();
            if (written)
                m_journal->saved(given);
            else
                m_journal->saveFailed();
            ended = written;
        });
        QByteArray expected = taken;
        if (edits >= 1) {
            type("typed");
            expected += "typed";
        }
        if (edits >= 2) {
            m_widget->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 0UL, 2L);
            QCoreApplication::sendPostedEvents();
            expected.remove(0, 2);
        }
        QVERIFY(QTest::qWaitFor([&] { return ended.has_value(); }, 20000));
        m_database->setSaveListener(nullptr);
        QVERIFY(*ended);
        QCOMPARE(given, taken);
        QCOMPARE(areaText(), expected);
        QCOMPARE(readFile(databasePath()), data::encodeCp932FromUtf8(taken).bytes);
        QCOMPARE(m_area->isModified(), edits > 0);
        written();
        if (edits == 0) {
            QVERIFY(!QFileInfo::exists(journalPath()));
            type("z");
            expected += "z";
            written();
        }
        // Closed first: Windows lets no other program read a journal its writer holds open.
        m_journal.reset();
        const data::RecoveredJournal recovered = journal();
        QCOMPARE(recovered.state, data::RecoveredJournal::State::Complete);
        QCOMPARE(recovered.text, expected);
        QCOMPARE(recovered.edits, qMax(edits, 1));
    }

    // Keys typed, the editor killed, はい at the next start and the save at once, as Ctrl+W runs
    // it (on the worker, the journal told of its steps), with or without a key after the
    // restore, the program folder where it was or moved: the saved file holds the keys, and no
    // journal of the database is left, neither the restored one nor its successor.
    void noJournalOutlivesTheSaveOfARestore_data()
    {
        QTest::addColumn<QByteArray>("typedAfter");
        QTest::addColumn<bool>("moved");
        QTest::newRow("saved as restored") << QByteArray() << false;
        QTest::newRow("a key after the restore") << "w"_ba << false;
        QTest::newRow("the program folder moved") << QByteArray() << true;
        QTest::newRow("moved, a key after the restore") << "w"_ba << true;
    }

    void noJournalOutlivesTheSaveOfARestore()
    {
        QFETCH(QByteArray, typedAfter);
        QFETCH(bool, moved);
        type("xy");
        written();
        m_journal.reset();
        // The same file under another folder, as a rename of the program folder leaves it.
        QTemporaryDir other;
        if (moved) {
            QVERIFY(QFile::rename(databasePath(), other.filePath(u"special_db.txt"_s)));
            m_folder->swap(other);
        }
        m_messages.answers = {ui::MessageAnswer::Yes};
        start();
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(areaText(), utf8Of(kLoaded) + "xy");
        type(typedAfter);
        m_database->setSaveListener(m_journal.get());
        // Also when a check fails: the journal goes before the database does.
        const auto detach = qScopeGuard([this] {
            m_database->waitForWorker();
            m_database->setSaveListener(nullptr);
        });
        std::optional<bool> saved;
        m_database->startSave(*m_area, m_messages, [&](bool ended) {
            saved = ended;
            if (ended)
                m_journal->saved(m_database->takeWrittenText());
            else
                m_journal->saveFailed();
        });
        QVERIFY(QTest::qWaitFor([&] { return saved.has_value(); }, 20000));
        QVERIFY(*saved);
        written();
        QCOMPARE(readFile(databasePath()), kLoaded + "xy" + typedAfter);
        const QString folder = QFileInfo(journalPath()).path();
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.filter(u".lock"_s).size() == left.size(), qPrintable(left.join(u' ')));
        QCOMPARE(m_messages.shown.size(), 1);
    }

    // A large paste undone and redone over and over: past four times the text and 16 MB the
    // writer starts again from the text, so the journal never passes that by more than one
    // batch (the paste), and a restore afterwards gives the text as it was.
    void theJournalStaysBounded()
    {
        constexpr qsizetype kPaste = 1 << 20;
        QByteArray pasted = QByteArray("pasted line\r\n").repeated(kPaste / 13 + 1);
        pasted.truncate(kPaste);
        type(pasted);
        written();
        qint64 largest = 0;
        qint64 last = 0;
        int renewed = 0;
        const auto look = [&] {
            const qint64 size = QFileInfo(journalPath()).size();
            largest = qMax(largest, size);
            if (size < last)
                ++renewed;
            last = size;
        };
        // 16 MB and four texts, a megabyte a redo: started again about every 20 rounds.
        for (int i = 0; i < 64; ++i) {
            m_widget->undo();
            QCoreApplication::sendPostedEvents();
            written();
            look();
            m_widget->redo();
            QCoreApplication::sendPostedEvents();
            written();
            look();
        }
        type("z");
        written();
        look();
        QVERIFY(m_messages.shown.isEmpty());
        qInfo("largest journal: %lld bytes, for a text of %lld bytes, started again %d times",
              largest, qint64(m_area->utf8Text().size()), renewed);
        QVERIFY2(renewed >= 2, qPrintable(QString::number(renewed)));
        const qint64 text = kLoaded.size() + kPaste;
        QVERIFY(largest <= 4 * text + (16 << 20) + 2 * kPaste);
        const QByteArray before = areaText();
        QCOMPARE(before, utf8Of(kLoaded) + pasted + "z");

        m_journal.reset();
        m_messages.answers = {ui::MessageAnswer::Yes};
        start();
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(areaText(), before);
        QVERIFY(m_database->save(*m_area, m_messages));
        QCOMPARE(readFile(databasePath()), kLoaded + pasted + "z");
    }
};
EDITOR_TEST(JournalCasesTest)

#include "tst_journal_cases.moc"
