#include "road/picker_pictures.h"
#include "road/road_folder.h"
#include "road/window_driver.h"
#include "support/modal_answerer.h"
#include "support/test_registry.h"
#include "ui/original_area.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <Qsci/qsciscintilla.h>

using namespace Qt::StringLiterals;

namespace {

// The middle of a line's row in the original area's view, as the user clicks it.
QPoint lineMiddle(QsciScintilla* area, int line)
{
    const long start = area->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
    const int y = int(area->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, start)) +
                  int(area->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, line)) / 2;
    return {area->viewport()->width() / 2, y};
}

void clickLine(QsciScintilla* area, int line)
{
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, lineMiddle(area, line));
}

} // namespace

// The road of one edit in the real window, from the program's start-up on a folder of data
// files to the bytes it saves, driven by mouse and keys only.
class RoadTest : public QObject {
    Q_OBJECT

private slots:
    void newItemFromPickToSavedFile()
    {
        RoadFolder folder;
        app::Editor editor(folder.path());
        WindowDriver driver(editor);
        driver.start();
        driver.pickItem(u"1201"_s);
        QCOMPARE(editor.form().Label1A.caption(), u"該当なし。"_s);

        // Each picker is opened and the wanted row clicked, so no row in between is chosen
        // (set 2's row 1 would be refused on the way to row 5).
        struct Choice {
            QString picker;
            int row;
            QString shown;
        };
        const Choice choices[] = {
            {u"Combo2A"_s, 3, u"装備時"_s},    {u"Combo2A_SEL"_s, 8, u"ステータス変化"_s},
            {u"Combo2A_EP"_s, 2, u"ＡＧＩ"_s}, {u"Combo2B_SEL"_s, 5, u"対種族追加攻撃力（％）"_s},
            {u"Combo2B_RA"_s, 10, u"竜族"_s},
        };
        for (const Choice& choice : choices) {
            driver.chooseByMouse(choice.picker, choice.row);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(driver.widget<QComboBox>(choice.picker)->currentText(), choice.shown);
        }
        driver.type(u"Text2A_1"_s, u"3"_s);
        driver.type(u"Text2B_1"_s, u"15"_s);
        QVERIFY(driver.widget<QCheckBox>(u"Check2A"_s)->isChecked());
        QVERIFY(driver.widget<QCheckBox>(u"Check2A_1"_s)->isChecked());
        QVERIFY(driver.widget<QCheckBox>(u"Check2B_1"_s)->isChecked());
        // The colours the messages name the pickers by: yellow, green, red.
        const QColor yellow(255, 255, 128);
        const QColor green(0, 192, 0);
        const QColor red(192, 0, 0);
        picker_pictures::writeOrCompare(editor, {{u"Combo2A"_s, yellow, QColor(0, 0, 255)},
                                                 {u"Combo2A_SEL"_s, green, Qt::black},
                                                 {u"Combo2A_EP"_s, red, yellow},
                                                 {u"Combo2B_SEL"_s, green, Qt::black},
                                                 {u"Combo2B_RA"_s, red, yellow}});
        if (QTest::currentTestFailed())
            return;

        const QByteArray original = RoadFolder::fixtureBytes(u"special_db.txt"_s);
        const QByteArray expected = RoadFolder::fixtureBytes(u"expected_special_db.txt"_s);
        QVERIFY(expected.startsWith(original));
        // The block is ASCII: its bytes are its characters.
        const QString block = QString::fromLatin1(expected.mid(original.size()));

        driver.press(u"Command2"_s);
        QCOMPARE(editor.form().Text1TEST.text(), block);

        driver.press(u"Command4"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), block);

        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Yes);
        driver.press(u"Command1"_s);
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(answerer.lastTitle(), u"現在の編集内容を新たに追加しますか？"_s);
        QVERIFY(editor.window().originalArea().isModified());

        // The keys are back in the item list, the new block selected in the area.
        QCOMPARE(editor.window().focusWidget(), driver.widget<QWidget>(u"List1A"_s));
        QCOMPARE(editor.window().originalAreaWidget()->selectedText(), block);
        driver.pressKey(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(folder.bytes(u"special_db.txt"_s), expected);
        QVERIFY(!editor.window().originalArea().isModified());
        QCOMPARE(answerer.answered(), 1);
    }

    void itemAlreadyPresentIsNotAppended()
    {
        RoadFolder folder;
        app::Editor editor(folder.path());
        WindowDriver driver(editor);
        driver.start();
        const QString before = editor.window().originalArea().text();

        driver.pickItem(u"1101"_s);
        QCOMPARE(editor.window().originalAreaWidget()->selectedText(), u"item 1101"_s);
        // Characters, not bytes: the comment line above the header is Japanese.
        QCOMPARE(editor.form().Label1A.caption(), u"72-81文字目"_s);

        ModalAnswerer answerer;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answerer.answer(QMessageBox::Ok, [&icon](QWidget* modal) {
            icon = qobject_cast<QMessageBox*>(modal)->icon();
        });
        driver.press(u"Command1"_s);
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(answerer.lastTitle(), u"DazezerAV"_s);
        QCOMPARE(
            answerer.lastText(),
            u"現在設定されているアイテムデータが既に存在している為、このアイテムは追加出来ません\n"
            u"追加や編集を行いたい場合はテストエリアへ一時的にデータ作成し\n"
            u"そのデータをコピー＆ペーストにて貼り付けて下さい"_s);
        QCOMPARE(icon, QMessageBox::Information);

        QCOMPARE(editor.window().originalArea().text(), before);
        QCOMPARE(editor.window().originalAreaWidget()->selectedText(), u"item 1101"_s);
        QVERIFY(!editor.window().originalArea().isModified());
        QCOMPARE(folder.bytes(u"special_db.txt"_s), RoadFolder::fixtureBytes(u"special_db.txt"_s));
    }

    // A line of 700,000 characters, with short lines around it: scrolled to its end, a click on
    // a short line, an Alt+Shift+arrow and an Alt+drag onto one ended the program in an
    // assertion of Scintilla's. The caret goes to the short line's end, typing and selecting
    // work there, and the save writes every byte.
    void longLineClickTypeSelectSave_data()
    {
        QTest::addColumn<int>("longLine");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 1;
        QTest::newRow("last") << 2;
    }

    void longLineClickTypeSelectSave()
    {
        QFETCH(int, longLine);
        QByteArrayList lines = {"a"_ba, "b"_ba};
        lines.insert(longLine, QByteArray(700'000, 'x'));
        const auto joined = [](const QByteArrayList& parts) { return parts.join("\r\n") + "\r\n"; };
        RoadFolder folder;
        folder.write(u"special_db.txt"_s, joined(lines));
        app::Editor editor(folder.path());
        WindowDriver driver(editor);
        driver.start();
        QsciScintilla* area = editor.window().originalAreaWidget();
        const int shortLine = longLine == 0 ? 1 : 0;
        const int otherShortLine = longLine == 2 ? 1 : 2;

        const auto goToLongLineEnd = [&] {
            clickLine(area, longLine);
            QTest::keyClick(area, Qt::Key_End);
            QVERIFY(area->SendScintilla(QsciScintilla::SCI_GETXOFFSET) > area->width());
        };
        goToLongLineEnd();
        clickLine(area, shortLine);
        QCOMPARE(area->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS),
                 area->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, shortLine));
        QTest::keyClicks(area, u"z"_s);
        lines[shortLine] += 'z';

        goToLongLineEnd();
        QTest::keyClick(area, longLine == 2 ? Qt::Key_Up : Qt::Key_Down,
                        Qt::AltModifier | Qt::ShiftModifier);
        goToLongLineEnd();
        QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::AltModifier,
                          lineMiddle(area, longLine));
        QTest::mouseMove(area->viewport(), lineMiddle(area, otherShortLine));
        QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::AltModifier,
                            lineMiddle(area, otherShortLine));
        goToLongLineEnd();
        QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          lineMiddle(area, otherShortLine));
        const auto lineEnd = [area](int line) {
            return area->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line);
        };
        QCOMPARE(area->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART),
                 lineEnd(qMin(longLine, otherShortLine)));
        QCOMPARE(area->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND),
                 lineEnd(qMax(longLine, otherShortLine)));

        driver.pressKey(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(folder.bytes(u"special_db.txt"_s), joined(lines));
    }

    // Keys typed during a save and Ctrl+W again before it has ended: the second save follows the
    // first, and the area ends saved with every key in the file.
    void ctrlWDuringASaveSavesAgain()
    {
        RoadFolder folder;
        app::Editor editor(folder.path());
        WindowDriver driver(editor);
        driver.start();
        QWidget* area = editor.window().originalAreaWidget();
        area->setFocus();
        QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(area, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(editor.isSaving());
        QTest::keyClicks(area, u"xy"_s);
        QTest::keyClick(area, Qt::Key_W, Qt::ControlModifier);
        driver.waitForSave();
        QCOMPARE(folder.bytes(u"special_db.txt"_s),
                 RoadFolder::fixtureBytes(u"special_db.txt"_s) + "xy");
        QVERIFY(!editor.window().originalArea().isModified());
    }

    // Another program writes special_db.txt while the editor holds it: Ctrl+W and the close's
    // save both ask before overwriting, and No leaves the other program's bytes on the disk and
    // the window open with the edit.
    void outsideChangeAsksBeforeOverwriting()
    {
        RoadFolder folder;
        app::Editor editor(folder.path());
        WindowDriver driver(editor);
        driver.start();
        QWidget* area = editor.window().originalAreaWidget();
        area->setFocus();
        QTest::keyClicks(area, u"// edited"_s);
        const QByteArray outside =
            "item 9999\r\n"_ba + RoadFolder::fixtureBytes(u"special_db.txt"_s);
        QFile file(folder.path() + u"/special_db.txt"_s);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(outside) == outside.size());
        file.close();

        ModalAnswerer answerer;
        answerer.answer(QMessageBox::No);
        driver.pressKey(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(answerer.lastTitle(), u"上書き確認"_s);
        QCOMPARE(answerer.lastText(),
                 u"special_db.txt は読み込んだ後に他のプログラムによって変更されています\n"
                 u"オリジナルエリアの内容で上書きしますか？"_s);
        QCOMPARE(folder.bytes(u"special_db.txt"_s), outside);
        QVERIFY(editor.window().originalArea().isModified());

        // "終了確認" Yes saves first; No to the overwrite keeps the window.
        answerer.answer(QMessageBox::Yes,
                        [&answerer](QWidget*) { answerer.answer(QMessageBox::No); });
        QVERIFY(!editor.window().close());
        driver.waitForSave();
        QCOMPARE(answerer.answered(), 3);
        QCOMPARE(answerer.lastTitle(), u"上書き確認"_s);
        QCOMPARE(folder.bytes(u"special_db.txt"_s), outside);
        QVERIFY(editor.window().isVisible());

        answerer.answer(QMessageBox::Yes);
        driver.pressKey(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(answerer.answered(), 4);
        QVERIFY(folder.bytes(u"special_db.txt"_s).contains("// edited"_ba));
        QVERIFY(!editor.window().originalArea().isModified());
    }
};

EDITOR_TEST(RoadTest)
#include "tst_road.moc"
