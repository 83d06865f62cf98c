/*
 * Feeds byte streams to lsp::MessageReader and checks which frames come out and whether a message
 * is still open. The stream helper flattens the frames into words, so a row can list bodies and
 * faults in the order they are expected. Many rows put a good message after a fault, to show that
 * the reader finds the next header again.
 */
#include "lsp/message_reader.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Kind = lsp::Frame::Kind;

// What the reader made of the stream, one word a frame: the body itself, or the fault.
QStringList framesOf(const QByteArray& stream, qsizetype pieceSize)
{
    // One reader serves the whole stream, since what it has read of a header or body must carry
    // over from one piece to the next.
    lsp::MessageReader reader;
    QList<lsp::Frame> frames;
    // The last piece may be shorter: 20 bytes in pieces of 7 go in as 7, 7 and 6. The piece size
    // must be above zero unless the stream is empty, or the loop would not end.
    for (qsizetype at = 0; at < stream.size(); at += pieceSize)
        reader.read(QByteArrayView(stream).sliced(at, qMin(pieceSize, stream.size() - at)), frames);
    QStringList words;
    for (const lsp::Frame& frame : frames) {
        switch (frame.kind) {
        case Kind::Body:
            words.append(QString::fromUtf8(frame.body));
            break;
        case Kind::BadHeader:
            words.append(u"<bad header>"_s);
            break;
        case Kind::HeaderTooLong:
            words.append(u"<header too long>"_s);
            break;
        case Kind::BodyTooLarge:
            words.append(u"<too large: %1>"_s.arg(frame.announced));
            break;
        }
    }
    return words;
}

// The length counts the body's bytes, without the header: "{}" becomes "Content-Length: 2", an
// empty line, then the two bytes.
QByteArray framed(const QByteArray& body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

class MessageReaderTest : public QObject {
    Q_OBJECT

private slots:
    // Every stream is read in pieces of one byte, of a few, and whole: a pipe hands the bytes
    // out in any pieces, and the frames may not depend on them.
    void cutsTheStreamIntoFrames_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("two messages")
            << framed("{\"a\":1}") + framed("[]") << QStringList{u"{\"a\":1}"_s, u"[]"_s};
        QTest::newRow("a content type, the length in another case")
            << QByteArray("Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n"
                          "content-length: 2\r\n\r\n{}")
            << QStringList{u"{}"_s};
        QTest::newRow("LF alone between headers")
            << QByteArray("Content-Length: 2\n\n{}") << QStringList{u"{}"_s};
        // The first body is 25 bytes that look like a header block. Only counting the announced
        // bytes gets past it; a search for the next header or empty line would cut it wrongly.
        QTest::newRow("a body of line ends and a header's words")
            << framed("\r\n\r\nContent-Length: 9\r\n\r\n") + framed("{}")
            << QStringList{u"\r\n\r\nContent-Length: 9\r\n\r\n"_s, u"{}"_s};
        // A length of zero still yields a Body frame, here an empty word, and the next header
        // follows at once.
        QTest::newRow("an empty body") << framed("") + framed("{}") << QStringList{u""_s, u"{}"_s};
        QTest::newRow("stray empty lines between messages")
            << "\r\n" + framed("{}") + "\r\n\r\n" + framed("[]") << QStringList{u"{}"_s, u"[]"_s};
        QTest::newRow("no Content-Length")
            << "Content-Type: x\r\n\r\n" + framed("{}") << QStringList{u"<bad header>"_s, u"{}"_s};
        // The whole value is refused. Taking the leading 12 as the length would swallow the start
        // of the next message.
        QTest::newRow("a length that is no number") << "Content-Length: 12a\r\n\r\n" + framed("{}")
                                                    << QStringList{u"<bad header>"_s, u"{}"_s};
        QTest::newRow("a negative length") << "Content-Length: -5\r\n\r\n" + framed("{}")
                                           << QStringList{u"<bad header>"_s, u"{}"_s};
        // The fault is reported although the announced bytes never all arrive, and the few that do
        // come make no frame of their own.
        QTest::newRow("a very large length, passed over as it comes")
            << QByteArray("Content-Length: 300000000000\r\n\r\n{\"never\":1}")
            << QStringList{u"<too large: 300000000000>"_s};
        // The number does not fit, so the announced size stays at the largest signed 64-bit value,
        // and the frame counts as too large, not as a bad header.
        QTest::newRow("a length past 64 bits")
            << QByteArray("Content-Length: 99999999999999999999999\r\n\r\n{}")
            << QStringList{u"<too large: 9223372036854775807>"_s};
        // The overlong block gives one fault, not one for each line or piece, and reading resumes
        // after its empty line.
        QTest::newRow("a header block without its end, then a message")
            << QByteArray(9000, 'x') + "\r\n" + QByteArray(100, 'y') + "\r\n\r\n" + framed("{}")
            << QStringList{u"<header too long>"_s, u"{}"_s};
        QTest::newRow("a header line without a line end, never ending")
            << QByteArray(20000, 'x') << QStringList{u"<header too long>"_s};
        // Two of 50 bytes arrive: a partial body is not handed out, and the end of the stream adds
        // no fault.
        QTest::newRow("a header without its body")
            << QByteArray("Content-Length: 50\r\n\r\n{}") << QStringList();
    }
    void cutsTheStreamIntoFrames()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, frames);
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), stream.size()})
            QCOMPARE(framesOf(stream, piece), frames);
    }

    // A message begun and not ended is known as such, for the stream's end; between messages,
    // nothing is.
    void knowsAMessageCutOff()
    {
        lsp::MessageReader reader;
        QList<lsp::Frame> frames;
        // Two of the four announced bytes are in, so the message stays open until the next read
        // brings the other two.
        reader.read("Content-Length: 4\r\n\r\n{}", frames);
        QVERIFY(reader.inMessage());
        reader.read("{}", frames);
        QVERIFY(!reader.inMessage());
        reader.read("Content-Len", frames);
        QVERIFY(reader.inMessage());
        // The header begun last counts as being in a message but adds no frame; the only one is
        // the completed body.
        QCOMPARE(frames.size(), 1);
    }
};

EDITOR_TEST(MessageReaderTest)

#include "tst_message_reader.moc"
