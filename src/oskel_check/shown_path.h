#pragma once

#include <QString>
#include <QStringView>

namespace oskelcheck {

// A data file named as the user named its folder on the command line: relative stays relative,
// and the system's own separators (backslashes on Windows), so that a jump from a CI log or an
// editor's error list opens the file. Without a folder, the file's name alone.
QString shownPath(const QString& folderArgument, QStringView fileName);

// Whether the folder was typed with a drive ("D:data", "D:"), which only Windows has: relative
// to that drive's own current folder, which no other program knows.
bool namesADrive(const QString& folderArgument);

} // namespace oskelcheck
