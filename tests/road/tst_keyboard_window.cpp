#include "road/road_folder.h"
#include "road/window_driver.h"
#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include "qtui/main_window.h"
#include "qtui/window_layout.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <Qsci/qsciscintilla.h>

using namespace Qt::StringLiterals;

namespace {

// How far the panel is set up before the keys are pressed.
enum class Panel { Opening, ItemPicked, SetsShown };

// The set-up of each state, as the user makes it. With the sets shown: set 1 on a category
// with both value boxes and the direction checkbox (12, 吸収率), set 2 on one with the left
// box and the switch checkbox (14, スキル使用可能). Item 1201 has no block in the database,
// 1101 has one, whose header the pick selects.
void setUp(WindowDriver& driver, Panel panel, const QString& item = u"1201"_s)
{
    if (panel == Panel::Opening)
        return;
    driver.pickItem(item);
    if (panel == Panel::ItemPicked)
        return;
    driver.chooseByKeyboard(u"Combo2A"_s, 3);
    driver.chooseByKeyboard(u"Combo2A_SEL"_s, 12);
    driver.chooseByKeyboard(u"Combo2B_SEL"_s, 14);
}

QString focusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : u"(none)"_s;
}

// The 編集 menu's entries that edit or take from a text area, in the menu's order.
const QStringList kEditingEntries{u"mnuEditUndo"_s,     u"mnuEditRedo"_s,  u"mnuEditCut"_s,
                                  u"mnuEditCopy"_s,     u"mnuEditPaste"_s, u"mnuEditDelete"_s,
                                  u"mnuEditSelectAll"_s};

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// Whether, along the middle of the selection's first line between its first and last letter,
// the background of a selection with the focus shows wherever no letter is drawn: marked for
// the eye, not greyed or hidden.
bool selectionShowsOnItsFirstLine(QsciScintilla* area)
{
    auto point = [area](long position) {
        return QPoint(
            int(area->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, position)),
            int(area->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, position)));
    };
    const long start = area->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    const long line = area->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start);
    const long end = qMin(area->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND),
                          area->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line));
    const QPoint from = point(start);
    const QPoint to = point(end);
    const int y = from.y() + int(area->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0UL)) / 2;
    const QImage shown = area->viewport()->grab().toImage();
    const QColor highlight = area->palette().color(QPalette::Active, QPalette::Highlight);
    int marked = 0;
    for (int x = from.x(); x < to.x(); ++x)
        marked += shown.pixelColor(x, y) == highlight ? 1 : 0;
    if (marked > (to.x() - from.x()) / 3)
        return true;
    qWarning("%d of %d points in the selection's colour", marked, to.x() - from.x());
    return false;
}

} // namespace

// What a user who works the window by keys alone gets: where the focus goes after a pick and
// on each Tab, and what a screen reader is told of each control.
class KeyboardWindowTest : public QObject {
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

    // Someone who picks by the arrow keys and then types a letter to jump in the list, or
    // just goes on typing, must not be typing into the database.
    void pickByKeysLeavesTheDatabaseToItself()
    {
        auto* list = m_driver->widget<qtui::ChoiceListWidget>(u"List1A"_s);
        list->setFocus();
        const QString before = m_editor->window().originalArea().text();
        const int row = m_editor->form().List1.rows().indexOf(u"1101"_s);
        for (int step = 0; step <= row; ++step)
            m_driver->pressKey(Qt::Key_Down);
        QCOMPARE(list->currentRow(), row);
        QCOMPARE(focusName(), u"List1A"_s);
        QCOMPARE(m_editor->window().originalArea().selectedText(), u"item 1101"_s);
        QCOMPARE(m_editor->form().List1.selectedRow(), row);

        for (const Qt::Key key : {Qt::Key_A, Qt::Key_X, Qt::Key_Space, Qt::Key_1})
            m_driver->pressKey(key);
        m_driver->pressKey(Qt::Key_Up);
        m_driver->pressKey(Qt::Key_Down);
        m_driver->pressKey(Qt::Key_Q);
        QCOMPARE(focusName(), u"List1A"_s);
        QCOMPARE(m_editor->window().originalArea().text(), before);
        QVERIFY(!m_editor->window().originalArea().isModified());
    }

