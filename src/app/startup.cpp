#include "app/startup.h"

#include "app/database_file.h"
#include "data/data_file.h"
#include "data/later_files.h"
#include "panel/catalogue_fill.h"
#include "panel/file_rows.h"
#include "ui/dazezer_av.h"

#include <stop_token>
#include <system_error>
#include <thread>

namespace app {

namespace {

std::optional<data::Failure> loadSteps(DatabaseFile& database, ui::DazezerAv& form,
                                       ui::OriginalArea& area, QList<qsizetype>* itemFileEnds)
{
    const QString& programFolder = database.programFolder();
    // The database is the longest step. Once it is open, and so can no longer fail for want of
    // the file, the plain files of the later steps are read on a second thread while it goes
    // into the original area; their rows still reach the form after it, in the order of the
    // steps, and the failure reported is always that of the earliest step, whatever the timing.
    data::LaterFiles later;
    std::jthread reader;
    const auto readBeside = [&] {
        const int plain = data::plainLaterFiles(programFolder);
        if (plain == 0)
            return;
        try {
            reader = std::jthread([&later, &programFolder, plain](std::stop_token stop) {
                data::readLaterFiles(programFolder, later, plain, stop);
            });
        } catch (const std::system_error&) {
            // No second thread to be had: the files are read after the database, in this one.
        }
    };

    std::optional<data::Failure> failure;
    try {
        failure = database.load(area, readBeside);
    } catch (...) {
        failure = data::failureOf(std::current_exception(), data::kScriptDatabaseFile);
    }
    if (failure) {
        // What the second thread has read is not wanted any more; it stops at its next piece.
        reader.request_stop();
        return failure;
    }
    if (reader.joinable())
        reader.join();
    data::readLaterFiles(programFolder, later, data::kLaterFiles, {});

    panel::fillSkillRows(later.skills, form);
    if (later.skills.failure)
        return later.skills.failure;
    panel::fillItemRows(later.items, form);
    if (later.items.failure)
        return later.items.failure;
    if (itemFileEnds)
        *itemFileEnds = later.itemFileEnds;
    // Built in, so nothing here can fail.
    panel::fillCatalogue(form);
    return std::nullopt;
}

} // namespace

std::optional<data::Failure> loadAll(DatabaseFile& database, ui::DazezerAv& form,
                                     ui::OriginalArea& area, QList<qsizetype>* itemFileEnds)
{
    // The item list and the pickers receive tens of thousands of rows here; their widgets take
    // each list's rows in one batch at the end instead of one model update per row.
    QList<ui::ListControl*> lists;
    for (ui::Control* control : form.controls())
        if (auto* list = qobject_cast<ui::ListControl*>(control))
            lists.append(list);
    for (ui::ListControl* list : lists)
        list->beginFill();
    std::optional<data::Failure> failure;
    try {
        failure = loadSteps(database, form, area, itemFileEnds);
    } catch (...) {
        // Filling the rows ran out of memory, say.
        failure = data::failureOf(std::current_exception(), {});
    }
    for (ui::ListControl* list : lists)
        list->endFill();
    return failure;
}

} // namespace app
