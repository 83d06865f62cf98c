#include "data/cp932.h"
#include "data/piece_decoder.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QtTest>

using namespace Qt::StringLiterals;

class PieceDecoderTest : public QObject {
    Q_OBJECT

private slots:
    // Many more pieces than the decoder runs ahead, with characters and stray lead bytes cut by
    // their edges: together they are the whole text decoded at once.
    void piecesMakeTheWholeText()
    {
        QByteArray bytes;
        while (bytes.size() < (3 << 20))
            bytes += "item 1\r\n\t\x8C\x95\x82\xA0 \x82\r\n\xB1x\x87\x90"_ba;
        bytes += '\x88';
        QByteArray whole;
        data::decodeCp932ToUtf8(bytes, whole);

        QByteArray joined;
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        data::PieceDecoder decoder(device, bytes.size());
        int pieces = 0;
        for (QByteArray piece; decoder.next(piece); piece.clear(), ++pieces)
            joined += piece;
        QVERIFY(pieces > 3);
        QCOMPARE(joined, whole);
        QCOMPARE(decoder.failure(), std::nullopt);
    }

    // A reader that stops early leaves no thread behind waiting for room.
    void stopsWhenLeftEarly()
    {
        QByteArray bytes(4 << 20, 'a');
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        data::PieceDecoder decoder(device, bytes.size());
        QByteArray piece;
        QVERIFY(decoder.next(piece));
        QVERIFY(!piece.isEmpty());
        QVERIFY(bytes.startsWith(piece));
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

    // A file that ends before its length (cut while it was read) is a failed read, and what
    // was read before still arrives.
    void fileCutShortIsAFailedRead()
    {
        QByteArray bytes(300 << 10, 'a');
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        data::PieceDecoder decoder(device, bytes.size() + 10);
        QByteArray joined;
        for (QByteArray piece; decoder.next(piece); piece.clear())
            joined += piece;
        QCOMPARE(decoder.failure(), std::optional(data::FailureCode::DeviceIo));
        QVERIFY(!joined.isEmpty());
        QVERIFY(bytes.startsWith(joined));
    }
};
EDITOR_TEST(PieceDecoderTest)

#include "tst_piece_decoder.moc"
