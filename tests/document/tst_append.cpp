/*
 * Presses the form's append, copy and clear buttons through DocumentBench and checks the database
 * text, its selection, the test area, the messages and the clipboard afterwards. Command1 judges
 * the current selection against the picked item's header, then either reports the item as present
 * or asks a yes/no question. Yes goes on to generate a block, which ends up both at the end of the
 * database and in Text1TEST; No or a refused generation leaves the database text as it was.
 * Scripted answers and signal spies have to be in place before the click they serve.
 */
#include "document_bench.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// 42 UTF-16 units in all, with lines starting at 0, 11, 22 and 32; the caret position 42 expected
// below is this text's end. The upper-case header stands before the lower-case one, so a search
// that ignores case meets it first.
const QString kDatabase = u"// 回復アイテム\r\nitem 1001\r\nITEM 100\r\nitem 100\r\n"_s;

// Tells the user that the item's data already exists and cannot be added, and to build it in the
// test area and paste it from there. Compared in full, line breaks included.
const QString kPresentPrompt =
    u"現在設定されているアイテムデータが既に存在している為、このアイテムは追加出来ません\r\n"
    u"追加や編集を行いたい場合はテストエリアへ一時的にデータ作成し\r\n"
    u"そのデータをコピー＆ペーストにて貼り付けて下さい"_s;
// Warns that the block goes in directly after the data when the last line is not blank.
const QString kQuestionPrompt =
    u"最終行が空白行ではない場合、データ直後に挿入されてしまうので注意して下さい\r\n"
    u"最終行とその前の行が空白行であると綺麗な形の並びになります"_s;

// The text that chooseCompleteEdit() must generate under the given header. The closing blank line
// is part of the block, so "item 555" gives 73 units: 10 for the header line, 18, 35 and 8 for the
// next three, 2 for the blank one.
QString block(const QString& header)
{
    return header +
           u"\r\n\tevent OnAttack:\r\n\tAddExtParam User VAR_STRAMOUNT 5\r\nreturn\r\n\r\n"_s;
}

} // namespace

// Qt Test runs a slot once for each row of its _data partner. Every run builds its own bench, so
// no selection, message or clipboard content carries over between rows.
class AppendTest : public QObject {
    Q_OBJECT

private slots:
    void judgesTheSelectionAgainstTheHeader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row"); // -1: nothing picked
        QTest::addColumn<bool>("clickElsewhere");
        QTest::addColumn<bool>("present");

