#pragma once

#include "data/failure.h"
#include "ui/message_boxes.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// The folder whose data files this run edits: the program folder, or the folder given as the
// one argument after Qt's own options. A path only, never interpreted further.
struct DatabaseFolder {
    // The program folder as the system names the program's; a folder given, made absolute.
    QString path;
    // Given on the command line but no folder: said instead of starting.
    std::optional<ui::Message> refused;
};
DatabaseFolder databaseFolder(const QStringList& arguments, const QString& programFolder);

// The name of a folder for the one-editor-per-folder rule: every spelling of it, and the program
// folder given or not, is one folder.
QString folderKey(const QString& folder);

// The first of the five data files, in the order start-up reads them, that `folder` does not
// hold; nothing when all are there.
std::optional<data::Failure> firstMissingDataFile(const QString& folder);

// The message for a path that is no folder (gone since, or never one), in the path's native form.
ui::Message notAFolderMessage(const QString& path);

} // namespace app
