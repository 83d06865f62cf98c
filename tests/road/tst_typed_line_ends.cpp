/*
 * Two tests type into or append to special_db.txt through the editor's window, save with Ctrl+W
 * and compare the whole file byte for byte. The database is written to the folder before the
 * driver's start-up loads it, since the line ends expected of Enter depend on what was loaded.
 */
#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include "road/road_folder.h"
#include "road/window_driver.h"

#include "app/editor.h"

#include <QMessageBox>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray withLineEnds(QByteArray text, QByteArrayView end)
{
    // Everything becomes LF first, so mixed input works and a CR LF target does not turn "\r\n"
    // into "\r\r\n".
    return text.replace("\r\n", "\n").replace("\n", end.toByteArray());
}

} // namespace

// The line ends a user's typing and an append leave in the saved file: Enter follows the file,
// the appended block is the generator's own CR LF.
class TypedLineEndsTest : public QObject {
    Q_OBJECT

private slots:
    void enterTakesTheFilesLineEnd_data()
    {
        QTest::addColumn<QByteArray>("database");
        QTest::addColumn<QByteArray>("typed");
        const QByteArray block = "item 501\r\n\tevent OnConsume:\r\n\tHealHP 50\r\nreturn\r\n"_ba;
        QTest::newRow("CR LF") << block << "\r\n"_ba;
        QTest::newRow("LF") << withLineEnds(block, "\n") << "\n"_ba;
        // One CR LF against three LF: the majority decides, not the first line.
        QTest::newRow("mixed, LF most")
            << "item 501\r\n\tevent OnConsume:\n\tHealHP 50\nreturn\n"_ba
            << "\n"_ba;
        // With no line to follow, Enter is expected to give CR LF.
        QTest::newRow("empty") << QByteArray() << "\r\n"_ba;
    }
    void enterTakesTheFilesLineEnd()
    {
        QFETCH(QByteArray, database);
        QFETCH(QByteArray, typed);
        RoadFolder folder;
        folder.write(u"special_db.txt"_s, database);
        app::Editor editor(folder.path());
        WindowDriver driver(editor);
        driver.start();
        QsciScintilla* area = editor.window().originalAreaWidget();
        area->setFocus();
        // The caret must stand at the very end, because the expected bytes are the database with
        // the typing after it.
        QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(area, u"// a"_s);
        QTest::keyClick(area, Qt::Key_Return);
        QTest::keyClicks(area, u"b"_s);
        driver.pressKey(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(folder.bytes(u"special_db.txt"_s), database + "// a" + typed + "b");
    }

    // Appended to a file of LF lines, the block keeps its CR LF, and the file's own lines
    // theirs.
    void appendedBlockKeepsCrLf()
    {
        RoadFolder folder;
        const QByteArray original =
            withLineEnds(RoadFolder::fixtureBytes(u"special_db.txt"_s), "\n");
        folder.write(u"special_db.txt"_s, original);
        const QByteArray expected = RoadFolder::fixtureBytes(u"expected_special_db.txt"_s);
        // The expected fixture is the untouched fixture plus the block, so the cut uses that
        // fixture's size; `original` is shorter by every CR taken out.
        const QByteArray block = expected.mid(RoadFolder::fixtureBytes(u"special_db.txt"_s).size());
        // Without a CR LF in the block the last comparison would prove nothing.
        QVERIFY(block.contains("\r\n"));
        app::Editor editor(folder.path());
        WindowDriver driver(editor);
        driver.start();
        driver.pickItem(u"1201"_s);
        for (const auto& [picker, row] : {std::pair{u"Combo2A"_s, 3},
                                          {u"Combo2A_SEL"_s, 8},
                                          {u"Combo2A_EP"_s, 2},
                                          {u"Combo2B_SEL"_s, 5},
                                          {u"Combo2B_RA"_s, 10}}) {
            // A failed check inside the driver returns only from the driver's method, so the loop
            // has to ask for it.
            driver.chooseByMouse(picker, row);
            if (QTest::currentTestFailed())
                return;
        }
        driver.type(u"Text2A_1"_s, u"3"_s);
        driver.type(u"Text2B_1"_s, u"15"_s);
        ModalAnswerer answerer;
        // Armed before the press, which may not return until the box is closed.
        answerer.answer(QMessageBox::Yes);
        driver.press(u"Command1"_s);
        QCOMPARE(answerer.answered(), 1);
        driver.pressKey(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(folder.bytes(u"special_db.txt"_s), original + block);
    }
};

EDITOR_TEST(TypedLineEndsTest)

#include "tst_typed_line_ends.moc"
