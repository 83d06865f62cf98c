#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace data {

// Code page 932 goes through glibc's iconv("CP932"), not QStringConverter: Qt's converter uses
// ICU, whose table swaps the bytes 0x1A, 0x1C and 0x7F, while glibc's matches the platform the
// files come from. No byte-order mark is looked for or written; line ends pass unchanged.

// Each single- or double-byte character becomes its character. A byte that starts no character
// of the code page (0x80, 0xA0, 0xFD to 0xFF, a lead byte without a fitting trail byte) becomes
// U+FFFD, one for each such byte, so the rest of the file still reads; the save asks before it
// writes one of them back.
QString decodeCp932(QByteArrayView bytes);

struct Cp932Encoded {
    QByteArray bytes;
    // Characters the code page cannot hold, each written as "?".
    int unencodable = 0;
    // Where the first of them stands: line and column from 1, counting characters; a line ends
    // at CR LF, a lone CR or a lone LF.
    int firstLine = 0;
    int firstColumn = 0;
    QString firstCharacter;
};

Cp932Encoded encodeCp932(const QString& text);

} // namespace data
