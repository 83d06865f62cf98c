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
        QTest::newRow("LF CR is no pair") << "\n\r"_ba << QList<qint64>{0, 1, 1} << true << lf;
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

    // The bytes beside a piece join a CR LF with it at either edge, or with each other.
    void countsWithTheBytesBeside()
    {
        const auto kinds = [](const document::LineEndCounts& c) {
            return QList<qint64>{c.crLf, c.lf, c.cr};
        };
        QCOMPARE(kinds(document::countLineEnds('\r', "\nx\r", '\n')), (QList<qint64>{2, 0, 0}));
        QCOMPARE(kinds(document::countLineEnds('\r', {}, '\n')), (QList<qint64>{1, 0, 0}));
        QCOMPARE(kinds(document::countLineEnds('\n', "x", '\r')), (QList<qint64>{0, 1, 1}));
        QCOMPARE(kinds(document::countLineEnds(0, "\r\n", 0)), (QList<qint64>{1, 0, 0}));
    }
};

EDITOR_TEST(LineEndsTest)

#include "tst_line_ends.moc"
