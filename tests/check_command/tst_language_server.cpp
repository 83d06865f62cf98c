#include "check_command/language_client.h"
#include "support/test_registry.h"

#include <QDir>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kError = 1;
constexpr int kWarning = 2;

QString fixtureUri(const QString& folder)
{
    return QUrl::fromLocalFile(QStringLiteral(FIXTURE_DIR "/check_folders/") + folder +
                               u"/special_db.txt"_s)
        .toString();
}

// The errors fixture's database, as an editor holds it once read.
const QString kErrorsText = u"// 白ポーション\r\nitem 502\r\n\tevent OnConsume:\r\n\tHealSP 10\r\n"
                            u"item 501\r\n\tevent OnAttack:\r\n\tif (x)\r\nreturn\r\n"_s;

// Each diagnostic as one line: "2:1-2:17 1 missing-return oskel_check: message".
QStringList summary(const QJsonObject& params)
{
    QStringList lines;
    for (const QJsonValue& value : params.value(u"diagnostics"_s).toArray()) {
        const QJsonObject d = value.toObject();
        const QJsonObject start = d[u"range"_s][u"start"_s].toObject();
        const QJsonObject end = d[u"range"_s][u"end"_s].toObject();
        lines.append(u"%1:%2-%3:%4 %5 %6 %7: %8"_s.arg(start[u"line"_s].toInt())
                         .arg(start[u"character"_s].toInt())
                         .arg(end[u"line"_s].toInt())
                         .arg(end[u"character"_s].toInt())
                         .arg(d[u"severity"_s].toInt())
                         .arg(d[u"code"_s].toString(), d[u"source"_s].toString(),
                              d[u"message"_s].toString()));
    }
    return lines;
}

QJsonObject position(int line, int character)
{
    return {{u"line"_s, line}, {u"character"_s, character}};
}

QJsonObject at(const QString& uri, int line, int character)
{
    return {{u"textDocument"_s, QJsonObject{{u"uri"_s, uri}}},
            {u"position"_s, position(line, character)}};
}

QJsonObject opened(const QString& uri, const QString& text, int version = 1)
{
    return {{u"textDocument"_s, QJsonObject{{u"uri"_s, uri},
                                            {u"languageId"_s, u"oskel"_s},
                                            {u"version"_s, version},
                                            {u"text"_s, text}}}};
}

QJsonObject changed(const QString& uri, int version, const QJsonArray& changes)
{
    return {{u"textDocument"_s, QJsonObject{{u"uri"_s, uri}, {u"version"_s, version}}},
            {u"contentChanges"_s, changes}};
}

QJsonObject edit(int fromLine, int fromCharacter, int toLine, int toCharacter, const QString& text)
{
    return {{u"range"_s, QJsonObject{{u"start"_s, position(fromLine, fromCharacter)},
                                     {u"end"_s, position(toLine, toCharacter)}}},
            {u"text"_s, text}};
}

int errorCode(const QJsonObject& answer)
{
    return answer.value(u"error"_s).toObject().value(u"code"_s).toInt();
}

// Started and initialized, in the locale given.
bool initialize(LanguageClient& client, const QJsonObject& params = {{u"locale"_s, u"ja"_s}})
{
    if (!client.started())
        return false;
    client.request(1, u"initialize"_s, params);
    const QJsonObject answer = client.answer(1);
    client.notify(u"initialized"_s);
    return answer.contains(u"result"_s);
}

} // namespace

