#include "lsp/message.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace lsp {

namespace {

// How a lifted string stands in the body Qt parses: a text no client sends as a document.
constexpr QByteArrayView kLiftedMark = "\\u0000lifted:";

// What Qt's conversion to UTF-8 makes of half a character.
constexpr char kLoneSurrogate = '?';

void appendPoint(QByteArray& out, char32_t point)
{
    if (point < 0x80) {
        out.append(char(point));
    } else if (point < 0x800) {
        out.append(char(0xC0 | (point >> 6)));
        out.append(char(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.append(char(0xE0 | (point >> 12)));
        out.append(char(0x80 | ((point >> 6) & 0x3F)));
        out.append(char(0x80 | (point & 0x3F)));
    } else {
        out.append(char(0xF0 | (point >> 18)));
        out.append(char(0x80 | ((point >> 12) & 0x3F)));
        out.append(char(0x80 | ((point >> 6) & 0x3F)));
        out.append(char(0x80 | (point & 0x3F)));
    }
}

// Bytes of the well-formed UTF-8 character at `at`, or 0.
int characterAt(QByteArrayView s, qsizetype at)
{
    const uchar lead = uchar(s[at]);
    const int length = lead < 0x80   ? 1
                       : lead < 0xC2 ? 0
                       : lead < 0xE0 ? 2
                       : lead < 0xF0 ? 3
                       : lead < 0xF5 ? 4
                                     : 0;
    if (length <= 1 || at + length > s.size())
        return length == 1 ? 1 : 0;
    const uchar second = uchar(s[at + 1]);
    // The second byte's range rules out overlong forms, surrogates and points past U+10FFFF.
    const uchar low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const uchar high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if ((uchar(s[at + i]) & 0xC0) != 0x80)
            return 0;
    return length;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hex digits at `at`, or -1.
int hex4(QByteArrayView s, qsizetype at)
{
    if (at + 4 > s.size())
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(s[at + i]);
        if (digit < 0)
            return -1;
        value = value << 4 | digit;
    }
    return value;
}

// The JSON string between its quotes (`raw`, escapes and all) as UTF-8; false where JSON would
// not read it.
bool decodeString(QByteArrayView raw, QByteArray& out)
{
    out.reserve(raw.size());
    qsizetype at = 0;
    while (at < raw.size()) {
        // Runs of plain ASCII go in whole: most of a database. Control characters too, as Qt
        // reads them.
        qsizetype run = at;
        while (run < raw.size() && uchar(raw[run]) < 0x80 && raw[run] != '\\')
            ++run;
        out.append(raw.sliced(at, run - at));
        at = run;
        if (at == raw.size())
            break;
        if (raw[at] != '\\') {
            const int length = characterAt(raw, at);
            if (length == 0)
                return false;
            out.append(raw.sliced(at, length));
            at += length;
            continue;
        }
        if (at + 1 >= raw.size())
            return false;
        const char escaped = raw[at + 1];
        at += 2;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            out.append(escaped);
            break;
        case 'b':
            out.append('\b');
            break;
        case 'f':
            out.append('\f');
            break;
        case 'n':
            out.append('\n');
            break;
        case 'r':
            out.append('\r');
            break;
        case 't':
            out.append('\t');
            break;
        case 'u': {
            const int unit = hex4(raw, at);
            if (unit < 0)
                return false;
            at += 4;
            if (unit >= 0xD800 && unit < 0xDC00 && at + 1 < raw.size() && raw[at] == '\\' &&
                raw[at + 1] == 'u') {
                const int low = hex4(raw, at + 2);
                if (low >= 0xDC00 && low < 0xE000) {
                    appendPoint(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) +
                                         (char32_t(low) - 0xDC00));
                    at += 6;
                    break;
                }
            }
            if (unit >= 0xD800 && unit < 0xE000)
                out.append(kLoneSurrogate);
            else
                appendPoint(out, char32_t(unit));
            break;
        }
        default:
            // Any other byte after a backslash stands for itself, as Qt reads it: one past
            // ASCII as the Latin-1 character of that number.
            appendPoint(out, uchar(escaped));
            break;
        }
    }
    return true;
}

// Where the string that opens at `open` (its quote) closes, or -1.
qsizetype closingQuote(QByteArrayView body, qsizetype open)
{
    for (qsizetype at = open + 1; at < body.size(); ++at) {
        const qsizetype next = body.indexOf('"', at);
        if (next < 0)
            return -1;
        // A quote after an odd number of backslashes is part of the string.
        qsizetype slashes = 0;
        while (next - slashes - 1 > open && body[next - slashes - 1] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            return next;
        at = next;
    }
    return -1;
}

} // namespace

QByteArray Message::takeUtf8(const QJsonValue& value)
{
    const QString text = value.toString();
    const QString mark = u"\u0000lifted:"_s;
    if (text.startsWith(mark)) {
        bool ok = false;
        const qsizetype index = QStringView(text).sliced(mark.size()).toLongLong(&ok);
        if (ok && index >= 0 && index < lifted.size())
            return std::exchange(lifted[index], QByteArray());
    }
    return text.toUtf8();
}

std::optional<Message> parseMessage(QByteArray body)
{
    Message message;
    // Bodies without a long string (every message but a document's text) go to Qt as they are.
    QByteArray skeleton;
    bool lifting = false;
    qsizetype copied = 0;
    for (qsizetype at = body.indexOf('"'); at >= 0; at = body.indexOf('"', at + 1)) {
        const qsizetype close = closingQuote(body, at);
        if (close < 0)
            return std::nullopt;
        if (close - at - 1 > kLiftedStringBytes) {
            QByteArray text;
            if (!decodeString(QByteArrayView(body).sliced(at + 1, close - at - 1), text))
                return std::nullopt;
            if (!lifting)
                skeleton.reserve(qMin<qsizetype>(body.size(), 64 * 1024));
            lifting = true;
            skeleton.append(QByteArrayView(body).sliced(copied, at + 1 - copied))
                .append(kLiftedMark)
                .append(QByteArray::number(message.lifted.size()));
            message.lifted.append(std::move(text));
            copied = close;
        }
        at = close;
    }
    if (lifting) {
        skeleton.append(QByteArrayView(body).sliced(copied));
        body = QByteArray();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(lifting ? skeleton : body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    message.isObject = document.isObject();
    message.object = document.object();
    return message;
}

} // namespace lsp
