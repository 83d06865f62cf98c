/*
 * Checks that a save asks before it overwrites a file that another program changed since the load.
 * Before each case a file is loaded and the area edited; a test may then change the file from
 * outside, save with scripted answers, and compare the questions shown, the bytes on disk and the
 * area's modified flag. A load or a successful save sets the state that the next save compares the
 * disk with, so an outside change has to come after it to be noticed.
 */
#include "app/database_file.h"
#include "app/file_times.h"
#include "app/test_files.h"
#include "support/memory_original_area.h"
#include "support/scripted_message_boxes.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

// What another program does to special_db.txt between the load and the save.
enum class Change {
    None,
    SameBytesOtherTime,
    OtherBytesSameSizeAndTime,
    OtherSize,
    ReplacedByAnotherFile,
    Deleted,
};

// 14 bytes, the same length as the text that OtherBytesSameSizeAndTime puts in its place.
const QByteArray kLoaded = "item 1\r\n\told\r\n"_ba;
// The loaded text and the line that init() appends: what the file holds after a save that went
// through.
const QByteArray kSaved = "item 1\r\n\told\r\n\tnew\r\n"_ba;

ui::Message overwriteQuestion()
{
    return {
        .prompt = u"special_db.txt は読み込んだ後に他のプログラムによって変更されています\r\n"
                  u"オリジナルエリアの内容で上書きしますか？"_s,
        .title = u"上書き確認"_s,
        .icon = ui::MessageIcon::Exclamation,
        .buttons = ui::MessageButtons::YesNo,
        .defaultAnswer = ui::MessageAnswer::No,
    };
}

// Compared field by field, so that a failure shows which field differs.
void compareMessage(const ui::Message& shown, const ui::Message& expected)
{
    QCOMPARE(shown.title, expected.title);
    QCOMPARE(shown.prompt, expected.prompt);
    QCOMPARE(shown.icon, expected.icon);
    QCOMPARE(shown.buttons, expected.buttons);
    QCOMPARE(shown.defaultAnswer, expected.defaultAnswer);
}

} // namespace

class OverwriteCheckTest : public QObject {
    Q_OBJECT

    bool saveOnWorker()
    {
        std::optional<bool> written;
        m_database->startSave(*m_area, *m_messages, [&written](bool ended) { written = ended; });
        // The wait runs this thread's event loop, which the save needs for its questions and its
        // end. It gives up after 20 seconds, and *written is read only once it holds a value.
        return QTest::qWaitFor([&written] { return written.has_value(); }, 20000) && *written &&
               !m_database->isSaving();
    }

private slots:
    // Qt Test runs this before every data row, so each row gets a new folder, area and database.
    // The order counts: the file gets its bytes and its time before the load, which records them,
    // and the edit comes last, so that the area is modified when the test saves.
    void init()
    {
        m_folder.emplace();
        m_path = m_folder->filePath(u"special_db.txt"_s);
        m_area.emplace();
        m_messages.emplace();
        m_database.emplace(m_folder->path());
        writeFile(m_path, kLoaded);
        // A time well in the past, so that any rewrite by the test gets another one.
        QVERIFY(setModifiedNs(m_path, 1'700'000'000'123'456'700));
        QCOMPARE(m_database->load(*m_area), std::nullopt);
        m_area->append(u"\tnew\r\n"_s);
    }

    void asksBeforeOverwritingAnOutsideChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<ui::MessageAnswer>("answer");
        struct Row {
            const char* name;
            Change change;
            bool asks;
        };
        const Row rows[] = {
            {"nothing changed", Change::None, false},
            {"same bytes, another time", Change::SameBytesOtherTime, true},
            // The hash alone tells this one: size, time and file are those that were read.
            {"other bytes, same size and time", Change::OtherBytesSameSizeAndTime, true},
            {"other size", Change::OtherSize, true},
            {"replaced by another file of the same bytes and time", Change::ReplacedByAnotherFile,
             true},
            {"deleted", Change::Deleted, false},
        };
        // A change that asks becomes two rows, one for each answer; the others need one. Four of
        // the six changes ask, which makes ten rows.
        for (const Row& row : rows) {
            if (!row.asks) {
                QTest::newRow(row.name) << row.change << false << ui::MessageAnswer::Yes;
                continue;
            }
            QTest::addRow("%s, yes", row.name) << row.change << true << ui::MessageAnswer::Yes;
            QTest::addRow("%s, no", row.name) << row.change << true << ui::MessageAnswer::No;
        }
    }

    void asksBeforeOverwritingAnOutsideChange()
    {
        QFETCH(Change, change);
        QFETCH(bool, asks);
        QFETCH(ui::MessageAnswer, answer);
        const qint64 loadedTime = modifiedNs(m_path);
        // Follows what the other program leaves in the file, for the rows where No must keep
        // exactly those bytes.
        QByteArray outside = kLoaded;
        switch (change) {
        case Change::None:
            break;
        case Change::SameBytesOtherTime:
            writeFile(m_path, kLoaded);
            // Two seconds later, in nanoseconds, so that the time differs while the bytes and the
            // size do not.
            QVERIFY(setModifiedNs(m_path, loadedTime + 2'000'000'000));
            break;
        case Change::OtherBytesSameSizeAndTime:
            outside = "item 2\r\n\tOLD\r\n"_ba;
            writeFile(m_path, outside);
            // Puts the loaded time back, since the write has just changed it; without this the
            // time would give the change away.
            QVERIFY(setModifiedNs(m_path, loadedTime));
            break;
        case Change::OtherSize:
            outside = kLoaded + "\tmore\r\n"_ba;
            writeFile(m_path, outside);
            break;
        case Change::ReplacedByAnotherFile: {
            const QString other = m_folder->filePath(u"checked_out.txt"_s);
            writeFile(other, kLoaded);
            // The copy gets the loaded time too, so that only the file itself is another one.
            QVERIFY(setModifiedNs(other, loadedTime));
            std::error_code error;
            // This rename replaces a file that is already there, which QFile::rename refuses to
            // do. The moved file keeps its own identity, bytes and time.
            std::filesystem::rename(other.toStdWString(), m_path.toStdWString(), error);
            QVERIFY2(!error, error.message().c_str());
            break;
        }
        case Change::Deleted:
            // With no file left there is nothing to overwrite, so the save writes a new one
            // without asking.
            QVERIFY(QFile::remove(m_path));
            break;
        }
        m_messages->answers = {answer};

        const bool saved = m_database->save(*m_area, *m_messages);
        QCOMPARE(m_messages->shown.size(), asks ? 1 : 0);
        if (asks)
            compareMessage(m_messages->shown.first(), overwriteQuestion());
        // The save goes through when nothing is asked or the answer is Yes. The result, the bytes
        // on disk and the modified flag must all agree with this.
        const bool written = !asks || answer == ui::MessageAnswer::Yes;
        QCOMPARE(saved, written);
        QCOMPARE(readFile(m_path), written ? kSaved : outside);
        QCOMPARE(m_area->isModified(), !written);

        // What was written is the file now: the next save asks nothing. A refused one still
        // stands against the outside change, and asks again.
        m_messages->shown.clear();
        m_messages->answers = {ui::MessageAnswer::Yes};
        m_area->append(u"\tagain\r\n"_s);
        QVERIFY(m_database->save(*m_area, *m_messages));
        QCOMPARE(m_messages->shown.size(), written ? 0 : 1);
        // Both ways end with the same bytes: after a refusal the area still holds the first edit,
        // and this save writes it along with the second.
        QCOMPARE(readFile(m_path), kSaved + "\tagain\r\n"_ba);
    }

    // The characters are asked about first; the file is looked at just before the write. Each
    // question's No saves nothing.
    void bothQuestionsCanSayNo_data()
    {
        QTest::addColumn<QList<ui::MessageAnswer>>("answers");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("worker");
        using A = ui::MessageAnswer;
        // Here, as where no thread can be had, and with the worker of Ctrl+W, whose steps come
        // back to this thread for each question.
        for (const bool worker : {false, true}) {
            const char* way = worker ? "worker" : "here";
            // Only one title is expected: a No here ends the save before the file is looked at.
            QTest::addRow("no to the characters, %s", way)
                << QList{A::No} << QStringList{u"保存確認"_s} << false << worker;
            QTest::addRow("no to the overwrite, %s", way)
                << QList{A::Yes, A::No} << QStringList{u"保存確認"_s, u"上書き確認"_s} << false
                << worker;
            QTest::addRow("yes to both, %s", way)
                << QList{A::Yes, A::Yes} << QStringList{u"保存確認"_s, u"上書き確認"_s} << true
                << worker;
        }
    }

    void bothQuestionsCanSayNo()
    {
        QFETCH(QList<ui::MessageAnswer>, answers);
        QFETCH(QStringList, titles);
        QFETCH(bool, saved);
        QFETCH(bool, worker);
        const QByteArray outside = kLoaded + "\tmore\r\n"_ba;
        writeFile(m_path, outside);
        // Code page 932 has no é, so this brings up the question about characters; after two times
        // Yes it is written as a question mark.
        m_area->append(u"é"_s);
        m_messages->answers = answers;

        // Both ways must give the same result, questions and bytes for the same answers.
        QCOMPARE(worker ? saveOnWorker() : m_database->save(*m_area, *m_messages), saved);
        QStringList shown;
        for (const ui::Message& message : std::as_const(m_messages->shown))
            shown += message.title;
        QCOMPARE(shown, titles);
        QCOMPARE(readFile(m_path), saved ? kSaved + "?"_ba : outside);
        QCOMPARE(m_area->isModified(), !saved);
    }

    // Each save has to remember the file it wrote as the known one. If the identity from the load
    // were kept, the second round would take the editor's own write for an outside change and ask.
    void savesInARowAskNothing()
    {
        for (int save = 0; save < 3; ++save) {
            m_area->append(u"\tline %1\r\n"_s.arg(save));
            QVERIFY(m_database->save(*m_area, *m_messages));
        }
        QVERIFY(m_messages->shown.isEmpty());
        QCOMPARE(readFile(m_path), kSaved + "\tline 0\r\n\tline 1\r\n\tline 2\r\n"_ba);
        const std::optional<data::FileIdentity> onDisk = data::identifyFile(m_path);
        QVERIFY(onDisk);
        // The remembered identity must equal one read afresh from the disk, not merely be enough
        // to avoid a question.
        QCOMPARE(m_database->lastIdentity(), onDisk);
    }

private:
    // Held as optionals so that init() can build them anew: one test object serves all the rows.
    std::optional<QTemporaryDir> m_folder;
    QString m_path;
    std::optional<MemoryOriginalArea> m_area;
    std::optional<ScriptedMessageBoxes> m_messages;
    std::optional<app::DatabaseFile> m_database;
};
EDITOR_TEST(OverwriteCheckTest)

#include "tst_overwrite_check.moc"
