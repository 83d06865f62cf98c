#include "app/editor.h"

#include "app/caption.h"
#include "app/close_guard.h"
#include "app/database_folder.h"
#include "app/file_version.h"
#include "app/folder_menu.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "app/startup_error.h"
#include "app/startup_trace.h"
#include "qtui/direct_accessibility.h"
#include "qtui/japanese_translations.h"
#include "qtui/status_line.h"
#include "qtui/window_settings.h"
#include "qtui/window_style.h"
#include "ui/texts.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QSemaphore>
#include <QThreadPool>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace app {

namespace {

const QString kSavingNote = u"保存中…"_s;

} // namespace

Editor::Editor(const QString& programFolder) : m_database(programFolder)
{
    QObject::connect(&m_form.mnuFileSave, &ui::CommandButton::clicked, &m_window,
                     [this] { save(); });
    m_window.closeRequested = [this] {
        // The window goes only once the file is whole: a close asked during a save is taken up
        // again when the save has written it (and dropped when it failed, with its message).
        if (m_database.isSaving()) {
            m_closeAfterSave = true;
            return false;
        }
        const bool close = confirmClose(m_window.originalArea(), m_messages, [this] {
            save();
            if (!m_database.isSaving())
                return m_lastSaveWritten;
            m_closeAfterSave = true;
            return false;
        });
        // Closed with "いいえ": the user chose to drop the edits.
        if (close && m_window.originalArea().isModified() && m_journal)
            m_journal->discard();
        return close;
    };
}

// The save's worker tells the journal of its steps: it ends before the journal goes.
Editor::~Editor()
{
    m_database.waitForWorker();
    m_database.setSaveListener(nullptr);
}