class LanguageServerTest : public QObject {
    Q_OBJECT

private slots:
    // The whole life of a session, as an editor leads it: the database's diagnostics, a tip on
    // an item header and words to complete, a change that mends a fault, a full change, a save,
    // a close, and the shutdown.
    void servesAnEditorsSession()
    {
        LanguageClient client;
        QVERIFY(client.started());
        client.request(7, u"textDocument/hover"_s, at(fixtureUri(u"errors"_s), 0, 0));
        QCOMPARE(errorCode(client.answer(7)), -32002);

        client.request(1, u"initialize"_s, {{u"locale"_s, u"ja-JP"_s}});
        const QJsonObject capabilities =
            client.answer(1)[u"result"_s][u"capabilities"_s].toObject();
        QCOMPARE(capabilities[u"textDocumentSync"_s][u"change"_s].toInt(), 2);
        QCOMPARE(capabilities[u"textDocumentSync"_s][u"openClose"_s].toBool(), true);
        QCOMPARE(capabilities[u"positionEncoding"_s].toString(), u"utf-16"_s);
        QVERIFY(capabilities[u"hoverProvider"_s].toBool());
        QVERIFY(capabilities.contains(u"completionProvider"_s));
        client.request(2, u"initialize"_s, {});
        QCOMPARE(errorCode(client.answer(2)), -32600);
        client.notify(u"initialized"_s);

        const QString uri = fixtureUri(u"errors"_s);
        client.notify(u"textDocument/didOpen"_s, opened(uri, kErrorsText));
        QJsonObject published = client.diagnostics();
        QCOMPARE(published[u"uri"_s].toString(), uri);
        QCOMPARE(published[u"version"_s].toInt(), 1);
        QCOMPARE(
            summary(published),
            (QStringList{
                u"2:1-2:17 1 missing-return oskel_check: item 502 のイベント OnConsume が return で終わっていません"_s,
                u"5:1-5:16 1 missing-return oskel_check: item 501 のイベント OnAttack が return で終わっていません"_s,
                u"6:1-6:3 1 unbalanced-if oskel_check: if に対応する endif がありません"_s,
            }));

        // The item's name and file, as the editor's own tip has them, on the header's line.
        client.request(3, u"textDocument/hover"_s, at(uri, 1, 6));
        const QJsonObject hover = client.answer(3)[u"result"_s].toObject();
        QCOMPARE(hover[u"contents"_s][u"value"_s].toString(),
                 u"白ポーション (item_consume_db.txt)"_s);
        QCOMPARE(hover[u"range"_s][u"end"_s][u"character"_s].toInt(), 8);
        client.request(4, u"textDocument/hover"_s, at(uri, 3, 2));
        QVERIFY(client.answer(4)[u"result"_s].isNull());

        // "\tHea|": the words of the catalogue that begin so.
        client.request(5, u"textDocument/completion"_s, at(uri, 3, 4));
        QStringList labels;
        for (const QJsonValue& item : client.answer(5)[u"result"_s][u"items"_s].toArray())
            labels.append(item[u"label"_s].toString());
        QVERIFY2(labels.contains(u"HealHP"_s) && labels.contains(u"HealSP"_s),
                 qPrintable(labels.join(u' ')));
        QVERIFY(std::all_of(labels.begin(), labels.end(), [](const QString& label) {
            return label.startsWith(u"hea"_s, Qt::CaseInsensitive);
        }));

        // The return that OnConsume lacks, typed at the end of its last line.
        client.notify(u"textDocument/didChange"_s,
                      changed(uri, 2, {edit(3, 10, 3, 10, u"\r\n\treturn"_s)}));
        published = client.diagnostics();
        QCOMPARE(published[u"version"_s].toInt(), 2);
        QCOMPARE(
            summary(published),
            (QStringList{
                u"6:1-6:16 1 missing-return oskel_check: item 501 のイベント OnAttack が return で終わっていません"_s,
                u"7:1-7:3 1 unbalanced-if oskel_check: if に対応する endif がありません"_s,
            }));

        // The whole text at once, as a client without incremental changes sends it.
        client.notify(
            u"textDocument/didChange"_s,
            changed(uri, 3,
                    {QJsonObject{
                        {u"text"_s, u"item 501\n\tevent OnAttack:\n\tHealHP 1\nreturn\n"_s}}}));
        published = client.diagnostics();
        QCOMPARE(published[u"version"_s].toInt(), 3);
        QCOMPARE(summary(published), QStringList());

        client.notify(u"textDocument/didSave"_s,
                      {{u"textDocument"_s, QJsonObject{{u"uri"_s, uri}}}});
        QCOMPARE(summary(client.diagnostics()), QStringList());
        client.notify(u"textDocument/didClose"_s,
                      {{u"textDocument"_s, QJsonObject{{u"uri"_s, uri}}}});
        published = client.diagnostics();
        QCOMPARE(published[u"uri"_s].toString(), uri);
        QCOMPARE(summary(published), QStringList());
        client.request(6, u"textDocument/hover"_s, at(uri, 0, 0));
        QVERIFY(client.answer(6)[u"result"_s].isNull());

        client.request(8, u"shutdown"_s);
        QVERIFY(client.answer(8).contains(u"result"_s));
        client.request(9, u"textDocument/hover"_s, at(uri, 0, 0));
        QCOMPARE(errorCode(client.answer(9)), -32600);
        client.notify(u"exit"_s);
        QCOMPARE(client.exitStatus(), 0);
    }

