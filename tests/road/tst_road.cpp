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

        driver.pressKey(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), editor.window().originalAreaWidget());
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
