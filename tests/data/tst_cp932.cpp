#include "data/cp932.h"
#include "support/test_registry.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

class Cp932Test : public QObject {
    Q_OBJECT

private slots:
    // Kana, kanji, half-width kana, NEC row 13 and IBM extension characters, "\" and "~", the
    // control bytes that ICU's table would swap, a user-defined character, and all three kinds
    // of line end.
    void roundTripsByteForByte()
    {
        QFile file(FIXTURE_DIR "/data/cp932_round_trip.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        const QString text = data::decodeCp932(bytes);
        QCOMPARE(text, u"item 501\r\n\tあいうアイウ 漢字 ｱｲｳﾃﾞﾎﾟ\r\n"
                       u"\t①Ⅰ㍉㍾ ⅰ﨑髙 \\n ~/ \x1a\x1c\x7f \uE000\rlone CR\nlone LF\r\nreturn"_s);

        const data::Cp932Encoded encoded = data::encodeCp932(text);
        QCOMPARE(encoded.unencodable, 0);
        QCOMPARE(encoded.bytes, bytes);
    }

    void noByteOrderMark()
    {
        QCOMPARE(data::encodeCp932(u"a"_s).bytes, "a"_ba);
        QCOMPARE(data::encodeCp932(QString()).bytes, QByteArray());
        // Bytes that look like a UTF-8 mark stay in the text: 0xEF starts no character, the
        // other two are half-width kana.
        QCOMPARE(data::decodeCp932("\xEF\xBB\xBF"), u"\uFFFD\uFF7B\uFF7F"_s);
    }

    void undecodableBytesBecomeReplacementCharacters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("single bytes outside the code page")
            << "a\x80"
               "b\xA0\xFD\xFE\xFF"_ba
            << u"a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD"_s;
        QTest::newRow("lead byte before a line end") << "\x82\r\nx"_ba << u"\uFFFD\r\nx"_s;
        QTest::newRow("lead byte at the end") << "ok\x88"_ba << u"ok\uFFFD"_s;
    }

    void undecodableBytesBecomeReplacementCharacters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(data::decodeCp932(bytes), text);
    }

    void unencodableCharactersAreCountedAndWrittenAsQuestionMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("first");
        QTest::newRow("accented letter")
            << u"item 1\r\n\tabc é😀\r\n"_s << "item 1\r\n\tabc ??\r\n"_ba << 2 << 2 << 6 << u"é"_s;
        // A character outside the basic plane is one character and one "?".
        QTest::newRow("emoji after one") << u"😀x😀é"_s << "?x??"_ba << 3 << 1 << 1 << u"😀"_s;
        QTest::newRow("after lone CR and lone LF")
            << u"a\rb\nc\r\nd\u0101"_s << "a\rb\nc\r\nd?"_ba << 1 << 4 << 2 << u"\u0101"_s;
        QTest::newRow("lone surrogate") << u"ab\xD800"_s << "ab?"_ba << 1 << 1 << 3 << u"\xD800"_s;
    }

    void unencodableCharactersAreCountedAndWrittenAsQuestionMarks()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, first);
        const data::Cp932Encoded encoded = data::encodeCp932(text);
        QCOMPARE(encoded.bytes, bytes);
        QCOMPARE(encoded.unencodable, count);
        QCOMPARE(encoded.firstLine, line);
        QCOMPARE(encoded.firstColumn, column);
        QCOMPARE(encoded.firstCharacter, first);
    }
};
EDITOR_TEST(Cp932Test)

#include "tst_cp932.moc"
