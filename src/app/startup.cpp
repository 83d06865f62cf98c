#include "app/startup.h"

#include "data/item_files.h"
#include "data/script_database.h"
#include "data/skill_table.h"
#include "panel/catalogue_fill.h"

namespace app {

std::optional<data::Failure> loadAll(const QString& programFolder, ui::DazezerAv& form,
                                     ui::OriginalArea& area)
{
    if (std::optional<data::Failure> failure = data::loadScriptDatabase(programFolder, area))
        return failure;
    if (std::optional<data::Failure> failure = data::readSkillTable(programFolder, form))
        return failure;
    if (std::optional<data::Failure> failure = data::readItemFiles(programFolder, form))
        return failure;
    // Built in, so nothing here can fail.
    panel::fillCatalogue(form);
    return std::nullopt;
}

} // namespace app
