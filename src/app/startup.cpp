#include "app/startup.h"

#include "app/database_file.h"
#include "data/data_file.h"
#include "data/item_files.h"
#include "data/skill_table.h"
#include "panel/catalogue_fill.h"
#include "panel/file_rows.h"
#include "ui/dazezer_av.h"

#include <QFileInfo>

#include <new>
#include <stop_token>
#include <system_error>
#include <thread>

namespace app {

namespace {

// The files the steps after the database read, in the order of their steps: the skill table,
// then the three item files.
constexpr int kLaterFiles = 1 + int(data::kItemFiles.size());

QLatin1StringView laterFileName(int index)
{
    return index == 0 ? data::kSkillTableFile : data::kItemFiles[size_t(index - 1)];
}

// A loading step that throws ends start-up like any other failure of that step, with a number
// for what ran out; nothing escapes to end the process without its dialog.
data::Failure failureOf(std::exception_ptr exception, QLatin1StringView fileName)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc&) {
        return {data::FailureCode::OutOfMemory, fileName};
    } catch (const std::system_error&) {
        return {data::FailureCode::NoThread, fileName};
    } catch (...) {
        return {data::FailureCode::InternalError, fileName};
    }
}

struct LaterFiles {
    data::SkillTable skills;
    data::ItemList items;
    // How many items there are after each item file read.
    QList<qsizetype> itemFileEnds;
    // How many of them, in order, have been read.
    int read = 0;

    bool failed() const { return skills.failure || items.failure; }
};

// Reads the later files on from the first not yet read, up to `until`, stopping at the first
// failure, so that no file after a failed one is ever opened.
void readLaterFiles(const QString& programFolder, LaterFiles& files, int until,
                    std::stop_token stop)
{
    for (; files.read < until && !files.failed() && !stop.stop_requested(); ++files.read) {
        try {
            if (files.read == 0)
                files.skills = data::readSkillTable(programFolder);
            else {
                data::readItemFile(programFolder, files.read - 1, files.items, stop);
                files.itemFileEnds.append(files.items.items.size());
            }
        } catch (...) {
            const data::Failure failure =
                failureOf(std::current_exception(), laterFileName(files.read));
            (files.read == 0 ? files.skills.failure : files.items.failure) = failure;
        }
    }
}

// How many of the later files, from the first, are plain files. Only these are read beside the
// database: opening them has no effect anyone could see, and if the database fails meanwhile,
// what was read of them is dropped. Anything else in a file's place (a named pipe, whose opening
// would wake a writer waiting at it, a device) is left to its step, which refuses it without
// opening it, once the steps before it are done, as the order of the steps has it.
int plainLaterFiles(const QString& programFolder)
{
    int count = 0;
    while (count < kLaterFiles &&
           QFileInfo(data::dataFilePath(programFolder, laterFileName(count))).isFile())
        ++count;
    return count;
}

std::optional<data::Failure> loadSteps(DatabaseFile& database, ui::DazezerAv& form,
                                       ui::OriginalArea& area, QList<qsizetype>* itemFileEnds)
{
    const QString& programFolder = database.programFolder();
    // The database is the longest step. Once it is open, and so can no longer fail for want of
    // the file, the plain files of the later steps are read on a second thread while it goes
    // into the original area; their rows still reach the form after it, in the order of the
    // steps, and the failure reported is always that of the earliest step, whatever the timing.
    LaterFiles later;
    std::jthread reader;
    const auto readBeside = [&] {
        const int plain = plainLaterFiles(programFolder);
        if (plain == 0)
            return;
        try {
            reader = std::jthread([&later, &programFolder, plain](std::stop_token stop) {
                readLaterFiles(programFolder, later, plain, stop);
            });
        } catch (const std::system_error&) {
            // No second thread to be had: the files are read after the database, in this one.
        }
    };

    std::optional<data::Failure> failure;
    try {
        failure = database.load(area, readBeside);
    } catch (...) {
        failure = failureOf(std::current_exception(), data::kScriptDatabaseFile);
    }
    if (failure) {
        // What the second thread has read is not wanted any more; it stops at its next piece.
        reader.request_stop();
        return failure;
    }
    if (reader.joinable())
        reader.join();
    readLaterFiles(programFolder, later, kLaterFiles, {});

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
        failure = failureOf(std::current_exception(), {});
    }
    for (ui::ListControl* list : lists)
        list->endFill();
    return failure;
}

} // namespace app