    // The located header stays marked for the eye while the focus is in the list: drawn in
    // the colour of a selection with the focus, not greyed or hidden.
    void locatedHeaderShowsWithoutTheFocus()
    {
        m_driver->pickItem(u"1101"_s);
        QCOMPARE(focusName(), u"List1A"_s);
        QsciScintilla* area = m_editor->window().originalAreaWidget();
        QVERIFY(!area->hasFocus());
        const ui::TextRange selected = m_editor->window().originalArea().selection();
        QVERIFY(selected.end > selected.start);

        // Along the middle of the header's line, between its first and last letter, the
        // selection's background shows wherever no letter is drawn.
        QVERIFY(selectionShowsOnItsFirstLine(area));
    }

    // 追加 by keys, answered, and then an item's name typed to find it in the list, as the
    // keyboard user goes on: the keys are in the item list, and the file saved after them holds
    // the database and the appended block alone, the block still marked without the focus.
    void keysAfterAnAppendStayOutOfTheDatabase_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("answer");
        QTest::newRow("はい") << u"1201"_s << int(QMessageBox::Yes);
        QTest::newRow("いいえ") << u"1201"_s << int(QMessageBox::No);
        QTest::newRow("block already there") << u"1101"_s << int(QMessageBox::Ok);
    }
    void keysAfterAnAppendStayOutOfTheDatabase()
    {
        QFETCH(QString, item);
        QFETCH(int, answer);
        m_driver->pickItem(item);
        m_driver->chooseByKeyboard(u"Combo2A"_s, 3);
        m_driver->chooseByKeyboard(u"Combo2A_SEL"_s, 8);
        m_driver->chooseByKeyboard(u"Combo2A_EP"_s, 2);
        m_driver->type(u"Text2A_1"_s, u"3"_s);
        QVERIFY(!QTest::currentTestFailed());
        const QByteArray before = m_folder->bytes(u"special_db.txt"_s);

        m_driver->widget<QWidget>(u"Command1"_s)->setFocus();
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::StandardButton(answer));
        m_driver->pressKey(Qt::Key_Space);
        QCOMPARE(answerer.answered(), 1);
        const bool appended = answer == QMessageBox::Yes;
        const QString block = appended ? m_editor->form().Text1TEST.text() : QString();
        QsciScintilla* area = m_editor->window().originalAreaWidget();
        if (appended) {
            QVERIFY(block.startsWith(u"item 1201\r\n"_s));
            QCOMPARE(area->selectedText(), block);
        }
        // The desktop gives the activation back to the window when the box closes.
        m_editor->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_editor->window()));
        QCOMPARE(focusName(), u"List1A"_s);
        QVERIFY(!area->hasFocus());
        if (appended)
            QVERIFY(selectionShowsOnItsFirstLine(area));

        for (const Qt::Key key : {Qt::Key_B, Qt::Key_O, Qt::Key_1, Qt::Key_5, Qt::Key_Space})
            m_driver->pressKey(key);
        QCOMPARE(focusName(), u"List1A"_s);
        m_driver->pressKey(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(m_folder->bytes(u"special_db.txt"_s), before + block.toLatin1());
    }

    void tabVisitsThePanelInOrder_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QStringList>("chain");
        const QStringList commands{u"Command1"_s, u"Command2"_s, u"Command3"_s, u"Command4"_s};
        QTest::newRow("opening") << int(Panel::Opening)
                                 << (QStringList{u"List1A"_s} + commands +
                                     QStringList{u"RichTextBox1"_s});
        QTest::newRow("item picked")
            << int(Panel::ItemPicked)
            << (QStringList{u"List1A"_s, u"Combo2A"_s} + commands + QStringList{u"RichTextBox1"_s});
        QTest::newRow("sets shown")
            << int(Panel::SetsShown)
            << (QStringList{u"List1A"_s, u"Combo2A"_s, u"Check2A"_s, u"Combo2A_SEL"_s,
                            u"Combo2A_DR"_s, u"Text2A_1"_s, u"Text2A_2"_s, u"Check2A_1"_s,
                            u"Combo2B_SEL"_s, u"Combo2B_SKILL"_s, u"Text2B_1"_s, u"Check2B_2"_s} +
                commands + QStringList{u"RichTextBox1"_s});
    }

    // Tab from each control to the next, Shift+Tab from each to the one before; in the
    // original area Tab is a tab of the text, so the chain of Tab ends there.
    void tabVisitsThePanelInOrder()
    {
        QFETCH(int, panel);
        QFETCH(QStringList, chain);
        setUp(*m_driver, Panel(panel));
        QVERIFY(!QTest::currentTestFailed());
        const QString database = m_editor->window().originalArea().text();

        for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
            m_editor->window().widgetFor(chain.at(i))->setFocus();
            m_driver->pressKey(Qt::Key_Tab);
            QCOMPARE(focusName(), chain.at(i + 1));
            if (chain.at(i + 1) == u"RichTextBox1"_s)
                continue;
            m_driver->pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focusName(), chain.at(i));
        }
        QCOMPARE(m_editor->window().originalArea().text(), database);
    }

    void ctrlTabLeavesTheTextAreas_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("previous");
        QTest::newRow("original area") << u"RichTextBox1"_s << u"Text1TEST"_s << u"Command4"_s;
        QTest::newRow("test area") << u"Text1TEST"_s << u"List1A"_s << u"RichTextBox1"_s;
    }

    // Tab stays a tab in the text; Ctrl+Tab and Ctrl+Shift+Tab move on and back and type
    // nothing.
    void ctrlTabLeavesTheTextAreas()
    {
        QFETCH(QString, area);
        QFETCH(QString, next);
        QFETCH(QString, previous);
        qtui::MainWindow& window = m_editor->window();
        const QString database = window.originalArea().text();

        window.widgetFor(area)->setFocus();
        m_driver->pressKey(Qt::Key_Tab);
        QCOMPARE(focusName(), area);
        const QString withTab = area == u"Text1TEST"_s ? m_editor->form().Text1TEST.text()
                                                       : window.originalArea().text();
        QCOMPARE(withTab.count(u'\t'), (area == u"Text1TEST"_s ? 0 : database.count(u'\t')) + 1);

        m_driver->pressKey(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(focusName(), next);
        window.widgetFor(area)->setFocus();
        m_driver->pressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(focusName(), previous);
        const QString after = area == u"Text1TEST"_s ? m_editor->form().Text1TEST.text()
                                                     : window.originalArea().text();
        QCOMPARE(after, withTab);
    }

    void everyControlIsNamedForScreenReaders_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // Before any choice, and with every picker on a row: a picker is not called by its row.
        for (const Panel panel : {Panel::Opening, Panel::SetsShown}) {
            const char* state = panel == Panel::Opening ? "opening" : "sets shown";
            QTest::addRow("%s: List1A", state)
                << int(panel) << u"List1A"_s << u"設定を行うアイテム"_s << u"青枠"_s;
            QTest::addRow("%s: List1", state)
                << int(panel) << u"List1"_s << u"アイテムID"_s << QString();
            QTest::addRow("%s: Combo2A", state)
                << int(panel) << u"Combo2A"_s << u"イベント"_s << u"黄色枠"_s;
            QTest::addRow("%s: Check2A", state)
                << int(panel) << u"Check2A"_s << u"装備解除イベントを自動挿入"_s << QString();
            for (const QString& tag : {u"2A"_s, u"2B"_s}) {
                const QString set = tag == u"2A"_s ? u"セット#1 "_s : u"セット#2 "_s;
                QTest::addRow("%s: Combo%s_SEL", state, qPrintable(tag))
                    << int(panel) << u"Combo%1_SEL"_s.arg(tag) << set + u"種別"_s << u"緑枠"_s;
                for (catalogue::EffectCode code : catalogue::kEffectCodes) {
                    const QString name =
                        u"Combo%1_%2"_s.arg(tag, catalogue::effectCodeSuffix(code));
                    QTest::addRow("%s: %s", state, qPrintable(name))
                        << int(panel) << name << set + u"効果"_s << u"赤枠"_s;
                }
                // With the sets shown they are called after other labels
                // (valueBoxesFollowTheirLabels).
                if (panel != Panel::Opening)
                    continue;
                QTest::addRow("%s: Text%s_1", state, qPrintable(tag))
                    << int(panel) << u"Text%1_1"_s.arg(tag) << set + u"左の値: 設定エリアなし"_s
                    << u"水色枠左"_s;
                QTest::addRow("%s: Text%s_2", state, qPrintable(tag))
                    << int(panel) << u"Text%1_2"_s.arg(tag) << set + u"右の値: 設定エリアなし"_s
                    << u"水色枠右"_s;
            }
            QTest::addRow("%s: Command1", state)
                << int(panel) << u"Command1"_s << u"編集設定をオリジナルエリアへ挿入"_s
                << QString();
            QTest::addRow("%s: Command4", state)
                << int(panel) << u"Command4"_s << u"テストエリアをクリップボードへコピー"_s
                << QString();
            QTest::addRow("%s: RichTextBox1", state)
                << int(panel) << u"RichTextBox1"_s << u"オリジナルエリア"_s << QString();
            QTest::addRow("%s: Text1TEST", state)
                << int(panel) << u"Text1TEST"_s << u"テストエリア"_s << QString();
        }
    }

    // Read through Qt's accessibility layer, which speaks AT-SPI on Linux and UI Automation on
    // Windows.
    void everyControlIsNamedForScreenReaders()
    {
        QFETCH(int, panel);
        QFETCH(QString, control);
        setUp(*m_driver, Panel(panel));
        QWidget* widget = m_editor->window().widgetFor(control);
        QVERIFY(widget);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        QTEST(face->text(QAccessible::Name), "name");
        QTEST(face->text(QAccessible::Description), "description");
    }

    // No control that Tab reaches goes without a name of its own.
    void noControlOfTheChainIsNamedAfterTheFrame()
    {
        setUp(*m_driver, Panel::SetsShown);
        for (const QString& name : qtui::tabOrder()) {
            QWidget* widget = m_editor->window().widgetFor(name);
            if (!widget->isVisible())
                continue;
            const QString said = accessibleName(widget);
            QVERIFY2(!said.isEmpty() && said != u"Frame1"_s, qPrintable(name));
        }
    }

    void checkBoxesAreNamedByTheirCaptions()
    {
        setUp(*m_driver, Panel::SetsShown);
        QCOMPARE(accessibleName(m_driver->widget<QCheckBox>(u"Check2A_1"_s)), u"上昇 / 下降"_s);
        QCOMPARE(accessibleName(m_driver->widget<QCheckBox>(u"Check2B_2"_s)),
                 u"使用可能 / 使用不能"_s);
    }

    // The value boxes are called after the labels beside them, as the category changes them.
    void valueBoxesFollowTheirLabels()
    {
        setUp(*m_driver, Panel::SetsShown);
        qtui::MainWindow* window = &m_editor->window();
        auto name = [window](const QString& box) { return accessibleName(window->widgetFor(box)); };
        QCOMPARE(name(u"Text2A_1"_s), u"セット#1 左の値: 与ダメージからの吸収割合(%)"_s);
        QCOMPARE(name(u"Text2A_2"_s), u"セット#1 右の値: 攻撃命中時の吸収確立(%)"_s);
        QCOMPARE(name(u"Text2B_1"_s), u"セット#2 左の値: 使用可能最大スキルレベル"_s);

        m_driver->chooseByKeyboard(u"Combo2A_SEL"_s, 13);
        QCOMPARE(name(u"Text2A_1"_s), u"セット#1 左の値: その他　変化数値"_s);
        QCOMPARE(name(u"Text2A_2"_s), u"セット#1 右の値: 設定エリアなし"_s);
    }

    // Down on a closed picker is a choice; a refused row is put back with its warning, so
    // the keys never get past it. The open list is the way on: Alt+Down, the row, Enter.
    void closedPickerStopsAtARefusedRow()
    {
        m_driver->pickItem(u"1201"_s);
        m_driver->chooseByKeyboard(u"Combo2A"_s, 3);
        m_driver->chooseByKeyboard(u"Combo2A_SEL"_s, 8);
        auto* picker = m_driver->widget<QComboBox>(u"Combo2A_SEL"_s);
        QCOMPARE(focusName(), u"Combo2A_SEL"_s);
        for (int press = 0; press < 2; ++press) {
            ModalAnswerer answerer;
            answerer.answer(QMessageBox::Ok);
            m_driver->pressKey(Qt::Key_Down);
            QCOMPARE(answerer.lastTitle(), u"設定警告"_s);
            QCOMPARE(picker->currentIndex(), 8);
        }

        m_driver->pressKey(Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* list = picker->view();
        QVERIFY(list->isVisible());
        for (int press = 0; press < 16 && list->currentIndex().row() < 12; ++press)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QCOMPARE(picker->currentIndex(), 12);
        QCOMPARE(m_editor->form().set(1).categoryPicker().selectedRow(), 12);
    }

    void editingKeysReachTheDatabaseOnlyFromItsArea_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        addFocusRows(false);
    }

    // After a pick the located header is selected in the original area. One editing key
    // pressed anywhere but there, then Ctrl+W: the file keeps every byte it had. In the original
    // area the same key edits the database, as it should.
    void editingKeysReachTheDatabaseOnlyFromItsArea()
    {
        QFETCH(QString, control);
        QFETCH(int, panel);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QByteArray saved = focusAfterAPick(control, Panel(panel));
        QVERIFY(!QTest::currentTestFailed());

        m_driver->pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(focusName(), control);
        m_driver->pressKey(Qt::Key_W, Qt::ControlModifier);
        const QByteArray after = m_folder->bytes(u"special_db.txt"_s);
        if (control == u"RichTextBox1"_s)
            QVERIFY(after != saved);
        else
            QCOMPARE(after, saved);
    }

    void editingEntriesFollowTheFocus_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("panel");
        QTest::addColumn<QStringList>("enabled");
        addFocusRows(true);
    }

    // The entries that can act are enabled as the focus arrives, and so they stand when the
    // menu is opened with the mouse.
    void editingEntriesFollowTheFocus()
    {
        QFETCH(QString, control);
        QFETCH(int, panel);
        QFETCH(QStringList, enabled);
        focusAfterAPick(control, Panel(panel));
        QVERIFY(!QTest::currentTestFailed());
        qtui::MainWindow& window = m_editor->window();
        const auto enabledNow = [&window] {
            QStringList now;
            for (const QString& name : kEditingEntries)
                if (window.actionFor(name)->isEnabled())
                    now << name;
            return now;
        };
        QCOMPARE(enabledNow(), enabled);

        QMenuBar* bar = window.menuBar();
        QAction* edit = window.actionFor(u"mnuEdit"_s);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
        QMenu* menu = edit->menu();
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(enabledNow(), enabled);
        // Escape closes the menu and leaves the menu bar with the keys, which changes nothing; a
        // second one gives them back.
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(enabledNow(), enabled);
        if (QApplication::focusWidget() == bar)
            QTest::keyClick(bar, Qt::Key_Escape);
        QCOMPARE(focusName(), control);
        QCOMPARE(enabledNow(), enabled);
    }

    void menuKeyOffersEditingOnlyInTheTextControls_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("panel");
        QTest::addColumn<QStringList>("enabled");
        addFocusRows(true);
    }

    // The menu key asks the control with the focus for its menu. A text area or a value box
    // offers its own, on what it holds; elsewhere none comes up, so no 削除 there can reach the
    // header that the pick selected.
    void menuKeyOffersEditingOnlyInTheTextControls()
    {
        QFETCH(QString, control);
        QFETCH(int, panel);
        focusAfterAPick(control, Panel(panel));
        QVERIFY(!QTest::currentTestFailed());
        QWidget* focus = QApplication::focusWidget();
        const QPoint inside(4, 4);
        QContextMenuEvent asked(QContextMenuEvent::Keyboard, inside, focus->mapToGlobal(inside));
        QApplication::sendEvent(focus, &asked);
        const bool holdsText = control.startsWith(u"Text"_s) || control == u"RichTextBox1"_s;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(menu != nullptr, holdsText);
        if (!menu)
            return;
        QVERIFY(menu->parentWidget() == focus || focus->isAncestorOf(menu->parentWidget()));
        menu->close();
    }

