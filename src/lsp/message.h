#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>

namespace lsp {

// A message's body, read as JSON. A document's text arrives as one string of the body, and a
// database of 60 MB would stand in memory as the body, as Qt's parsed value (UTF-16) and as a
// QString taken out of it: the long strings are taken out of the body before Qt parses the rest,
// straight into UTF-8, the form the server keeps.
struct Message {
    QJsonObject object;
    // JSON, but no object (an array, a number).
    bool isObject = true;
    QList<QByteArray> lifted;

    // A string of the message as UTF-8: a lifted one handed over (once), any other converted.
    QByteArray takeUtf8(const QJsonValue& value);
};

// Strings longer than this, in the body's bytes, are lifted.
inline constexpr qsizetype kLiftedStringBytes = 4096;

// The body read as JSON; nothing for bytes that are no JSON (bytes that are no UTF-8 among
// them). Half a character (a lone surrogate's escape) comes out
// as "?", as Qt's conversion makes it. The body is dropped as it is read.
std::optional<Message> parseMessage(QByteArray body);

} // namespace lsp
