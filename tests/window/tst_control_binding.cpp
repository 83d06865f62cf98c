/*
 * Checks that the controls of the form and the Qt widgets MainWindow makes for them stay in step,
 * in both directions. One kind of test changes a control through m_form and reads the widget found
 * by its name; the other sends keys or mouse clicks to the widget and reads the control back.
 * Choices in lists are counted with a QSignalSpy on ListControl::clicked, as the number of Clicks
 * matters as much as the row. Each test gets a fresh form and an active window from init(), and
 * the form has to outlive the window built on it.
 */
#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include "qtui/choice_list_widget.h"
#include "qtui/main_window.h"
#include "qtui/qt_message_boxes.h"
#include "ui/dazezer_av.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace qtui;
using catalogue::EffectCode;

class ControlBindingTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_form = std::make_unique<ui::DazezerAv>();
        // Rows that exist before the window is built, and rows added after it.
        for (const QString& row : {u"イベント取消"_s, u"Alpha"_s, u"Beta"_s})
            m_form->Combo2A.addRow(row);
        // The constructor must take over the three rows already in Combo2A, while Gamma and the
        // list rows below have to arrive as changes. Combo2A ends with four rows, Gamma being row
        // 3.
        m_window = std::make_unique<MainWindow>(*m_form);
        m_form->Combo2A.addRow(u"Gamma"_s);
        for (int i = 0; i < 30; ++i) {
            m_form->List1A.addRow(u"アイテム%1"_s.arg(i));
            m_form->List1.addRow(QString::number(1000 + i));
        }
        m_window->show();
        m_window->activateWindow();
        // The tests send keys and move the focus, which needs an active window. A failure here
        // makes Qt Test skip the test function.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup()
    {
        // The window was built on a reference to the form, so it has to go first.
        m_window.reset();
        m_form.reset();
    }

    // Set 2 belongs to the widgets with 2B in their names. The checks follow the changes with no
    // event loop in between, so an update put off to a later pass would fail here.
    void controlChangesShowAtOnce()
    {
        ui::EditSet& set = m_form->set(2);
        set.leftLabel().setCaption(u"上昇値"_s);
        set.directionCheck().setCaption(u"減少"_s);
        set.directionCheck().setTicked(false);
        set.directionCheck().setVisible(true);
        set.rightValue().setText(u"-12"_s);
        set.rightValue().setVisible(true);
        set.picker(EffectCode::TG).setVisible(true);
        m_form->Combo2A.setEnabled(true);
        m_form->Combo2A.setSelectedRow(3);

        QCOMPARE(widget<QLabel>(u"Label2B_1"_s)->text(), u"上昇値"_s);
        auto* check = widget<QCheckBox>(u"Check2B_1"_s);
        QCOMPARE(check->text(), u"減少"_s);
        QVERIFY(!check->isChecked());
        QVERIFY(check->isVisible());
        // Nothing made this neighbour visible, so showing Check2B_1 must not have shown it too.
        QVERIFY(widget<QCheckBox>(u"Check2B_2"_s)->isHidden());
        QCOMPARE(widget<QLineEdit>(u"Text2B_2"_s)->text(), u"-12"_s);
        QVERIFY(widget<QLineEdit>(u"Text2B_2"_s)->isVisible());
        QVERIFY(widget<QComboBox>(u"Combo2B_TG"_s)->isVisible());
        auto* event = widget<QComboBox>(u"Combo2A"_s);
        QVERIFY(event->isEnabled());
        QCOMPARE(event->count(), 4);
        QCOMPARE(event->currentText(), u"Gamma"_s);
        // Row -1 means no choice, and the widget has to go blank rather than fall back to row 0.
        m_form->Combo2A.setSelectedRow(-1);
        QCOMPARE(event->currentIndex(), -1);
    }

    // QComboBox makes the first row of an empty box current by itself; a picker filled in code
    // stands on no row until a choice is made.
    void pickerFilledInCodeShowsNoRow()
    {
        // A form of its own, since the one from init() already holds more rows. It is declared
        // before the window and so destroyed after it.
        ui::DazezerAv form;
        form.Combo2A.addRow(u"イベント取消"_s);
        MainWindow window(form);
        form.set(1).categoryPicker().addRow(u"種別設定取消"_s);
        // Combo2A got its first row before the window was built and Combo2A_SEL after it; both
        // paths must leave the box without a current row.
        for (const QString& name : {u"Combo2A"_s, u"Combo2A_SEL"_s})
            QCOMPARE(qobject_cast<QComboBox*>(window.widgetFor(name))->currentIndex(), -1);
    }

    void comboKeyboardChoiceIsOneClick_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("row");
        // Both cases start on row 0: the arrow goes to row 1, and "g" finds Gamma in row 3, the
        // one row that begins with that letter.
        QTest::newRow("arrow down") << u"down"_s << 1;
        QTest::newRow("type-ahead") << u"g"_s << 3;
    }
    void comboKeyboardChoiceIsOneClick()
    {
        QFETCH(QString, keys);
        QFETCH(int, row);
        m_form->Combo2A.setEnabled(true);
        m_form->Combo2A.setSelectedRow(0);
        auto* combo = widget<QComboBox>(u"Combo2A"_s);
        combo->setFocus();
        // The spy starts after setSelectedRow(0), so a Click from that call is not counted.
        QSignalSpy clicks(&m_form->Combo2A, &ui::ListControl::clicked);
        if (keys == u"down"_s)
            QTest::keyClick(combo, Qt::Key_Down);
        else
            QTest::keyClicks(combo, keys);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(m_form->Combo2A.selectedRow(), row);
    }

    void comboSameRowChosenAgainIsAClick()
    {
        m_form->Combo2A.setEnabled(true);
        m_form->Combo2A.setSelectedRow(2);
        auto* combo = widget<QComboBox>(u"Combo2A"_s);
        QSignalSpy clicks(&m_form->Combo2A, &ui::ListControl::clicked);
        combo->showPopup();
        QAbstractItemView* popup = combo->view();
        QVERIFY(QTest::qWaitForWindowExposed(popup->window()));
        QCOMPARE(popup->currentIndex().row(), 2);
        // Return on the row that is already current changes no index. A binding that listened for
        // index changes alone would miss this choice.
        QTest::keyClick(popup, Qt::Key_Return);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(m_form->Combo2A.selectedRow(), 2);
    }

    void disabledPickerDoesNotOpen()
    {
        // Neither init() nor this test enables the category picker, so it is tested in the state
        // the form gives it.
        auto* category = widget<QComboBox>(u"Combo2A_SEL"_s);
        QVERIFY(!category->isEnabled());
        QSignalSpy clicks(&m_form->set(1).categoryPicker(), &ui::ListControl::clicked);
        QTest::mouseClick(category, Qt::LeftButton);
        QTest::keyClick(category, Qt::Key_Down);
        QVERIFY(!category->view()->isVisible());
        QCOMPARE(clicks.count(), 0);
    }

    void listBoxChoicesByMouseAndKeys()
    {
        auto* list = widget<ChoiceListWidget>(u"List1A"_s);
        QSignalSpy clicks(&m_form->List1A, &ui::ListControl::clicked);
        // visualRowRect() answers in viewport coordinates, so the mouse events go to the viewport;
        // the keys go to the list itself.
        const QPoint row2 = list->visualRowRect(2).center();

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row2);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(m_form->List1A.selectedRow(), 2);

        // The same row clicked again leaves the selection alone but still counts as a Click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row2);
        QCOMPARE(clicks.count(), 2);

        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(clicks.count(), 3);
        QCOMPARE(m_form->List1A.selectedRow(), 3);

        // A row set by code shows; its one Click is the control's own, the widget adds none.
        m_form->List1A.setSelectedRow(7);
        QCOMPARE(list->currentRow(), 7);
        QCOMPARE(clicks.count(), 4);
    }

    void idStripScrollsToTheChosenRow()
    {
        auto* strip = widget<ChoiceListWidget>(u"List1"_s);
        m_form->List1.setSelectedRow(25);
        QCOMPARE(strip->currentRow(), 25);
        // The centre of the row is tested, so a row cut off at its edge still counts as shown.
        const QRect shown = strip->visualRowRect(25);
        QVERIFY(strip->viewport()->rect().contains(shown.center()));
    }

    void manyRowsArriveOneByOne()
    {
        for (int i = 0; i < 5000; ++i)
            m_form->List1B.addRow(u"item %1"_s.arg(i)); // hidden: no widget, nothing happens
        for (int i = 0; i < 5000; ++i)
            m_form->List1A.addRow(u"追加%1"_s.arg(i));
        // The 30 rows from init() come first: 30 + 5000 makes 5030, and the last one, index 5029,
        // is 追加4999.
        QCOMPARE(widget<ChoiceListWidget>(u"List1A"_s)->count(), 5030);
        QCOMPARE(widget<ChoiceListWidget>(u"List1A"_s)->rowText(5029), u"追加4999"_s);
    }

    // Start-up fills the lists in one batch; the widgets end with the very rows and no choice.
    void aFillShowsTheSameRowsAndChoosesNothing()
    {
        ui::ListControl& skills = m_form->set(1).picker(EffectCode::SKILL);
        QSignalSpy clicks(&m_form->List1A, &ui::ListControl::clicked);
        m_form->List1A.beginFill();
        skills.beginFill();
        for (int i = 0; i < 2000; ++i) {
            m_form->List1A.addRow(u"架空%1"_s.arg(i));
            skills.addRow(u"スキル%1"_s.arg(i));
        }
        m_form->List1A.endFill();
        skills.endFill();

        auto* list = widget<ChoiceListWidget>(u"List1A"_s);
        QCOMPARE(list->count(), m_form->List1A.rowCount());
        // The fill adds to the rows from init() and does not replace them: 30 + 2000 rows, so
        // 架空1999 stands at index 2029.
        QCOMPARE(list->rowText(2029), u"架空1999"_s);
        QCOMPARE(list->currentRow(), -1);
        auto* picker = widget<QComboBox>(u"Combo2A_SKILL"_s);
        QCOMPARE(picker->count(), skills.rowCount());
        QCOMPARE(picker->itemText(skills.rowCount() - 1), u"スキル1999"_s);
        QCOMPARE(picker->currentIndex(), -1);
        QCOMPARE(clicks.count(), 0);
    }

    // The item list taking the focus (as it does when the window opens) is no pick of an item.
    void focusAloneChoosesNoItem()
    {
        auto* list = widget<ChoiceListWidget>(u"List1A"_s);
        QSignalSpy clicks(&m_form->List1A, &ui::ListControl::clicked);
        // The list may have the focus already, and then setFocus() would bring no focus event to
        // test.
        list->clearFocus();
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(m_form->List1A.selectedRow(), -1);
        QCOMPARE(list->currentRow(), -1);

        QTest::keyClick(list, Qt::Key_Down); // the first move picks the first item
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(m_form->List1A.selectedRow(), 0);
    }

    void valueBoxTakesSevenCharacters()
    {
        ui::TextBox& value = m_form->set(1).leftValue();
        value.setVisible(true);
        auto* edit = widget<QLineEdit>(u"Text2A_1"_s);
        edit->setFocus();
        // Eight characters are typed and the last, 5, is dropped. The letter goes in, so the box
        // limits the length and not the kind of character.
        QTest::keyClicks(edit, u"+a-12345"_s);
        QCOMPARE(value.text(), u"+a-1234"_s);
        QCOMPARE(edit->text(), value.text());
    }

    void checkboxToggleByTheUser()
    {
        ui::CheckBox& check = m_form->set(1).switchCheck();
        check.setVisible(true);
        QVERIFY(check.isTicked());
        auto* box = widget<QCheckBox>(u"Check2A_2"_s);
        // A point near the left edge at half height hits the indicator, not the empty space a wide
        // check box may have on its right.
        const QPoint indicator(5, box->height() / 2);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
        QVERIFY(!check.isTicked());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(check.isTicked());
    }

    void testAreaBothWays()
    {
        QPlainTextEdit* area = m_window->testAreaWidget();
        // The control keeps CR LF line ends while QPlainTextEdit gives back LF alone. Reading the
        // control must return the CR LF, before and after typing.
        m_form->Text1TEST.setText(u"item 1\r\n\tevent OnUse:\r\n"_s);
        QCOMPARE(area->toPlainText(), u"item 1\n\tevent OnUse:\n"_s);
        QCOMPARE(m_form->Text1TEST.text(), u"item 1\r\n\tevent OnUse:\r\n"_s);

        area->setFocus();
        area->moveCursor(QTextCursor::End);
        QTest::keyClicks(area, u"return"_s);
        QTest::keyClick(area, Qt::Key_Return);
        QCOMPARE(m_form->Text1TEST.text(), u"item 1\r\n\tevent OnUse:\r\nreturn\r\n"_s);
        QVERIFY(area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
        QVERIFY(area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
    }

    void changesShowWhileAMessageBoxIsOpen()
    {
        // What a Click handler does before its warning shows must be on the screen while the
        // warning is open.
        ui::EditSet& set = m_form->set(1);
        set.categoryPicker().setEnabled(true);
        for (const QString& row : {u"取消"_s, u"能力"_s, u"属性"_s})
            set.categoryPicker().addRow(row);
        QtMessageBoxes boxes(m_window.get());
        // The handler runs inside setSelectedRow(1) below and holds references to locals of this
        // test. The connection ends when cleanup() destroys the form.
        connect(&m_form->Combo2A, &ui::ListControl::clicked, this, [&] {
            set.categoryPicker().setSelectedRow(2);
            boxes.show({u"設定警告"_s, u"設定警告"_s, ui::MessageIcon::Exclamation});
        });
        QString shownWhileOpen;
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok, [&](QWidget*) {
            shownWhileOpen = widget<QComboBox>(u"Combo2A_SEL"_s)->currentText();
        });
        // Does not return until the box opened by the handler has been answered, so shownWhileOpen
        // is filled by the next line.
        m_form->Combo2A.setSelectedRow(1);
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(shownWhileOpen, u"属性"_s);
    }

private:
    // Stops the whole run with qFatal when the name is unknown or the widget is of another type,
    // so callers use the result unchecked. QVERIFY would not compile here, as it returns without a
    // value.
    template <typename T> T* widget(const QString& name) const
    {
        auto* w = qobject_cast<T*>(m_window->widgetFor(name));
        if (!w)
            qFatal("no widget %s", qPrintable(name));
        return w;
    }

    std::unique_ptr<ui::DazezerAv> m_form;
    std::unique_ptr<MainWindow> m_window;
};

EDITOR_TEST(ControlBindingTest)
#include "tst_control_binding.moc"
