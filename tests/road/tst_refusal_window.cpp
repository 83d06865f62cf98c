/*
 * Makes a refused choice by keyboard in the real window and looks at the panel twice: from a
 * callback while the warning is open, and again once it has been answered. The data rows cover
 * both orders of warning and replacement. The choice needs an item and then an event picked
 * beforehand, and the answer to the warning prepared before the key presses that raise it.
 */
#include "road/road_folder.h"
#include "road/window_driver.h"
#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>

using namespace Qt::StringLiterals;

// A refused category chosen by keys in the real window: the warning must stand over the
// panel exactly as the choice has left it so far, and the panel must end on the replacement
// row.
class RefusalWindowTest : public QObject {
    Q_OBJECT

private slots:
    void refusedCategoryByKeyboard_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("lines");
        // The WhileOpen and After columns differ only where the warning comes first: set 1 shows
        // トグル with no effect picker, then ステータス変化 with Combo2A_EP. For set 2 both moments show the
        // same.
        QTest::addColumn<QString>("pickerWhileOpen");
        QTest::addColumn<QStringList>("effectPickersWhileOpen");
        QTest::addColumn<QString>("pickerAfter");
        QTest::addColumn<QStringList>("effectPickersAfter");
        QTest::addColumn<QString>("leftLabel");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("checkCaption");

        // The warning comes before the move: nothing of the toggle is set up yet.
        QTest::newRow("set 1 toggle on equip")
            << 1 << 9
            << QStringList{u"この設定は無効な為選択出来ません"_s,
                           u"トグル項目には装備⇔解除イベントは存在しません"_s,
                           u"装備や解除はチェックボックス操作にて行って下さい"_s}
            << u"トグル"_s << QStringList{} << u"ステータス変化"_s << QStringList{u"Combo2A_EP"_s}
            << u"基本ステータス能力変化数値"_s << u"Check2A_1"_s << u"上昇 / 下降"_s;
        // The move comes before the warning: the replacement is on the screen already.
        QTest::newRow("set 2 item attribute")
            << 2 << 1
            << QStringList{u"ここではアイテム属性変化を選択出来ません"_s,
                           u"アイテム属性変化はセット＃１にて設定して下さい"_s}
            << u"対属性攻撃耐性（％）"_s << QStringList{u"Combo2B_BA"_s}
            << u"対属性攻撃耐性（％）"_s << QStringList{u"Combo2B_BA"_s}
            << u"～属性攻撃に対する耐性(%)"_s << u"Check2B_1"_s << u"上昇 / 下降"_s;
    }

    void refusedCategoryByKeyboard()
    {
        QFETCH(int, set);
        QFETCH(int, row);
        QFETCH(QStringList, lines);
        QFETCH(QString, pickerWhileOpen);
        QFETCH(QStringList, effectPickersWhileOpen);
        QFETCH(QString, pickerAfter);
        QFETCH(QStringList, effectPickersAfter);
        QFETCH(QString, leftLabel);
        QFETCH(QString, check);
        QFETCH(QString, checkCaption);

        RoadFolder folder;
        app::Editor editor(folder.path());
        WindowDriver driver(editor);
        driver.start();
        driver.pickItem(u"1201"_s);
        // Row 3 is 装備時, the event that opens both sets and under which set 1 refuses the toggle.
        driver.chooseByKeyboard(u"Combo2A"_s, 3);
        QCOMPARE(driver.widget<QComboBox>(u"Combo2A"_s)->currentText(), u"装備時"_s);

        // The tag builds the widget names: set 2 has tag 2B, giving Combo2B_SEL here and Label2B_1
        // and Text2B_1 below.
        const QString tag = editor.form().set(set).tag();
        const QString pickerName = u"Combo"_s + tag + u"_SEL"_s;
        auto* picker = driver.widget<QComboBox>(pickerName);
        QString shownWhileOpen;
        QStringList effectPickersShown;
        // Starts as NoIcon, so the later comparison fails if the callback never ran.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ModalAnswerer answerer;
        // Has to be prepared before the choice, since the warning opens and is answered within
        // chooseByKeyboard. The callback only records what it sees: a QCOMPARE inside it would
        // return from the lambda and let the test run on.
        answerer.answer(QMessageBox::Ok, [&](QWidget* modal) {
            shownWhileOpen = picker->currentText();
            effectPickersShown = driver.shownEffectPickers(set);
            icon = qobject_cast<QMessageBox*>(modal)->icon();
        });
        driver.chooseByKeyboard(pickerName, row);

        // Exactly one warning: moving the picker to the replacement row must not raise another.
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(answerer.lastTitle(), u"設定警告"_s);
        QCOMPARE(answerer.lastText(), lines.join(u'\n'));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(shownWhileOpen, pickerWhileOpen);
        QCOMPARE(effectPickersShown, effectPickersWhileOpen);

        QCOMPARE(picker->currentText(), pickerAfter);
        QCOMPARE(driver.shownEffectPickers(set), effectPickersAfter);
        QCOMPARE(driver.widget<QLabel>(u"Label"_s + tag + u"_1"_s)->text(), leftLabel);
        QVERIFY(driver.widget<QWidget>(u"Text"_s + tag + u"_1"_s)->isVisible());
        auto* shownCheck = driver.widget<QCheckBox>(check);
        QVERIFY(shownCheck->isVisible());
        QCOMPARE(shownCheck->text(), checkCaption);
    }
};

EDITOR_TEST(RefusalWindowTest)
#include "tst_refusal_window.moc"
