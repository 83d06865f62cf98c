#include "app/startup.h"

#include "data/item_files.h"
#include "data/script_database.h"
#include "data/skill_table.h"
#include "panel/catalogue_fill.h"
#include "ui/dazezer_av.h"

namespace app {

namespace {

std::optional<data::Failure> loadSteps(const QString& programFolder, ui::DazezerAv& form,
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

} // namespace

std::optional<data::Failure> loadAll(const QString& programFolder, ui::DazezerAv& form,
                                     ui::OriginalArea& area)
{
    // The item list and the pickers receive tens of thousands of rows here; their widgets take
    // each list's rows in one batch at the end instead of one model update per row.
    QList<ui::ListControl*> lists;
    for (ui::Control* control : form.controls())
        if (auto* list = qobject_cast<ui::ListControl*>(control))
            lists.append(list);
    for (ui::ListControl* list : lists)
        list->beginFill();
    std::optional<data::Failure> failure = loadSteps(programFolder, form, area);
    for (ui::ListControl* list : lists)
        list->endFill();
    return failure;
}

} // namespace app
