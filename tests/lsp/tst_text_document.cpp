/*
 * Runs the same edits on lsp::TextDocument and on a simple model, and compares the two after each
 * edit. The document takes and returns UTF-8 while the model holds UTF-16, so texts are converted
 * on the way in and back for comparison. Positions count UTF-16 units in the edit rows; a separate
 * test covers positions that count bytes.
 */
#include "lsp/text_document.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Replaces what lies between two positions: equal positions insert, and an empty text removes.
struct Edit {
    lsp::Position from;
    lsp::Position to;
    QString text;
};

// The document as a client keeps it, the plain way: its text, and its lines found anew for
// every question.
struct Model {
    QString text;

    // Where each line starts and ends (before its line end), in UTF-16 units.
    QList<std::pair<qsizetype, qsizetype>> lines() const
    {
        QList<std::pair<qsizetype, qsizetype>> result;
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n' || text[i] == u'\r') {
                result.append({start, i});
                // CR LF is one line end, so its LF is skipped: "a\r\nb" gives the lines {0, 1} and
                // {3, 4}.
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                start = i + 1;
            }
        }
        // What follows the last line end is a line too, even when empty: "" has one line and "a\n"
        // has two.
        result.append({start, text.size()});
        return result;
    }
    // A line past the last means the end of the text, and a character past the line's end stops
    // before its line end. In "ab\ncd", {0, 99} is index 2 and {7, 0} is index 5.
    qsizetype indexOf(lsp::Position p) const
    {
        const auto all = lines();
        if (p.line >= all.size())
            return text.size();
        qsizetype index = all[p.line].first +
                          qMin<qsizetype>(p.character, all[p.line].second - all[p.line].first);
        // An index on the second half of a surrogate pair moves past it, so an edit cannot split
        // the character.
        if (index > 0 && index < text.size() && text[index].isLowSurrogate())
            ++index;
        return index;
    }
    void apply(const Edit& edit)
    {
        const qsizetype start = indexOf(edit.from);
        // A reversed range becomes an insertion at its start. In "abc\ndef", from {1, 2} to {0, 1}
        // gives 6 for both ends, and "x" makes "abc\ndexf".
        const qsizetype end = qMax(start, indexOf(edit.to));
        text.replace(start, end - start, edit.text);
    }
};

} // namespace

// Lets the test table carry a list of edits as a column; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(QList<Edit>)

class TextDocumentTest : public QObject {
    Q_OBJECT

private slots:
    // After every edit the text and each of its lines are those of the plain model: the line
    // starts that the document moves instead of finding them again stay right, also where an
    // edit makes or breaks a CR LF.
    void editsAsAClientDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Edit>>("edits");
        QTest::newRow("a letter typed in a line") << u"item 1\r\n\tevent OnAttack:\r\nreturn\r\n"_s
                                                  << QList<Edit>{{{1, 3}, {1, 3}, u"x"_s}};
        QTest::newRow("a line joined to the next, then split again")
            << u"a\nb\nc"_s << QList<Edit>{{{0, 1}, {1, 0}, u""_s}, {{0, 1}, {0, 1}, u"\n"_s}};
        // The result is "a\r\nxb", still two lines: the LF joins the CR before it, so counting
        // line ends in the inserted text alone would give one line too many.
        QTest::newRow("LF typed after a CR: two lines become one line end")
            << u"a\rb"_s << QList<Edit>{{{1, 0}, {1, 0}, u"\nx"_s}};
        QTest::newRow("a letter typed between CR and LF")
            << u"a\r\nb"_s << QList<Edit>{{{0, 1}, {0, 1}, u"x"_s}, {{0, 2}, {1, 0}, u"\r"_s}};
        // Removing "x" brings CR and LF together, so three lines become two although the removed
        // text holds no line end.
        QTest::newRow("what stood between a CR and an LF removed")
            << u"a\rx\nb"_s << QList<Edit>{{{1, 0}, {1, 1}, u""_s}};
        // Both the old and the new text hold two line ends, but of different lengths: the count
        // stays at six lines while the start of "5" moves from 8 to 9.
        QTest::newRow("lines removed, more put in their place")
            << u"1\n2\n3\n4\n5\n"_s << QList<Edit>{{{1, 0}, {3, 1}, u"x\r\ny\rz"_s}};
        QTest::newRow("an edit past the end and past a line's end")
            << u"ab\ncd"_s << QList<Edit>{{{0, 99}, {0, 99}, u"!"_s}, {{7, 0}, {9, 3}, u"\nend"_s}};
        QTest::newRow("an end before the start removes nothing")
            << u"abc\ndef"_s << QList<Edit>{{{1, 2}, {0, 1}, u"x"_s}};
        QTest::newRow("Japanese and a character of two units")
            << u"アイテム\U0001F600です\n次"_s
            << QList<Edit>{{{0, 4}, {0, 6}, u"の"_s}, {{0, 5}, {1, 0}, u""_s}};
        QTest::newRow("a position between the halves of a character counts after it")
            << u"a\U0001F600b"_s << QList<Edit>{{{0, 2}, {0, 2}, u"x"_s}};
        QTest::newRow("an empty document filled, then emptied")
            << u""_s << QList<Edit>{{{0, 0}, {0, 0}, u"a\r\nb\r"_s}, {{0, 0}, {2, 0}, u""_s}};
    }
    void editsAsAClientDoes()
    {
        QFETCH(QString, text);
        QFETCH(QList<Edit>, edits);
        lsp::TextDocument document(text.toUtf8());
        Model model{text};
        for (const Edit& edit : edits) {
            document.replace(edit.from, edit.to, edit.text.toUtf8(), lsp::PositionEncoding::Utf16);
            model.apply(edit);
            QCOMPARE(QString::fromUtf8(document.text()), model.text);
            const auto lines = model.lines();
            // Checked before the loop, which asks the document for lines by the model's count.
            QCOMPARE(document.lineCount(), lines.size());
            for (qsizetype i = 0; i < lines.size(); ++i)
                QCOMPARE(QString::fromUtf8(document.line(i)),
                         model.text.sliced(lines[i].first, lines[i].second - lines[i].first));
        }
    }

    // With UTF-8 agreed on, a position's character counts bytes.
    void countsBytesWhereAgreed()
    {
        // The kana takes three bytes, so bytes 3 to 4 are the "a".
        lsp::TextDocument document(u"アa\nb"_s.toUtf8());
        document.replace({0, 3}, {0, 4}, "x", lsp::PositionEncoding::Utf8);
        QCOMPARE(QString::fromUtf8(document.text()), u"アx\nb"_s);
        // The same byte offset 3 is one UTF-16 unit into the line, but three where bytes are
        // counted.
        QCOMPARE(lsp::TextDocument::characterOf(document.line(0), 3, lsp::PositionEncoding::Utf16),
                 1);
        QCOMPARE(lsp::TextDocument::characterOf(document.line(0), 3, lsp::PositionEncoding::Utf8),
                 3);
    }
};

EDITOR_TEST(TextDocumentTest)

#include "tst_text_document.moc"
