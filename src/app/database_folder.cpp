/*
 * Picks the data folder from the command line, gives a folder a key for comparison, and looks for
 * absent data files. Problems come back as values; nothing is shown here.
 */
#include "app/database_folder.h"

#include "data/data_file.h"
#include "data/item_files.h"
#include "ui/texts.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace app {

DatabaseFolder databaseFolder(const QStringList& arguments, const QString& programFolder)
{
    // Index 0 is never read, so a list of one entry still means no folder was named.
    if (arguments.size() < 2)
        return {programFolder, std::nullopt};
    const QString given = arguments.at(1);
    const QFileInfo info(given);
    // A link to a folder passes, as isDir() follows it; a plain file does not.
    if (given.isEmpty() || !info.isDir())
        return {{}, notAFolderMessage(given)};
    // As given, made absolute: the data files are read and saved through the path the user
    // named; folderKey() tells the folder apart from others.
    return {QDir::cleanPath(info.absoluteFilePath()), std::nullopt};
}

QString folderKey(const QString& folder)
{
    // Resolves links and "..", but is empty for a missing path, which then keeps its own spelling
    // as key.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

std::optional<data::Failure> firstMissingDataFile(const QString& folder)
{
    QList<QLatin1StringView> names{data::kScriptDatabaseFile, data::kSkillTableFile};
    for (const QLatin1StringView name : data::kItemFiles)
        names.append(name);
    // Stops at the first gap: with several files missing, only the earliest in the list is named.
    for (const QLatin1StringView name : names)
        if (!QFileInfo::exists(data::dataFilePath(folder, name)))
            return data::Failure{data::FailureCode::FileMissing, name};
    return std::nullopt;
}

ui::Message notAFolderMessage(const QString& path)
{
    return {
        .prompt = ui::texts::joinLines({
            u"フォルダが見つかりません"_s,
            QDir::toNativeSeparators(path),
        }),
        .title = u"フォルダエラー"_s,
        .icon = ui::MessageIcon::Exclamation,
    };
}

} // namespace app
