/*
 * Checks how the skill table file becomes rows in the form. A test writes its text as CP932 bytes
 * into skillnametable.dat in a temporary folder, then one helper reads the table, fills the form
 * from it and hands back the failure, if there was one. The tests compare that failure and the
 * rows of the keyword list and the picker in both sets. Each run has its own folder and form, so
 * no rows carry over between cases.
 */
#include "data/cp932.h"
#include "data/skill_table.h"
#include "panel/file_rows.h"
#include "support/test_registry.h"
#include "ui/dazezer_av.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using catalogue::EffectCode;

namespace {

// The file read and its rows filled, as start-up does.
std::optional<data::Failure> readSkillTable(const QString& folder, ui::DazezerAv& form)
{
    const data::SkillTable table = data::readSkillTable(folder);
    // Runs even when the read failed: failures() counts the rows of the records read before the
    // fault, and the cancel row.
    panel::fillSkillRows(table, form);
    return table.failure;
}

} // namespace

class SkillTableTest : public QObject {
    Q_OBJECT

private slots:
    void readsRecordsThreeFieldsAtATime_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("keywords");
        // The third field of a record has no column here; it matters only for where the next
        // record starts.
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("empty file") << QString() << QStringList() << QStringList();
        QTest::newRow("two records")
            << u"SM_SWORD,剣修練,10\r\nMG_FIREBOLT,ファイアーボルト,10\r\n"_s
            << QStringList{u"SM_SWORD"_s, u"MG_FIREBOLT"_s}
            << QStringList{u"剣修練"_s, u"ファイアーボルト"_s};
        // Line ends do not end a record. The six fields A, 剣, 1, B, ボルト, 2 fall into two threes,
        // so B from the first line gets its label from the second.
        QTest::newRow("four fields then two shift the second record")
            << u"A,剣,1,B\r\nボルト,2\r\n"_s << QStringList{u"A"_s, u"B"_s}
            << QStringList{u"剣"_s, u"ボルト"_s};
        QTest::newRow("quoted comma")
            << u"MG_BOLT,\"ファイアー, ボルト\",10"_s << QStringList{u"MG_BOLT"_s}
            << QStringList{u"ファイアー, ボルト"_s};
        QTest::newRow("spaces around unquoted fields")
            << u"  A  ,\t剣 修練 ,1 \r\n"_s << QStringList{u"A"_s} << QStringList{u"剣 修練"_s};
        // Text after the closing quote joins the field, and blanks after it are dropped:
        // "Fire"ball gives Fireball. Blanks inside the quotes stay, as in the second label.
        QTest::newRow("text after the closing quote")
            << u"A,\"Fire\"ball ,1\r\nB,\" 剣 \"  ,2"_s << QStringList{u"A"_s, u"B"_s}
            << QStringList{u"Fireball"_s, u" 剣 "_s};
        QTest::newRow("blank lines hold no field")
            << u"\r\nA,剣,1\r\n\r\n   \r\nB\r\n槍,2\r\n\r\n"_s << QStringList{u"A"_s, u"B"_s}
            << QStringList{u"剣"_s, u"槍"_s};
        // A comma opens a field even with nothing after it: ",," is a whole record of three empty
        // fields, and the comma after 槍 supplies the third field at the end of the file.
        QTest::newRow("empty fields opened by commas")
            << u",,\r\nB,槍,"_s << QStringList{QString(), u"B"_s}
            << QStringList{QString(), u"槍"_s};
        QTest::newRow("lone CR and lone LF end fields")
            << u"A,剣,1\rB,槍,2\nC,弓,3"_s << QStringList{u"A"_s, u"B"_s, u"C"_s}
            << QStringList{u"剣"_s, u"槍"_s, u"弓"_s};
    }

    void readsRecordsThreeFieldsAtATime()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, keywords);
        QFETCH(QStringList, labels);
        QTemporaryDir folder;
        writeSkillTable(folder, file);

        ui::DazezerAv form;
        QCOMPARE(readSkillTable(folder.path(), form), std::nullopt);
        for (int set : {1, 2}) {
            const ui::ListControl& keywordList = form.set(set).keywordList(EffectCode::SKILL);
            const ui::ListControl& picker = form.set(set).picker(EffectCode::SKILL);
            // Row 0 is the cancel row, empty here and 取消 in the picker, so a record has the same
            // row number in both controls.
            QCOMPARE(keywordList.rows(), QStringList{QString()} + keywords);
            QCOMPARE(picker.rows(), QStringList{u"取消"_s} + labels);
            QCOMPARE(keywordList.selectedRow(), -1);
            QCOMPARE(picker.selectedRow(), -1);
        }
    }

    // The cancel rows go in first, one set after the other, each keyword list before its
    // picker; then each record the same way.
    void fillsTheFourControlsInTheirOrder()
    {
        QTemporaryDir folder;
        writeSkillTable(folder, u"A,剣,1"_s);
        ui::DazezerAv form;
        QStringList order;
        for (const QString& name :
             {u"List2A_SKILL"_s, u"Combo2A_SKILL"_s, u"List2B_SKILL"_s, u"Combo2B_SKILL"_s}) {
            // Connected before the read, since the rows are added during it. The name is captured
            // by value because the loop variable is gone by then.
            auto* list = form.find<ui::ListControl>(name);
            connect(list, &ui::ListControl::rowAdded, this,
                    [&order, name](const QString& text) { order << name + u':' + text; });
        }
        QCOMPARE(readSkillTable(folder.path(), form), std::nullopt);
        QCOMPARE(order,
                 (QStringList{u"List2A_SKILL:"_s, u"Combo2A_SKILL:取消"_s, u"List2B_SKILL:"_s,
                              u"Combo2B_SKILL:取消"_s, u"List2A_SKILL:A"_s, u"Combo2A_SKILL:剣"_s,
                              u"List2B_SKILL:A"_s, u"Combo2B_SKILL:剣"_s}));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("file"); // null: the file is missing
        QTest::addColumn<int>("code");
        // Counts the cancel row too, so 1 means that no record was filled.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("line");  // the line with a field too few or too many, from 1
        QTest::addColumn<bool>("near"); // only near it: the file does not tell exactly
        QTest::newRow("missing") << QString() << 53 << 1 << 0 << false;
        QTest::newRow("last record of two fields")
            << u"A,剣,1\r\nB,槍\r\n"_s << 62 << 2 << 2 << false;
        QTest::newRow("one field") << u"A"_s << 62 << 1 << 1 << false;
        QTest::newRow("one field after blank lines")
            << u"A,剣,1\r\n\r\nB\r\n\r\n"_s << 62 << 2 << 3 << false;
        QTest::newRow("after lone CR and LF ends")
            << u"A,剣,1\rB,槍,2\nC"_s << 62 << 3 << 3 << false;
        // The records after the short or long line shift; the table ends inside one.
        QTest::newRow("a short line among whole ones")
            << u"A,剣,1\r\nB,槍\r\nC,弓,3\r\nD,杖,4\r\n"_s << 62 << 4 << 2 << false;
        QTest::newRow("a long line among whole ones")
            << u"A,剣,1\r\nB,槍,2,x\r\nC,弓,3\r\n"_s << 62 << 4 << 2 << false;
        QTest::newRow("a short line after lines that split a record")
            << u"A,剣\r\n1,B,槍,2\r\nC,弓\r\nD,杖,4\r\n"_s << 62 << 4 << 3 << true;
        // Five fields: one record, then B and 槍 left over. The line given is 4, where the
        // unfinished record starts.
        QTest::newRow("a field to a line")
            << u"A\r\n剣\r\n1\r\nB\r\n槍\r\n"_s << 62 << 2 << 4 << true;
        QTest::newRow("a quoted field runs on into the next line")
            << u"A,剣,1\r\nB,\"槍\r\n弓\"\r\n"_s << 62 << 2 << 2 << true;
    }

    void failures()
    {
        QFETCH(QString, file);
        QFETCH(int, code);
        QFETCH(int, rows);
        QFETCH(int, line);
        QFETCH(bool, near);
        QTemporaryDir folder;
        // Null and empty differ here: an empty text that is not null would still create the file.
        if (!file.isNull())
            writeSkillTable(folder, file);
        ui::DazezerAv form;
        QCOMPARE(readSkillTable(folder.path(), form),
                 (data::Failure{data::FailureCode(code), u"skillnametable.dat"_s, line, near}));
        for (int set : {1, 2}) {
            QCOMPARE(form.set(set).keywordList(EffectCode::SKILL).rowCount(), rows);
            QCOMPARE(form.set(set).picker(EffectCode::SKILL).rowCount(), rows);
        }
    }

private:
    // Returns void because QVERIFY leaves by a plain return. That ends only this helper; the
    // calling test goes on. The file is closed on return, so its bytes are written out before the
    // read.
    static void writeSkillTable(const QTemporaryDir& folder, const QString& text)
    {
        QFile file(folder.filePath(u"skillnametable.dat"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data::encodeCp932(text).bytes);
    }
};
EDITOR_TEST(SkillTableTest)

#include "tst_skill_table.moc"
