#include "qtui/japanese_translations_p.h"

#include <QLibraryInfo>

namespace qtui::platform {

// The distribution's Qt and its translations package put them where Qt itself looks.
QString translationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

} // namespace qtui::platform
