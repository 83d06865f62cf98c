#include "data/cp932.h"
#include "data/piece_decoder.h"
#include "support/test_registry.h"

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
        data::PieceDecoder decoder(bytes);
        int pieces = 0;
        for (QByteArray piece; decoder.next(piece); piece.clear(), ++pieces)
            joined += piece;
        QVERIFY(pieces > 3);
        QCOMPARE(joined, whole);
    }

    // A reader that stops early leaves no thread behind waiting for room.
    void stopsWhenLeftEarly()
    {
        const QByteArray bytes(4 << 20, 'a');
        data::PieceDecoder decoder(bytes);
        QByteArray piece;
        QVERIFY(decoder.next(piece));
        QCOMPARE(piece, QByteArray(1 << 18, 'a'));
    }

    void emptyTextHasNoPiece()
    {
        data::PieceDecoder decoder(QByteArrayView{});
        QByteArray piece;
        QVERIFY(!decoder.next(piece));
    }
};
EDITOR_TEST(PieceDecoderTest)

#include "tst_piece_decoder.moc"
