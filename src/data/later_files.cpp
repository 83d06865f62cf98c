/*
 * Fills one LaterFiles with the skill table and the item files, either in step order, resuming
 * from its `read` count, or with the item files first. Both ways turn an exception into a Failure
 * kept in the part being read, and check the stop token between files.
 */
#include "data/later_files.h"

#include "data/data_file.h"

#include <QFileInfo>

#include <new>
#include <system_error>

namespace data {

QLatin1StringView laterFileName(int index)
{
    // Step 0 is the skill table, so step 3 gives kItemFiles[2]; `index` must lie in 0 to
    // kLaterFiles - 1.
    return index == 0 ? kSkillTableFile : kItemFiles[size_t(index - 1)];
}

Failure failureOf(std::exception_ptr exception, QLatin1StringView fileName)
{
    try {
        // Thrown again only so that the handlers below can sort it by type.
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc&) {
        return {FailureCode::OutOfMemory, fileName};
    } catch (const std::system_error&) {
        return {FailureCode::NoThread, fileName};
    } catch (...) {
        return {FailureCode::InternalError, fileName};
    }
}

void readLaterFiles(const QString& programFolder, LaterFiles& files, int until,
                    std::stop_token stop)
{
    // A failed step is counted in `read` too, since the increment runs before failed() ends the
    // loop.
    for (; files.read < until && !files.failed() && !stop.stop_requested(); ++files.read) {
        try {
            if (files.read == 0)
                files.skills = readSkillTable(programFolder);
            else {
                readItemFile(programFolder, files.read - 1, files.items, stop);
                files.itemFileEnds.append(files.items.items.size());
            }
        } catch (...) {
            const Failure failure = failureOf(std::current_exception(), laterFileName(files.read));
            (files.read == 0 ? files.skills.failure : files.items.failure) = failure;
        }
    }
}

void readItemFilesFirst(const QString& programFolder, LaterFiles& files, std::stop_token stop,
                        const std::function<void()>& itemsRead)
{
    for (int index = 0; index < int(kItemFiles.size()) && !files.items.failure; ++index) {
        if (stop.stop_requested())
            return;
        try {
            readItemFile(programFolder, index, files.items, stop);
            files.itemFileEnds.append(files.items.items.size());
        } catch (...) {
            files.items.failure = failureOf(std::current_exception(), kItemFiles[size_t(index)]);
        }
    }
    if (stop.stop_requested())
        return;
    itemsRead();
    try {
        files.skills = readSkillTable(programFolder);
    } catch (...) {
        files.skills.failure = failureOf(std::current_exception(), kSkillTableFile);
    }
    // Set only here, because `read` counts steps in order and the skill table, step 0, comes last;
    // a stop before it leaves the count unchanged.
    files.read = kLaterFiles;
}

int plainLaterFiles(const QString& programFolder)
{
    int count = 0;
    // Ends at the first file that is not plain: if only step 2 is not, the result is 2, though
    // step 3 is plain.
    while (count < kLaterFiles &&
           QFileInfo(dataFilePath(programFolder, laterFileName(count))).isFile())
        ++count;
    return count;
}

} // namespace data
