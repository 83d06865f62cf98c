#pragma once

#include <QByteArrayView>

namespace lsp {

// The server's standard input and output as bytes: its headers' CR LF must reach the client as
// they were written, and the client's as it wrote them (Windows would translate both). A client
// that goes away makes a write fail, not end the server mid-answer. And the memory of large
// texts goes back to the system once freed, whichever thread freed it, so that the server holds
// no more than its document and the check of it.
void prepareProcess();

// Reads what standard input has, at most `size` bytes, waiting only until some have come: a
// client writes a message and waits for the answer. 0 at the stream's end (or a failure).
qsizetype readInput(char* buffer, qsizetype size);

// Writes all of `bytes` to standard output and hands them on at once; false when the client is
// gone.
bool writeOutput(QByteArrayView bytes);

} // namespace lsp
