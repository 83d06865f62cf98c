#include "oskel_check/shown_path.h"

#include <QDir>

namespace oskelcheck {

QString shownPath(const QString& folderArgument, QStringView fileName)
{
    if (folderArgument.isEmpty())
        return fileName.toString();
    QString path = QDir::fromNativeSeparators(folderArgument);
    // "D:" is the current folder of drive D, where the files are read: a separator would make
    // it the drive's root.
    const bool driveAlone = path.size() == 2 && path[1] == u':' && path[0].isLetter();
    if (!path.endsWith(u'/') && !driveAlone)
        path += u'/';
    return QDir::toNativeSeparators(path.append(fileName));
}

bool namesADrive(const QString& folderArgument)
{
    return folderArgument.size() >= 2 && folderArgument[1] == u':' && folderArgument[0].isLetter();
}

} // namespace oskelcheck