std::optional<data::Failure> Editor::load()
{
    QList<qsizetype> itemFileEnds;
    const std::optional<data::Failure> failure =
        loadAll(m_database, m_form, m_window.originalArea(), &itemFileEnds);
    m_window.setItemFileEnds(itemFileEnds);
    m_window.statusLine()->setReadAsUtf8(m_database.loadedUtf8());
    return failure;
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

void Editor::save()
{
    // Ctrl+W again while the file is being written: the edits made meanwhile are saved after it.
    if (m_database.isSaving()) {
        m_saveAgain = true;
        return;
    }
    m_window.setBusyNote(kSavingNote);
    m_database.startSave(m_window.originalArea(), m_saveMessages,
                         [this](bool written) { saveEnded(written); });
}

void Editor::showSavingNote(bool shown)
{
    m_window.setBusyNote(shown && m_database.isSaving() ? kSavingNote : QString());
}

bool Editor::saveAndWait()
{
    save();
    while (m_database.isSaving())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return m_lastSaveWritten;
}

void Editor::saveEnded(bool written)
{
    // The journal first: it follows the save before the title says the save has ended.
    if (m_journal && written)
        m_journal->saved(m_database.takeWrittenText());
    else if (m_journal)
        m_journal->saveFailed();
    showSavingNote(false);
    m_lastSaveWritten = written;
    const bool close = std::exchange(m_closeAfterSave, false);
    const bool again = std::exchange(m_saveAgain, false);
    if (!written)
        return;
    if (close)
        m_window.close();
    else if (again && m_window.originalArea().isModified())
        save();
}

void Editor::startJournal()
{
    m_journal = std::make_unique<Journal>(programFolder(), m_window.originalArea(), m_messages,
                                          [this] { return m_database.lastIdentity(); });
    m_journal->startUp();
    m_database.setSaveListener(m_journal.get());
}

namespace {

// Within this the pool's thread has started, or it never will.
constexpr int kThreadTrialMs = 10000;

// The threads Qt may start on its own beside the pool's and then wait for without end: the
// platform's reader of window events (X11, Wayland), the D-Bus connection of the screen
// readers' bridge, and the pool's one thread itself.
constexpr int kThreadsQtNeeds = 3;

enum class ThreadTrial { Started, NoThread, PoolStuck };

// Threads that wait for one another: what std::latch does, over a mutex and a condition. MinGW's
// libstdc++ has no futex and waits on a latch through a pool of its own that can miss a wake-up
// (GCC 12): a start-up of the Windows build stayed in the thread trial for good, 1 in 30 double
// starts on a loaded machine.
class Countdown {
public:
    explicit Countdown(std::ptrdiff_t count) : m_left(count) {}

    void arriveAndWait()
    {
        std::unique_lock lock(m_mutex);
        if (--m_left <= 0)
            m_zero.notify_all();
        else
            m_zero.wait(lock, [this] { return m_left <= 0; });
    }

    void countDown(std::ptrdiff_t count)
    {
        const std::lock_guard lock(m_mutex);
        m_left -= count;
        if (m_left <= 0)
            m_zero.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_zero;
    std::ptrdiff_t m_left;
};

// Whether the threads Qt needs can be had (the user's limit of processes may be reached). Qt
// waits without end for a thread it could not start: a painting or an image conversion large
// enough hands its parts to the global pool and waits for them; the screen readers' bridge
// waits for its D-Bus thread. So as many threads as Qt may want are started here together,
// and then the pool's one thread, which is kept for the whole run, so that it is there
// whenever Qt asks for it.
ThreadTrial tryThreads()
{
    {
        Countdown allStarted(kThreadsQtNeeds);
        std::vector<std::jthread> trial;
        try {
            for (int i = 0; i < kThreadsQtNeeds; ++i)
                trial.emplace_back([&allStarted] { allStarted.arriveAndWait(); });
        } catch (const std::system_error&) {
            allStarted.countDown(kThreadsQtNeeds - std::ptrdiff_t(trial.size()));
            return ThreadTrial::NoThread;
        }
    }
    // Shared with the task, which may still run after the wait gave up.
    const auto started = std::make_shared<QSemaphore>();
    QThreadPool::globalInstance()->start([started] { started->release(); });
    return started->tryAcquire(1, kThreadTrialMs) ? ThreadTrial::Started : ThreadTrial::PoolStuck;
}

// Qt's platforms that run on this one thread alone; the others (X11, Wayland) read their
// events on a thread of their own and could not show a dialog without one.
bool platformNeedsNoThread()
{
#ifdef Q_OS_WIN
    return true;
#else
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    return platform == u"offscreen" || platform == u"minimal";
#endif
}

// Every message box, as it appears on the screen: "box TITLE / LINE / ...", for the tests of the
// real program, which see no screen.
class BoxTrace : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                traceLine(u"box %1 / %2"_s.arg(box->windowTitle(),
                                               box->text().split(u'\n').join(u" / "_s)));
        return false;
    }
};

int showStartupMessage(const ui::Message& message, ui::MessageBoxes& messages)
{
    traceLine(u"dialog %1 / %2"_s.arg(message.title,
                                      QString(message.prompt).replace(u"\r\n"_s, u" / "_s)));
    messages.show(message);
    return 1;
}

int showStartupError(const data::Failure& failure, ui::MessageBoxes& messages,
                     const QString& folder = {})
{
    return showStartupMessage(startupErrorMessage(failure, folder), messages);
}

// No thread to be had: said on standard error, where a user of a terminal or a service log sees
// it, and in the start-up error dialog where the platform can show one without a thread.
int noThread(int argc, char** argv)
{
    const data::Failure failure{data::FailureCode::NoThread, {}};
    std::fprintf(stderr, "oskel_editor: %s\n",
                 qPrintable(u"スレッドを開始出来ないため起動出来ません（エラー番号 %1）"_s.arg(
                     int(failure.code))));
    std::fflush(stderr);
    if (!platformNeedsNoThread())
        return 1;
    QApplication application(argc, argv);
    qtui::installJapaneseTranslations(application);
    qtui::QtMessageBoxes messages;
    return showStartupError(failure, messages);
}

} // namespace