    // The messages are in the client's language where it is Japanese, else in English; and a
    // position counts UTF-8 bytes where the client offers that, else UTF-16 units.
    void speaksTheClientsLanguageAndPositions_data()
    {
        QTest::addColumn<QJsonObject>("initialize");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("diagnostic");
        const QJsonObject utf8{{u"general"_s, QJsonObject{{u"positionEncodings"_s,
                                                           QJsonArray{u"utf-8"_s, u"utf-16"_s}}}}};
        QTest::newRow("Japanese")
            << QJsonObject{{u"locale"_s, u"ja"_s}} << u"utf-16"_s
            << u"1:1-1:3 1 unclosed-comment oskel_check: /* のコメントが閉じられていません"_s;
        QTest::newRow("English")
            << QJsonObject{{u"locale"_s, u"en-US"_s}} << u"utf-16"_s
            << u"1:1-1:3 1 unclosed-comment oskel_check: /* comment is never closed"_s;
        QTest::newRow("no locale, UTF-8 offered")
            << QJsonObject{{u"capabilities"_s, utf8}} << u"utf-8"_s
            << u"1:3-1:5 1 unclosed-comment oskel_check: /* comment is never closed"_s;
    }
    void speaksTheClientsLanguageAndPositions()
    {
        QFETCH(QJsonObject, initialize);
        QFETCH(QString, encoding);
        QFETCH(QString, diagnostic);
        LanguageClient client;
        QVERIFY(client.started());
        client.request(1, u"initialize"_s, initialize);
        QCOMPARE(client.answer(1)[u"result"_s][u"capabilities"_s][u"positionEncoding"_s].toString(),
                 encoding);
        const QString uri = fixtureUri(u"clean"_s);
        client.notify(u"textDocument/didOpen"_s, opened(uri, u"item 501\nあ/* 説明\n"_s));
        const QStringList diagnostics = summary(client.diagnostics()).filter(u"unclosed-comment"_s);
        QCOMPARE(diagnostics, QStringList{diagnostic});
    }

    // Changes that come faster than the checks: diagnostics of a text older than one already
    // shown are never shown, and the last shown are those of the last text.
    void showsNoStaleDiagnostics()
    {
        LanguageClient client;
        QVERIFY(initialize(client));
        // Long enough that the checks take a while, the fault at its end.
        QString text;
        const int bulk = 60000;
        for (int i = 0; i < bulk; ++i)
            text += u"// 説明の行です。アイテムの効果はここに書きます\r\n"_s;
        text += u"item 501\r\n\tevent OnConsume:\r\n\tHealHP 100\r\nreturn\r\n"_s;
        const QString uri = fixtureUri(u"clean"_s);
        client.notify(u"textDocument/didOpen"_s, opened(uri, text));
        // The return taken out and put back, and out again at the last change.
        const int changes = 41;
        for (int version = 2; version < 2 + changes; ++version)
            client.notify(
                u"textDocument/didChange"_s,
                changed(uri, version,
                        {version % 2 == 0 ? edit(bulk + 3, 0, bulk + 3, 6, u""_s)
                                          : edit(bulk + 3, 0, bulk + 3, 0, u"return"_s)}));
        int last = 0;
        for (QJsonObject published; last < 1 + changes; last = published[u"version"_s].toInt()) {
            published = client.diagnostics();
            QVERIFY2(!published.isEmpty(), "the last text's diagnostics never came");
            QVERIFY(published[u"version"_s].toInt() > last);
            if (published[u"version"_s].toInt() == 1 + changes)
                QCOMPARE(
                    summary(published),
                    QStringList{
                        u"%1:1-%1:17 1 missing-return oskel_check: item 501 のイベント OnConsume が return で終わっていません"_s
                            .arg(bulk + 1)});
        }
    }

