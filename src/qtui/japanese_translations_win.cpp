#include "qtui/japanese_translations_p.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace qtui::platform {

// The package ships Qt's DLLs beside the program without a qt.conf, so Qt's own idea of its
// translations folder points at where Qt was built; the files travel in translations/ beside
// the program instead.
QString translationsFolder()
{
    return QCoreApplication::applicationDirPath() + u"/translations"_s;
}

} // namespace qtui::platform