        // The enum values are cast because a row's values must have exactly the type its column
        // was declared with.
        QTest::newRow("found and still selected")
            << kDatabase << int(DocumentBench::Item1001) << false << true;
        // Only the current selection counts, not whether the item occurs somewhere, so this asks
        // the question although the item is in the database.
        QTest::newRow("found, then clicked elsewhere")
            << kDatabase << int(DocumentBench::Item1001) << true << false;
        // The pick lands on "ITEM 100" at 22 to 30. The search ignores letter case but the
        // comparison with the header does not, so the item counts as absent.
        QTest::newRow("found in other letter case")
            << kDatabase << int(DocumentBench::Item100) << false << false;
        QTest::newRow("not found") << kDatabase << int(DocumentBench::Item555) << false << false;
        // No header and no selected text match each other, which gives the reply for an item
        // already present.
        QTest::newRow("nothing picked, nothing selected") << kDatabase << -1 << false << true;
    }

    void judgesTheSelectionAgainstTheHeader()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(bool, clickElsewhere);
        QFETCH(bool, present);

        DocumentBench bench(text);
        if (row >= 0)
            bench.pick(row);
        if (clickElsewhere)
            bench.area.setSelection(5, 0);
        bench.chooseCompleteEdit();
        // Leaves only what the click itself shows, so that the count of one below holds.
        bench.messages.shown.clear();
        bench.messages.answers = {ui::MessageAnswer::No};
        // Taken after the whole setup, because the steps above move the selection themselves.
        const ui::TextRange before = bench.area.selection();
        const int focusBefore = bench.area.focusCount;
        // A spy records only signals sent after it is made, so the earlier pick does not count.
        QSignalSpy toItemList(&bench.form.List1A, &ui::Control::focusRequested);

        bench.form.Command1.click();

        QCOMPARE(bench.messages.shown.size(), 1);
        const ui::Message& message = bench.messages.shown.first();
        QCOMPARE(message.icon, ui::MessageIcon::Information);
        // Whatever the answer, the keys go back to the item list, never to the database.
        QCOMPARE(bench.area.focusCount, focusBefore);
        QCOMPARE(toItemList.size(), 1);
        QCOMPARE(bench.area.text(), text);
        if (present) {
            QCOMPARE(message.prompt, kPresentPrompt);
            QCOMPARE(message.title, QString()); // shown as the application title
            QCOMPARE(message.buttons, ui::MessageButtons::Ok);
            QCOMPARE(bench.area.selection(), before);
        } else {
            QCOMPARE(message.prompt, kQuestionPrompt);
            QCOMPARE(message.title, u"現在の編集内容を新たに追加しますか？"_s);
            QCOMPARE(message.buttons, ui::MessageButtons::YesNo);
            // No: only the caret moves, to the end.
            QCOMPARE(bench.area.selection(), (ui::TextRange{42, 42}));
        }
        // Generating comes after the answer, so neither the refusal nor No writes to the test
        // area.
        QCOMPARE(bench.form.Text1TEST.text(), QString());
    }

    void appendsTheGeneratedBlockOnYes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("clickElsewhere");
        QTest::addColumn<QString>("expected");

        QTest::newRow("not found") << kDatabase << int(DocumentBench::Item555) << false
                                   << kDatabase + block(u"item 555"_s);
        QTest::newRow("found, then clicked elsewhere: appended a second time")
            << kDatabase << int(DocumentBench::Item1001) << true
            << kDatabase + block(u"item 1001"_s);
        // As the question warns: the header continues the last line.
        QTest::newRow("database without a final line end")
            << u"item 1001\r\n\tevent OnAttack:\r\nreturn"_s << int(DocumentBench::Item555) << false
            << u"item 1001\r\n\tevent OnAttack:\r\nreturnitem 555\r\n\tevent OnAttack:\r\n"
               u"\tAddExtParam User VAR_STRAMOUNT 5\r\nreturn\r\n\r\n"_s;
        // With nothing before it, the block must start at 0 and be selected whole.
        QTest::newRow("empty database")
            << QString() << int(DocumentBench::Item555) << false << block(u"item 555"_s);
    }

    void appendsTheGeneratedBlockOnYes()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(bool, clickElsewhere);
        QFETCH(QString, expected);

        DocumentBench bench(text);
        bench.pick(row);
        if (clickElsewhere)
            bench.area.setSelection(2, 3);
        bench.chooseCompleteEdit();
        // Old content that differs from the block, so the check below proves it was replaced
        // rather than added to.
        bench.form.Text1TEST.setText(u"前の内容"_s);
        bench.messages.shown.clear();
        bench.messages.answers = {ui::MessageAnswer::Yes};
        QSignalSpy toItemList(&bench.form.List1A, &ui::Control::focusRequested);

        bench.form.Command1.click();

        QCOMPARE(bench.messages.shown.size(), 1);
        QCOMPARE(bench.area.text(), expected);
        // The part of the expected text after the old database is exactly what was appended; for
        // item 555 on kDatabase that is 42 to 115.
        QCOMPARE(bench.form.Text1TEST.text(), expected.sliced(text.size()));
        const int end = int(expected.size());
        QCOMPARE(bench.operations.storedTextLength(), end);
        // The block that went in is selected, the keys in the item list.
        QCOMPARE(bench.area.selection(), (ui::TextRange{int(text.size()), end}));
        QCOMPARE(toItemList.size(), 1);
        QVERIFY(bench.area.isModified());
    }

    // The test area's old text (an earlier block, the user's typing, or nothing after a clear)
    // stays out of the database when the generate operation refuses.
    void refusalAppendsNothing_data()
    {
        QTest::addColumn<QString>("testArea");
        QTest::addColumn<bool>("clearFirst");

        QTest::newRow("earlier block") << block(u"item 1001"_s) << false;
        QTest::newRow("typed by hand") << u"手で書いた行\r\n"_s << false;
        QTest::newRow("cleared") << block(u"item 1001"_s) << true;
    }

    void refusalAppendsNothing()
    {
        QFETCH(QString, testArea);
        QFETCH(bool, clearFirst);

        DocumentBench bench(kDatabase);
        bench.pick(DocumentBench::Item555); // no event chosen
        bench.form.Text1TEST.setText(testArea);
        if (clearFirst)
            bench.form.Command3.click();
        // Any place but the end, so that the caret found at 42 afterwards must come from the
        // click.
        bench.area.setSelection(3, 4);
        bench.messages.answers = {ui::MessageAnswer::Yes};

        bench.form.Command1.click();

        // The question comes first and is answered Yes; the refusal for the missing event follows
        // as the second message.
        QCOMPARE(bench.messages.shown.size(), 2);
        QCOMPARE(bench.messages.shown[1].title, u"空値エラー"_s);
        QCOMPARE(bench.messages.shown[1].prompt,
                 u"イベント（黄色枠）が選択されていません\r\nイベント（黄色枠）を選択して下さい"_s);
        QCOMPARE(bench.area.text(), kDatabase);
        QVERIFY(!bench.area.isModified());
        // The caret has already gone to the end when generating is refused, and it stays there.
        QCOMPARE(bench.area.selection(), (ui::TextRange{42, 42}));
        QCOMPARE(bench.form.Text1TEST.text(), clearFirst ? QString() : testArea);
    }

    void copyPutsTheWholeTestAreaOnTheClipboard_data()
    {
        QTest::addColumn<QString>("testArea");

        QTest::newRow("empty") << QString();
        // Tabs, trailing blanks and the final line end must arrive untrimmed.
        QTest::newRow("typed by hand") << u"手入力の行\r\n\titem 9\t \r\n"_s;
        QTest::newRow("generated block") << block(u"item 555"_s);
    }

    void copyPutsTheWholeTestAreaOnTheClipboard()
    {
        QFETCH(QString, testArea);

        DocumentBench bench(kDatabase);
        bench.form.Text1TEST.setText(testArea);
        bench.form.Command4.click();

        // An empty test area is written to the clipboard too, not skipped.
        QCOMPARE(bench.clipboard.writes, 1);
        QCOMPARE(bench.clipboard.text->toUtf8(), testArea.toUtf8());
        QCOMPARE(bench.form.Text1TEST.text(), testArea);
        QVERIFY(bench.messages.shown.isEmpty());
        QCOMPARE(bench.area.text(), kDatabase);
    }

    void clearEmptiesOnlyTheTestArea()
    {
        DocumentBench bench(kDatabase);
        bench.form.Text1TEST.setText(block(u"item 555"_s));
        bench.form.Command3.click();

        QCOMPARE(bench.form.Text1TEST.text(), QString());
        QCOMPARE(bench.clipboard.writes, 0);
        QCOMPARE(bench.area.text(), kDatabase);
        QVERIFY(bench.messages.shown.isEmpty());
    }
};

EDITOR_TEST(AppendTest)

#include "tst_append.moc"
