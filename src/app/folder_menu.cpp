/*
 * Opens another database folder in a separate editor process and maintains the recent-folders
 * submenu. A folder comes from the dialog or from that submenu, and both routes end in open(),
 * which checks it, records it and starts the program on it. The list lives in the window settings
 * and is read afresh for each change and each time the file menu opens. The window, message boxes
 * and settings are held by reference, so they must outlive this object.
 */
#include "app/folder_menu.h"

#include "app/database_folder.h"
#include "app/startup_error.h"
#include "qtui/main_window.h"
#include "qtui/window_settings.h"
#include "ui/message_boxes.h"
#include "ui/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace app {

namespace {

QString askFolder(QWidget* parent, const QString& from)
{
    return QFileDialog::getExistingDirectory(parent, u"フォルダを開く"_s, from);
}

// The program itself, on the folder: nothing of the command line goes through a shell.
bool startEditor(const QString& folder)
{
    // The folder is one list element, so a path with spaces needs no quoting. True means only that
    // the process started, not that its load succeeded.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {folder});
}

} // namespace

FolderMenu::FolderMenu(qtui::MainWindow& window, ui::MessageBoxes& messages, const QString& folder,
                       qtui::WindowSettings& settings, AskFolder ask, StartEditor start)
    : QObject(&window), m_window(window), m_messages(messages), m_folder(folder),
      m_key(folderKey(folder)), m_settings(settings),
      m_ask(ask ? std::move(ask) : AskFolder(askFolder)),
      m_start(start ? std::move(start) : StartEditor(startEditor))
{
    QAction* openAction = m_window.actionFor(u"munFileOpen"_s);
    connect(openAction, &QAction::triggered, this, [this] { chooseFolder(); });

    auto* fileMenu = m_window.findChild<QMenu*>(u"MunFile"_s);
    m_recent = new QMenu(u"最近使ったフォルダ"_s, fileMenu);
    m_recent->setObjectName(u"munFileRecent"_s);
    fileMenu->insertMenu(m_window.actionFor(u"mnuFileSave"_s), m_recent);
    // Filled as it opens: another editor's window may have opened a folder meanwhile.
    connect(fileMenu, &QMenu::aboutToShow, this, [this] { fillRecent(); });
    remember(m_folder);
}

void FolderMenu::chooseFolder()
{
    const QString chosen = m_ask(&m_window, m_folder);
    if (!chosen.isEmpty())
        open(chosen, false);
}

void FolderMenu::open(const QString& folder, bool fromList)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        // Forgotten by the string as listed, not the cleaned path below, since removal matches
        // exact text.
        if (fromList)
            forget(folder);
        m_messages.show(notAFolderMessage(folder));
        return;
    }
    // Started on, and said, as chosen; told apart from this window's folder by its key.
    const QString chosen = QDir::cleanPath(info.absoluteFilePath());
    if (const std::optional<data::Failure> missing = firstMissingDataFile(chosen)) {
        m_messages.show(startupErrorMessage(*missing, QDir::toNativeSeparators(chosen)));
        return;
    }
    // Recorded before the start, so the folder stays listed even if the editor fails to start or
    // is this one.
    remember(chosen);
    if (folderKey(chosen) == m_key)
        return; // this very window
    if (!m_start(chosen)) {
        m_messages.show({
            .prompt = ui::texts::joinLines({
                u"エディタを起動出来ませんでした"_s,
                QDir::toNativeSeparators(chosen),
            }),
            .title = u"起動エラー"_s,
            .icon = ui::MessageIcon::Exclamation,
        });
    }
}

void FolderMenu::fillRecent()
{
    m_recent->clear();
    const QStringList folders = m_settings.recentFolders();
    for (const QString& folder : folders) {
        QString caption = QDir::toNativeSeparators(folder);
        // A single & would mark a shortcut key in a menu, so "A&B" is passed as "A&&B" to show as
        // "A&B". The action captures the unaltered path, not this caption.
        QAction* action = m_recent->addAction(caption.replace(u'&', u"&&"_s));
        connect(action, &QAction::triggered, this, [this, folder] { open(folder, true); });
    }
    m_recent->setEnabled(!folders.isEmpty());
}

void FolderMenu::remember(const QString& folder)
{
    QStringList folders = m_settings.recentFolders();
    // Removing first avoids a duplicate: with A, B, C listed, remembering C stores C, A, B.
    folders.removeAll(folder);
    folders.prepend(folder);
    m_settings.setRecentFolders(folders);
}

void FolderMenu::forget(const QString& folder)
{
    QStringList folders = m_settings.recentFolders();
    folders.removeAll(folder);
    m_settings.setRecentFolders(folders);
}

} // namespace app
