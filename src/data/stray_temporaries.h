#pragma once

#include <QString>
#include <QStringView>

// What a save killed at the wrong moment leaves beside the database, and its removal.
namespace data {

// QSaveFile writes the new file under a name of its own beside the one it replaces, the file's
// name, a dot and six letters (special_db.txt.AbCdEf), and renames it over the old file once it
// is whole. A process killed before the rename leaves that name behind, and nothing else ever
// removes it. Whether `name` is such a name for a file called `fileName`.
bool isStrayTemporaryName(QStringView name, QStringView fileName);

// Removes, beside the file that `path` leads to (through symbolic links, as QSaveFile follows
// them), every file that a save of this user may have left under such a name: a regular file,
// not a link or a folder, with no other name, owned by this user (on Unix, for root, also by
// the file's owner, whom the save gives its new file), never the file itself; on Windows
// also none that another program holds open. Anything that cannot be looked at or removed is
// left as it is. Returns how many went.
int removeStrayTemporaries(const QString& path);

} // namespace data
