/*
 * Loads one Qt translation catalogue and hands it to the application when found.
 */
#include "qtui/japanese_translations.h"

#include "qtui/japanese_translations_p.h"
#include "ui/texts.h"

#include <QCoreApplication>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace qtui {

void installJapaneseTranslations(QCoreApplication& app)
{
    const QString folder = platform::translationsFolder();
    // The application owns the translator, which must outlive this call to keep translating.
    auto* translator = new QTranslator(&app);
    if (translator->load(u"qtbase_ja"_s, folder))
        app.installTranslator(translator);
    else
        delete translator;
}

} // namespace qtui