private:
    // Every control the keyboard can be in after a pick, with what the editing entries can do
    // there. Only in the original area do they act on the database; in a value box and the
    // test area on what that control holds; anywhere else on nothing, but コピー and すべて選択
    // go on taking the original area (or the test area while it had the focus last).
    void addFocusRows(bool withEntries)
    {
        struct Focus {
            const char* control;
            Panel panel;
            QStringList enabled;
        };
        const QStringList onlyTaking{u"mnuEditCopy"_s, u"mnuEditSelectAll"_s};
        const Focus places[] = {
            {"List1A", Panel::ItemPicked, onlyTaking},
            {"Combo2A", Panel::ItemPicked, onlyTaking},
            {"Command3", Panel::ItemPicked, onlyTaking},
            {"Check2A", Panel::SetsShown, onlyTaking},
            // "12" typed, the caret after it.
            {"Text2A_1",
             Panel::SetsShown,
             {u"mnuEditUndo"_s, u"mnuEditCopy"_s, u"mnuEditPaste"_s, u"mnuEditSelectAll"_s}},
            // Empty: nothing to undo, cut or copy.
            {"Text1TEST", Panel::ItemPicked, {u"mnuEditPaste"_s, u"mnuEditSelectAll"_s}},
            {"RichTextBox1", Panel::ItemPicked, kEditingEntries},
        };
        struct Key {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        const Key keys[] = {
            {"Delete", Qt::Key_Delete, {}},
            {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
            {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
            {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier},
            {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier},
            {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
            {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier},
            {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
            {"Backspace", Qt::Key_Backspace, {}},
            {"a letter", Qt::Key_Q, {}},
        };
        for (const Focus& place : places) {
            if (withEntries) {
                QTest::newRow(place.control)
                    << QString::fromLatin1(place.control) << int(place.panel) << place.enabled;
                continue;
            }
            for (const Key& key : keys)
                QTest::addRow("%s in %s", key.name, place.control)
                    << QString::fromLatin1(place.control) << int(place.panel) << int(key.key)
                    << int(key.modifiers);
        }
    }

    // The user's way to a pick with something to undo and to redo in the original area and text
    // on the clipboard: a letter typed at the end of the database and saved, one typed at its
    // start and undone; then the pick of item 1101 and the focus put in `control`. Returns the
    // bytes on the disk before the key.
    QByteArray focusAfterAPick(const QString& control, Panel panel)
    {
        qtui::MainWindow& window = m_editor->window();
        QsciScintilla* area = window.originalAreaWidget();
        area->setFocus();
        QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(area, Qt::Key_X);
        QTest::keyClick(area, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(area, Qt::Key_Y);
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        m_driver->pressKey(Qt::Key_W, Qt::ControlModifier);
        const QByteArray saved = m_folder->bytes(u"special_db.txt"_s);
        [&] { QCOMPARE(saved, RoadFolder::fixtureBytes(u"special_db.txt"_s) + "x"); }();
        QGuiApplication::clipboard()->setText(u"// pasted\r\n"_s);

        setUp(*m_driver, panel, u"1101"_s);
        if (control == u"Text2A_1"_s)
            m_driver->type(control, u"12"_s);
        window.widgetFor(control)->setFocus();
        [&] {
            QCOMPARE(focusName(), control);
            QCOMPARE(window.originalArea().selectedText(), u"item 1101"_s);
        }();
        return saved;
    }

    std::unique_ptr<RoadFolder> m_folder;
    std::unique_ptr<app::Editor> m_editor;
    std::unique_ptr<WindowDriver> m_driver;
};

EDITOR_TEST(KeyboardWindowTest)
#include "tst_keyboard_window.moc"
