/*
 * Checks what a screen reader gets from the original area, both what it reads through Qt's
 * accessible interface and what it is told by events. A QsciScintilla with a ScintillaOriginalArea
 * on it is the subject. An update handler turns the editor's text, caret and selection events into
 * strings, and the tests compare the collected list with the exact one expected. Offsets are
 * UTF-16 units, whereas Scintilla itself counts bytes, so the sample texts mix kanji, kept bytes
 * and a surrogate pair. As caret reports come with painting, tests let the editor settle before
 * they empty the list or decide that nothing more follows.
 */
#include "support/accessibility_switch.h"
#include "support/memory_clipboard.h"
#include "support/scripted_message_boxes.h"
#include "support/test_registry.h"

#include "document/document_operations.h"
#include "panel/catalogue_fill.h"
#include "panel/editing_panel.h"
#include "qtui/scintilla_original_area.h"
#include "script/generator.h"
#include "ui/dazezer_av.h"

#include <QAccessible>
#include <QGroupBox>
#include <QSignalSpy>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace qtui;

namespace {

// A comment line, an item header with a herb's name and two bytes that are no character of
// code page 932 (kept as U+F7ED and U+F782, shown as "xED" and "x82"), a line with a
// character outside the BMP, and the empty last line: lines 0-8, 8-26, 26-38, 38-38.
const QString kText = u"// 回復薬\r\nitem 100 // 薬草\uF7ED\uF782\r\n\t😀 return\r\n"_s;

// What the screen reader was told, one line an event, the way a test can compare it.
QStringList& heard()
{
    // A static inside a function, because Qt's update handler is a plain function pointer and
    // carries no state. init() and cleanup() both empty the list, so events of one test do not
    // reach the next.
    static QStringList events;
    return events;
}

// Makes line ends visible, so an event stays on one line and a lone CR differs from CR LF in a
// failure message.
QString shown(QString text)
{
    return text.replace(u'\r', u"\\r"_s).replace(u'\n', u"\\n"_s);
}

void hear(QAccessibleEvent* event)
{
    // Other widgets and objects send events too; they are dropped here, or the exact comparisons
    // would depend on them.
    if (!qobject_cast<QsciScintilla*>(event->object()))
        return;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        heard() << u"inserted %1 %2"_s.arg(inserted->changePosition())
                       .arg(shown(inserted->textInserted()));
        break;
    }
    // Removed text travels with the event, since by the time a reader hears of it the document no
    // longer holds it.
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        heard()
            << u"removed %1 %2"_s.arg(removed->changePosition()).arg(shown(removed->textRemoved()));
        break;
    }
    case QAccessible::TextCaretMoved:
        heard() << u"caret %1"_s.arg(
            static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
        break;
    // Both ends and the caret are noted, so a selection that collapsed reads "31-31 caret 31".
    case QAccessible::TextSelectionChanged: {
        const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        heard() << u"selection %1-%2 caret %3"_s.arg(selection->selectionStart())
                       .arg(selection->selectionEnd())
                       .arg(selection->cursorPosition());
        break;
    }
    // Other kinds of event, such as focus or name changes, are left out; the expected lists speak
    // of text, caret and selection alone.
    default:
        break;
    }
}

} // namespace

class OriginalAreaAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_editor = std::make_unique<QsciScintilla>();
        m_editor->resize(500, 300);
        m_area = std::make_unique<ScintillaOriginalArea>(m_editor.get());
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        // Switched on once the window is exposed and before the text is loaded. A failure in
        // init() keeps the test function from running, so no test judges an editor whose
        // accessibility is off.
        QVERIFY2(setAccessibilityActive(m_editor.get(), true),
                 "Qt's accessibility could not be switched on for the test");
        QAccessible::installUpdateHandler(hear);
        m_area->load(kText);
        // Loading and first painting may still have reports to give. They are let out and then
        // discarded, so each test starts with an empty list.
        settle();
        heard().clear();
    }
    void cleanup()
    {
        // The handler goes first, so that nothing done while tearing down is recorded. The area
        // was given a raw pointer to the editor and is therefore destroyed before it.
        QAccessible::installUpdateHandler(nullptr);
        setAccessibilityActive(m_editor.get(), false);
        m_area.reset();
        m_editor.reset();
        heard().clear();
    }

    void readsWhatTheAreaShows()
    {
        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(m_editor.get());
        QVERIFY(area && area->textInterface() && area->editableTextInterface());
        QCOMPARE(area->role(), QAccessible::EditableText);
        QCOMPARE(area->text(QAccessible::Name), u"オリジナルエリア"_s);
        const QAccessible::State state = area->state();
        QVERIFY(state.multiLine && state.editable && state.focusable && !state.readOnly);
        // 8 + 18 + 12 units: a kept byte counts as one, the character outside the BMP as two, and
        // CR LF as two. The end offset of text() is exclusive, so 8 to 26 is the second line with
        // its line end.
        QCOMPARE(area->textInterface()->characterCount(), 38);
        QCOMPARE(area->textInterface()->text(8, 26), kText.mid(8, 18));

        // Qt would name it after the frame around it, as the window's frame is named.
        {
            QGroupBox frame(u"Frame1"_s);
            m_editor->setParent(&frame);
            QCOMPARE(area->text(QAccessible::Name), u"オリジナルエリア"_s);
            // The editor has to leave the frame before the block ends. As a child it would be
            // deleted by the frame, and then a second time by m_editor.
            m_editor->setParent(nullptr);
        }
        // A name set on the widget takes precedence over the area's own, and the read-only flag
        // has to turn up in the state at once.
        m_editor->setAccessibleName(u"スクリプトデータベース"_s);
        m_editor->setReadOnly(true);
        QCOMPARE(area->text(QAccessible::Name), u"スクリプトデータベース"_s);
        QVERIFY(area->state().readOnly && !area->state().editable);
    }

    void readsByBoundary_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        const int line = QAccessible::LineBoundary;
        const int character = QAccessible::CharBoundary;
        const int word = QAccessible::WordBoundary;
        QTest::newRow("line of kanji and kept bytes")
            << u"at"_s << line << 20 << u"item 100 // 薬草\uF7ED\uF782\r\n"_s << 8 << 26;
        QTest::newRow("line before") << u"before"_s << line << 20 << kText.first(8) << 0 << 8;
        QTest::newRow("line after") << u"after"_s << line << 20 << kText.mid(26, 12) << 26 << 38;
        // Two kinds of nothing are kept apart: -1 and -1 when there is no such piece, and 38 and
        // 38 when the piece exists but is empty, as the last line is.
        QTest::newRow("none before the first") << u"before"_s << line << 3 << QString() << -1 << -1;
        QTest::newRow("empty last line") << u"at"_s << line << 38 << QString() << 38 << 38;
        // Offset -1 stands for the end of the text, so this row must give the same as the one at
        // 38.
        QTest::newRow("end of the text") << u"at"_s << line << -1 << QString() << 38 << 38;
        QTest::newRow("kanji") << u"at"_s << character << 20 << u"薬"_s << 20 << 21;
        QTest::newRow("kept byte") << u"at"_s << character << 22 << u"\uF7ED"_s << 22 << 23;
        QTest::newRow("kept byte after")
            << u"after"_s << character << 22 << u"\uF782"_s << 23 << 24;
        QTest::newRow("two units outside the BMP")
            << u"at"_s << character << 27 << u"😀"_s << 27 << 29;
        // By character CR LF is two pieces; the one before the end is the LF alone, 37 to 38.
        QTest::newRow("character before the end")
            << u"before"_s << character << 38 << u"\n"_s << 37 << 38;
        QTest::newRow("no character at the end")
            << u"at"_s << character << 38 << QString() << -1 << -1;
        QTest::newRow("word") << u"at"_s << word << 32 << u"return"_s << 30 << 36;
        // The space between words is a piece of its own: offset 9 is in "item", 8 to 12, and what
        // follows it is the blank at 12 to 13, not "100".
        QTest::newRow("word after") << u"after"_s << word << 9 << u" "_s << 12 << 13;
    }
    void readsByBoundary()
    {
        QFETCH(QString, where);
        QFETCH(int, kind);
        const auto boundary = QAccessible::TextBoundaryType(kind);
        QFETCH(int, offset);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(m_editor.get())->textInterface();
        // -2 is no valid answer, so a call that leaves start or end unset fails in the rows that
        // expect -1 as well.
        int start = -2;
        int end = -2;
        const QString read = where == u"at"_s ? text->textAtOffset(offset, boundary, &start, &end)
                             : where == u"before"_s
                                 ? text->textBeforeOffset(offset, boundary, &start, &end)
                                 : text->textAfterOffset(offset, boundary, &start, &end);
        QTEST(read, "text");
        QTEST(start, "start");
        QTEST(end, "end");
    }

    // Far into a text many times the character index's spacing, with characters of one to four
    // bytes: the caret, the line at it, a character of it and the count are what counting from
    // the start gives, before and after an edit near the start moves everything behind it.
    void readsFarIntoALargeText_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("typed");
        QTest::newRow("last line") << 2999 << QString();
        QTest::newRow("middle line") << 1500 << QString();
        // The typed text shifts what lies behind it by a different number of units and bytes: five
        // kana are 5 units, the pair is 2 units but a single character.
        QTest::newRow("last line, kana typed at the start") << 2999 << u"ポーション"_s;
        QTest::newRow("middle line, a pair typed at the start") << 1500 << u"😀"_s;
    }
    void readsFarIntoALargeText()
    {
        QFETCH(int, line);
        QFETCH(QString, typed);
        QString text;
        for (int i = 0; i < 3000; ++i)
            text += u"item %1 // 回復薬😀 ｱｲﾃﾑ \uF7ED\r\n"_s.arg(i);
        m_area->load(text);
        settle();
        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(m_editor.get());
        QAccessibleTextInterface* read = area->textInterface();
        QCOMPARE(read->characterCount(), int(text.size())); // the index made on the way
        if (!typed.isEmpty()) {
            // The edit comes after the first count on purpose, so positions worked out for the old
            // text would now be wrong. The same insertion is made in the local string, from which
            // the expected offsets are then searched.
            area->editableTextInterface()->insertText(3, typed);
            text.insert(3, typed);
        }

        const int start = int(text.indexOf(u"item %1 "_s.arg(line)));
        // One past the LF, since a line read by boundary includes its line end.
        const int end = int(text.indexOf(u'\n', start)) + 1;
        const int kanji = int(text.indexOf(u'復', start));
        read->setCursorPosition(kanji);
        QCOMPARE(read->cursorPosition(), kanji);
        int first = -2;
        int last = -2;
        // Offset -2 asks for the piece at the caret, which was just put on a kanji in the middle
        // of the line.
        QCOMPARE(read->textAtOffset(-2, QAccessible::LineBoundary, &first, &last),
                 text.mid(start, end - start));
        QCOMPARE(first, start);
        QCOMPARE(last, end);
        const int pair = int(text.indexOf(u"😀"_s, start));
        QCOMPARE(read->textAtOffset(pair, QAccessible::CharBoundary, &first, &last), u"😀"_s);
        QCOMPARE(first, pair);
        QCOMPARE(last, pair + 2);
        QCOMPARE(read->characterCount(), int(text.size()));
    }

    // Where a character stands on the screen, and which character stands at a point: a screen
    // reader's magnifier and its mouse echo go one way and back.
    void characterRectAndOffsetAtPointAgree_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("ASCII of the first line") << 1;
        QTest::newRow("kanji") << 4;
        QTest::newRow("kept byte on the second line") << 22;
        QTest::newRow("outside the BMP") << 27;
    }
    void characterRectAndOffsetAtPointAgree()
    {
        QFETCH(int, offset);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(m_editor.get())->textInterface();
        const QRect rect = text->characterRect(offset);
        QVERIFY(rect.width() > 0 && rect.height() > 0);
        // characterRect() answers in screen coordinates, so its centre is mapped back before it is
        // compared with the viewport.
        QVERIFY(m_editor->viewport()->rect().contains(
            m_editor->viewport()->mapFromGlobal(rect.center())));
        QCOMPARE(text->offsetAtPoint(rect.center()), offset);
        // The next character must not start left of this one's right edge. The one at 27 is two
        // units long, so its neighbour is at 29 and not at 28, which would be inside the pair.
        QVERIFY(text->characterRect(offset + (offset == 27 ? 2 : 1)).left() >= rect.right());
    }

    // A locate selects the item header, the caret after it; a missing item puts the caret at
    // the end. The screen reader is told the selection and the caret.
    void caretAndSelectionAfterALocate_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("events");
        // In the text loaded below, the first line is 9 units and CR LF, so "item 1001" is 11 to
        // 20 and "ITEM 100" is 22 to 30. The text ends at 36, after the pair and its line end.
        QTest::newRow("item 1001")
            << 1 << 11 << 20 << QStringList{u"selection 11-20 caret 20"_s, u"caret 20"_s};
        // "item 100" also begins "item 1001", which stands earlier in the text. The locate has to
        // pass over it and find the whole header, although its case differs.
        QTest::newRow("item 100, other case")
            << 0 << 22 << 30 << QStringList{u"selection 22-30 caret 30"_s, u"caret 30"_s};
        QTest::newRow("missing item: the end") << 2 << 36 << 36 << QStringList{u"caret 36"_s};
    }
    void caretAndSelectionAfterALocate()
    {
        QFETCH(int, row);
        QFETCH(int, start);
        QFETCH(int, end);
        ui::DazezerAv form;
        // The order gives the rows their meaning: 0 is item 100, 1 is item 1001, and 2 is item
        // 555, which the text does not contain.
        const QStringList ids{u"100"_s, u"1001"_s, u"555"_s};
        for (const QString& id : ids) {
            form.List1A.addRow(u"回復薬"_s);
            form.List1B.addRow(u"item "_s + id);
            form.List1.addRow(id);
        }
        panel::fillCatalogue(form);
        m_area->load(u"// 回復アイテム\r\nitem 1001\r\nITEM 100\r\n😀\r\n"_s);
        MemoryClipboard clipboard;
        ScriptedMessageBoxes messages;
        // These three are only constructed here and not called afterwards; choosing a row in the
        // form's list is what sets off the locate.
        panel::EditingPanel panel{form, messages};
        script::Generator generator{form, messages};
        document::DocumentOperations operations{form, *m_area, clipboard, messages, generator};
        settle();
        heard().clear();

        form.List1A.choose(row);
        QFETCH(QStringList, events);
        QTRY_COMPARE(heard(), events);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(m_editor.get())->textInterface();
        QCOMPARE(text->cursorPosition(), end);
        QCOMPARE(text->selectionCount(), start == end ? 0 : 1);
        int first = -2;
        int last = -2;
        text->selection(0, &first, &last);
        // With no selection the interface answers -1 and -1, not the caret's place twice.
        QCOMPARE(first, start == end ? -1 : start);
        QCOMPARE(last, start == end ? -1 : end);
        // A late paint could tell the same caret again, so the list is compared once more after
        // the editor has settled.
        settle();
        QCOMPARE(heard(), events);
    }

    // An edit through the interface is one of the user's: it shows, counts, and one undo takes
    // it back.
    void editsThroughTheInterfaceAreUndone_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // insert(), remove(), replace() and append() change the string they are called on, so each
        // row works on its own copy of kText.
        QString inserted = kText;
        QTest::newRow("insert kana before the header")
            << u"insert"_s << 8 << 8 << u"ポーション"_s << inserted.insert(8, u"ポーション"_s);
        QString deleted = kText;
        QTest::newRow("delete the kept bytes")
            << u"delete"_s << 22 << 24 << QString() << deleted.remove(22, 2);
        QString replaced = kText;
        QTest::newRow("replace two units by one")
            << u"replace"_s << 27 << 29 << u"薬"_s << replaced.replace(27, 2, u"薬"_s);
        QString atEnd = kText;
        // The _s literal carries its length, so the NUL is part of the text: three units are
        // inserted, and none of them may be lost.
        QTest::newRow("insert at the end, with a NUL")
            << u"insert"_s << 38 << 38 << u"a\0b"_s << atEnd.append(u"a\0b"_s);
    }
    void editsThroughTheInterfaceAreUndone()
    {
        QFETCH(QString, operation);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QAccessibleEditableTextInterface* editable =
            QAccessible::queryAccessibleInterface(m_editor.get())->editableTextInterface();
        QSignalSpy changes(m_area.get(), &ui::OriginalArea::textChanged);
        if (operation == u"insert"_s)
            editable->insertText(start, text);
        else if (operation == u"delete"_s)
            editable->deleteText(start, end);
        else
            editable->replaceText(start, end, text);

        QCOMPARE(m_area->text(), expected);
        QCOMPARE(m_area->length(), expected.size());
        // One signal for the whole edit, for a replacement too, though that removes and inserts.
        QTRY_COMPARE(changes.count(), 1);
        QStringList events;
        // The removal is told before the insertion. Replacing 27 to 29 gives "removed 27 😀" and
        // then "inserted 27 薬"; a plain insertion has start equal to end and gives no removal.
        if (end > start)
            events << u"removed %1 %2"_s.arg(start).arg(shown(kText.mid(start, end - start)));
        if (!text.isEmpty())
            events << u"inserted %1 %2"_s.arg(start).arg(shown(text));
        QTRY_COMPARE(heard(), events);

        m_editor->undo();
        QCOMPARE(m_area->text(), kText);
        QCOMPARE(m_area->length(), kText.size());
        // Nothing is left to undo, so the edit was a single step and the load before it cannot be
        // undone.
        QVERIFY(!m_editor->isUndoAvailable());

        m_editor->setReadOnly(true);
        // On a read-only area the call must leave the text as it is.
        editable->insertText(0, u"x"_s);
        QCOMPARE(m_area->text(), kText);
    }

    // A key the user types is told once: the change, then where the caret went.
    void eventsOfATypedKey_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("letter after the kept bytes")
            << 24 << 24 << int(Qt::Key_X) << QStringList{u"inserted 24 x"_s, u"caret 25"_s};
        QTest::newRow("backspace after a kanji")
            << 22 << 22 << int(Qt::Key_Backspace) << QStringList{u"removed 21 草"_s, u"caret 21"_s};
        // The caret ends at 10, since Return inserts two units at 8.
        QTest::newRow("return: CR LF")
            << 8 << 8 << int(Qt::Key_Return) << QStringList{u"inserted 8 \\r\\n"_s, u"caret 10"_s};
        // Typing over "return" gives four events in a fixed order: the removal, the insertion, the
        // selection collapsed to 31, and the caret.
        QTest::newRow("letter over a selection")
            << 30 << 36 << int(Qt::Key_Y)
            << QStringList{u"removed 30 return"_s, u"inserted 30 y"_s,
                           u"selection 31-31 caret 31"_s, u"caret 31"_s};
    }
    void eventsOfATypedKey()
    {
        QFETCH(int, anchor);
        QFETCH(int, caret);
        QFETCH(int, key);
        // The second argument is a length: 30 and 36 select six units, equal values set a bare
        // caret.
        m_area->setSelection(anchor, caret - anchor);
        m_editor->setFocus();
        // Setting the caret and the focus has reports of its own; they are let out and dropped so
        // that the list holds the key's events alone.
        settle();
        heard().clear();

        QTest::keyClick(m_editor.get(), Qt::Key(key));
        QFETCH(QStringList, events);
        QTRY_COMPARE(heard(), events);
        // The second comparison catches an event that a later paint would tell twice.
        settle();
        QCOMPARE(heard(), events);
    }

    // An append tells the text it added; the caret stays where it was. A load tells nothing.
    void eventsOfAnAppendAndNoneOfALoad()
    {
        const QString block = u"item 7\r\n\tevent OnEquip:\r\n\t\tbonus 回復, 3;\r\n"_s;
        m_area->append(block);
        // The text was 38 units long, so the block starts there. No caret event is expected, which
        // is how the list shows that the caret stayed.
        QTRY_COMPARE(heard(), QStringList{u"inserted 38 "_s + shown(block)});
        settle();
        QCOMPARE(heard(), QStringList{u"inserted 38 "_s + shown(block)});

        heard().clear();
        // Puts the caret inside the text, by a byte position, so the load has a caret to move. The
        // list was emptied before this call, so neither the caret's move nor the load may show up
        // in it.
        m_editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 20UL);
        m_area->load(kText + block);
        settle();
        QCOMPARE(heard(), QStringList());
        QCOMPARE(QAccessible::queryAccessibleInterface(m_editor.get())
                     ->textInterface()
                     ->characterCount(),
                 int((kText + block).size()));
    }

    // With no assistive technology listening, nothing is told.
    void silentWhileNobodyListens()
    {
        // The helper reports whether the switch took effect; where accessibility cannot be turned
        // off, the test has nothing to check and is skipped.
        if (!setAccessibilityActive(m_editor.get(), false))
            QSKIP("Windows keeps Qt's accessibility on once a client has asked for it");
        m_area->setSelection(24, 0);
        m_editor->setFocus();
        QTest::keyClick(m_editor.get(), Qt::Key_X);
        m_area->append(u"item 8\r\n"_s);
        settle();
        QCOMPARE(heard(), QStringList());
        QVERIFY(setAccessibilityActive(m_editor.get(), true));
        // The edits made in silence must still be there for a reader that starts listening now:
        // the x typed at 24 lengthens the second line, so it ends at 27 and no longer at 26.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(m_editor.get())->textInterface()->text(8, 27),
            u"item 100 // 薬草\uF7ED\uF782x\r\n"_s);
    }

private:
    // Lets the editor do what the last step asked of it, its repaint included: Scintilla reports
    // a moved caret when it paints.
    void settle()
    {
        // The order matters: pending events first, so that the repaint shows their outcome, and
        // then events once more, for whatever the painting itself has queued.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        m_editor->repaint();
        QCoreApplication::processEvents();
    }

    // Declared before the area, so that it is destroyed after it if cleanup() has not reset them.
    std::unique_ptr<QsciScintilla> m_editor;
    std::unique_ptr<ScintillaOriginalArea> m_area;
};

EDITOR_TEST(OriginalAreaAccessibleTest)

#include "tst_original_area_accessible.moc"
