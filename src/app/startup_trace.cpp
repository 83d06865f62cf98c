#include "app/startup_trace.h"

#include <QtGlobal>

#include <cstdio>

namespace app {

void traceLine(const QString& line)
{
    static const bool enabled = qEnvironmentVariableIsSet("OSKEL_EDITOR_TRACE");
    if (!enabled)
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    // Flushed at once: the watcher reads while the program runs, and a program that is then
    // killed must have said what it did.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace app
