#include "lsp/standard_streams.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace lsp {

void prepareStreams()
{
    std::signal(SIGPIPE, SIG_IGN);
}

qsizetype readInput(char* buffer, qsizetype size)
{
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size_t(size));
        if (got >= 0)
            return qsizetype(got);
        if (errno != EINTR)
            return 0;
    }
}

bool writeOutput(QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace lsp
