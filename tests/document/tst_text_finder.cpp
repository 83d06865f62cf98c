/*
 * Finds, counts, replaces and goes to lines in one small fixed text, then checks the byte searches
 * beneath on generated text. Tests that go through TextFinder load kText into an area, set a
 * selection, run one request and read the result back from the area, with positions in characters.
 * The last two tests call free functions on UTF-8 directly, with offsets in bytes. Rows name their
 * ranges by occurrence, so adding a HealHP or an item to kText changes which match they mean.
 */
#include "document/text_finder.h"
#include "support/memory_original_area.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Lines of a small database: two blocks using HealHP, one healhp in a comment, a word that holds
// it, full-width letters and a kept byte (U+F8F0 stands for a byte no character of the code
// page covers).
const QString kText = u"item 501\r\n"
                      "\tevent OnUse:\r\n"
                      "\t\tHealHP 100\r\n"
                      "return\r\n"
                      "// healhp と ＨｅａｌＨＰ\r\n"
                      "item 502\r\n"
                      "\t\tHealHPRate 5\r\n"
                      "\t\tHealHP 200 \uF8F0\r\n"_s;

// Where the n-th occurrence of `what` starts in kText, in characters.
int at(const QString& what, int n = 1, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    // Starting from -1 makes the first search begin at 0, and each later one begins a character
    // after the previous start. Keep n within the number of occurrences: a failed search gives -1,
    // and a further round would start over from the top.
    int pos = -1;
    for (int i = 0; i < n; ++i)
        pos = int(kText.indexOf(what, pos + 1, cs));
    return pos;
}

// Case counts here, as at() keeps its default: "HealHP" lies at 27-33, 79-85 (inside HealHPRate)
// and 95-101 for n = 1, 2 and 3, while "healhp" is only the one in the comment, 50-56.
ui::TextRange range(const QString& what, int n = 1)
{
    const int start = at(what, n);
    return {start, start + int(what.size())};
}

} // namespace

class TextFinderTest : public QObject {
    Q_OBJECT

private slots:
    // "from" is the selection a search starts at and "selection" the one it leaves behind. The
    // outcome travels as int because QTEST needs the compared value to have the type of its
    // column.
    void findsNextFromTheSelection_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("upward");
        QTest::addColumn<ui::TextRange>("from");
        QTest::addColumn<ui::TextRange>("selection");
        QTest::addColumn<int>("outcome");

