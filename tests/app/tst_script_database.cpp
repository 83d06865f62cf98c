/*
 * Writes known bytes to special_db.txt in a temporary folder, runs them through app::DatabaseFile
 * and an in-memory text area, and compares text, file bytes, folder contents and messages with
 * what is expected. The load cases each build their own folder and area. The save cases share
 * members that init rebuilds, so nothing passes from one case to the next. Questions asked by a
 * save are answered from a list filled beforehand and recorded for checking, so no dialog waits
 * for a user.
 */
#include "app/database_file.h"
#include "app/test_files.h"
#include "data/cp932.h"
#include "support/memory_original_area.h"
#include "support/scripted_message_boxes.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray roundTripFixture()
{
    // FIXTURE_DIR must be a string literal, since it is joined to the rest of the path at compile
    // time.
    return readFile(QStringLiteral(FIXTURE_DIR "/data/cp932_round_trip.txt"));
}

} // namespace

class ScriptDatabaseLoadTest : public QObject {
    Q_OBJECT

private slots:
    // The database is decoded in pieces of 256 KiB: a double-byte character and a CR LF cut by
    // the edge of a piece read whole, and the save gives every byte back.
    void loadsAcrossPiecesAndSavesTheSameBytes()
    {
        QTemporaryDir folder;
        const qsizetype piece = qsizetype(1) << 18;
        // One byte short of 262144, so the lead byte 8C lands at offset 262143, the last of the
        // first piece, and its trail byte 95 opens the second.
        QByteArray bytes(piece - 1, 'a');
        bytes += "\x8C\x95\r"_ba; // 剣 straddles the first edge
        // The text so far is 262146 bytes long. These 262141 bring it to 524287, which puts the CR
        // last in the second piece and the LF first in the third.
        bytes += QByteArray(piece - 3, 'b');
        bytes += "\r\n\x82\xA0\x82"_ba; // CR LF across the second edge, a lead byte at the end
        writeFile(folder.filePath(u"special_db.txt"_s), bytes);

        MemoryOriginalArea area;
        app::DatabaseFile database(folder.path());
        QCOMPARE(database.load(area), std::nullopt);
        // Decoding all the bytes in one call is the reference, as it has no edges to get wrong.
        QCOMPARE(area.text(), data::decodeCp932(bytes));
        // Each 'a' is one character, so the character index here equals the byte offset 262143.
        QCOMPARE(area.text().mid(int(piece) - 1, 2), u"剣\r"_s);
        ScriptedMessageBoxes messages;
        QVERIFY(database.save(area, messages));
        QCOMPARE(readFile(folder.filePath(u"special_db.txt"_s)), bytes);
    }

    void keepsTheTextAsItStands_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero length") << QByteArray() << QString();
        QTest::newRow("CR LF, lone CR, lone LF")
            << "item 1\r\n\treturn\rx\ny\r\n\r\n"_ba << u"item 1\r\n\treturn\rx\ny\r\n\r\n"_s;
        QTest::newRow("no line end at the end") << "\x88\x9f"_ba << u"亜"_s;
    }

    void keepsTheTextAsItStands()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir folder;
        writeFile(folder.filePath(u"special_db.txt"_s), bytes);
        MemoryOriginalArea area;
        // Old text and an edit come first, so the load has something to replace and a modified
        // mark to clear.
        area.load(u"before"_s);
        area.append(u" typed"_s);

        QCOMPARE(app::DatabaseFile(folder.path()).load(area), std::nullopt);
        QCOMPARE(area.text(), text);
        QVERIFY(!area.isModified());
    }

    // The area is emptied, then pending events run once, and only then is the file looked at:
    // an event that takes the file away makes the load report it missing.
    void emptiesTheAreaAndRunsEventsBeforeTheFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"special_db.txt"_s);
        writeFile(path, "item 1\r\n"_ba);
        MemoryOriginalArea area;
        area.load(u"old text"_s);
        QString seenByEvent = u"not run"_s;
        // Queued, so the lambda runs only when the load itself lets events through. It holds
        // references to locals, which outlive that call.
        QMetaObject::invokeMethod(
            &area,
            [&] {
                seenByEvent = area.text();
                QFile::remove(path);
            },
            Qt::QueuedConnection);

        const std::optional<data::Failure> failure = app::DatabaseFile(folder.path()).load(area);
        // Still "not run" would mean that no event ran, and "old text" that the area was emptied
        // too late.
        QCOMPARE(seenByEvent, QString());
        // The inner parentheses keep the macro from splitting the braces at their comma.
        QCOMPARE(failure, (data::Failure{data::FailureCode::FileMissing, u"special_db.txt"_s}));
        QCOMPARE(area.text(), QString());
    }

    void directoryInTheFilesPlace()
    {
        QTemporaryDir folder;
        // The name exists but is no file, so the failure is FileAccess rather than FileMissing.
        QVERIFY(QDir(folder.path()).mkdir(u"special_db.txt"_s));
        MemoryOriginalArea area;
        QCOMPARE(app::DatabaseFile(folder.path()).load(area),
                 (data::Failure{data::FailureCode::FileAccess, u"special_db.txt"_s}));
    }
};
EDITOR_TEST(ScriptDatabaseLoadTest)

class ScriptDatabaseSaveTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each case and each data row. The folder comes first, because the
    // path and the database are made from it; replacing the old folder also removes it from disk.
    void init()
    {
        m_folder.emplace();
        m_path = m_folder->filePath(u"special_db.txt"_s);
        m_area.emplace();
        m_messages.emplace();
        m_database.emplace(m_folder->path());
    }

    // Also bytes that are no character of the code page: stray lead bytes, UTF-8, the single
    // bytes glibc refuses, duplicate forms, a lead byte at the very end. Nothing is asked.
    void writesAnUneditedTextBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("characters of every kind") << roundTripFixture();
        QTest::newRow("bytes that are no character")
            << readFile(QStringLiteral(FIXTURE_DIR "/data/invalid_bytes_db.txt"));
    }

    void writesAnUneditedTextBackByteForByte()
    {
        QFETCH(QByteArray, bytes);
        writeFile(m_path, bytes);
        QCOMPARE(m_database->load(*m_area), std::nullopt);
        QVERIFY(m_database->save(*m_area, *m_messages));
        QCOMPARE(readFile(m_path), bytes);
        QVERIFY(m_messages->shown.isEmpty());
        // The file alone is left, so the save's temporary file is gone too.
        QCOMPARE(entries(m_folder->path()), QStringList{u"special_db.txt"_s});
    }

    void writesEditsAndCountsAsSaved()
    {
        writeFile(m_path, "item 1\r\n"_ba);
        QCOMPARE(m_database->load(*m_area), std::nullopt);
        m_area->append(u"\tevent OnUse:\r\n\t\tあ\r\n"_s);
        QVERIFY(m_area->isModified());
        QVERIFY(m_database->save(*m_area, *m_messages));
        QCOMPARE(readFile(m_path), "item 1\r\n\tevent OnUse:\r\n\t\t\x82\xa0\r\n"_ba);
        QVERIFY(!m_area->isModified());
    }

    void emptyAreaLeavesAnEmptyFile()
    {
        writeFile(m_path, "item 1\r\n"_ba);
        m_area->load(QString());
        QVERIFY(m_database->save(*m_area, *m_messages));
        QVERIFY(QFileInfo::exists(m_path));
        QCOMPARE(QFileInfo(m_path).size(), 0);
    }

    void asksBeforeReplacingUnencodableCharacters_data()
    {
        QTest::addColumn<ui::MessageAnswer>("answer");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("yes") << ui::MessageAnswer::Yes << "item 1\r\n\tabc ??\r\n"_ba;
        QTest::newRow("no") << ui::MessageAnswer::No << "old"_ba;
    }

    void asksBeforeReplacingUnencodableCharacters()
    {
        QFETCH(ui::MessageAnswer, answer);
        QFETCH(QByteArray, written);
        writeFile(m_path, "old"_ba);
        m_area->load(u"item 1\r\n\tabc é😀\r\n"_s);
        // Adds no text; the "no" row needs an area that still counts as modified after the refused
        // save.
        m_area->append(QString());
        m_messages->answers = {answer};

        const bool saved = m_database->save(*m_area, *m_messages);
        QCOMPARE(saved, answer == ui::MessageAnswer::Yes);
        QCOMPARE(readFile(m_path), written);
        QCOMPARE(m_area->isModified(), !saved);
        // Only the file receives the question marks; the area keeps its characters even after
        // "yes".
        QCOMPARE(m_area->text(), u"item 1\r\n\tabc é😀\r\n"_s);

        // This database never loaded the file, yet the save asks only about the characters, not
        // about overwriting "old".
        QCOMPARE(m_messages->shown.size(), 1);
        const ui::Message& question = m_messages->shown.first();
        QCOMPARE(question.title, u"保存確認"_s);
        QCOMPARE(question.icon, ui::MessageIcon::Exclamation);
        QCOMPARE(question.buttons, ui::MessageButtons::YesNo);
        QCOMPARE(question.defaultAnswer, ui::MessageAnswer::No);
        QCOMPARE(question.prompt, u"コードページ932で保存出来ない文字が 2 文字あります\r\n"
                                  u"最初の文字: 2 行目 6 文字目「é」\r\n"
                                  u"これらを「?」に置き換えて保存しますか？"_s);
    }

    // QSaveFile's temporary files, the file's name, a dot and six letters, that a save killed
    // before its rename left go with the next save; names only like them stay, and so does a
    // folder of such a name. The kill itself, links and other users' files: tests/faults.
    void removesWhatAKilledSaveLeft()
    {
        writeFile(m_path, "item 1\r\n"_ba);
        const QStringList strays = {u"special_db.txt.QwErTy"_s, u"special_db.txt.abcdef"_s,
                                    u"special_db.txt.ZZZZZZ"_s};
        // Near misses: five letters, seven, a digit, a space, a dash for the dot, no dot, another
        // file's name, and a further suffix.
        QStringList kept = {u"special_db.txt.QwErT"_s,  u"special_db.txt.QwErTyU"_s,
                            u"special_db.txt.QwEr7y"_s, u"special_db.txt.QwEr y"_s,
                            u"special_db.txt-QwErTy"_s, u"special_db.txtQwErTy"_s,
                            u"item_db.txt.QwErTy"_s,    u"special_db.txt.QwErTy.bak"_s};
        for (const QString& name : strays + kept)
            writeFile(m_folder->filePath(name), "left\r\n"_ba);
        // Six letters after the dot match the pattern, so only its being a folder saves it.
        QVERIFY(QDir(m_folder->path()).mkdir(u"special_db.txt.FoLdEr"_s));
        QCOMPARE(m_database->load(*m_area), std::nullopt);
        m_area->append(u"\tevent OnUse:\r\n"_s);

        QVERIFY(m_database->save(*m_area, *m_messages));
        QCOMPARE(readFile(m_path), "item 1\r\n\tevent OnUse:\r\n"_ba);
        kept << u"special_db.txt"_s << u"special_db.txt.FoLdEr"_s;
        // Lists compare in order, and two names were just added at the end.
        kept.sort();
        QCOMPARE(entries(m_folder->path()), kept);
        // The filter picks the eight near misses and passes over the database and the folder,
        // which do not hold "left".
        for (const QString& name : kept.filter(u"QwEr"_s))
            QCOMPARE(readFile(m_folder->filePath(name)), "left\r\n"_ba);
    }

private:
    // Optional, so that init can build each afresh. Destruction runs in reverse order, so the
    // folder outlives the database that works in it.
    std::optional<QTemporaryDir> m_folder;
    QString m_path;
    std::optional<MemoryOriginalArea> m_area;
    std::optional<ScriptedMessageBoxes> m_messages;
    std::optional<app::DatabaseFile> m_database;
};
EDITOR_TEST(ScriptDatabaseSaveTest)

#include "tst_script_database.moc"
