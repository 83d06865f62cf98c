#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include "road/road_folder.h"
#include "road/window_driver.h"

#include "app/editor.h"
#include "qtui/go_to_item_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace Qt::StringLiterals;

// 編集 → アイテムへ移動 (Ctrl+I): the item is found by its id or its name and its block shown as a
// pick shows it; an item without a block is picked only when the user says so.
class GoToItemTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<RoadFolder>();
        m_editor = std::make_unique<app::Editor>(m_folder->path());
        m_driver = std::make_unique<WindowDriver>(*m_editor);
        m_driver->start();
    }
    void cleanup()
    {
        m_driver.reset();
        m_editor.reset();
        m_folder.reset();
    }

    // Item 1101 has a block in the road's database.
    void itemWithABlockIsLocated_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("id") << u"1101"_s;
        QTest::newRow("name") << u"ソード"_s;
        QTest::newRow("header, other case") << u"ITEM 1101"_s;
    }
    void itemWithABlockIsLocated()
    {
        QFETCH(QString, typed);
        QLineEdit* box = openDialog();
        QVERIFY(box);
        type(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!dialog());
        QCOMPARE(m_editor->form().List1A.selectedRow(), rowOf(u"1101"_s));
        QCOMPARE(m_editor->form().List1.currentText(), u"1101"_s);
        QCOMPARE(m_editor->window().originalAreaWidget()->selectedText(), u"item 1101"_s);
        QVERIFY(m_editor->form().Combo2A.isEnabled());
        // The window's own focus: offscreen, no window manager gives the window the activation
        // back when the dialog closes.
        QTRY_COMPARE(m_editor->window().focusWidget(), m_editor->window().originalAreaWidget());
        QVERIFY(!m_editor->window().originalArea().isModified());
    }

    // Item 1201 is in the item files, but not in the database: picked only on Yes, so that the
    // panel can write its first block. Found by a part of its name and the completion.
    void itemWithoutABlockIsPickedOnYes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void itemWithoutABlockIsPickedOnYes()
    {
        QFETCH(bool, yes);
        QLineEdit* box = openDialog();
        QVERIFY(box);
        type(box, u"短剣"_s);
        QAbstractItemView* popup = box->completer()->popup();
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(popup->model()->rowCount(), 1);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        QCOMPARE(box->text(), u"1201 疾風の短剣"_s);
        const QString before = m_editor->window().originalArea().text();
        ModalAnswerer answerer;
        answerer.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_COMPARE(answerer.answered(), 1);
        QCOMPARE(answerer.lastTitle(), u"アイテム確認"_s);
        QVERIFY(answerer.lastText().startsWith(
            u"アイテム 1201（疾風の短剣）のブロックはオリジナルエリアにありません"_s));
        QTRY_VERIFY(!dialog());
        QCOMPARE(m_editor->form().List1A.selectedRow(), yes ? rowOf(u"1201"_s) : -1);
        QCOMPARE(m_editor->form().Combo2A.isEnabled(), yes);
        if (yes) {
            QCOMPARE(m_editor->form().Label1A.caption(), u"該当なし。"_s);
            QTRY_COMPARE(m_editor->window().focusWidget(), m_driver->widget<QWidget>(u"List1A"_s));
        }
        QCOMPARE(m_editor->window().originalArea().text(), before);
    }

    // A text that names no item is said to be none; the dialog stays for another try.
    void unknownItemIsToldAndTheDialogStays()
    {
        QLineEdit* box = openDialog();
        QVERIFY(box);
        type(box, u"9999"_s);
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok);
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_COMPARE(answerer.answered(), 1);
        QCOMPARE(answerer.lastTitle(), u"アイテム確認"_s);
        QCOMPARE(answerer.lastText(), u"「9999」というアイテムはアイテムファイルにありません\n"
                                      u"アイテムの番号か名前を入力して下さい"_s);
        QVERIFY(dialog() && dialog()->isVisible());
        QCOMPARE(m_editor->form().List1A.selectedRow(), -1);
        QCOMPARE(box->selectedText(), u"9999"_s);
        dialog()->reject();
        QTRY_VERIFY(!dialog());
        QCOMPARE(m_editor->form().List1A.selectedRow(), -1);
    }

private:
    qtui::GoToItemDialog* dialog() const
    {
        return m_editor->window().findChild<qtui::GoToItemDialog*>();
    }
    QLineEdit* openDialog()
    {
        m_driver->pressKey(Qt::Key_I, Qt::ControlModifier);
        if (!QTest::qWaitFor([this] { return dialog() && dialog()->isVisible(); }, 5000))
            return nullptr;
        auto* box = dialog()->findChild<QLineEdit*>(u"item"_s);
        if (!QTest::qWaitFor([box] { return box && QApplication::focusWidget() == box; }, 5000))
            return nullptr;
        return box;
    }
    static void type(QLineEdit* box, const QString& text)
    {
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x7F;
        if (ascii) {
            QTest::keyClicks(box, text);
            return;
        }
        QInputMethodEvent composed;
        composed.setCommitString(text);
        QApplication::sendEvent(box, &composed);
    }
    int rowOf(const QString& id) const { return int(m_editor->form().List1.rows().indexOf(id)); }

    std::unique_ptr<RoadFolder> m_folder;
    std::unique_ptr<app::Editor> m_editor;
    std::unique_ptr<WindowDriver> m_driver;
};

EDITOR_TEST(GoToItemTest)

#include "tst_go_to_item.moc"
