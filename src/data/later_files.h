#pragma once

#include "data/failure.h"
#include "data/item_files.h"
#include "data/skill_table.h"

#include <QLatin1StringView>
#include <QString>

#include <exception>
#include <functional>
#include <stop_token>

namespace data {

// The files start-up reads after the database, in the order of their steps: the skill table,
// then the three item files.
inline constexpr int kLaterFiles = 1 + int(kItemFiles.size());

QLatin1StringView laterFileName(int index);

// A loading step that throws ends like any other failure of that step, with a number for what
// ran out; nothing escapes to end the process without its message.
Failure failureOf(std::exception_ptr exception, QLatin1StringView fileName);

struct LaterFiles {
    SkillTable skills;
    ItemList items;
    // How many items there are after each item file read.
    QList<qsizetype> itemFileEnds;
    // How many of them, in order, have been read.
    int read = 0;

    bool failed() const { return skills.failure || items.failure; }
    // The failure of the earliest step that failed.
    const std::optional<Failure>& failure() const
    {
        return skills.failure ? skills.failure : items.failure;
    }
};

// Reads the later files on from the first not yet read, up to `until`, stopping at the first
// failure, so that no file after a failed one is ever opened.
void readLaterFiles(const QString& programFolder, LaterFiles& files, int until,
                    std::stop_token stop);

// Reads them all, every one a plain file, with the item files first: what is read of plain
// files does not hang on the order, and a caller that waits for the items has them sooner.
// `itemsRead` is told once the item files are read or failed, before the skill table is read.
// The failure told is still that of the earliest step (LaterFiles::failure()).
void readItemFilesFirst(const QString& programFolder, LaterFiles& files, std::stop_token stop,
                        const std::function<void()>& itemsRead);

// How many of the later files, from the first, are plain files. Only these may be read beside
// the database: opening them has no effect anyone could see, and if the database fails
// meanwhile, what was read of them is dropped. Anything else in a file's place (a named pipe,
// whose opening would wake a writer waiting at it, a device) is left to its step, which refuses
// it without opening it, once the steps before it are done, as the order of the steps has it.
int plainLaterFiles(const QString& programFolder);

} // namespace data
