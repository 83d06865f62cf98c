/*
 * Points XDG_STATE_HOME at the test's folder and later puts back the value saved first, which
 * repeated calls do not replace.
 */
#include "app/journal_harness.h"

namespace {

std::optional<QByteArray> g_stateHome;

} // namespace

QString useTestStateFolder(const QString& temporary)
{
    if (!g_stateHome)
        g_stateHome = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(temporary));
    return temporary;
}

void leaveTestStateFolder()
{
    if (g_stateHome)
        qputenv("XDG_STATE_HOME", *g_stateHome);
    g_stateHome.reset();
}
