#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMenu;

namespace qtui {
class MainWindow;
class WindowSettings;
} // namespace qtui

namespace ui {
class MessageBoxes;
} // namespace ui

namespace app {

// ファイルを開く and 最近使ったフォルダ: another database folder opens in an editor of its own,
// started as the user would start it on that folder, so this window keeps its database, its
// journal and its unsaved edits as they are, and a folder that already has an editor is brought
// forward by that editor's hand-over. A folder without the data files is said here, as start-up
// would say it, and nothing is started.
class FolderMenu : public QObject {
    Q_OBJECT

public:
    // The folder the user chose, or empty when the dialog was cancelled.
    using AskFolder = std::function<QString(QWidget* parent, const QString& from)>;
    // Starts the editor on `folder`; whether it could be started.
    using StartEditor = std::function<bool(const QString& folder)>;

    // `folder`: this window's database folder. Unset `ask` and `start`:
    // the folder dialog and this program.
    FolderMenu(qtui::MainWindow& window, ui::MessageBoxes& messages, const QString& folder,
               qtui::WindowSettings& settings, AskFolder ask = {}, StartEditor start = {});

    // What ファイルを開く does once the folder is chosen; `fromList`: picked under
    // 最近使ったフォルダ.
    void open(const QString& folder, bool fromList);

    QMenu* recentMenu() const { return m_recent; }

private:
    void chooseFolder();
    void fillRecent();
    void remember(const QString& folder);
    void forget(const QString& folder);

    qtui::MainWindow& m_window;
    ui::MessageBoxes& m_messages;
    QString m_folder;
    // m_folder as the one-editor-per-folder rule names it.
    QString m_key;
    qtui::WindowSettings& m_settings;
    AskFolder m_ask;
    StartEditor m_start;
    QMenu* m_recent = nullptr;
};

} // namespace app