void setUpProcess()
{
    // A write past the user's file-size limit (ulimit -f) fails with EFBIG, which a save and
    // the journal handle, instead of ending the process with SIGXFSZ in the middle of a write.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // The menu bar stays the window's own: a desktop's global menu would take it out of the
    // window's fixed layout, and reaching that menu starts a D-Bus thread.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // Qt's image scaling and conversion use at most the global pool's one thread, kept for the
    // run (see tryThreads()): a new thread for each would find the user's limit of processes.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
#ifdef __GLIBC__
    // Threads share the one heap: with an arena of its own, what a loading thread frees stays
    // with that arena, unused, and start-up holds megabytes more than it needs.
    mallopt(M_ARENA_MAX, 1);
#endif
}

namespace {

// The second copy hands over and ends, whatever happens on the way: the hand-over bounds its
// own waits, but a call into the system's pipes may wait longer than asked (a busy pipe under
// Wine kept a second copy for good), so a watch ends the process once the hand-over's time is
// well past. The copy has no window and nothing to keep, so it ends at once, without waiting
// for the threads that start-up left behind.
[[noreturn]] void endSecondCopy(SingleInstance& instance, const QString& caption)
{
    traceLine(u"second copy"_s);
    std::thread([] {
        std::this_thread::sleep_for(SingleInstance::kHandOverBudget + std::chrono::seconds(2));
        traceLine(u"second copy ended by its watch"_s);
        std::_Exit(0);
    }).detach();
    instance.askToComeForward(caption);
    traceLine(u"second copy handed over"_s);
    std::_Exit(0);
}

} // namespace

int run(int argc, char** argv)
{
    setUpProcess();
    switch (tryThreads()) {
    case ThreadTrial::Started:
        break;
    case ThreadTrial::NoThread:
        return noThread(argc, argv);
    case ThreadTrial::PoolStuck:
        noThread(argc, argv);
        // The pool waits at the end of the process for the thread it could not start.
        std::_Exit(1);
    }
    QApplication application(argc, argv);
    qtui::installJapaneseTranslations(application);
    qtui::useWindowStyle();
    BoxTrace boxTrace;
    if (qEnvironmentVariableIsSet("OSKEL_EDITOR_TRACE"))
        application.installEventFilter(&boxTrace);

    const QString caption = composedCaption(kFileVersion.major, kFileVersion.minor);
    const QString programFolder = QCoreApplication::applicationDirPath();
    const DatabaseFolder folder = databaseFolder(QCoreApplication::arguments(), programFolder);
    if (folder.refused) {
        qtui::QtMessageBoxes messages;
        return showStartupMessage(*folder.refused, messages);
    }
    Editor editor(folder.path);
    editor.form().setCaption(caption);
    // Another folder than the program's is named where its missing file is asked for.
    const bool programsOwn = folderKey(folder.path) == folderKey(programFolder);
    const QString namedFolder = programsOwn ? QString() : QDir::toNativeSeparators(folder.path);

    // A second copy of this very program for the same folder hands over to the first and ends,
    // reading nothing; one for another folder is an editor of its own. The program folder's
    // editor meets where it always has, named or not.
    SingleInstance instance(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath(),
                            programsOwn ? QString() : folderKey(folder.path));
    if (!instance.claim()) {
        editor.form().setCaption(u"２重起動"_s);
        endSecondCopy(instance, caption);
    }
    qtui::startDirectAccessibility(&application);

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

    if (const std::optional<data::Failure> failure = editor.load())
        return showStartupError(*failure, editor.messages(), namedFolder);

    editor.startJournal();
    // The user's own remembered window: read only by the program the user starts, never by a
    // test that builds the editor.
    qtui::WindowSettings settings;
    editor.window().useSettings(&settings);
    FolderMenu folderMenu(editor.window(), editor.messages(), folder.path, settings);
    editor.window().show();
    shown = true;
    traceLine(u"shown"_s);
    editor.showStartupNotices();
    if (askedWhileStarting)
        comeForward();
    return application.exec();
}

} // namespace app
