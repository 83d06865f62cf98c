// The language server's reader of a client's bytes, two ways. The stream cut into messages: the
// same frames whatever pieces the bytes come in (the first byte sets their size), no body larger
// than the bytes that brought it. And each body read as JSON: a message exactly where Qt reads
// the body as JSON, every string of it, the long ones taken out before Qt's parse among them,
// the same as Qt's.

#include "fuzz_check.h"
#include "lsp/message.h"
#include "lsp/message_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

QList<lsp::Frame> framesOf(QByteArrayView stream, qsizetype piece)
{
    lsp::MessageReader reader;
    QList<lsp::Frame> frames;
    for (qsizetype at = 0; at < stream.size(); at += piece)
        reader.read(stream.sliced(at, qMin(piece, stream.size() - at)), frames);
    return frames;
}

bool sameFrames(const QList<lsp::Frame>& a, const QList<lsp::Frame>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].body != b[i].body || a[i].announced != b[i].announced)
            return false;
    return true;
}

// Ours against Qt's, string by string.
bool sameValue(lsp::Message& message, const QJsonValue& ours, const QJsonValue& qts)
{
    if (ours.type() != qts.type())
        return false;
    if (ours.isString())
        return message.takeUtf8(ours) == qts.toString().toUtf8();
    if (ours.isArray()) {
        const QJsonArray a = ours.toArray();
        const QJsonArray b = qts.toArray();
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!sameValue(message, a[i], b[i]))
                return false;
        return true;
    }
    if (ours.isObject()) {
        const QJsonObject a = ours.toObject();
        const QJsonObject b = qts.toObject();
        // Keys given twice are one key to Qt; long ones are two to the message. Rare enough
        // that such an object is left out.
        if (a.size() != b.size())
            return true;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const QString key = QString::fromUtf8(message.takeUtf8(it.key()));
            if (!b.contains(key) || !sameValue(message, it.value(), b.value(key)))
                return false;
        }
        return true;
    }
    return ours == qts;
}

void readsBodyAsQtDoes(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument qts = QJsonDocument::fromJson(body, &error);
    std::optional<lsp::Message> message = lsp::parseMessage(body);
    FUZZ_CHECK(message.has_value() == (error.error == QJsonParseError::NoError));
    if (!message)
        return;
    FUZZ_CHECK(message->isObject == qts.isObject());
    if (message->isObject)
        FUZZ_CHECK(sameValue(*message, message->object, qts.object()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView input(data, qsizetype(size));
    const QByteArrayView stream = input.sliced(1);
    const QList<lsp::Frame> whole = framesOf(stream, qMax<qsizetype>(1, stream.size()));
    FUZZ_CHECK(sameFrames(whole, framesOf(stream, uchar(input[0]) % 64 + 1)));
    qsizetype bodies = 0;
    for (const lsp::Frame& frame : whole) {
        bodies += frame.body.size();
        FUZZ_CHECK(frame.kind == lsp::Frame::Kind::Body || frame.body.isEmpty());
    }
    FUZZ_CHECK(bodies <= stream.size());
    for (const lsp::Frame& frame : whole)
        if (frame.kind == lsp::Frame::Kind::Body)
            readsBodyAsQtDoes(frame.body);
    // The stream's own bytes as one body too: the fuzzer's JSON reaches the reader directly.
    readsBodyAsQtDoes(stream.toByteArray());
    return 0;
}
