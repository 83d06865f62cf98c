/*
 * Checks lsp::parseMessage on bodies whose strings are long enough to be moved out of the JSON
 * into Message::lifted. Each accepted string goes through both Qt and the server's parser, and
 * takeUtf8 must give back the bytes that Qt's value converts to. The remaining tests cover valid
 * JSON whose root is no object, and bodies that must give no message at all. Each _data function
 * fills the table of rows for the test of the same name.
 */
#include "lsp/message.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

// The long strings that the server takes out of a body before Qt parses it must read as Qt
// reads them: Qt's own parse of the whole body is the oracle.
class MessageTest : public QObject {
    Q_OBJECT

private slots:
    void readsLongStringsAsQtDoes_data()
    {
        QTest::addColumn<QByteArray>("text"); // the string's JSON, between its quotes
        // One byte past the limit, so every row's string is lifted whatever its ending; the ending
        // is what the row tests.
        const QByteArray padding(lsp::kLiftedStringBytes + 1, 'a');
        QTest::newRow("plain") << padding;
        QTest::newRow("escapes") << padding + "\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0041\\u00e9\\u3042";
        QTest::newRow("raw Japanese and a four-byte character")
            << padding + "アイテム\xF0\x9F\x98\x80";
        QTest::newRow("escapes Qt takes as the character itself") << padding + "\\q\\U0041\\'";
        QTest::newRow("control characters, unescaped") << padding + "\x01\n\t";
        QTest::newRow("a surrogate pair") << padding + "\\ud83d\\ude00";
        QTest::newRow("lone surrogates") << padding + "\\ud83d x \\ude00 \\ud83d";
        // The closing quote follows an even run of backslashes, so it is not escaped. A scan that
        // looked only at the byte before the quote would run on into the rest of the body.
        QTest::newRow("a quote after two backslashes ends the string") << padding + "a\\\\";
        QTest::newRow("the lifted mark itself, spelt by a client") << padding + "\\u0000lifted:0";
    }
    void readsLongStringsAsQtDoes()
    {
        QFETCH(QByteArray, text);
        // The text stands twice, once nested and once at the top, hence the two lifted strings
        // expected below. The one-letter "s" stays in the object.
        const QByteArray body = "{\"short\":\"s\",\"params\":{\"text\":\"" + text +
                                "\",\"n\":[1,2]},\"other\":\"" + text + "\"}";
        const QJsonObject expected = QJsonDocument::fromJson(body).object();
        // A failed parse by Qt gives an empty object; without this check such a row would only
        // compare empty strings.
        QVERIFY(!expected.isEmpty());
        std::optional<lsp::Message> message = lsp::parseMessage(body);
        QVERIFY(message);
        QCOMPARE(message->lifted.size(), 2);
        const QJsonObject params = message->object.value(u"params"_s).toObject();
        QCOMPARE(message->takeUtf8(params.value(u"text"_s)),
                 expected.value(u"params"_s).toObject().value(u"text"_s).toString().toUtf8());
        QCOMPARE(message->takeUtf8(message->object.value(u"other"_s)),
                 expected.value(u"other"_s).toString().toUtf8());
        QCOMPARE(params.value(u"n"_s), expected.value(u"params"_s).toObject().value(u"n"_s));
        QCOMPARE(message->object.value(u"short"_s).toString(), u"s"_s);
    }

    // JSON that is no object is told apart, for its answer.
    void tellsJsonThatIsNoObject()
    {
        const std::optional<lsp::Message> array = lsp::parseMessage("[1]");
        QVERIFY(array && !array->isObject);
        const std::optional<lsp::Message> object = lsp::parseMessage("{}");
        QVERIFY(object && object->isObject);
    }

    // What Qt would not read as JSON, in a long string or around it, is no message.
    void refusesWhatIsNoJson_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QByteArray padding(lsp::kLiftedStringBytes + 1, 'a');
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no JSON") << QByteArray("Content-Length: 2");
        QTest::newRow("a string never closed") << "{\"a\":\"" + padding;
        QTest::newRow("a cut \\u escape in a long string") << "{\"a\":\"" + padding + "\\u12\"}";
        // E3 81 is a three-byte character cut short by the space, and ED A0 BD encodes the
        // surrogate D83D, which UTF-8 does not allow.
        QTest::newRow("bytes that are no UTF-8 in a long string")
            << "{\"a\":\"" + padding + "\xE3\x81 \xED\xA0\xBD\"}";
        QTest::newRow("a backslash before a character past ASCII, its next bytes alone")
            << "{\"a\":\"" + padding + "\\\xE3\x81\x82\"}";
        // The string closes properly, but a key with no colon and value after it makes the object
        // invalid.
        QTest::newRow("a long string where a key belongs") << "{\"" + padding + "\"}";
        QTest::newRow("a long string, then no JSON") << "{\"a\":\"" + padding + "\",}";
    }
    void refusesWhatIsNoJson()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!lsp::parseMessage(body));
    }
};

EDITOR_TEST(MessageTest)

#include "tst_message.moc"
