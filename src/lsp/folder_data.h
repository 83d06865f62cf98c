#pragma once

#include "check/item_names.h"
#include "data/failure.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace lsp {

// What the check of a database needs from the files beside it: the item files' headers and
// items, read with the skill table in the order of the editor's start-up, up to the first file
// that fails (nothing after it is opened).
struct FolderData {
    QStringList headers;
    check::ItemNames items;
    std::optional<data::Failure> failure;
};

std::shared_ptr<const FolderData> readFolderData(const QString& folder);

} // namespace lsp
