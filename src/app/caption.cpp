/*
 * Formats the window caption from a version number; the overload without arguments passes
 * kFileVersion to the one with two.
 */
#include "app/caption.h"

#include "app/file_version.h"

using namespace Qt::StringLiterals;

namespace app {

QString composedCaption(int major, int minor)
{
    return u"Oskel VevorovUvizoved Editor(ZerizIvor)  Version. %1.0%2(テスト版)"_s.arg(major).arg(
        minor);
}

QString composedCaption()
{
    return composedCaption(kFileVersion.major, kFileVersion.minor);
}

} // namespace app
