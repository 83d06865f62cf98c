#include "data/item_files.h"
#include "data/item_line.h"
#include "panel/file_rows.h"
#include "support/test_registry.h"
#include "ui/dazezer_av.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The files read and their rows filled, as start-up does.
std::optional<data::Failure> readItemFiles(const QString& folder, ui::DazezerAv& form)
{
    const data::ItemList list = data::readItemFiles(folder);
    panel::fillItemRows(list, form);
    return list.failure;
}

// `count` kept lines, with a comment and an empty line that do not count.
QByteArray itemLines(int count)
{
    QByteArray bytes = "// generated\r\n\r\n"_ba;
    for (int i = 1; i <= count; ++i)
        bytes += "0," + QByteArray::number(i) + ",n" + QByteArray::number(i) + ",0,0\r\n";
    return bytes;
}

} // namespace

class ItemFilesTest : public QObject {
    Q_OBJECT

private slots:
    // Comments, an empty line, quoted names with and without their closing quote, a quoted name
    // cut at its comma, a lone quote, spaces around an id, a lone LF inside a line, a lone CR
    // ending one, a last line without a line end, the same id twice, a file without items.
    void readsTheFixtureLines()
    {
        ui::DazezerAv form;
        QCOMPARE(readItemFiles(FIXTURE_DIR "/data/items", form), std::nullopt);
        QCOMPARE(form.List1A.rows(),
                 (QStringList{u"赤ポーション"_s, u"橙ポーション"_s, u"黄ポーション"_s, u"白い"_s,
                              QString(), u"青ポー\nション"_s, u"緑ハーブ"_s, u"ゼロピー"_s,
                              u"重複ゼロピー"_s}));
        QCOMPARE(form.List1B.rows(), (QStringList{u"item 501"_s, u"item 502"_s, u"item 503"_s,
                                                  u"item 504"_s, u"item 505"_s, u"item  506 "_s,
                                                  u"item 507"_s, u"item 701"_s, u"item 701"_s}));
        QCOMPARE(form.List1.rows(), (QStringList{u"501"_s, u"502"_s, u"503"_s, u"504"_s, u"505"_s,
                                                 u" 506 "_s, u"507"_s, u"701"_s, u"701"_s}));
        for (const ui::ListControl* list : {&form.List1A, &form.List1B, &form.List1})
            QCOMPARE(list->selectedRow(), -1);
    }

    // The files are read in pieces: a line end, a comma or a character cut between two pieces
    // reads as if the bytes had come whole.
    void readsTheSameLinesWhereverAPieceEnds()
    {
        QByteArray bytes;
        for (const char* name : {"item_consume_db.txt", "item_drop_db.txt", "item_equip_db.txt"}) {
            QFile file(FIXTURE_DIR "/data/items/"_L1 + QLatin1StringView(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes += file.readAll();
        }
        bytes += "0,1,x\r"; // a lone CR last, then the LF of a CR LF at the start of a piece
        const auto read = [&bytes](qsizetype split) {
            data::ItemLineReader reader;
            QList<std::optional<data::ItemLine>> lines;
            reader.read(QByteArrayView(bytes).first(split), false, lines);
            reader.read(QByteArrayView(bytes).sliced(split), true, lines);
            QStringList fields;
            for (const std::optional<data::ItemLine>& line : lines)
                fields << (line ? line->id + u'|' + line->name : u"-"_s);
            return fields;
        };
        const QStringList whole = read(bytes.size());
        QCOMPARE(whole.size(), 10);
        for (qsizetype split = 0; split < bytes.size(); ++split)
            QVERIFY2(read(split) == whole, qPrintable(u"split at %1"_s.arg(split)));
        bytes += '\n';
        QCOMPARE(read(bytes.size() - 1), whole);
    }

    void endsAtTheFirstBadFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content"); // null: the file is missing
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("line"); // of the line that fails, from 1

        const QString consume = u"item_consume_db.txt"_s;
        const QString drop = u"item_drop_db.txt"_s;
        const QString equip = u"item_equip_db.txt"_s;
        QTest::newRow("consume missing") << consume << QByteArray() << 53 << 0 << 0;
        QTest::newRow("drop missing") << drop << QByteArray() << 53 << 1 << 0;
        QTest::newRow("equip missing") << equip << QByteArray() << 53 << 2 << 0;
        QTest::newRow("no comma") << drop << "0,1,a\r\nabc\r\n"_ba << 9 << 2 << 2;
        QTest::newRow("two fields") << consume << "0,1\r\n"_ba << 9 << 0 << 1;
        QTest::newRow("space before the slash") << consume << " //note\r\n"_ba << 9 << 0 << 1;
        QTest::newRow("spaces only") << equip << "0,1,a\r\n   \r\n"_ba << 9 << 3 << 2;
        QTest::newRow("lone LF does not end the line")
            << equip << "0,1\n0,2,a\r\n"_ba << 0 << 3 << 0;
        QTest::newRow("consume 999") << consume << itemLines(999) << 0 << 1001 << 0;
        QTest::newRow("consume 1000") << consume << itemLines(1000) << 9 << 0 << 1002;
        QTest::newRow("drop 999") << drop << itemLines(999) << 0 << 1001 << 0;
        QTest::newRow("drop 1000") << drop << itemLines(1000) << 9 << 1 << 1002;
        QTest::newRow("equip 9999") << equip << itemLines(9999) << 0 << 10001 << 0;
        QTest::newRow("equip 10000") << equip << itemLines(10000) << 9 << 2 << 10002;
    }

    void endsAtTheFirstBadFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        QFETCH(int, rows);
        QFETCH(int, line);

        QTemporaryDir folder;
        for (const QString& name :
             {u"item_consume_db.txt"_s, u"item_drop_db.txt"_s, u"item_equip_db.txt"_s}) {
            if (name == fileName && content.isNull())
                continue;
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name == fileName ? content : "0,1,a\r\n"_ba);
        }

        ui::DazezerAv form;
        const std::optional<data::Failure> failure = readItemFiles(folder.path(), form);
        if (code == 0)
            QCOMPARE(failure, std::nullopt);
        else
            QCOMPARE(failure, (data::Failure{data::FailureCode(code), fileName, line}));
        // Every file before the bad one was read whole; a line table that is too full adds no
        // row at all.
        QCOMPARE(form.List1A.rowCount(), rows);
        QCOMPARE(form.List1B.rowCount(), rows);
        QCOMPARE(form.List1.rowCount(), rows);
    }
};
EDITOR_TEST(ItemFilesTest)

#include "tst_item_files.moc"
