#pragma once

#include "data/failure.h"

#include <QString>

#include <functional>
#include <optional>

namespace ui {
class MessageBoxes;
class OriginalArea;
} // namespace ui

namespace app {

// Start-up: empties the original area, lets pending events run once, then loads special_db.txt
// whole into it, line ends as they stand. A zero-length file gives an empty area. `opened`, when
// given, runs once the file is open, before its long read.
std::optional<data::Failure> loadScriptDatabase(const QString& programFolder,
                                                ui::OriginalArea& area,
                                                const std::function<void()>& opened = {});

// The Click of mnuFileSave: writes the original area's text over special_db.txt (see
// data::writeScriptDatabase for how). Asks "保存確認" first when some characters cannot be
// written in code page 932, and shows "保存エラー" when the file cannot be written; on success
// the area counts as unmodified, and `written`, when given, is told the bytes written and
// whether some characters were written as "?". Returns whether the file was written.
bool saveScriptDatabase(
    const QString& programFolder, ui::OriginalArea& area, ui::MessageBoxes& messages,
    const std::function<void(const QByteArray& bytes, bool replaced)>& written = {});

} // namespace app
