/*
 * Reads the skill table and then the item files of a folder, stopping at the first failure and
 * returning what was read so far along with it.
 */
#include "lsp/folder_data.h"

#include "data/item_files.h"
#include "data/skill_table.h"

#include <new>

using namespace Qt::StringLiterals;

namespace lsp {

std::shared_ptr<const FolderData> readFolderData(const QString& folder)
{
    auto folderData = std::make_shared<FolderData>();
    // Follows the file being read, so that running out of memory is reported under its name.
    QLatin1StringView reading = data::kSkillTableFile;
    try {
        if (data::SkillTable skills = data::readSkillTable(folder); skills.failure) {
            folderData->failure = skills.failure;
            return folderData;
        }
        data::ItemList items;
        for (size_t index = 0; index < data::kItemFiles.size() && !items.failure; ++index) {
            reading = data::kItemFiles[index];
            const qsizetype first = items.items.size();
            data::readItemFile(folder, int(index), items);
            // With 5 items held before and 3 read now, first is 5 and the span covers those 3.
            folderData->items.addFile(reading, std::span(items.items).subspan(size_t(first)));
        }
        folderData->failure = items.failure;
        for (const data::ItemLine& item : items.items)
            folderData->headers.append(u"item "_s + item.id);
    } catch (const std::bad_alloc&) {
        folderData->failure = data::Failure{data::FailureCode::OutOfMemory, reading};
    }
    return folderData;
}

} // namespace lsp
