#include "data/cp932.h"
#include "data/file_identity.h"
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
        // Bytes that look like a UTF-8 mark stay in the text: 0xEF 0xBB is a pair the code page
        // leaves unassigned, 0xBF a half-width kana.
        QCOMPARE(data::decodeCp932("\xEF\xBB\xBF"), u"\uF7EF\uF7BB\uFF7F"_s);
    }

    // Whatever the database holds comes back byte for byte; bytes that are no character of the
    // code page are kept-byte characters, and the text around them reads normally.
    void invalidBytesSurviveDecodeAndEncode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("single bytes the platform maps") << "a\x80"
                                                           "b\xA0\xFD\xFE\xFF"_ba
                                                        << u"a\u0080b\uF8F0\uF8F1\uF8F2\uF8F3"_s;
        QTest::newRow("lead byte before a line end") << "\x82\r\nx"_ba << u"\uF782\r\nx"_s;
        QTest::newRow("lead byte before a tab") << "\x82\tx"_ba << u"\uF782\tx"_s;
        QTest::newRow("lead byte at the end") << "ok\x88"_ba << u"ok\uF788"_s;
        QTest::newRow("unassigned pair") << "\x85\x40!"_ba << u"\uF785\uF740!"_s;
        QTest::newRow("NEC row 13 duplicate of a JIS symbol")
            << "\x81\xE0\x87\x90"_ba << u"\u2252\uF787\uF790"_s;
        QTest::newRow("NEC-selected IBM extension")
            << "\xFA\x5C\xED\x40"_ba << u"\u7E8A\uF7ED\uF740"_s;
        QTest::newRow("UTF-8 text") << "caf\xC3\xA9 \xE2\x80\x94"_ba << QString();
        QTest::newRow("every byte") << everyByte() << QString();
    }

    void invalidBytesSurviveDecodeAndEncode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QString decoded = data::decodeCp932(bytes);
        if (!text.isNull())
            QCOMPARE(decoded, text);
        QVERIFY(!decoded.contains(QChar::ReplacementCharacter));

        const data::Cp932Encoded encoded = data::encodeCp932(decoded);
        QCOMPARE(encoded.unencodable, 0);
        QCOMPARE(encoded.bytes, bytes);

        QByteArray utf8;
        QCOMPARE(data::decodeCp932ToUtf8(bytes, utf8), bytes.size());
        QCOMPARE(utf8, decoded.toUtf8());
        QCOMPARE(data::encodeCp932FromUtf8(utf8).bytes, bytes);
    }

    // Decoding in pieces gives the text decoding in one piece does, wherever the pieces end.
    void decodesInPieces()
    {
        const QByteArray bytes = "\x82\xA0\x82\r\n\xB1x\x87\x90\x88"_ba;
        const QByteArray whole = data::decodeCp932(bytes).toUtf8();
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            QByteArray utf8;
            const qsizetype taken = data::decodeCp932ToUtf8(bytes.first(cut), utf8, false);
            QVERIFY(taken == cut || taken == cut - 1);
            data::decodeCp932ToUtf8(bytes.sliced(taken), utf8);
            QCOMPARE(utf8, whole);
        }
    }

    // Names that are only shown: duplicate forms read as their characters, anything else that
    // is no character as U+FFFD.
    void namesShowReplacementCharacters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("duplicate forms") << "\x87\x90\xED\x40"_ba << u"\u2252\u7E8A"_s;
        QTest::newRow("single bytes") << "a\x80\xA0\xFF"
                                         "b"_ba
                                      << u"a\uFFFD\uFFFD\uFFFD"
                                         u"b"_s;
        QTest::newRow("stray lead bytes")
            << "\x82\r\n\x85\x40\x88"_ba << u"\uFFFD\r\n\uFFFD@\uFFFD"_s;
    }

    void namesShowReplacementCharacters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(data::decodeCp932ForDisplay(bytes), text);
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
        // Pasted text often holds one; it is a character, not a byte-order mark.
        QTest::newRow("zero-width no-break space")
            << u"a\uFEFFb"_s << "a?b"_ba << 1 << 1 << 2 << u"\uFEFF"_s;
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

        if (text.isValidUtf16()) {
            const data::Cp932Encoded fromUtf8 = data::encodeCp932FromUtf8(text.toUtf8());
            QCOMPARE(fromUtf8.bytes, bytes);
            QCOMPARE(fromUtf8.unencodable, count);
            QCOMPARE(fromUtf8.firstLine, line);
            QCOMPARE(fromUtf8.firstColumn, column);
            QCOMPARE(fromUtf8.firstCharacter, first);
        }
    }

    // Bytes that start no character of UTF-8 cannot be written either.
    void invalidUtf8IsUnencodable()
    {
        const data::Cp932Encoded encoded = data::encodeCp932FromUtf8("a\r\nb\xFF\xC0\x80"
                                                                     "c"_ba);
        QCOMPARE(encoded.bytes, "a\r\nb???c"_ba);
        QCOMPARE(encoded.unencodable, 3);
        QCOMPARE(encoded.firstLine, 2);
        QCOMPARE(encoded.firstColumn, 2);
        QCOMPARE(encoded.firstCharacter, QString(QChar::ReplacementCharacter));
    }

    // The file's bytes as read: a database in UTF-8 is told apart from one in code page 932.
    void tellsADatabaseInUtf8_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("utf8");
        const QString japanese = u"// 赤ポーションの効果\r\nitem 501\r\n"_s;
        QTest::newRow("UTF-8 with Japanese") << japanese.toUtf8() << true;
        QTest::newRow("code page 932 with Japanese") << data::encodeCp932(japanese).bytes << false;
        QTest::newRow("ASCII") << "item 501\r\nreturn\r\n"_ba << false;
        QTest::newRow("empty") << QByteArray() << false;
        // "é" in UTF-8 is two half-width katakana in code page 932: it reads, so it is that.
        QTest::newRow("UTF-8 that reads as code page 932") << "// caf\xC3\xA9\r\n"_ba << false;
        // A lead byte before a line end reads as no character of either.
        QTest::newRow("neither") << "// \x82\xA0\x81\r\n"_ba << false;
    }
    void tellsADatabaseInUtf8()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, utf8);
        QByteArray decoded;
        data::decodeCp932ToUtf8(file, decoded);
        QCOMPARE(data::decodedFromUtf8(decoded), utf8);
    }

    // The save's encoder, straight from the area's UTF-8, against the encoding of the text as
    // UTF-16: the same bytes and first unencodable character, and the hash of its bytes, also
    // across the blocks in which the bytes are hashed (runs of ASCII of 100,000 bytes between
    // kanji).
    void utf8EncoderGivesTheBytesAndTheirHash()
    {
        const QByteArray run(100'000, 'a');
        const QString longText =
            u"漢"_s + QString::fromLatin1(run) + u"字\r\n"_s + QString::fromLatin1(run) + u"ｱ"_s;
        const QString texts[] = {longText, u"item 1\r\n\t€ ☃\r\n"_s, longText};
        for (const QString& text : texts) {
            const QByteArray utf8 = text.toUtf8();
            const data::Cp932Encoded expected = data::encodeCp932(text);
            const data::Cp932Encoded encoded = data::encodeCp932FromUtf8(utf8);
            QCOMPARE(encoded.bytes, expected.bytes);
            QCOMPARE(encoded.unencodable, expected.unencodable);
            QCOMPARE(encoded.firstLine, expected.firstLine);
            QCOMPARE(encoded.firstColumn, expected.firstColumn);
            QCOMPARE(encoded.firstCharacter, expected.firstCharacter);
            QCOMPARE(encoded.hash, data::ContentHasher::of(expected.bytes));
        }
    }

private:
    static QByteArray everyByte()
    {
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
        for (int b = 255; b >= 0; --b)
            bytes.append(char(b)).append('\x81');
        return bytes;
    }
};
EDITOR_TEST(Cp932Test)

#include "tst_cp932.moc"
