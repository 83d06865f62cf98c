#include "lsp/standard_streams.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace lsp {

void prepareProcess()
{
    std::signal(SIGPIPE, SIG_IGN);
#ifdef __GLIBC__
    // One heap for the three threads, and every block of a megabyte or more a mapping of its
    // own, whatever was freed before: glibc would otherwise raise that bound to the size of
    // the last such block freed, and keep the next texts in a heap that never shrinks.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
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
