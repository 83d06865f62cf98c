/*
 * Drives the main window's edit menu, find and replace dialog and go-to-line dialog with simulated
 * keys and clicks, and compares the resulting text, selection and labels with places computed in
 * one fixed text. Each test gets a fresh form and window, loaded and focused beforehand, so
 * expected offsets count from an unedited text unless the test loads its own. Searches go through
 * a few helpers that open the dialog by its shortcut, fill its field, click its controls and read
 * back its labels. Keys and shortcuts depend on which window is active and which widget has the
 * focus, so tests that leave the main window return to it before they press keys there.
 */
#include "support/test_registry.h"

#include "qtui/find_dialog.h"
#include "qtui/main_window.h"
#include "qtui/window_settings.h"
#include "ui/dazezer_av.h"
#include "ui/original_area.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace qtui;

namespace {

// A kept byte (0xA0 of the file, no character of the code page) stands for itself as U+F7A0.
const QString kKept = QString(QChar(0xF7A0));

// Lines 1 to 9: HealHP twice as a whole word, once inside HealHPRate, once lower case in a
// comment, once in full-width letters, and a kept byte.
const QString kText = u"item 501\r\n"
                      "\tevent OnUse:\r\n"
                      "\t\tHealHP 100\r\n"
                      "return\r\n"
                      "// healhp と ＨＥＡＬＨＰ\r\n"
                      "item 502\r\n"
                      "\t\tHealHPRate 5\r\n"
                      "\t\tHealHP 200 "_s +
                      kKept + u"\r\n"_s;

// The range of the nth match of `what` in kText, counted from 1, with case respected and matches
// inside longer words included. Offsets are in UTF-16 units, with the end exclusive. For HealHP
// the matches start at 27, 79 (inside HealHPRate) and 95, so n = 2 gives {79, 85}. Keep n between
// 1 and the number of matches.
ui::TextRange occurrence(const QString& what, int n)
{
    // Starting at -1 makes the first search begin at offset 0; later ones begin one past the
    // previous match's start.
    int pos = -1;
    for (int i = 0; i < n; ++i)
        pos = int(kText.indexOf(what, pos + 1));
    return {pos, pos + int(what.size())};
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after every one, and
// again for each row that a slot ending in _data supplies. The helpers stand under plain
// `private:` so that they are not taken for tests.
class EditMenuTest : public QObject {
    Q_OBJECT

private slots:
    // The order matters: the window is built on the form, and the focus is set once the window is
    // active, because shortcuts and the focus widget depend on the active window.
    void init()
    {
        m_form = std::make_unique<ui::DazezerAv>();
        m_window = std::make_unique<MainWindow>(*m_form);
        m_window->originalArea().load(kText);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->originalAreaWidget()->setFocus();
    }
    // The window goes first, since it was built on a reference to the form.
    void cleanup()
    {
        m_window.reset();
        m_form.reset();
    }

    void entriesInOrderWithTheirKeys()
    {
        const QMenu* menu = m_window->actionFor(u"mnuEdit"_s)->menu();
        QVERIFY(menu);
        QStringList shown;
        // Each entry becomes its text, a space and its shortcut, and a separator becomes "-". An
        // entry without a shortcut therefore keeps a trailing space, as すべて選択 does in the expected
        // list. toString() gives the portable form by default, so the key names do not follow the
        // system's language.
        for (const QAction* action : menu->actions())
            shown << (action->isSeparator()
                          ? u"-"_s
                          : action->text() + u" "_s + action->shortcut().toString());
        QCOMPARE(shown, (QStringList{u"元に戻す Ctrl+Z"_s,
                                     u"やり直し Ctrl+Y"_s,
                                     u"-"_s,
                                     u"切り取り Ctrl+X"_s,
                                     u"コピー Ctrl+C"_s,
                                     u"貼り付け Ctrl+V"_s,
                                     u"削除 Del"_s,
                                     u"-"_s,
                                     u"検索... Ctrl+F"_s,
                                     u"次を検索 F3"_s,
                                     u"前を検索 Shift+F3"_s,
                                     u"置換... Ctrl+H"_s,
                                     u"行へ移動... Ctrl+G"_s,
                                     u"アイテムへ移動... Ctrl+I"_s,
                                     u"-"_s,
                                     u"すべて選択 "_s,
                                     u"行番号を表示 "_s,
                                     u"-"_s,
                                     u"データベースを検査 F7"_s,
                                     u"次の検査結果 F8"_s,
                                     u"前の検査結果 Shift+F8"_s}));
        QVERIFY(m_window->actionFor(u"mnuEditLineNumbers"_s)->isCheckable());
        QVERIFY(!m_window->actionFor(u"mnuEditLineNumbers"_s)->isChecked());
    }

    // Undo with nothing to undo and cut with nothing selected cannot act; each entry follows
    // the text area that has the focus.
    void entriesCanActOnlyWhenTheyWould()
    {
        QAction* undo = m_window->actionFor(u"mnuEditUndo"_s);
        QAction* cut = m_window->actionFor(u"mnuEditCut"_s);
        QAction* remove = m_window->actionFor(u"mnuEditDelete"_s);
        QVERIFY(!undo->isEnabled());
        QVERIFY(!cut->isEnabled());
        QVERIFY(!remove->isEnabled());

        // The caret is at the start, so the typed x lands before the whole text. Shift+Right then
        // selects the character after it, the i of item.
        QTest::keyClick(m_window->originalAreaWidget(), Qt::Key_X);
        QTRY_VERIFY(undo->isEnabled());
        QTest::keyClick(m_window->originalAreaWidget(), Qt::Key_Right, Qt::ShiftModifier);
        QTRY_VERIFY(cut->isEnabled());
        QVERIFY(remove->isEnabled());

        // The test area has nothing to undo nor anything selected.
        m_window->testAreaWidget()->setFocus();
        // Both entries were enabled a moment ago, and the original area still has its undo step
        // and its selection; the change of focus alone turns them off.
        QVERIFY(!undo->isEnabled());
        QVERIFY(!cut->isEnabled());
        // A list takes the focus: nothing there can be edited, and the keys leave the original
        // area's text alone; copying still takes its selection.
        QWidget* list = m_window->widgetFor(u"List1A"_s);
        list->setFocus();
        QVERIFY(!undo->isEnabled());
        QVERIFY(!cut->isEnabled());
        QVERIFY(!remove->isEnabled());
        QVERIFY(m_window->actionFor(u"mnuEditCopy"_s)->isEnabled());
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Delete);
        // The x is still there and the selected i was not deleted, so neither key sent to the list
        // reached the original area.
        QCOMPARE(m_window->originalArea().text(), u"x"_s + kText);

        // Nor does the window itself, once no control has the focus.
        m_window->originalAreaWidget()->setFocus();
        // The selection survived the focus going elsewhere, so Delete can act again. This makes
        // the check after clearFocus() meaningful: it is the missing focus that disables the
        // entry, not a lost selection.
        QVERIFY(remove->isEnabled());
        m_window->originalAreaWidget()->clearFocus();
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QVERIFY(!remove->isEnabled());
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QCOMPARE(m_window->originalArea().text(), u"x"_s + kText);

        m_window->originalAreaWidget()->setFocus();
        QVERIFY(undo->isEnabled());
        // One undo removes the x. Nothing done in between added a step of its own.
        undo->trigger();
        QCOMPARE(m_window->originalArea().text(), kText);
    }

    // With a value box in the focus the entries act on the box, as its own keys do, and never
    // on what the original area has selected.
    void entriesActOnTheValueBoxWithTheFocus()
    {
        // The second argument is a length, so this selects "item 501", the range {0, 8}. It stays
        // selected throughout as the bait: an entry that acted on the wrong widget would change
        // it.
        m_window->originalArea().setSelection(0, 8);
        // The box has to be shown first, as a hidden widget cannot take the keyboard focus.
        m_form->control(u"Text2A_1"_s)->setVisible(true);
        auto* box = qobject_cast<QLineEdit*>(m_window->widgetFor(u"Text2A_1"_s));
        box->setFocus();
        QTest::keyClicks(box, u"123"_s);
        // Triggering a disabled action does nothing, so the enabled state is checked first and a
        // failure names the entry.
        const auto trigger = [this](const QString& entry) {
            QAction* action = m_window->actionFor(entry);
            QVERIFY2(action->isEnabled(), qPrintable(entry));
            action->trigger();
        };
        box->setSelection(0, 1);
        trigger(u"mnuEditDelete"_s);
        QCOMPARE(box->text(), u"23"_s);
        trigger(u"mnuEditUndo"_s);
        QCOMPARE(box->text(), u"123"_s);
        // Selects the 3 of 123. The cut leaves 12 and puts 3 on the clipboard, and the paste at
        // position 0 then gives 312.
        box->setSelection(2, 1);
        trigger(u"mnuEditCut"_s);
        QCOMPARE(box->text(), u"12"_s);
        box->setCursorPosition(0);
        trigger(u"mnuEditPaste"_s);
        QCOMPARE(box->text(), u"312"_s);
        // After the paste nothing is selected in the box. The original area still has a selection,
        // so a disabled cut shows that the entry looks at the box.
        QVERIFY(!m_window->actionFor(u"mnuEditCut"_s)->isEnabled());
        QCOMPARE(m_window->originalArea().text(), kText);
        QCOMPARE(m_window->originalArea().selection(), (ui::TextRange{0, 8}));
    }

    // The editing keys stay with a value box that has the focus; elsewhere the entry has them.
    void editingKeysOfTheAreaWithTheFocus()
    {
        // Selects "item", so that Delete leaves the text from offset 4 on.
        m_window->originalArea().setSelection(0, 4);
        QTest::keyClick(m_window->originalAreaWidget(), Qt::Key_Delete);
        QCOMPARE(m_window->originalArea().text(), kText.mid(4));
        QTest::keyClick(m_window->originalAreaWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_window->originalArea().text(), kText);

        m_form->control(u"Text2A_1"_s)->setVisible(true);
        auto* box = qobject_cast<QLineEdit*>(m_window->widgetFor(u"Text2A_1"_s));
        box->setFocus();
        QTest::keyClicks(box, u"12"_s);
        // Home puts the cursor before the 1, so Delete takes that character and leaves 2. The
        // box's own undo brings it back.
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), u"2"_s);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box->text(), u"12"_s);
        QCOMPARE(m_window->originalArea().text(), kText);
    }

    // Each row gives the text sought, the two options, the matches expected from successive
    // presses of findNext, and the count label after the last of them. A row may list fewer
    // matches than the count names, as the first one does.
    void findCasesAndWords_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QList<ui::TextRange>>("found");
        QTest::addColumn<QString>("count");

        const auto heal = [](int n) { return occurrence(u"HealHP"_s, n); };
        // Four matches ignore case: at 27, 50, 79 and 95. Three presses reach the third, inside
        // HealHPRate, hence 3 of 4. The full-width spelling is not among them.
        QTest::newRow("without case")
            << u"HEALHP"_s << false << false
            << QList<ui::TextRange>{heal(1), occurrence(u"healhp"_s, 1), heal(2)}
            << u"4 件中 3 件目"_s;
        QTest::newRow("with case")
            << u"HealHP"_s << true << false << QList<ui::TextRange>{heal(1), heal(2), heal(3)}
            << u"3 件中 3 件目"_s;
        // Whole words leave out the one at 79, which runs on into Rate, so the third match is the
        // one at 95.
        QTest::newRow("whole words")
            << u"healHP"_s << false << true
            << QList<ui::TextRange>{heal(1), occurrence(u"healhp"_s, 1), heal(3)}
            << u"3 件中 3 件目"_s;
        // Lower-case full-width letters find the upper-case ones, so ignoring case reaches beyond
        // ASCII, while the half-width spellings still do not match.
        QTest::newRow("full-width letters")
            << u"ｈｅａｌｈｐ"_s << false << false
            << QList<ui::TextRange>{occurrence(u"ＨＥＡＬＨＰ"_s, 1)} << u"1 件中 1 件目"_s;
        QTest::newRow("Japanese") << u"と"_s << false << true
                                  << QList<ui::TextRange>{occurrence(u"と"_s, 1)}
                                  << u"1 件中 1 件目"_s;
        QTest::newRow("a kept byte")
            << kKept << true << false << QList<ui::TextRange>{occurrence(kKept, 1)}
            << u"1 件中 1 件目"_s;
    }
    void findCasesAndWords()
    {
        QFETCH(QString, what);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QList<ui::TextRange>, found);

        FindDialog* dialog = openWith(Qt::CTRL | Qt::Key_F, what);
        if (matchCase)
            clickBox(dialog, u"matchCase"_s);
        if (wholeWord)
            clickBox(dialog, u"wholeWord"_s);
        // Each press goes on from the match the previous one selected, so the list has to be in
        // text order.
        for (const ui::TextRange& match : found) {
            press(dialog, u"findNext"_s);
            QCOMPARE(m_window->originalArea().selection(), match);
        }
        QFETCH(QString, count);
        // The count is polled, which allows it to arrive after the press. The empty note shows
        // that no search had to go round the end of the text.
        QTRY_COMPARE(label(dialog, u"count"_s), count);
        QVERIFY(label(dialog, u"note"_s).isEmpty());
    }

    // Up from the second item header finds the first; on past it the search goes on from the
    // end, and says so; F3 and Shift+F3 go on from the main window.
    void findUpAndDownGoesOnAtTheOtherEnd()
    {
        // Selects the "item" at 67. An upward search from there has one match before it, at 0, and
        // the next press has to go round.
        m_window->originalArea().setSelection(occurrence(u"item"_s, 2).start, 4);
        FindDialog* dialog = openWith(Qt::CTRL | Qt::Key_F, u"item"_s);
        clickBox(dialog, u"up"_s);
        press(dialog, u"findNext"_s);
        QCOMPARE(m_window->originalArea().selection(), occurrence(u"item"_s, 1));
        QVERIFY(label(dialog, u"note"_s).isEmpty());
        press(dialog, u"findNext"_s);
        QCOMPARE(m_window->originalArea().selection(), occurrence(u"item"_s, 2));
        QCOMPARE(label(dialog, u"note"_s), u"先頭まで検索しました。末尾から続けました。"_s);
        QTRY_COMPARE(label(dialog, u"count"_s), u"2 件中 2 件目"_s);

        // Closed, the dialog still knows what was sought.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        backToTheWindow();
        QTest::keyClick(m_window->originalAreaWidget(), Qt::Key_F3);
        // Although up was chosen in the dialog, F3 searches downwards: from the last "item" it
        // passes the end of the text and comes to the first. Shift+F3 then goes up from the first
        // and round to the last.
        QCOMPARE(m_window->originalArea().selection(), occurrence(u"item"_s, 1));
        QCOMPARE(label(dialog, u"note"_s), u"末尾まで検索しました。先頭から続けました。"_s);
        QTest::keyClick(m_window->originalAreaWidget(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(m_window->originalArea().selection(), occurrence(u"item"_s, 2));
    }

    // None found: the dialog says so, no message box, the selection stays.
    void noneFoundSaysSoInTheDialog()
    {
        m_window->originalArea().setSelection(3, 2);
        FindDialog* dialog = openWith(Qt::CTRL | Qt::Key_F, u"MaxHP"_s);
        // Enter in the field is 次を検索, at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(label(dialog, u"note"_s), u"「MaxHP」が見つかりません。"_s);
        // The selection set at the start, offset 3 with length 2, is unchanged.
        QCOMPARE(m_window->originalArea().selection(), (ui::TextRange{3, 5}));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // What was sought is offered again in this run.
        QCOMPARE(dialog->findChild<QComboBox*>(u"findWhat"_s)->itemText(0), u"MaxHP"_s);
        QCOMPARE(dialog->findChild<QComboBox*>(u"findWhat"_s)->currentText(), u"MaxHP"_s);
    }

    // A selection on one line fills the field; one across lines does not.
    void theSelectionOnOneLineFillsTheField()
    {
        m_window->originalArea().setSelection(occurrence(u"OnUse"_s, 1).start, 5);
        QTest::keySequence(m_window.get(), QKeySequence(Qt::CTRL | Qt::Key_F));
        auto* field = m_window->findDialog()->findChild<QComboBox*>(u"findWhat"_s);
        QCOMPARE(field->currentText(), u"OnUse"_s);
        m_window->findDialog()->hide();
        // Offsets 0 to 20 take in the line break after "item 501". The field therefore keeps OnUse
        // from the time before, instead of taking the new selection.
        m_window->originalArea().setSelection(0, 20);
        QTest::keySequence(m_window.get(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(field->currentText(), u"OnUse"_s);
    }

    // The replace button works in two steps: with no match selected yet it just selects one, and
    // with a match selected it replaces that and selects the next.
    void replaceOneThenTheNext()
    {
        FindDialog* dialog = openWith(Qt::CTRL | Qt::Key_H, u"healhp"_s);
        QCOMPARE(dialog->windowTitle(), u"置換"_s);
        auto* with = dialog->findChild<QLineEdit*>(u"replaceWith"_s);
        type(with, u"回復量"_s);
        clickBox(dialog, u"wholeWord"_s);
        press(dialog, u"replace"_s); // selects the first
        QCOMPARE(m_window->originalArea().text(), kText);
        press(dialog, u"replace"_s);
        QString once = kText;
        once.replace(occurrence(u"HealHP"_s, 1).start, 6, u"回復量"_s);
        QCOMPARE(m_window->originalArea().text(), once);
        // 回復量 is three characters shorter than HealHP, so the lower-case word in the comment moves
        // from 50 to 47. Its place is looked up in the changed text because occurrence() knows
        // kText alone.
        const int comment = int(once.indexOf(u"healhp"_s));
        QCOMPARE(m_window->originalArea().selection(), (ui::TextRange{comment, comment + 6}));
    }

    // すべて置換 reports its count and is taken back by one undo.
    void replaceAllIsOneUndoStep()
    {
        FindDialog* dialog = openWith(Qt::CTRL | Qt::Key_H, u"HealHP"_s);
        type(dialog->findChild<QLineEdit*>(u"replaceWith"_s), u"ＳＰ回復"_s);
        // With case matched, the healhp in the comment stays and three are replaced, the one
        // inside HealHPRate among them. QString::replace() below also respects case and replaces
        // the same three.
        clickBox(dialog, u"matchCase"_s);
        press(dialog, u"replaceAll"_s);
        QCOMPARE(label(dialog, u"note"_s), u"3 件置換しました。"_s);
        QString all = kText;
        all.replace(u"HealHP"_s, u"ＳＰ回復"_s);
        QCOMPARE(m_window->originalArea().text(), all);
        QVERIFY(m_window->originalArea().isModified());

        dialog->hide();
        backToTheWindow();
        QTest::keyClick(m_window->originalAreaWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_window->originalArea().text(), kText);
        // With no further undo available, the three replacements were one step and loading the
        // text left none behind.
        QVERIFY(!m_window->actionFor(u"mnuEditUndo"_s)->isEnabled());
    }

    // `typed` counts lines from 1 and `line` from 0. The text ends in a line break, so the empty
    // line after it is the ninth. In the last row the 5 would make 95, above the maximum of 9, so
    // it is not taken and the 9 stands.
    void goToALine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("line");
        QTest::newRow("third") << u"3"_s << 2;
        QTest::newRow("the last") << u"9"_s << 8;
        QTest::newRow("past the last is refused while typing") << u"95"_s << 8;
    }
    void goToALine()
    {
        QFETCH(QString, typed);
        QFETCH(int, line);
        // Puts the caret inside "return" with nothing selected. That is the fourth line, the
        // number the dialog should offer, and a caret in mid-line shows that the jump goes to the
        // line's start.
        m_window->originalArea().setSelection(occurrence(u"return"_s, 1).start + 2, 0);
        QTest::keySequence(m_window.get(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QDialog* dialog = nullptr;
        // The assignment inside the polled condition repeats the lookup until the dialog exists
        // and keeps the pointer that was found.
        QTRY_VERIFY((dialog = m_window->findChild<QDialog*>(u"goToLineDialog"_s)));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->findChild<QLabel*>()->text(), u"行番号 (1 - 9)"_s);
        auto* number = dialog->findChild<QSpinBox*>(u"lineNumber"_s);
        QCOMPARE(number->value(), 4);
        // Typed over the number filled in, as the dialog opens with it selected.
        QTRY_COMPARE(QApplication::focusWidget(), number);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Waits until the dialog is no longer a child of the window, which is more than hidden.
        QTRY_VERIFY(!m_window->findChild<QDialog*>(u"goToLineDialog"_s));
        const ui::OriginalArea& area = m_window->originalArea();
        QCOMPARE(area.caretLine(), line);
        QCOMPARE(area.selectionUtf8().start, area.selectionUtf8().end);
        int lineStart = 0;
        for (int i = 0; i < line; ++i)
            lineStart = int(kText.indexOf(u'\n', lineStart)) + 1;
        QCOMPARE(area.selection(), (ui::TextRange{lineStart, lineStart}));
    }

    // A match or a line far down is shown with lines of context above and below it, not at the
    // very edge of the view.
    void shownWithContext_data()
    {
        QTest::addColumn<bool>("upward");
        QTest::newRow("found downwards") << false;
        QTest::newRow("found upwards") << true;
    }
    void shownWithContext()
    {
        QFETCH(bool, upward);
        QString text;
        // A single HealSP at index 300 of 400 lines is far from both ends, so the view has to
        // scroll whichever side the search comes from.
        for (int i = 0; i < 400; ++i)
            text += (i == 300 ? u"\tHealSP 5\r\n"_s : u"\tHealHP %1\r\n"_s.arg(i));
        m_window->originalArea().load(text);
        auto* editor = m_window->originalAreaWidget();
        // An upward search has to start below the match, so the caret goes to the very end.
        // Otherwise it stays at the start.
        if (upward)
            m_window->originalArea().setSelection(int(text.size()), 0);
        FindDialog* dialog = openWith(Qt::CTRL | Qt::Key_F, u"HealSP"_s);
        if (upward)
            clickBox(dialog, u"up"_s);
        press(dialog, u"findNext"_s);
        QCOMPARE(m_window->originalArea().caretLine(), 300);
        const long first = editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long shown = editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        // Three lines of context on each side and the match itself need at least seven visible
        // lines, without which the two checks below could not both hold. With 20 lines visible,
        // for example, the first may be any from 284 to 297.
        QVERIFY2(shown >= 7, qPrintable(QString::number(shown)));
        QVERIFY(first <= 300 - 3);
        QVERIFY(first + shown - 1 >= 300 + 3);
    }

    // 終了 closes as the close button does: it asks the same question first.
    void quitClosesAsTheCloseButton()
    {
        int asked = 0;
        bool answer = false;
        m_window->closeRequested = [&] {
            ++asked;
            return answer;
        };
        // The first answer is no, so the question is asked once and the window stays. After the
        // second answer, yes, it closes.
        m_window->actionFor(u"MunFileQuit"_s)->trigger();
        QCOMPARE(asked, 1);
        QVERIFY(m_window->isVisible());
        answer = true;
        m_window->actionFor(u"MunFileQuit"_s)->trigger();
        QCOMPARE(asked, 2);
        QVERIFY(!m_window->isVisible());
    }

    // The margin's choice outlives the window, in the settings file it was given.
    void lineNumbersAreRemembered()
    {
        // Declared before the settings objects so that it is destroyed after them: the folder is
        // deleted with this object.
        QTemporaryDir folder;
        const QString file = folder.filePath(u"settings.ini"_s);
        auto* editor = m_window->originalAreaWidget();
        {
            WindowSettings settings(file);
            m_window->useSettings(&settings);
            QCOMPARE(editor->marginWidth(0), 0);
            m_window->actionFor(u"mnuEditLineNumbers"_s)->trigger();
            QVERIFY(editor->marginWidth(0) > 0);
            // Detaches the settings before the block ends and destroys them. The second
            // WindowSettings below then has to get the choice from the file.
            m_window->useSettings(nullptr);
        }
        // Destroyed before the next one is made. Assigning directly would build the new window
        // while the old one still stood on the same form.
        m_window.reset();
        m_window = std::make_unique<MainWindow>(*m_form);
        // Without settings the new window starts with no margin, so what appears after
        // useSettings() was read from the file and not kept by the form.
        QCOMPARE(m_window->originalAreaWidget()->marginWidth(0), 0);
        WindowSettings settings(file);
        m_window->useSettings(&settings);
        QVERIFY(m_window->actionFor(u"mnuEditLineNumbers"_s)->isChecked());
        QVERIFY(m_window->originalAreaWidget()->marginWidth(0) > 0);
        m_window->useSettings(nullptr);
    }

private:
    // Activation is up to the window system and may take a while, so it is polled before the focus
    // is set.
    void backToTheWindow()
    {
        m_window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
        m_window->originalAreaWidget()->setFocus();
    }
    // Opens the dialog by its shortcut, Ctrl+F to find or Ctrl+H to replace, and enters `what`.
    // Options such as case, whole words and direction are left for the caller to click.
    FindDialog* openWith(QKeyCombination key, const QString& what)
    {
        QTest::keySequence(m_window.get(), QKeySequence(key));
        FindDialog* dialog = m_window->findDialog();
        // QVERIFY returns without a value when it fails, which a function returning a pointer does
        // not allow; the lambda gives it a void function to return from.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(dialog)); }();
        auto* field = dialog->findChild<QComboBox*>(u"findWhat"_s);
        // The field may already hold the selected text or an earlier search, so all of it is
        // selected and typed over.
        field->lineEdit()->selectAll();
        type(field->lineEdit(), what);
        return dialog;
    }
    // ASCII by its keys; anything else as an input method hands it over once composed.
    static void type(QWidget* widget, const QString& text)
    {
        // One character from 0x7F up sends the whole text by the second way, so mixed text is
        // never split. An empty text counts as ASCII and types nothing.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x7F;
        if (ascii) {
            QTest::keyClicks(widget, text);
            return;
        }
        QInputMethodEvent composed;
        composed.setCommitString(text);
        // sendEvent() delivers before it returns, so the event can live on the stack and the text
        // is in the widget afterwards.
        QApplication::sendEvent(widget, &composed);
    }
    // Looks for a QAbstractButton, so check boxes and radio buttons both work. The click goes near
    // the left edge, where the mark is in a left-to-right layout: the middle of a box stretched
    // wider than its label may not respond.
    static void clickBox(QWidget* dialog, const QString& name)
    {
        auto* box = dialog->findChild<QAbstractButton*>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    static void press(QWidget* dialog, const QString& name)
    {
        auto* button = dialog->findChild<QPushButton*>(name);
        // A click on a disabled button has no effect and raises no error, so its state is checked
        // here, where the cause is plain.
        QVERIFY(button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Works on a closed dialog as well, since hiding keeps the labels and their text; the F3
    // checks rely on that. A label of this name has to exist.
    static QString label(QWidget* dialog, const QString& name)
    {
        return dialog->findChild<QLabel*>(name)->text();
    }

    // Declared before the window so that it is destroyed after it, the same order as in cleanup().
    std::unique_ptr<ui::DazezerAv> m_form;
    std::unique_ptr<MainWindow> m_window;
};

// Adds the class to the registry during static initialisation, before main() goes through it.
EDITOR_TEST(EditMenuTest)
#include "tst_edit_menu.moc"
