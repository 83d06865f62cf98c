/*
 * Builds paths by plain joining with a slash; no folder counts as naming a drive.
 */
#include "oskel_check/shown_path.h"

namespace oskelcheck {

QString shownPath(const QString& folderArgument, QStringView fileName)
{
    if (folderArgument.isEmpty())
        return fileName.toString();
    QString path = folderArgument;
    // "data" and "data/" both give "data/a.txt".
    if (!path.endsWith(u'/'))
        path += u'/';
    return path.append(fileName);
}

bool namesADrive(const QString&)
{
    return false;
}

} // namespace oskelcheck
