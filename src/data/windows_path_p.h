#pragma once

#include <QString>

#include <string>

namespace data::windows {

// An absolute path with backslashes, in the form that also reaches past MAX_PATH.
std::wstring nativePath(const QString& path);

} // namespace data::windows
