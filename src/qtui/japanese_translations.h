#pragma once

class QCoreApplication;

namespace qtui {

// Loads Qt's Japanese texts (the text areas' context menus, standard dialogs) from the
// platform's translations folder (on Windows, translations/ beside the program). Missing files
// leave the English texts; nothing fails.
void installJapaneseTranslations(QCoreApplication& app);

} // namespace qtui
