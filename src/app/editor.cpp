#include "app/editor.h"

#include "app/caption.h"
#include "app/close_guard.h"
#include "app/file_version.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "app/startup_error.h"
#include "app/startup_trace.h"
#include "qtui/japanese_translations.h"
#include "ui/texts.h"

#include <QApplication>
#include <QFileInfo>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace app {

Editor::Editor(const QString& programFolder) : m_database(programFolder)
{
    QObject::connect(&m_form.mnuFileSave, &ui::CommandButton::clicked, &m_window,
                     [this] { save(); });
    m_window.closeRequested = [this] {
        const bool close =
            confirmClose(m_window.originalArea(), m_messages, [this] { return save(); });
        // Closed with "いいえ": the user chose to drop the edits.
        if (close && m_window.originalArea().isModified() && m_journal)
            m_journal->discard();
        return close;
    };
}

Editor::~Editor() = default;

std::optional<data::Failure> Editor::load()
{
    return loadAll(m_database, m_form, m_window.originalArea());
}

void Editor::showStartupNotices()
{
    if (!m_database.loadedUtf8())
        return;
    m_messages.show({
        .prompt = ui::texts::joinLines({
            u"special_db.txt は UTF-8 で書かれているようです"_s,
            u"読み込んだ内容はそのまま保存されますが、"_s,
            u"入力した文字はコードページ932 (Shift_JIS) で書き込まれます"_s,
        }),
        .title = u"文字コード確認"_s,
        .icon = ui::MessageIcon::Information,
    });
}

bool Editor::save()
{
    const bool saved = m_database.save(m_window.originalArea(), m_messages);
    if (saved && m_journal)
        m_journal->saved();
    return saved;
}

void Editor::startJournal()
{
    m_journal = std::make_unique<Journal>(programFolder(), m_window.originalArea(), m_messages,
                                          [this] { return m_database.lastIdentity(); });
    m_journal->startUp();
}

void setUpProcess()
{
#ifdef __GLIBC__
    // Threads share the one heap: with an arena of its own, what a loading thread frees stays
    // with that arena, unused, and start-up holds megabytes more than it needs.
    mallopt(M_ARENA_MAX, 1);
#endif
}

int run(int argc, char** argv)
{
    setUpProcess();
    QApplication application(argc, argv);
    qtui::installJapaneseTranslations(application);

    const QString caption = composedCaption(kFileVersion.major, kFileVersion.minor);
    const QString programFolder = QCoreApplication::applicationDirPath();
    Editor editor(programFolder);
    editor.form().setCaption(caption);

    // A second copy of this very program hands over to the first and ends, reading nothing.
    SingleInstance instance(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    if (!instance.claim()) {
        editor.form().setCaption(u"２重起動"_s);
        instance.askToComeForward(caption);
        return 0;
    }

    // A second copy may ask while this one is still starting: its request can arrive in the
    // one processing of pending events inside the load, or in the start-up error dialog. The
    // window must not appear before the load is done (nor at all when it fails), so a request
    // then is kept and answered once the window is shown.
    bool shown = false;
    bool askedWhileStarting = false;
    const auto comeForward = [&editor] {
        editor.window().comeForward();
        traceLine(u"forward"_s);
    };
    QObject::connect(&instance, &SingleInstance::comeForwardRequested, &editor.window(),
                     [&](const QString& asked) {
                         if (asked != editor.form().caption())
                             return;
                         if (shown)
                             comeForward();
                         else
                             askedWhileStarting = true;
                     });

    if (const std::optional<data::Failure> failure = editor.load()) {
        const ui::Message message = startupErrorMessage(*failure);
        traceLine(u"dialog %1 / %2"_s.arg(message.title,
                                          QString(message.prompt).replace(u"\r\n"_s, u" / "_s)));
        editor.messages().show(message);
        return 1;
    }

    editor.startJournal();
    editor.window().show();
    shown = true;
    traceLine(u"shown"_s);
    editor.showStartupNotices();
    if (askedWhileStarting)
        comeForward();
    return application.exec();
}

} // namespace app
