#pragma once

#include <QString>

// The system's part of removing a save's stray temporary file, one implementation per
// platform (stray_temporaries_unix.cpp, stray_temporaries_win.cpp).
namespace data::stray {

// Removes `folder`/`name` when it is a file that a save of this user may have left: a regular
// file (not a link, a folder or a device) with no other name, whose owner is this user, and not
// the file `target` itself. False when anything is not so, or the system refuses.
bool removeIfLeftBehind(const QString& folder, const QString& name, const QString& target);

} // namespace data::stray