    // Bad input gets the protocol's error answer, and the server goes on with the next message.
    void answersBadInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("withId");
        const auto framed = [](const QByteArray& body) {
            return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        };
        QTest::newRow("a body that is no JSON") << framed("hello") << -32700 << false;
        QTest::newRow("JSON that is no object") << framed("[1,2]") << -32600 << false;
        QTest::newRow("no method") << framed(R"({"jsonrpc":"2.0","id":5})") << -32600 << true;
        QTest::newRow("an id that is an object")
            << framed(R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})") << -32600 << false;
        QTest::newRow("an unknown method")
            << framed(R"({"jsonrpc":"2.0","id":5,"method":"textDocument/rename"})") << -32601
            << true;
        QTest::newRow("hover without a position")
            << framed(R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{}})")
            << -32602 << true;
        QTest::newRow("a header without a Content-Length")
            << QByteArray("Content-Type: x\r\n\r\n") << -32600 << false;
        QTest::newRow("a header block without its end") << QByteArray(20000, 'x') + "\r\n\r\n"
                                                        << -32600 << false;
    }
    void answersBadInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        QFETCH(bool, withId);
        LanguageClient client;
        QVERIFY(initialize(client));
        client.notify(u"$/unknownNotification"_s);
        client.sendRaw(bytes);
        const QJsonObject answer = withId ? client.answer(5) : client.answerWithoutId();
        QCOMPARE(errorCode(answer), code);
        client.request(6, u"shutdown"_s);
        QVERIFY(client.answer(6).contains(u"result"_s));
        client.notify(u"exit"_s);
        QCOMPARE(client.exitStatus(), 0);
    }

    // A stream that ends inside a message, or one that says it brings more than the server
    // takes, ends the server as an input's end does (without a shutdown: status 1), and at
    // once: never a crash, a hang or room taken for the length announced.
    void endsWithItsInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("answered");
        QTest::newRow("a header without its body")
            << QByteArray("Content-Length: 100\r\n\r\n{\"id\":") << false;
        QTest::newRow("a very large Content-Length")
            << QByteArray("Content-Length: 999999999999999\r\n\r\n{}") << true;
        QTest::newRow("a header without its end") << QByteArray("Content-Length: 2\r\n") << false;
        QTest::newRow("exit without a shutdown")
            << QByteArray("Content-Length: 33\r\n\r\n{\"jsonrpc\":\"2.0\",\"method\":\"exit\"}")
            << false;
    }
    void endsWithItsInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, answered);
        LanguageClient client;
        QVERIFY(initialize(client));
        client.sendRaw(bytes);
        if (answered)
            QCOMPARE(errorCode(client.answerWithoutId()), -32600);
        QCOMPARE(client.finish(), 1);
    }

    // Every error and warning, but of each kind of note only the first hundred and one line that
    // says how many more, at the first left out: the notes of a large database would be more
    // bytes than its text, for every change.
    void foldsNotesOfOneKind()
    {
        LanguageClient client;
        QVERIFY(initialize(client));
        QString text;
        for (int block = 0; block < 103; ++block)
            text += u"item %1\n\tevent OnAttack:\n\tHaelHP 1\n"_s.arg(9000 + block);
        client.notify(u"textDocument/didOpen"_s, opened(fixtureUri(u"clean"_s), text));
        const QStringList lines = summary(client.diagnostics());
        QCOMPARE(lines.filter(u" missing-return "_s).size(), 103);
        const QStringList notes = lines.filter(u" unknown-item "_s);
        QCOMPARE(notes.size(), 101);
        QVERIFY(notes.contains(
            u"300:0-300:9 3 unknown-item oskel_check: 同じ種類の情報が他に 3 件あります (oskel_check --all で全て表示します)"_s));
    }

    // A database whose item file cannot be read: the editor's start-up message for it, and the
    // check's diagnostics all the same.
    void saysWhatDataFileItCannotRead()
    {
        LanguageClient client;
        QVERIFY(initialize(client));
        const QString uri = fixtureUri(u"bad_item_line"_s);
        client.notify(u"textDocument/didOpen"_s, opened(uri, u"item 1\n\tevent OnAttack:\n"_s));
        const QJsonObject shown = client.take(
            [](const QJsonObject& m) { return m[u"method"_s] == u"window/showMessage"_s; });
        QCOMPARE(shown[u"params"_s][u"type"_s].toInt(), kError);
        QVERIFY2(shown[u"params"_s][u"message"_s].toString().contains(u"エラー番号 9"_s),
                 qPrintable(shown[u"params"_s][u"message"_s].toString()));
        QCOMPARE(summary(client.diagnostics()).filter(u"missing-return"_s).size(), 1);
        Q_UNUSED(kWarning);
    }
};

EDITOR_TEST(LanguageServerTest)

#include "tst_language_server.moc"
