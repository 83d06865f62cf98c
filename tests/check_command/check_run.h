#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What oskel_check wrote, its line ends made LF.
struct CheckRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The program as a pre-commit hook starts it, in the folder given (the current one when it is
// not named), with nothing on its standard input. Every wait is bounded.
CheckRun runCheck(const QStringList& arguments, const QString& workingFolder = QString());

// A fixture folder under check_folders/.
QString checkFolder(const char* name);

// A file in `folderPath` as the check names it when given that path: as the system writes
// paths (backslashes on Windows).
QString shownFile(const QString& folderPath,
                  const QString& fileName = QStringLiteral("special_db.txt"));

// A copy of fixture folder `fixture` in `parent`, under `name` (which may name folders below it).
bool copyCheckFolder(const char* fixture, const QString& parent, const QString& name);
