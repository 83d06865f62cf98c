#include "app/startup.h"

#include "data/item_files.h"
#include "data/script_database.h"
#include "data/skill_table.h"
#include "panel/catalogue_fill.h"
#include "ui/dazezer_av.h"

#include <future>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace app {

namespace {

struct NameFiles {
    data::SkillTable skills;
    data::ItemList items;
};

std::optional<data::Failure> loadSteps(const QString& programFolder, ui::DazezerAv& form,
                                       ui::OriginalArea& area)
{
    // The skill table and the item files do not depend on the database, so they are read on a
    // second thread while the database goes into the original area, the longest step. Their
    // rows still reach the form after it, in the order of the steps, and the first failure in
    // that order is the one reported.
#ifdef __GLIBC__
    // Threads share the one heap: with an arena of its own, what a loading thread frees stays
    // with that arena, unused, and start-up holds megabytes more than it needs.
    mallopt(M_ARENA_MAX, 1);
#endif
    std::future<NameFiles> names = std::async(std::launch::async, [programFolder] {
        return NameFiles{data::parseSkillTable(programFolder), data::parseItemFiles(programFolder)};
    });
    std::optional<data::Failure> failure = data::loadScriptDatabase(programFolder, area);
    const NameFiles files = names.get();
    if (failure)
        return failure;
    data::fillSkillRows(files.skills, form);
    if (files.skills.failure)
        return files.skills.failure;
    data::fillItemRows(files.items, form);
    if (files.items.failure)
        return files.items.failure;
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
