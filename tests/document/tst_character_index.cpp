#include "support/test_registry.h"

#include "document/character_index.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using document::CharacterIndex;

// One edit of a text: replace `length` characters at `start` by `text`.
struct Edit {
    int start;
    int length;
    QString text;
};

// Lines of every width of UTF-8: ASCII, kana and kanji (three bytes), a character outside the
// BMP (four bytes, two units), so that checkpoints fall inside characters of each kind.
QString sampleText(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += u"item %1 // 回復薬😀 ｱｲﾃﾑ é\r\n"_s.arg(i);
    return text;
}

// The index answers every position as a count from the start would, before and after edits
// anywhere, however far apart its questions are.
void checkAgainstCounting(CharacterIndex& index, const QByteArray& utf8, const QString& text)
{
    const auto read = [&](qsizetype start, qsizetype length) {
        return QByteArrayView(utf8).sliced(start, length);
    };
    QRandomGenerator random(7);
    QList<qsizetype> characters{0, text.size(), text.size() / 2, qMin<qsizetype>(1, text.size())};
    for (int i = 0; i < 40; ++i)
        characters << random.bounded(text.size() + 1);
    for (qsizetype character : characters) {
        // A position inside a pair of two units names none of them.
        if (character > 0 && character < text.size() && text[character].isLowSurrogate())
            continue;
        const qsizetype byte = text.first(character).toUtf8().size();
        QCOMPARE(index.byteAt(read, utf8.size(), character), byte);
        QCOMPARE(index.characterAt(read, utf8.size(), byte), character);
    }
    QCOMPARE(index.byteAt(read, utf8.size(), text.size() + 5), utf8.size());
}

} // namespace

Q_DECLARE_METATYPE(QList<Edit>)

class CharacterIndexTest : public QObject {
    Q_OBJECT

private slots:
    void followsEdits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Edit>>("edits");
        const QString large = sampleText(4000); // about 170 KB, ten checkpoints and more
        const qsizetype end = large.size();
        QTest::newRow("no edit") << large << QList<Edit>{};
        QTest::newRow("typing near the end")
            << large << QList<Edit>{{int(end - 2), 0, u"x"_s}, {int(end - 1), 0, u"回"_s}};
        QTest::newRow("typing near the start")
            << large << QList<Edit>{{3, 0, u"😀"_s}, {0, 1, QString()}, {5, 0, u"\r\n"_s}};
        QTest::newRow("a paste far larger than the spacing")
            << large << QList<Edit>{{1000, 0, sampleText(2000)}, {int(end) + 50000, 0, u"z"_s}};
        QTest::newRow("a deletion across several checkpoints")
            << large << QList<Edit>{{100, 60000, QString()}, {50, 0, u"ポーション"_s}};
        const int line400 = int(large.indexOf(u"item 400 "_s));
        QTest::newRow("a deletion that ends on a line")
            << large << QList<Edit>{{line400, 384, QString()}, {line400 - 10, 20, u"薬"_s}};
        QTest::newRow("everything removed, then typed")
            << large << QList<Edit>{{0, int(end), QString()}, {0, 0, u"item 1\r\n"_s}};
        QTest::newRow("small text") << u"前😀後"_s << QList<Edit>{{1, 2, u"🎲🎲"_s}, {0, 0, u"ｘ"_s}};
        QTest::newRow("empty text") << QString() << QList<Edit>{{0, 0, u"回復"_s}};
    }
    void followsEdits()
    {
        QFETCH(QString, text);
        QFETCH(QList<Edit>, edits);
        CharacterIndex index;
        QByteArray utf8 = text.toUtf8();
        checkAgainstCounting(index, utf8, text);
        for (Edit edit : edits) {
            // The rows name places by round numbers; an edit starts and ends between characters.
            const auto inPair = [&](qsizetype at) {
                return at < text.size() && text[at].isLowSurrogate();
            };
            if (inPair(edit.start))
                ++edit.start;
            if (inPair(edit.start + edit.length))
                ++edit.length;
            const qsizetype byte = text.first(edit.start).toUtf8().size();
            const QByteArray removed = text.mid(edit.start, edit.length).toUtf8();
            const QByteArray inserted = edit.text.toUtf8();
            index.removed(byte, removed.size(), edit.length);
            index.inserted(byte, inserted.size(), edit.text.size());
            text.replace(edit.start, edit.length, edit.text);
            utf8.replace(byte, removed.size(), inserted);
            QCOMPARE(utf8, text.toUtf8());
            checkAgainstCounting(index, utf8, text);
        }
    }

    // A question near the end of a large text counts only from the checkpoint before it: the
    // text is read a few KiB at a time, and its first half never again once indexed.
    void readsLittleOfALargeText()
    {
        const QByteArray utf8 = sampleText(40000).toUtf8();
        qsizetype readBytes = 0;
        qsizetype lowest = utf8.size();
        const auto read = [&](qsizetype start, qsizetype length) {
            readBytes += length;
            lowest = qMin(lowest, start);
            return QByteArrayView(utf8).sliced(start, length);
        };
        CharacterIndex index;
        const qsizetype count = index.characterAt(read, utf8.size(), utf8.size());
        QCOMPARE(count, QString::fromUtf8(utf8).size());
        QVERIFY(index.checkpointCount() >= utf8.size() / CharacterIndex::kSpacing - 1);

        index.inserted(utf8.size() / 2, 0, 0);
        readBytes = 0;
        lowest = utf8.size();
        const qsizetype lastLine = utf8.lastIndexOf("item");
        const qsizetype lastLineCharacter = QString::fromUtf8(utf8.first(lastLine)).size();
        QCOMPARE(index.characterAt(read, utf8.size(), lastLine), lastLineCharacter);
        QCOMPARE(index.byteAt(read, utf8.size(), lastLineCharacter), lastLine);
        QVERIFY2(readBytes <= 2 * CharacterIndex::kSpacing + 2,
                 qPrintable(QString::number(readBytes)));
        QVERIFY(lowest > utf8.size() / 2);
    }
};

EDITOR_TEST(CharacterIndexTest)

#include "tst_character_index.moc"
