#include "data/cp932.h"
#include "data/piece_decoder.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// All the decoder gives, as pieces appended to each other or decoded in place into room for the
// whole; false if the text in place ever went back.
bool decodeAll(data::PieceDecoder& decoder, bool inPlace, const QByteArray& room, QByteArray& text,
               int& pieces)
{
    pieces = 0;
    if (!inPlace) {
        for (QByteArray piece; decoder.next(piece); piece.clear(), ++pieces)
            text += piece;
        return true;
    }
    qsizetype decoded = 0;
    for (qsizetype last = 0; decoder.nextInPlace(decoded); last = decoded, ++pieces) {
        if (decoded <= last)
            return false;
    }
    text = room.first(decoded);
    return true;
}

} // namespace

class PieceDecoderTest : public QObject {
    Q_OBJECT

private slots:
    void piecesMakeTheWholeText_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("pieces") << false;
        QTest::newRow("in place") << true;
    }
    // Many more pieces than the decoder runs ahead, with characters and stray lead bytes cut by
    // their edges: together they are the whole text decoded at once.
    void piecesMakeTheWholeText()
    {
        QFETCH(bool, inPlace);
        QByteArray bytes;
        while (bytes.size() < (3 << 20))
            bytes += "item 1\r\n\t\x8C\x95\x82\xA0 \x82\r\n\xB1x\x87\x90"_ba;
        bytes += '\x88';
        QByteArray whole;
        data::decodeCp932ToUtf8(bytes, whole);

        QByteArray joined;
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QByteArray room(3 * bytes.size(), '\0');
        auto decoder = inPlace ? std::make_unique<data::PieceDecoder>(device, bytes.size(), nullptr,
                                                                      room.data())
                               : std::make_unique<data::PieceDecoder>(device, bytes.size());
        int pieces = 0;
        QVERIFY(decodeAll(*decoder, inPlace, room, joined, pieces));
        // In place the taker hears how far the text goes, however many pieces that took: one
        // that runs late, on a busy machine, may hear of them all at once.
        if (!inPlace)
            QVERIFY(pieces > 3);
        else
            QVERIFY(pieces > 0);
        QCOMPARE(joined, whole);
        QCOMPARE(decoder->failure(), std::nullopt);
    }

    // A reader that stops early leaves no thread behind waiting for room, or decoding on.
    void stopsWhenLeftEarly()
    {
        QByteArray bytes(4 << 20, 'a');
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        {
            data::PieceDecoder decoder(device, bytes.size());
            QByteArray piece;
            QVERIFY(decoder.next(piece));
            QVERIFY(!piece.isEmpty());
            QVERIFY(bytes.startsWith(piece));
        }
        QVERIFY(device.seek(0));
        QByteArray room(3 * bytes.size(), '\0');
        data::PieceDecoder decoder(device, bytes.size(), nullptr, room.data());
        qsizetype decoded = 0;
        QVERIFY(decoder.nextInPlace(decoded));
        QVERIFY(decoded > 0);
        QVERIFY(bytes.startsWith(room.first(decoded)));
    }

    void emptyTextHasNoPiece()
    {
        QBuffer device;
        QVERIFY(device.open(QIODevice::ReadOnly));
        data::PieceDecoder decoder(device, 0);
        QByteArray piece;
        QVERIFY(!decoder.next(piece));
        QCOMPARE(decoder.failure(), std::nullopt);
    }

    void fileCutShortIsAFailedRead_data() { piecesMakeTheWholeText_data(); }
    // A file that ends before its length (cut while it was read) is a failed read, and what
    // was read before still arrives.
    void fileCutShortIsAFailedRead()
    {
        QFETCH(bool, inPlace);
        QByteArray bytes(300 << 10, 'a');
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        const qsizetype length = bytes.size() + 10;
        QByteArray room(3 * length, '\0');
        auto decoder =
            inPlace ? std::make_unique<data::PieceDecoder>(device, length, nullptr, room.data())
                    : std::make_unique<data::PieceDecoder>(device, length);
        QByteArray joined;
        int pieces = 0;
        QVERIFY(decodeAll(*decoder, inPlace, room, joined, pieces));
        QCOMPARE(decoder->failure(), std::optional(data::FailureCode::DeviceIo));
        QVERIFY(!joined.isEmpty());
        QVERIFY(bytes.startsWith(joined));
    }
};
EDITOR_TEST(PieceDecoderTest)

#include "tst_piece_decoder.moc"
