#pragma once

#include "app/database_file.h"
#include "app/journal.h"
#include "app/save_messages.h"
#include "data/failure.h"
#include "document/document_operations.h"
#include "panel/editing_panel.h"
#include "qtui/main_window.h"
#include "qtui/qt_clipboard.h"
#include "qtui/qt_message_boxes.h"
#include "script/generator.h"
#include "ui/dazezer_av.h"

#include <memory>
#include <optional>

namespace app {

// The whole editor for one program folder: the form, its window and every handler wired to the
// controls' Clicks. Built before start-up loads anything, so that the load already runs through
// the same handlers the user will.
class Editor {
public:
    explicit Editor(const QString& programFolder);
    ~Editor();

    // The loading steps of start-up, in order; the first failure, if any.
    std::optional<data::Failure> load();

    // Once the window is shown after a successful load: what the user should know of the files
    // read (a database in UTF-8).
    void showStartupNotices();

    // The Click of mnuFileSave: starts the save (see DatabaseFile::startSave), the window
    // saying "保存中…" in its title until the file is whole.
    void save();
    bool isSaving() const { return m_database.isSaving(); }
    // Saves and keeps the events going until the save has ended; whether the file was written.
    bool saveAndWait();
    // Whether the last save that ended wrote the file.
    bool lastSaveWritten() const { return m_lastSaveWritten; }

    // After a successful load, in the copy that holds the program folder alone: offers the
    // journal of unsaved edits an earlier run left, and keeps one from now on.
    void startJournal();
    Journal* journal() { return m_journal.get(); }

    ui::DazezerAv& form() { return m_form; }
    qtui::MainWindow& window() { return m_window; }
    ui::MessageBoxes& messages() { return m_messages; }
    const QString& programFolder() const { return m_database.programFolder(); }
    // special_db.txt, and what it was when last read or written.
    const DatabaseFile& database() const { return m_database; }
    DatabaseFile& database() { return m_database; }

private:
    void saveEnded(bool written);
    void showSavingNote(bool shown);

    DatabaseFile m_database;
    ui::DazezerAv m_form;
    qtui::MainWindow m_window{m_form};
    qtui::QtMessageBoxes m_messages{&m_window};
    // A save's questions and its error, with "保存中…" out of the title while they are open.
    SaveMessages m_saveMessages{m_messages, [this](bool shown) { showSavingNote(shown); }};
    qtui::QtClipboard m_clipboard;
    panel::EditingPanel m_panel{m_form, m_messages};
    script::Generator m_generator{m_form, m_messages};
    document::DocumentOperations m_document{m_form, m_window.originalArea(), m_clipboard,
                                            m_messages, m_generator};
    std::unique_ptr<Journal> m_journal;
    bool m_lastSaveWritten = false;
    // Asked for while a save was writing: taken up once it has written the file.
    bool m_closeAfterSave = false;
    bool m_saveAgain = false;
};

// The settings of the whole process, before anything else runs.
void setUpProcess();

// The program: start-up, hand-over to a running copy, the window. Returns the exit status.
int run(int argc, char** argv);

} // namespace app
