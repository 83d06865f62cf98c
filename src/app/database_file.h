#pragma once

#include "data/cp932.h"
#include "data/failure.h"
#include "data/file_identity.h"

#include <QString>

#include <functional>
#include <optional>

namespace ui {
class MessageBoxes;
class OriginalArea;
} // namespace ui

namespace app {

// special_db.txt of one program folder, and what it was when the editor last read or wrote it,
// so that a save notices when another program has changed it since.
class DatabaseFile {
public:
    explicit DatabaseFile(QString programFolder) : m_programFolder(std::move(programFolder)) {}

    // Start-up: empties the original area, lets pending events run once, then loads
    // special_db.txt whole into it, line ends as they stand. A zero-length file gives an empty
    // area. `opened`, when given, runs once the file is open, before its long read.
    std::optional<data::Failure> load(ui::OriginalArea& area,
                                      const std::function<void()>& opened = {});

    // The Click of mnuFileSave: writes the original area's text over special_db.txt (see
    // data::writeScriptDatabase for how). Asks "保存確認" first when some characters cannot be
    // written in code page 932, then "上書き確認" when the file on disk is no longer the one
    // last read or written, and shows "保存エラー" when the file cannot be written; on success
    // the area counts as unmodified. Returns whether the file was written.
    bool save(ui::OriginalArea& area, ui::MessageBoxes& messages);

    // What special_db.txt was when it was last read or written here; nothing before that.
    const std::optional<data::FileIdentity>& lastIdentity() const { return m_last; }
    const QString& programFolder() const { return m_programFolder; }
    // The file last loaded is no code page 932 but UTF-8 (data::decodedFromUtf8).
    bool loadedUtf8() const { return m_loadedUtf8; }

private:
    bool write(ui::OriginalArea& area, ui::MessageBoxes& messages);

    QString m_programFolder;
    std::optional<data::FileIdentity> m_last;
    bool m_loadedUtf8 = false;
};

} // namespace app
