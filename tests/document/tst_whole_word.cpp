#include "support/test_registry.h"
#include "document/whole_word.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class WholeWordTest : public QObject {
    Q_OBJECT

private slots:
    void findsOnlyWholeWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        // Byte offsets of the match in the text's UTF-8, -1 when there is none.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");

        QTest::newRow("longer id first")
            << u"item 1001\r\nitem 100\r\n"_s << u"item 100"_s << 11 << 19;
        QTest::newRow("only inside a longer id") << u"item 1001\r\n"_s << u"item 100"_s << -1 << -1;
        QTest::newRow("letter before") << u"xitem 100\r\n"_s << u"item 100"_s << -1 << -1;
        QTest::newRow("digit before") << u"2item 100"_s << u"item 100"_s << -1 << -1;
        QTest::newRow("underscore after") << u"item 100_b"_s << u"item 100"_s << -1 << -1;
        QTest::newRow("start and end of text") << u"item 100"_s << u"item 100"_s << 0 << 8;
        QTest::newRow("capitals") << u"// ITEM 100\r\n"_s << u"item 100"_s << 3 << 11;
        QTest::newRow("mixed case sought") << u"item 100"_s << u"Item 100"_s << 0 << 8;
        QTest::newRow("first of several") << u"a item 100 b item 100"_s << u"item 100"_s << 2 << 10;
        QTest::newRow("after a failed candidate")
            << u"item 1000 item 100x item 100"_s << u"item 100"_s << 20 << 28;
        QTest::newRow("kana before") << u"アitem 100"_s << u"item 100"_s << -1 << -1;
        QTest::newRow("kanji after") << u"item 100剣"_s << u"item 100"_s << -1 << -1;
        QTest::newRow("ideographic space and punctuation")
            << u"回復\u3000item 100、"_s << u"item 100"_s << 9 << 17;
        QTest::newRow("Japanese bracket") << u"「item 100」"_s << u"item 100"_s << 3 << 11;
        QTest::newRow("tab before, CR after") << u"\titem 100\r"_s << u"item 100"_s << 1 << 9;
        // Different letters, not different cases of one.
        QTest::newRow("full-width letters differ")
            << u"ｉｔｅｍ 100"_s << u"item 100"_s << -1 << -1;
        QTest::newRow("nothing sought") << u"item 100"_s << u""_s << -1 << -1;
        QTest::newRow("longer than the text") << u"item"_s << u"item 100"_s << -1 << -1;

        QTest::newRow("full-width capitals")
            << u"// ｉｔｅｍ 100\r\n"_s << u"ＩＴＥＭ 100"_s << 3 << 19;
        QTest::newRow("full-width id") << u"item ａ1\r\n"_s << u"item Ａ1"_s << 0 << 9;
        QTest::newRow("full-width id, letter after")
            << u"item ａ1ｂ item ａ1"_s << u"item Ａ1"_s << 13 << 22;
        QTest::newRow("Greek, final sigma") << u"item σοφος"_s << u"ITEM ΣΟΦΟΣ"_s << 0 << 15;
        QTest::newRow("Greek, sigma first") << u"x Σ1"_s << u"ς1"_s << 2 << 5;
        QTest::newRow("Cyrillic") << u"\titem Д1\r\n"_s << u"item д1"_s << 1 << 9;
        QTest::newRow("Cyrillic, letter before") << u"жД1 д1"_s << u"Д1"_s << 6 << 9;
        // Qt folds neither U+0130 nor U+0131: each is a letter of its own.
        QTest::newRow("dotted capital I is no i") << u"İtem 1"_s << u"item 1"_s << -1 << -1;
        QTest::newRow("dotless i is no I") << u"ıtem 1"_s << u"ITEM 1"_s << -1 << -1;
        QTest::newRow("dotted capital I itself") << u"İTEM 1"_s << u"İtem 1"_s << 0 << 7;
        // Matches that take more or fewer bytes than what is sought.
        QTest::newRow("Kelvin sign found") << u"item \u212A1\r\n"_s << u"item k1"_s << 0 << 9;
        QTest::newRow("Kelvin sign sought") << u"a ITEM K1"_s << u"item \u212A1"_s << 2 << 9;
        QTest::newRow("Kelvin sign first") << u"the KEY"_s << u"\u212Aey"_s << 4 << 7;
        QTest::newRow("long s found") << u"ſword"_s << u"SWORD"_s << 0 << 6;
        QTest::newRow("long s sought") << u"x sword"_s << u"ſWORD"_s << 2 << 7;
        QTest::newRow("ohm sign sought") << u"item ω"_s << u"item \u2126"_s << 0 << 7;
        QTest::newRow("sought longer in bytes than the text") << u"k"_s << u"\u212A"_s << 0 << 1;
        QTest::newRow("cut off at the end of the text")
            << u"item \u212A"_s << u"item k1"_s << -1 << -1;
        // The word rule looks right after the text found, not `what`'s length on.
        QTest::newRow("letter after a shorter match")
            << u"item k1x, item k1"_s << u"item \u212A1"_s << 10 << 17;
        QTest::newRow("letter after a longer match")
            << u"item \u212A1x item \u212A1"_s << u"item k1"_s << 11 << 20;
    }

    // Each case also after lines of filler, so that the search meets it at every alignment of
    // its sixteen- and thirty-two-byte steps as well as in its byte-wise tail.
    void findsOnlyWholeWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(int, start);
        QFETCH(int, end);
        for (int filler = 0; filler <= 70; ++filler) {
            const QByteArray padding =
                filler == 0 ? QByteArray() : QByteArray(filler, ' ') + "\r\n";
            const document::ByteRange expected =
                start < 0 ? document::ByteRange{}
                          : document::ByteRange{start + padding.size(), end + padding.size()};
            const document::ByteRange found =
                document::findWholeWordUtf8(padding + text.toUtf8(), what.toUtf8());
            QCOMPARE(found.start, expected.start);
            QCOMPARE(found.end, expected.end);
        }
    }

    // Bytes that are no well-formed UTF-8 match only the same bytes and are no letters, even
    // where their values are those of letters (0xC3 is "Ã", 0xE0 "à").
    void malformedBytesMatchOnlyThemselves_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("what");
        QTest::addColumn<int>("start");
        QTest::newRow("cut-off lead is no letter") << "item 1\xC3"_ba
                                                   << "item 1"_ba << 0;
        QTest::newRow("cut-off lead is no Ã") << "item \xC3"_ba << u"item ã"_s.toUtf8() << -1;
        QTest::newRow("stray byte is no à") << "\xE0 x"_ba << u"À x"_s.toUtf8() << -1;
        QTest::newRow("stray byte itself") << "a \xFFx b"_ba
                                           << "\xFFx"_ba << 2;
        QTest::newRow("cut-off sequence before") << "\xE3\x81item 1"_ba
                                                 << "item 1"_ba << 2;
    }
    void malformedBytesMatchOnlyThemselves()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, what);
        QFETCH(int, start);
        const document::ByteRange found = document::findWholeWordUtf8(text, what);
        QCOMPARE(found.start, qsizetype(start));
        if (start >= 0)
            QCOMPARE(found.end, start + what.size());
    }

    // The vector steps look for the ASCII bytes of a needle at fixed offsets, which holds only
    // while no character beyond ASCII folds into ASCII but the Kelvin sign and the long s.
    void onlyKelvinSignAndLongSFoldIntoAscii()
    {
        QList<char32_t> intoAscii;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c)
            if (QChar::toCaseFolded(c) < 0x80)
                intoAscii.append(c);
        QCOMPARE(intoAscii, (QList<char32_t>{0x017F, 0x212A}));
    }

    // The count takes eight bytes at a time: characters of every width at every alignment.
    void countsUnitsAtEveryAlignment()
    {
        const QString mixed = u"a\r\nあé😀\t剣x😀ü"_s;
        for (int lead = 0; lead < 9; ++lead) {
            const QString text = QString(lead, u'-') + mixed + mixed;
            QCOMPARE(document::utf16Length(text.toUtf8()), text.size());
        }
    }

    // Positions of the area count UTF-16 units; the buffer holds UTF-8 ("あ" 3 bytes, the emoji
    // 4 bytes and two units).
    void convertsBetweenBytesAndCharacters()
    {
        const QByteArray utf8 = u"あ😀a\r\n"_s.toUtf8();
        QCOMPARE(utf8.size(), 10);
        QCOMPARE(document::utf16Length(utf8), qsizetype(u"あ😀a\r\n"_s.size()));
        QCOMPARE(document::utf16Length(QByteArrayView(utf8).first(7)), 3);
        QCOMPARE(document::utf8Offset(utf8, 0), 0);
        QCOMPARE(document::utf8Offset(utf8, 1), 3);
        QCOMPARE(document::utf8Offset(utf8, 3), 7);
        QCOMPARE(document::utf8Offset(utf8, 6), 10);
        QCOMPARE(document::utf8Offset(utf8, 50), 10);
    }
};

EDITOR_TEST(WholeWordTest)

#include "tst_whole_word.moc"
