#include "support/test_registry.h"
#include "ui/whole_word.h"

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
            const ui::ByteRange expected =
                start < 0 ? ui::ByteRange{}
                          : ui::ByteRange{start + padding.size(), end + padding.size()};
            const ui::ByteRange found =
                ui::findWholeWordUtf8(padding + text.toUtf8(), what.toUtf8());
            QCOMPARE(found.start, expected.start);
            QCOMPARE(found.end, expected.end);
        }
    }

    // The count takes eight bytes at a time: characters of every width at every alignment.
    void countsUnitsAtEveryAlignment()
    {
        const QString mixed = u"a\r\nあé😀\t剣x😀ü"_s;
        for (int lead = 0; lead < 9; ++lead) {
            const QString text = QString(lead, u'-') + mixed + mixed;
            QCOMPARE(ui::utf16Length(text.toUtf8()), text.size());
        }
    }

    // Positions of the area count UTF-16 units; the buffer holds UTF-8 ("あ" 3 bytes, the emoji
    // 4 bytes and two units).
    void convertsBetweenBytesAndCharacters()
    {
        const QByteArray utf8 = u"あ😀a\r\n"_s.toUtf8();
        QCOMPARE(utf8.size(), 10);
        QCOMPARE(ui::utf16Length(utf8), qsizetype(u"あ😀a\r\n"_s.size()));
        QCOMPARE(ui::utf16Length(QByteArrayView(utf8).first(7)), 3);
        QCOMPARE(ui::utf8Offset(utf8, 0), 0);
        QCOMPARE(ui::utf8Offset(utf8, 1), 3);
        QCOMPARE(ui::utf8Offset(utf8, 3), 7);
        QCOMPARE(ui::utf8Offset(utf8, 6), 10);
        QCOMPARE(ui::utf8Offset(utf8, 50), 10);
    }
};

EDITOR_TEST(WholeWordTest)

#include "tst_whole_word.moc"
