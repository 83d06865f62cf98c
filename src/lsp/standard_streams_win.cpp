/*
 * Reads and writes the C runtime's descriptors 0 and 1 directly; prepareProcess must come before
 * the first byte of either.
 */
#include "lsp/standard_streams.h"

#include <fcntl.h>
#include <io.h>

namespace lsp {

void prepareProcess()
{
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
}

qsizetype readInput(char* buffer, qsizetype size)
{
    // A pipe's read returns what has come, as on Linux.
    const int got = _read(0, buffer, unsigned(qMin<qsizetype>(size, 1 << 30)));
    // A failed read (-1) comes out as 0, like the stream's end.
    return got > 0 ? qsizetype(got) : 0;
}

bool writeOutput(QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // One call may take fewer bytes than asked, so the loop goes on from what was written.
        const int written = _write(1, data, unsigned(qMin<qsizetype>(left, 1 << 30)));
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace lsp
