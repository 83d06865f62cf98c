#pragma once

#include <QString>

// Where Qt's translation files stand differs by platform: the system's Qt folder on Linux, a
// folder shipped beside the program on Windows. One implementation per platform,
// japanese_translations_unix.cpp and japanese_translations_win.cpp.
namespace qtui::platform {

QString translationsFolder();

} // namespace qtui::platform