        using F = document::TextFinder;
        const ui::TextRange top{0, 0};
        QTest::newRow("down, case ignored") << u"healhp"_s << false << false << false << top
                                            << range(u"HealHP"_s) << int(F::Outcome::Found);
        QTest::newRow("down, case kept, skips the others")
            << u"healhp"_s << true << false << false << top << range(u"healhp"_s)
            << int(F::Outcome::Found);
        QTest::newRow("full-width letters fold as ASCII ones do")
            << u"ｈｅａｌｈｐ"_s << false << false << false << top << range(u"ＨｅａｌＨＰ"_s)
            << int(F::Outcome::Found);
        // After 27-33 come 50, ruled out by its case, and 79, ruled out by the letter that follows
        // it, which leaves 95.
        QTest::newRow("whole word skips HealHPRate")
            << u"HealHP"_s << true << true << false << range(u"HealHP"_s, 1)
            << range(u"HealHP"_s, 3) << int(F::Outcome::Found);
        QTest::newRow("part of a word without whole word")
            << u"HealHP"_s << true << false << false << range(u"HealHP"_s, 1)
            << range(u"HealHP"_s, 2) << int(F::Outcome::Found);
        // The selected item at 67 is the last one, so the search resumes at 0 and reports Wrapped
        // instead of Found.
        QTest::newRow("down past the last goes on from the top")
            << u"item"_s << false << false << false << range(u"item 502"_s) << range(u"item"_s, 1)
            << int(F::Outcome::Wrapped);
        QTest::newRow("up from the second")
            << u"item"_s << false << false << true << range(u"item"_s, 2) << range(u"item"_s, 1)
            << int(F::Outcome::Found);
        // Nothing matches before 27, so the search goes on from the end and meets 95 first.
        QTest::newRow("up past the first goes on from the end")
            << u"HealHP"_s << true << true << true << range(u"HealHP"_s, 1) << range(u"HealHP"_s, 3)
            << int(F::Outcome::Wrapped);
        QTest::newRow("a kept byte as typed") << u"\uF8F0"_s << true << false << false << top
                                              << range(u"\uF8F0"_s) << int(F::Outcome::Found);
        QTest::newRow("Japanese text")
            << u"と"_s << false << true << false << top << range(u"と"_s) << int(F::Outcome::Found);
        // Starts with a real selection, not a caret at 0, so that a search which cleared or moved
        // it on failure would show.
        QTest::newRow("none: the selection stays")
            << u"MaxHP"_s << false << false << false << range(u"item 502"_s) << range(u"item 502"_s)
            << int(F::Outcome::NotFound);
    }
    void findsNextFromTheSelection()
    {
        QFETCH(QString, what);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, upward);
        QFETCH(ui::TextRange, from);

        MemoryOriginalArea area;
        area.load(kText);
        // The area takes a start and a length, while TextRange holds a start and an end.
        area.setSelection(from.start, from.end - from.start);
        document::TextFinder finder(area);
        const document::FindRequest request{what, {matchCase, wholeWord}, upward};

        QTEST(int(finder.findNext(request)), "outcome");
        QTEST(area.selection(), "selection");
    }

    void countsEveryMatchAndTheSelectedOne_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<ui::TextRange>("selection");
        QTest::addColumn<document::MatchCount>("count");

        // Matches are at 27, 50, 79 and 95, and the selected one at 50 is the second. The
        // full-width word is not among them.
        QTest::newRow("all, the second selected")
            << u"healhp"_s << false << false << range(u"healhp"_s) << document::MatchCount{4, 2};
        // The third plain occurrence is only the second match, since the one inside HealHPRate
        // does not count as a whole word.
        QTest::newRow("whole words, case kept")
            << u"HealHP"_s << true << true << range(u"HealHP"_s, 3) << document::MatchCount{2, 2};
        // Matches are numbered from 1, so 0 says that the selection is none of them.
        QTest::newRow("nothing selected")
            << u"HealHP"_s << true << true << ui::TextRange{0, 0} << document::MatchCount{2, 0};
        QTest::newRow("none") << u"MaxHP"_s << false << false << ui::TextRange{0, 0}
                              << document::MatchCount{0, 0};
    }
    void countsEveryMatchAndTheSelectedOne()
    {
        QFETCH(QString, what);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(ui::TextRange, selection);

        MemoryOriginalArea area;
        area.load(kText);
        area.setSelection(selection.start, selection.end - selection.start);
        const document::TextFinder finder(area);
        QTEST(finder.count({what, {matchCase, wholeWord}, false}), "count");
    }

    void replaceTakesTheSelectedMatchThenFindsTheNext()
    {
        MemoryOriginalArea area;
        area.load(kText);
        document::TextFinder finder(area);
        // Whole words with case ignored: the matches are 27, 50 and 95.
        const document::FindRequest request{u"healhp"_s, {false, true}, false};

        // Nothing selected: the first press only finds.
        QCOMPARE(finder.replace(request, u"HealSP"_s), document::TextFinder::Outcome::Found);
        QCOMPARE(area.text(), kText);
        QCOMPARE(area.selection(), range(u"HealHP"_s));

        // The selection is a match now, so this press replaces it and moves on. HealSP is as long
        // as HealHP, which is why the next match is still where kText has it, at 50-56.
        finder.replace(request, u"HealSP"_s);
        QCOMPARE(area.text().count(u"HealSP"_s), 1);
        QVERIFY(area.text().startsWith(u"item 501\r\n\tevent OnUse:\r\n\t\tHealSP 100\r\n"_s));
        QCOMPARE(area.selection(), range(u"healhp"_s));
    }

    void replaceAllIsOneStep_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<ui::TextRange>("selection");
        QTest::addColumn<int>("replaced");
        QTest::addColumn<QString>("text");

        QString everywhere = kText;
        // Full-width letters are other letters than ASCII ones, whatever their case.
        everywhere.replace(u"healhp"_s, u"回復"_s, Qt::CaseInsensitive);
        QTest::newRow("whole text, longer and shorter bytes")
            << u"healhp"_s << u"回復"_s << false << ui::TextRange{0, 0} << 4 << everywhere;
        QString inSelection = kText;
        inSelection.replace(at(u"HealHP"_s, 2), 6, u"X"_s);
        // The selection runs from 67 to 95. It takes in the match at 79 but ends where the one at
        // 95 begins, and those at 27 and 50 lie before it.
        QTest::newRow("only in a selection of several lines")
            << u"healhp"_s << u"X"_s << false
            << ui::TextRange{at(u"item 502"_s), at(u"HealHP"_s, 3)} << 1 << inSelection;
        // Both items go, the one at 0 too, although only "item 502" is selected.
        QTest::newRow("a one-line selection means the whole text")
            << u"item"_s << QString() << true << range(u"item 502"_s) << 2
            << QString(kText).remove(u"item"_s);
        QTest::newRow("none") << u"MaxHP"_s << u"X"_s << false << ui::TextRange{0, 0} << 0 << kText;
    }
    void replaceAllIsOneStep()
    {
        QFETCH(QString, what);
        QFETCH(QString, with);
        QFETCH(bool, wholeWord);
        QFETCH(ui::TextRange, selection);
        QFETCH(int, replaced);

        MemoryOriginalArea area;
        area.load(kText);
        area.setSelection(selection.start, selection.end - selection.start);
        document::TextFinder finder(area);
        QCOMPARE(finder.replaceAll({what, {false, wholeWord}, false}, with), replaced);
        QTEST(area.text(), "text");
        // However many matches are replaced, one undo brings them all back; with none replaced, no
        // step may be recorded.
        QCOMPARE(area.undoSteps, replaced ? 1 : 0);
    }

    // Lines are numbered from 1, and a number outside the text goes to the nearer end of it.
    void goesToALineWithinTheText_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("caret");
        QTest::newRow("first") << 1 << 0;
        QTest::newRow("third") << 3 << at(u"\t\tHealHP 100"_s);
        // Eight line ends make nine lines, the ninth being empty and starting at the text's
        // length, 109.
        QTest::newRow("last, the empty one after the final line end") << 9 << int(kText.size());
        QTest::newRow("past the last") << 100 << int(kText.size());
        QTest::newRow("zero") << 0 << 0;
    }
    void goesToALineWithinTheText()
    {
        QFETCH(int, number);
        MemoryOriginalArea area;
        area.load(kText);
        document::TextFinder(area).goToLine(number);
        QFETCH(int, caret);
        QCOMPARE(area.selection(), (ui::TextRange{caret, caret}));
    }

    // The vector steps against a plain search, over ASCII text where folding is lowering: every
    // start and end of the searched range, with and without case, across the 16- and 32-byte
    // steps and the bytes left over after them.
    void findsWhatAPlainSearchFinds()
    {
        // A fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(24);
        for (int round = 0; round < 300; ++round) {
            // The upper bound is excluded: lengths run from 1 to 199. Six different characters,
            // letters in both cases among them, make matches and near misses frequent.
            QByteArray text(int(random.bounded(1, 200)), ' ');
            for (char& c : text)
                c = "abAB _"[random.bounded(6)];
            // Cut from the text itself, so it occurs at least once, though perhaps outside the
            // searched range. Near the end mid() may return fewer bytes than asked for.
            const QByteArray what = text.mid(random.bounded(text.size()), random.bounded(1, 4));
            if (what.isEmpty())
                continue;
            const qsizetype from = random.bounded(text.size());
            // The added 1 lets the range reach the end of the text. It may also be empty, when
            // nothing is to be found.
            const qsizetype to = from + random.bounded(text.size() - from + 1);
            for (const bool matchCase : {true, false}) {
                const QByteArray hay = matchCase ? text : text.toLower();
                const QByteArray needle = matchCase ? what : what.toLower();
                qsizetype expected = hay.indexOf(needle, from);
                // The end of the range limits where a match starts, not where it ends: in "abab"
                // from 1 to 3, "ab" at 2 is found although it ends at 4.
                if (expected >= to)
                    expected = -1;
                const document::ByteRange found =
                    document::findUtf8(text, what, {matchCase, false}, from, to);
                QCOMPARE(found.start, expected);
                if (expected >= 0)
                    QCOMPARE(found.end, expected + what.size());
            }
        }
    }

    // Backwards, a piece at a time: a match that straddles where two pieces meet is found, and
    // one that ends after the caret is not.
    void findsThePreviousAcrossPieces()
    {
        QByteArray text(200 * 1024, ' ');
        // Two bytes on either side of 64 KiB. Four bytes replace four here and below, so the size
        // and the other offsets stay as they are.
        text.replace(64 * 1024 - 2, 4, "HEAL");
        text.replace(150 * 1024, 4, "heal");
        const document::MatchRule rule{false, false};
        QCOMPARE(document::findPreviousUtf8(text, "heal", rule, text.size()),
                 (document::ByteRange{150 * 1024, 150 * 1024 + 4}));
        // The caret is one byte short of the end of the later match, so the earlier one is the
        // answer; its capitals match because the rule ignores case.
        QCOMPARE(document::findPreviousUtf8(text, "heal", rule, 150 * 1024 + 3),
                 (document::ByteRange{64 * 1024 - 2, 64 * 1024 + 2}));
        // One byte short of the end of the first match, with only spaces before it, so the result
        // is the default range.
        QCOMPARE(document::findPreviousUtf8(text, "heal", rule, 64 * 1024 + 1),
                 document::ByteRange{});
    }
};

// Qt Test finds the slots through the meta-object, and as the class with Q_OBJECT is defined in a
// .cpp, the generated .moc has to be included after it.
EDITOR_TEST(TextFinderTest)
#include "tst_text_finder.moc"
