/*
 * Makes a path absolute and clean, then prefixes it only when it is long.
 */
#include "data/windows_path_p.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

using namespace Qt::StringLiterals;

namespace data::windows {

std::wstring nativePath(const QString& path)
{
    QString native = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // From 248 characters on; \\server\share becomes \\?\UNC\server\share, while C:\a only gains
    // the prefix in front.
    if (native.size() >= MAX_PATH - 12 && !native.startsWith(u"\\\\?\\"_s))
        native = native.startsWith(u"\\\\"_s) ? u"\\\\?\\UNC\\"_s + native.mid(2)
                                              : u"\\\\?\\"_s + native;
    return native.toStdWString();
}

} // namespace data::windows
