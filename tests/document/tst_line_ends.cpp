/*
 * Checks how document::countLineEnds() sorts line ends into CR LF, lone LF and lone CR, and what
 * mixedLineEnds() and mostUsedLineEnd() conclude from the counts. Short texts have their results
 * written out, longer ones are compared with a simple loop, and a last test passes the bytes on
 * either side of a piece.
 */
#include "document/line_ends.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class LineEndsTest : public QObject {
    Q_OBJECT

private slots:
    void countsEachKind_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<qint64>>("crLfLfCr");
        QTest::addColumn<bool>("mixed");
        QTest::addColumn<int>("mostUsed");
        const int crLf = int(document::LineEnd::CrLf);
        const int lf = int(document::LineEnd::Lf);
        const int cr = int(document::LineEnd::Cr);
        QTest::newRow("empty") << QByteArray() << QList<qint64>{0, 0, 0} << false << crLf;
        QTest::newRow("CR LF") << "a\r\nb\r\n"_ba << QList<qint64>{2, 0, 0} << false << crLf;
        QTest::newRow("LF") << "a\nb\n"_ba << QList<qint64>{0, 2, 0} << false << lf;
        QTest::newRow("CR") << "a\rb\r"_ba << QList<qint64>{0, 0, 2} << false << cr;
        // Order matters: an LF followed by a CR is two separate ends. On this tie of one each, LF
        // is reported rather than CR.
        QTest::newRow("LF CR is no pair") << "\n\r"_ba << QList<qint64>{0, 1, 1} << true << lf;
        // Only the CR directly before the LF pairs with it; the first stays alone. CR LF wins the
        // tie with CR.
        QTest::newRow("CR CR LF") << "\r\r\n"_ba << QList<qint64>{1, 0, 1} << true << crLf;
        QTest::newRow("LF most") << "a\r\nb\nc\n"_ba << QList<qint64>{1, 2, 0} << true << lf;
    }
    void countsEachKind()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<qint64>, crLfLfCr);
        QFETCH(bool, mixed);
        QFETCH(int, mostUsed);
        const document::LineEndCounts counts = document::countLineEnds(text);
        QCOMPARE((QList<qint64>{counts.crLf, counts.lf, counts.cr}), crLfLfCr);
        QCOMPARE(document::mixedLineEnds(counts), mixed);
        QCOMPARE(int(document::mostUsedLineEnd(counts)), mostUsed);
    }

    // Texts long enough to be counted many bytes at a time, with line ends of every kind at
    // every place, across the edges of those steps too, set against a plain count byte by byte.
    void countsAsAPlainCountDoes_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Lengths just below, at and above multiples of 16, so that whole steps and leftover bytes
        // both occur.
        for (const qsizetype size : {15, 16, 17, 18, 31, 32, 33, 34, 47, 100, 4099}) {
            for (const quint32 seed : {1u, 2u, 3u}) {
                // The fixed seed gives the same text on every run, so a failing row can be
                // repeated.
                QRandomGenerator random(seed);
                QByteArray text(size, 'x');
                // bounded(3) yields 0 to 2, which picks CR, LF or x and never the literal's
                // closing NUL.
                for (char& c : text)
                    c = "\r\nx"[random.bounded(3)];
                QTest::addRow("%lld bytes, mix %u", qlonglong(size), seed) << text;
            }
        }
        QByteArray edges(64, 'x');
        // The pair at 31 and 32 straddles a multiple of 16, as does the one at 47 and 48. The last
        // starts at 62 and fills byte 63, the end of the text.
        for (const int at : {14, 15, 16, 31, 47, 62})
            edges[at] = '\r', edges[at + 1] = '\n';
        QTest::newRow("CR LF across each step's edge") << edges;
        // No byte follows, so this must count as a lone CR without reading past the end.
        QTest::newRow("a CR at the end") << QByteArray(40, 'x') + '\r';
        QTest::newRow("an LF at the start") << '\n' + QByteArray(40, 'x');
    }
    void countsAsAPlainCountDoes()
    {
        QFETCH(QByteArray, text);
        qint64 crLf = 0, lf = 0, cr = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // The bound is tested before the next byte is read. The extra step in i passes over
            // the LF, which would otherwise be counted again as a lone one.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++crLf, ++i;
            else if (text[i] == '\r')
                ++cr;
            else if (text[i] == '\n')
                ++lf;
        }
        const document::LineEndCounts counts = document::countLineEnds(text);
        QCOMPARE((QList<qint64>{counts.crLf, counts.lf, counts.cr}), (QList<qint64>{crLf, lf, cr}));
    }

    // The bytes beside a piece join a CR LF with it at either edge, or with each other.
    void countsWithTheBytesBeside()
    {
        const auto kinds = [](const document::LineEndCounts& c) {
            return QList<qint64>{c.crLf, c.lf, c.cr};
        };
        // The CR before the piece pairs with its first byte and its last byte pairs with the LF
        // after it, giving two.
        QCOMPARE(kinds(document::countLineEnds('\r', "\nx\r", '\n')), (QList<qint64>{2, 0, 0}));
        // With an empty piece the two outer bytes are neighbours and form one pair.
        QCOMPARE(kinds(document::countLineEnds('\r', {}, '\n')), (QList<qint64>{1, 0, 0}));
        // Outer bytes that find no partner are still counted, each as its own kind.
        QCOMPARE(kinds(document::countLineEnds('\n', "x", '\r')), (QList<qint64>{0, 1, 1}));
        // Zero on either side adds nothing to the counts.
        QCOMPARE(kinds(document::countLineEnds(0, "\r\n", 0)), (QList<qint64>{1, 0, 0}));
    }
};

EDITOR_TEST(LineEndsTest)

#include "tst_line_ends.moc"
