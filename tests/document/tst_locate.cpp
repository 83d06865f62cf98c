/*
 * Picks items in the bench's lists and checks the outcome in the text area and the form: the
 * selected range, the caption and the marked rows. Expected positions are counted by hand in
 * kDatabase, whose item lines start at 11, 22 and 32 and whose length is 42, so any change to that
 * text shifts the numbers below. Each test builds its own area and form, so none relies on another
 * having run.
 */
#include "document_bench.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// 11 characters of comment line (the kana count one each, not three bytes), then the headers.
const QString kDatabase = u"// 回復アイテム\r\nitem 1001\r\nITEM 100\r\nitem 100\r\n"_s;

} // namespace

class LocateTest : public QObject {
    Q_OBJECT

private slots:
    void selectsTheFirstWholeWordMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<ui::TextRange>("selection");

        // The match at 22 wins over the one at 32 although its capitals differ, and 11 is passed
        // over because a digit follows "item 100" there.
        QTest::newRow("first occurrence, other case") << kDatabase << int(DocumentBench::Item100)
                                                      << u"22-30文字目"_s << ui::TextRange{22, 30};
        QTest::newRow("longer id") << kDatabase << int(DocumentBench::Item1001) << u"11-20文字目"_s
                                   << ui::TextRange{11, 20};
        // No match leaves an empty selection at the text's length, 11 + 11 + 10 + 10 = 42.
        QTest::newRow("missing item: caret at the end")
            << kDatabase << int(DocumentBench::Item555) << u"該当なし。"_s << ui::TextRange{42, 42};
        QTest::newRow("at position 0")
            << u"item 555\r\n\tevent OnAttack:\r\n"_s << int(DocumentBench::Item555)
            << u"0-8文字目"_s << ui::TextRange{0, 8};
        QTest::newRow("only inside a longer id")
            << u"item 1001\r\n"_s << int(DocumentBench::Item100) << u"該当なし。"_s
            << ui::TextRange{11, 11};
    }

    void selectsTheFirstWholeWordMatch()
    {
        QFETCH(QString, text);
        QFETCH(int, row);

        DocumentBench bench(text);
        // Disabled before the pick, so the later check shows that the pick enabled it.
        QVERIFY(!bench.form.Combo2A.isEnabled());
        bench.pick(row);

        QTEST(bench.form.Label1A.caption(), "caption");
        QTEST(bench.area.selection(), "selection");
        QCOMPARE(bench.area.focusCount, 0);
        QVERIFY(bench.form.Combo2A.isEnabled());
        QCOMPARE(bench.form.List1B.selectedRow(), row);
        QCOMPARE(bench.form.List1.selectedRow(), row);
        // A missing item is told by the caption alone, so no row may bring up a message box.
        QVERIFY(bench.messages.shown.isEmpty());
    }

    void missingItemGoesToTheLengthAfterTheLastChange()
    {
        DocumentBench bench(kDatabase);
        QCOMPARE(bench.operations.storedTextLength(), 42);
        // Typing happens at the caret, here the end: eight characters, CR and LF counted singly,
        // take the length from 42 to 50.
        bench.area.setSelection(42, 0);
        bench.area.type(u"item 7\r\n"_s);
        QCOMPARE(bench.operations.storedTextLength(), 50);

        bench.pick(DocumentBench::Item555);
        QCOMPARE(bench.area.selection(), (ui::TextRange{50, 50}));
    }

    // The database is loaded before main() wires the operations.
    void takesTheLengthOfTextLoadedBeforehand()
    {
        ui::DazezerAv form;
        MemoryOriginalArea area;
        area.load(kDatabase);
        MemoryClipboard clipboard;
        ScriptedMessageBoxes messages;
        script::Generator generator(form, messages);
        // The text is in place before construction and nothing changes it afterwards, so the
        // length has to be taken by the constructor.
        const document::DocumentOperations operations(form, area, clipboard, messages, generator);
        QCOMPARE(operations.storedTextLength(), 42);
    }

    // The user moved the selection and picks the same item again to find it once more.
    void pickingTheSameItemAgainSearchesAgain()
    {
        DocumentBench bench(kDatabase);
        bench.pick(DocumentBench::Item1001);
        bench.area.setSelection(3, 0);
        // Emptied so that the caption checked below can only come from the second pick.
        bench.form.Label1A.setCaption(QString());

        bench.pick(DocumentBench::Item1001);
        QCOMPARE(bench.area.selection(), (ui::TextRange{11, 20}));
        QCOMPARE(bench.form.Label1A.caption(), u"11-20文字目"_s);
        QCOMPARE(bench.area.focusCount, 0);
    }
};

EDITOR_TEST(LocateTest)

#include "tst_locate.moc"
