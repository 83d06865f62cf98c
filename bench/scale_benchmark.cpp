#include "scale_benchmark.h"

#include "check_probe.h"
#include "screen_reader.h"
#include "startup_probe.h"
#include "x_server.h"
#include "x_session.h"

#include "app/editor.h"
#include "check/database_checker.h"
#include "data/cp932.h"
#include "data/data_file.h"
#include "data/journal_file.h"
#include "data/journal_format.h"
#include "document/processor.h"
#include "document/text_finder.h"
#include "qtui/findings_model.h"
#include "qtui/findings_window.h"
#include "qtui/main_window.h"
#include "qtui/scintilla_original_area.h"
#include "qtui/text_check.h"
#include "script/line_form.h"
#include "ui/original_area.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

#include <malloc.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// The measures, in the order of the table, with their units.
const QString kCp932Size = u"special_db.txt, code page 932"_s;
const QString kUtf8Size = u"special_db.txt as UTF-8"_s;
const QString kFloorFresh = u"floor, fresh process: read + convert 5 files"_s;
const QString kFloor = u"floor, in process: read + convert 5 files"_s;
const QString kFloorDatabase = u"floor, in process: convert special_db.txt"_s;
const QString kFloorSave = u"floor, in process: convert + write + sync"_s;
const QString kStartup = u"start-up to ready (first paint)"_s;
const QString kPeak = u"peak resident memory of start-up"_s;
const QString kLocateLast = u"locate the last item"_s;
const QString kLocateMissing = u"locate a missing item"_s;
const QString kLocateAfterEdit = u"locate the last item after a keystroke"_s;
const QString kGenerate = u"generate"_s;
const QString kAppend = u"append one block, to its paint"_s;
const QString kSave = u"save, window thread blocked"_s;
const QString kSaveWhole = u"save, until the file is written"_s;
const QString kStartupReader = u"start-up to ready, screen reader on"_s;
const QString kCaretEnd = u"caret move at the end, to its paint"_s;
const QString kKeyEnd = u"keystroke at the end, to its paint"_s;
const QString kCaretEndReader = u"caret move at the end, screen reader on, to its paint"_s;
const QString kKeyEndReader = u"keystroke at the end, screen reader on, to its paint"_s;
const QString kKeystrokeJournal = u"one keystroke at the end, journal on"_s;
const QString kFirstKeystrokeJournal = u"first keystroke after a save, journal on"_s;
const QString kAppendJournal = u"append one block, journal on"_s;
const QString kSaveJournal = u"save, journal on"_s;
const QString kSnapshot = u"copy of the area's buffer (a snapshot base)"_s;
const QString kFindLast = u"find next from the top, match at the end"_s;
const QString kCount = u"count a word's matches (one block in eight)"_s;
const QString kReplaceAll = u"replace all of a word, one undo step"_s;
const QString kGoToLast = u"go to the last line"_s;
const QString kCheck = u"check the database (F7: copy + check)"_s;
const QString kCheckMemory = u"peak memory of the check, fresh process"_s;
const QString kCheckCommand = u"oskel_check, fresh process: the whole run"_s;
const QString kCheckSarif = u"oskel_check --format=sarif, the whole run"_s;
const QString kSaveEncode = u"save's encoding alone"_s;
const QString kSaveStall = u"save, journal on: the window's longest stall"_s;
const QString kSaveWholeJournal = u"save, journal on: Ctrl+W until written and synced"_s;
const QString kFirstKeyAfterLoad = u"first keystroke after a load, journal on: processor time"_s;
const QString kLongFirstPaint = u"long line: start-up to the first paint"_s;
const QString kLongKey = u"long line: keystroke at its end, to its paint"_s;
const QString kLongCtrlEnd = u"long line: Ctrl+End from the top, to its paint"_s;
const QString kLiveCheckClosed =
    u"check as you type, key to marks shown: the window's longest pause, 検査結果 closed"_s;
const QString kLiveCheckOpen =
    u"check as you type, key to marks and list shown: the window's longest pause, 検査結果 open"_s;

// A row of the window (`window`) is measured in a process with a window, to what that window
// shows: under X it is measured again on the X server. The rows with a screen reader are not:
// the benchmark's reader listens in its own process through the tests' accessibility switch,
// which does not reach the AT-SPI bridge that Qt uses on X; a reader on X is a program on the
// accessibility bus (scripts/read-accessible.py).
struct Column {
    const QString& name;
    const char* unit;
    bool window = false;
};
const std::array kColumns{
    Column{kCp932Size, "MB"},
    Column{kUtf8Size, "MB"},
    Column{kFloorFresh, "ms"},
    Column{kFloor, "ms"},
    Column{kFloorDatabase, "ms"},
    Column{kFloorSave, "ms"},
    Column{kStartup, "ms", true},
    Column{kPeak, "MiB", true},
    Column{kLocateLast, "ms", true},
    Column{kLocateMissing, "ms", true},
    Column{kLocateAfterEdit, "ms", true},
    Column{kGenerate, "ms", true},
    Column{kAppend, "ms", true},
    Column{kSave, "ms", true},
    Column{kSaveWhole, "ms", true},
    Column{kStartupReader, "ms"},
    Column{kCaretEnd, "ms", true},
    Column{kKeyEnd, "ms", true},
    Column{kCaretEndReader, "ms"},
    Column{kKeyEndReader, "ms"},
    Column{kKeystrokeJournal, "ms", true},
    Column{kFirstKeystrokeJournal, "ms", true},
    Column{kAppendJournal, "ms", true},
    Column{kSaveJournal, "ms", true},
    Column{kSnapshot, "ms"},
    Column{kFindLast, "ms", true},
    Column{kCount, "ms"},
    Column{kReplaceAll, "ms", true},
    Column{kGoToLast, "ms", true},
    Column{kCheck, "ms"},
    Column{kCheckMemory, "MiB"},
    Column{kCheckCommand, "ms"},
    Column{kCheckSarif, "ms"},
    Column{kSaveEncode, "ms"},
    Column{kSaveStall, "ms", true},
    Column{kSaveWholeJournal, "ms", true},
    Column{kFirstKeyAfterLoad, "ms", true},
    Column{kLongFirstPaint, "ms", true},
    Column{kLongKey, "ms", true},
    Column{kLongCtrlEnd, "ms", true},
    Column{kLiveCheckClosed, "ms", true},
    Column{kLiveCheckOpen, "ms", true},
};

const char* unitOf(const QString& name)
{
    for (const Column& column : kColumns)
        if (column.name == name)
            return column.unit;
    return "";
}

bool isWindowRow(const QString& name)
{
    for (const Column& column : kColumns)
        if (column.name == name)
            return column.window;
    return false;
}

double median(QList<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const qsizetype middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Until the check as the user types has shown what it found since the last key, or the load;
// a bound of a minute. The check is left on, as users have it, but out of the timed steps,
// whose figures it would otherwise make noisy whenever a step ran half a second after a key.
std::function<bool()> g_checkIdle;
// Ends the check's rest at once: the step that follows still finds no check of its own running.
std::function<void()> g_endCheckRest;

void waitForCheck()
{
    if (!g_checkIdle)
        return;
    // The area tells of an edit once the key's event is done, in an event of its own.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (g_endCheckRest)
        g_endCheckRest();
    QElapsedTimer waited;
    waited.start();
    QTimer wake;
    wake.start(50);
    while (!g_checkIdle() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Milliseconds of `step`, `runs` times, after one run that is not counted (it finds the caches
// cold and the allocator empty), unless there is only one.
QList<double> timeRuns(int runs, const std::function<void()>& step)
{
    if (runs > 1)
        step();
    QList<double> samples;
    for (int i = 0; i < runs; ++i) {
        waitForCheck();
        QElapsedTimer timer;
        timer.start();
        step();
        samples.append(elapsedMs(timer));
    }
    return samples;
}

// Saves with Ctrl+W's handler. What the window thread pays for each: the Click's part (the
// encoding, the worker's start) and the outcome's (the area marked saved), taken apart from the
// worker's write and sync between them, during which the window answers; and beside it the
// whole save, from the Click until the file is written.
struct SaveTimes {
    QList<double> blocked;
    QList<double> whole;
};

SaveTimes timeSaves(int runs, app::Editor& editor, bool& saved)
{
    SaveTimes times;
    for (int i = runs > 1 ? -1 : 0; i < runs; ++i) {
        waitForCheck();
        QElapsedTimer whole;
        whole.start();
        QElapsedTimer timer;
        timer.start();
        editor.save();
        double blocked = elapsedMs(timer);
        editor.database().waitForWorker();
        timer.restart();
        QCoreApplication::processEvents();
        blocked += elapsedMs(timer);
        saved = !editor.isSaving() && editor.lastSaveWritten() && saved;
        if (i >= 0) {
            times.blocked.append(blocked);
            times.whole.append(elapsedMs(whole));
        }
    }
    return times;
}

// A save as the user meets it, in the window's own event loop: Ctrl+W's handler run from it, the
// loop going on until the save has ended and a little after. A timer beats every millisecond;
// the longest gap between two beats is the longest the window went without answering (the
// beat's own period included), and the save's whole time runs from the handler to its end.
struct LoopedSave {
    double longestStall = 0;
    double whole = 0;
};

LoopedSave saveInTheLoop(app::Editor& editor, bool& saved)
{
    QObject context;
    QElapsedTimer clock;
    clock.start();
    LoopedSave result;
    double last = -1;
    double began = -1;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, &context, [&] {
        const double now = elapsedMs(clock);
        if (began >= 0)
            result.longestStall = std::max(result.longestStall, now - last);
        last = now;
    });
    beat.start();
    QTimer::singleShot(5, &context, [&] {
        began = last = elapsedMs(clock);
        editor.save();
    });
    while (began < 0 || editor.isSaving()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (clock.elapsed() > 60000)
            break;
    }
    result.whole = elapsedMs(clock) - began;
    saved = !editor.isSaving() && editor.lastSaveWritten() && saved;
    // What the save's end left queued runs within the watch as well.
    const double end = elapsedMs(clock) + 20;
    while (elapsedMs(clock) < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return result;
}

// The floor of a save: the text converted and written once, synced to the disk as the save's
// QSaveFile does (fdatasync), so that a ratio against it weighs the editor's work and not the
// disk's.
QList<double> floorSaves(int runs, const QString& text, const QString& path, bool& ok)
{
    QList<double> samples = timeRuns(runs, [&] {
        const QByteArray bytes = data::encodeCp932(text).bytes;
        QFile file(path);
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
             ::fdatasync(file.handle()) == 0 && ok;
    });
    QFile::remove(path);
    return samples;
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

constexpr std::array kDataFiles{data::kScriptDatabaseFile, data::kSkillTableFile,
                                data::kConsumeItemFile, data::kDropItemFile, data::kEquipItemFile};

// Lets the window handle what the last step asked of it: the repaint the user waits for, and
// under X until the server has drawn it.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    waitForXServer();
}

// The editor on the data, its window shown, active as a window just opened is (its caret
// blinking), and painted once. Under X the window is drawn only once the window manager has
// mapped it and the server has exposed it, some events later; with no manager, the window
// takes the focus itself.
bool loadAndShow(app::Editor& editor)
{
    if (editor.load())
        return false;
    // Until its findings have come back; the marks then go in slices of a few milliseconds
    // between the steps, as they do between a user's keys.
    g_checkIdle = [check = QPointer<qtui::TextCheck>(editor.window().textCheck())] {
        return !check || !check->isChecking();
    };
    g_endCheckRest = [check = QPointer<qtui::TextCheck>(editor.window().textCheck())] {
        if (check)
            check->endRest();
    };
    QWidget& window = editor.window();
    window.show();
    window.activateWindow();
    const auto ready = [&] {
        return window.windowHandle() && window.windowHandle()->isExposed() &&
               window.isActiveWindow();
    };
    QElapsedTimer waited;
    waited.start();
    while (!ready() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    settle();
    return ready();
}

// What the keyboard sends for one key, press and release.
void pressKey(QWidget* widget, Qt::Key key, const QString& text = QString(),
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
}

// Until the view has painted what a step changed, as the user sees it: Qt may put a widget's
// paint off to the next frame, after the event processing that settle() does. Counted is the
// processor time of the window thread, from the step's start to the end of that paint, so that
// the wait for the frame, when the thread is idle, is not taken for the editor's work; under X,
// the time the server then takes to draw the flushed paint is added (waitForXServer()).
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* view) : m_view(view) { m_view->installEventFilter(this); }
    ~PaintWatch() override { m_view->removeEventFilter(this); }

    // Also after an untimed step, whose paint must not be counted for the next timed one.
    bool waitForPaint(int timeoutMs = 1000)
    {
        // Asleep until the next event: with a time limit, processEvents() would spin, and the
        // spinning would count as the window thread's work. The timer ends the wait at the latest.
        QElapsedTimer waited;
        waited.start();
        QTimer wake;
        wake.start(timeoutMs);
        while (!m_painted && waited.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The backing store's flush follows the paint within the same event.
        m_paintedAt = threadMs();
        m_serverMs = waitForXServer();
        return std::exchange(m_painted, false);
    }

    // Milliseconds of the window thread's processor time for `step` and its paint, `runs`
    // times after one run that is not counted; `painted` is cleared when a step showed nothing.
    QList<double> timeRuns(int runs, const std::function<void()>& step, bool& painted)
    {
        QList<double> samples;
        settle();
        m_painted = false;
        for (int i = runs > 1 ? -1 : 0; i < runs; ++i) {
            waitForCheck();
            settle();
            m_painted = false;
            const double start = threadMs();
            step();
            painted = waitForPaint() && painted;
            if (i >= 0)
                samples.append(m_paintedAt - start + m_serverMs);
        }
        return samples;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    static double threadMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    QWidget* m_view;
    bool m_painted = false;
    double m_paintedAt = 0;
    double m_serverMs = 0;
};

// What Command1 does once the user has said Yes: the block goes to the end of the text and the
// caret after it. Each run is taken back untimed, so that every run appends to the same text:
// blocks appended one after another would run on in one line (the block ends without a line
// end), which grows longer to lay out with every run.
QList<double> timeAppends(ui::OriginalArea& area, QsciScintilla* widget, const QString& block,
                          int runs, bool& painted)
{
    PaintWatch watch(widget->viewport());
    QList<double> samples;
    for (int i = 0; i < runs; ++i) {
        samples += watch.timeRuns(
            1,
            [&] {
                area.append(block);
                area.setSelection(area.length(), 0);
            },
            painted);
        widget->undo();
        watch.waitForPaint();
    }
    return samples;
}

// A key typed at the end as the user types, in the window's own event loop, which goes on until
// the check as the user types has checked the text and shown its findings (the marks, and the
// list where 検査結果 is open). A timer beats every millisecond: the longest gap between two
// beats, from the key on, is the longest the window went without answering. Negative when no
// check landed within a minute.
double liveCheckPause(QsciScintilla* widget, qtui::TextCheck& check, Qt::Key key,
                      const QString& text)
{
    waitForCheck();
    settle();
    QObject context;
    QElapsedTimer clock;
    clock.start();
    double longest = 0;
    double last = -1;
    bool began = false;
    int landed = 0;
    QObject::connect(&check, &qtui::TextCheck::checked, &context, [&] { ++landed; });
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, &context, [&] {
        const double now = elapsedMs(clock);
        if (began)
            longest = std::max(longest, now - last);
        last = now;
    });
    beat.start();
    QTimer::singleShot(5, &context, [&] {
        began = true;
        last = elapsedMs(clock);
        pressKey(widget, key, text);
    });
    while (!began || landed == 0 || !check.isIdle()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (clock.elapsed() > 60000) {
            std::fprintf(stderr, "the check as you type did not land within a minute\n");
            return -1;
        }
    }
    // What the last slice left queued runs within the watch as well.
    const double end = elapsedMs(clock) + 20;
    while (elapsedMs(clock) < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return longest;
}

// A choice that generates a two-set block: on-equip, AGI up by 3, dragons 15 %.
void chooseSettings(ui::DazezerAv& form)
{
    const struct {
        const char16_t* picker;
        int row;
    } choices[] = {{u"Combo2A", 3},
                   {u"Combo2A_SEL", 8},
                   {u"Combo2A_EP", 2},
                   {u"Combo2B_SEL", 5},
                   {u"Combo2B_RA", 10}};
    for (const auto& choice : choices)
        form.find<ui::ListControl>(QString::fromUtf16(choice.picker))->choose(choice.row);
    form.find<ui::TextBox>(u"Text2A_1"_s)->setText(u"3"_s);
    form.find<ui::TextBox>(u"Text2B_1"_s)->setText(u"15"_s);
}

QString folderName(const QString& setName)
{
    QString name = setName;
    name.replace(u' ', u'_');
    return name;
}

} // namespace

ScaleBenchmark::ScaleBenchmark(Options options) : m_options(std::move(options))
{
    if (m_options.smoke)
        m_options.runs = 1;
    m_options.runs = qMax(1, m_options.runs);
}

int ScaleBenchmark::run()
{
    QTemporaryDir temporary;
    if (m_options.workDir.isEmpty()) {
        if (!temporary.isValid())
            return 2;
        m_options.workDir = temporary.path();
    }
    XSession xSession(m_options.windowManager);
    if (m_options.startXServer) {
        QString error;
        if (!xSession.start(error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        m_options.xDisplay = xSession.display();
        std::fprintf(stderr, "X server %s (Xvfb%s)\n", qPrintable(m_options.xDisplay),
                     m_options.windowManager.isEmpty()
                         ? ", no window manager"
                         : qPrintable(u", "_s + m_options.windowManager));
    }

    const DataSet empty = DataSet::nearlyEmpty();
    QList<DataSet> scales{DataSet::typical()};
    QList<DataSet> growth;
    if (!m_options.smoke) {
        scales.append(DataSet::large());
        for (int factor : {1, 2, 4, 8})
            growth.append(DataSet::growth(factor));
    }
    if (!m_options.sets.isEmpty()) {
        scales.clear();
        growth.clear();
        for (const DataSet& set : m_options.sets)
            (set.name.startsWith(u"growth"_s) ? growth : scales).append(set);
        if (growth.size() < 2)
            scales += std::exchange(growth, {});
    }
    QList<DataSet> sets{empty};
    sets += scales;
    sets += growth;
    if (!measureSets(sets)) {
        std::fprintf(stderr, "a data set could not be measured\n");
        return 2;
    }

    std::optional<DataSet> huge;
    if (!m_options.smoke && m_options.sets.isEmpty()) {
        huge = DataSet::growth(66);
        if (!measureSaves(*huge))
            return 2;
        sets.append(*huge);
        if (!huge->write(folderOf(*huge)) ||
            !measureLanguageServer(DataSet::large(), folderOf(DataSet::large()), m_options.runs) ||
            !measureLanguageServer(*huge, folderOf(*huge), 3))
            return 2;
        QDir(folderOf(*huge)).removeRecursively();
    } else if (m_options.smoke) {
        if (!measureLanguageServer(scales[0], folderOf(scales[0]), 1))
            return 2;
    }
    // The smoke run takes the line of 1 MB alone, so that these steps keep working in CI.
    QList<DataSet> longLines;
    if (m_options.sets.isEmpty()) {
        longLines.append(DataSet::longLine());
        if (!m_options.smoke)
            longLines.append(DataSet::oneLine());
        if (!measureLongLines(longLines))
            return 2;
        sets += longLines;
    }
    // Judged on X's figures where X ran, each target beside what the offscreen ones give.
    addAllTargets(scales, empty, growth, huge, longLines);
    if (!m_options.xDisplay.isEmpty()) {
        for (const Target& target : std::exchange(m_targets, {}))
            m_offscreenValues.append(target.value);
        m_judgeOnX = true;
        addAllTargets(scales, empty, growth, huge, longLines);
    }
    print(sets);
    if (!m_options.csvPath.isEmpty() && !writeCsv())
        return 2;

    const qsizetype missed = std::count_if(m_targets.begin(), m_targets.end(),
                                           [](const Target& t) { return t.counts && !t.met(); });
    qsizetype missedOffscreen = 0;
    for (qsizetype i = 0; i < m_targets.size(); ++i)
        if (const std::optional<double> offscreen = offscreenValue(i))
            missedOffscreen += m_targets[i].counts && !m_targets[i].meets(*offscreen);
    if (m_options.smoke)
        return 0; // CI keeps the program working; it judges no time
    std::printf("\n%s\n", missed == 0 ? "Every target of the large scale and the growth series met."
                                      : qPrintable(u"%1 target(s) missed."_s.arg(missed)));
    if (!m_options.xDisplay.isEmpty())
        std::printf("Offscreen, beside them: %s\n",
                    missedOffscreen == 0 ? "every target met."
                                         : qPrintable(u"%1 missed."_s.arg(missedOffscreen)));
    return missed == 0 ? 0 : 1;
}

void ScaleBenchmark::addAllTargets(const QList<DataSet>& scales, const DataSet& empty,
                                   const QList<DataSet>& growth, const std::optional<DataSet>& huge,
                                   const QList<DataSet>& longLines)
{
    for (const DataSet& scale : scales)
        if (scale.name != empty.name)
            addTargets(scale, empty, scale.name == DataSet::large().name);
    if (!growth.isEmpty())
        addGrowthTargets(growth);
    if (huge) {
        addSaveTargets(DataSet::large(), *huge);
        addCheckCommandTarget(*huge, empty, true);
        addLanguageServerTargets(DataSet::large(), &*huge);
    } else if (m_options.smoke) {
        addLanguageServerTargets(scales[0], nullptr);
    }
    if (longLines.size() == 2)
        addLongLineTargets(longLines[0], longLines[1]);
}

std::optional<double> ScaleBenchmark::offscreenValue(qsizetype target) const
{
    if (target < m_offscreenValues.size())
        return m_offscreenValues[target];
    return std::nullopt;
}

QStringList ScaleBenchmark::displays() const
{
    QStringList list{QString()};
    if (!m_options.xDisplay.isEmpty())
        list.append(m_options.xDisplay);
    return list;
}

QString ScaleBenchmark::folderOf(const DataSet& set) const
{
    return QDir(m_options.workDir).filePath(folderName(set.name));
}

// Fresh processes, one set after the other in every round, so that a machine that slows down
// or speeds up for a while moves all sets alike and the ratios stay fair. The operations then
// run in one fresh process per set, which leaves no heap of an earlier set behind them.
bool ScaleBenchmark::measureSets(const QList<DataSet>& sets)
{
    for (const DataSet& set : sets)
        if (!set.write(folderOf(set)))
            return false;
    // Start-ups by display, offscreen first ("") and then on the X server.
    QHash<QString, QList<double>> floors, checks, sarifs, readerStartups;
    QHash<QString, QHash<QString, QList<double>>> startups, peaks;
    for (int round = 0; round < m_options.runs; ++round) {
        std::fprintf(stderr, "start-ups, round %d of %d ...\n", round + 1, m_options.runs);
        for (const DataSet& set : sets) {
            const double floor = measureFloorInChild(folderOf(set), false);
            if (floor < 0)
                return false;
            floors[set.name].append(floor);
            // The two start-ups take turns going first: the second one finds the memory the
            // first just gave back still to be cleared, which would weigh on one side only.
            const bool readerFirst = round % 2 == 1;
            const StartupCost first = measureStartup(folderOf(set), readerFirst);
            const StartupCost second = measureStartup(folderOf(set), !readerFirst);
            const StartupCost& cost = readerFirst ? second : first;
            const StartupCost& readerCost = readerFirst ? first : second;
            if (!cost.isValid() || !readerCost.isValid())
                return false;
            readerStartups[set.name].append(readerCost.milliseconds);
            for (const QString& display : displays()) {
                const StartupCost plain =
                    display.isEmpty() ? cost : measureStartup(folderOf(set), false, display);
                if (!plain.isValid())
                    return false;
                startups[display][set.name].append(plain.milliseconds);
                peaks[display][set.name].append(double(plain.peakKilobytes) / 1024);
            }
            const double check = measureCheckCommand(folderOf(set));
            const double sarif = measureCheckCommand(folderOf(set), {u"--format=sarif"_s});
            if (check < 0 || sarif < 0)
                return false;
            checks[set.name].append(check);
            sarifs[set.name].append(sarif);
        }
    }
    for (const DataSet& set : sets) {
        add(set, kFloorFresh, floors[set.name]);
        for (const QString& display : displays()) {
            add(set, kStartup, startups[display][set.name], !display.isEmpty());
            add(set, kPeak, peaks[display][set.name], !display.isEmpty());
        }
        add(set, kStartupReader, readerStartups[set.name]);
        add(set, kCheckCommand, checks[set.name]);
        add(set, kCheckSarif, sarifs[set.name]);
        const double checkMemory = measureCheckMemoryInChild(folderOf(set));
        if (checkMemory < 0)
            return false;
        add(set, kCheckMemory, {checkMemory});
        for (const QString& display : displays()) {
            std::fprintf(stderr, "operations on %s%s ...\n", qPrintable(set.name),
                         display.isEmpty() ? "" : ", under X");
            if (!addChildMeasures(set,
                                  {u"operations"_s, folderOf(set),
                                   QString::number(m_options.smoke ? 1 : m_options.runs)},
                                  display))
                return false;
        }
    }
    return true;
}

int ScaleBenchmark::runOperationsProbe(const QString& dir, int runs)
{
    Options options;
    options.runs = runs;
    options.smoke = runs == 1;
    ScaleBenchmark probe(options);
    const DataSet set{u"here"_s};
    if (!probe.measureFloor(set, dir) || !probe.measureOperations(set, dir))
        return 1;
    probe.printMeasures();
    return 0;
}

// One measure a line, for the parent's addChildMeasures().
void ScaleBenchmark::printMeasures() const
{
    for (const Measure& measure : m_measures)
        std::printf("%s\t%.6f\n", measure.name.toUtf8().constData(), measure.value);
}

bool ScaleBenchmark::addChildMeasures(const DataSet& set, const QStringList& arguments,
                                      const QString& xDisplay)
{
    const QList<QByteArray> lines = runChild(arguments, xDisplay);
    const bool onX = !xDisplay.isEmpty();
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        const QString name = QString::fromUtf8(fields[0]);
        if (fields.size() == 2 && (!onX || isWindowRow(name)))
            m_measures.append({set.name, name, fields[1].toDouble(), onX});
    }
    return !lines.isEmpty();
}

// What reading the data costs without the editor: the data layer reads each file and converts
// it, and the database's text is converted back and written once. The start-up is measured in a
// fresh process, so its floor is too: there, every page of memory is new to the process, which
// costs as much as a good part of the conversion itself.
bool ScaleBenchmark::measureFloor(const DataSet& set, const QString& dir)
{
    QByteArray database;
    if (data::readDataFile(dir, data::kScriptDatabaseFile, database))
        return false;
    const QString text = data::decodeCp932(database);
    add(set, kCp932Size, {double(database.size()) / 1e6});
    add(set, kUtf8Size, {double(text.toUtf8().size()) / 1e6});

    bool ok = true;
    add(set, kFloor, timeRuns(m_options.runs, [&] {
            for (QLatin1StringView name : kDataFiles) {
                QByteArray bytes;
                ok = !data::readDataFile(dir, name, bytes) && ok;
                const QString converted = data::decodeCp932(bytes);
                ok = ok && (converted.size() > 0 || bytes.isEmpty());
            }
        }));
    // Into memory new to the process each time, as the fresh process's floor is: whether the
    // allocator hands back pages it kept from an earlier run depends on what ran before, and
    // moved this floor by a third between runs of the benchmark.
    QList<double> databaseRuns;
    for (int i = 0; i < m_options.runs; ++i) {
        ::malloc_trim(0);
        databaseRuns += timeRuns(1, [&] { ok = data::decodeCp932(database).size() > 0 && ok; });
    }
    add(set, kFloorDatabase, databaseRuns);
    add(set, kFloorSave,
        floorSaves(m_options.runs, text, QDir(dir).filePath(u"floor_save.txt"_s), ok));
    return ok;
}

// The editor's own operations on a shown window, each followed by the repaint it causes.
bool ScaleBenchmark::measureOperations(const DataSet& set, const QString& dir)
{
    app::Editor editor(dir);
    if (!loadAndShow(editor))
        return false;

    ui::DazezerAv& form = editor.form();
    ui::OriginalArea& area = editor.window().originalArea();
    const int lastRow = form.List1A.rowCount() - 1;
    const int missingRow = 0;
    // Cheap steps get more runs: their medians are the ones that noise moves most.
    const int runs = m_options.smoke ? 1 : m_options.runs * 5;

    QList<double> last;
    QList<double> missing;
    bool found = true;
    for (int i = 0; i < runs; ++i) {
        last += timeRuns(1, [&] {
            form.List1A.choose(lastRow);
            settle();
        });
        found = found && area.selectedText() == form.List1B.row(lastRow);
        missing += timeRuns(1, [&] {
            form.List1A.choose(missingRow);
            settle();
        });
        found = found && form.Label1A.caption() == u"該当なし。"_s;
    }
    add(set, kLocateLast, last);
    add(set, kLocateMissing, missing);

    // The same locate after a letter typed at the end and taken back (untimed): an edit between
    // two locates, as the user makes them, after which no position of the text is known from
    // the locate before.
    QsciScintilla* widget = editor.window().originalAreaWidget();
    QList<double> afterEdit;
    for (int i = 0; i < runs; ++i) {
        form.List1A.choose(missingRow);
        settle();
        pressKey(widget, Qt::Key_X, u"x"_s);
        pressKey(widget, Qt::Key_Backspace);
        settle();
        afterEdit += timeRuns(1, [&] {
            form.List1A.choose(lastRow);
            settle();
        });
        found = found && area.selectedText() == form.List1B.row(lastRow);
    }
    add(set, kLocateAfterEdit, afterEdit);

    chooseSettings(form);
    QList<double> generate;
    for (int i = 0; i < runs; ++i) {
        form.Command3.click(); // clears the test area, so that each run writes it anew
        settle();
        generate += timeRuns(1, [&] {
            form.Command2.click();
            settle();
        });
    }
    add(set, kGenerate, generate);
    const QString block = form.Text1TEST.text();
    if (!block.startsWith(u"item "_s))
        return false;

    bool painted = true;
    add(set, kAppend,
        timeAppends(area, editor.window().originalAreaWidget(), block, runs, painted));

    // What F7 has the worker do: a copy of the area's buffer, checked.
    const check::Vocabulary vocabulary{script::eventNames(), script::lineFirstWords()};
    qsizetype findings = 0;
    add(set, kCheck, timeRuns(m_options.runs, [&] {
            const QByteArray buffer = area.utf8Text();
            const QByteArray copy(buffer.constData(), buffer.size());
            findings = check::checkDatabase(copy, vocabulary, form.List1B.rows()).size();
        }));
    if (findings == 0 && set.blocks > 1)
        return false;

    bool saved = true;
    SaveTimes saves = timeSaves(m_options.runs * 2, editor, saved);
    add(set, kSave, saves.blocked);
    add(set, kSaveWhole, saves.whole);
    add(set, kSaveEncode, timeRuns(m_options.runs, [&] {
            saved = !data::encodeCp932FromUtf8(area.utf8Text()).bytes.isEmpty() && saved;
        }));
    return found && saved && painted && measureJournal(set, dir, editor, block) &&
           measureKeys(set, area, runs) && measureSearch(set, area, form.List1B.row(lastRow)) &&
           measureLiveCheck(set, editor, m_options.runs);
}

// The 編集 menu's find, count, replace all and go to a line, each with the repaint it causes.
// The word counted and replaced stands in one block of eight; the last item's header only at
// the end of the text.
bool ScaleBenchmark::measureSearch(const DataSet& set, ui::OriginalArea& area,
                                   const QString& lastHeader)
{
    const int runs = m_options.smoke ? 1 : m_options.runs * 2;
    document::TextFinder finder(area);
    const document::FindRequest header{lastHeader, {.matchCase = true, .wholeWord = true}, false};
    bool found = true;
    add(set, kFindLast, timeRuns(runs, [&] {
            area.setSelection(0, 0);
            found = finder.findNext(header) == document::TextFinder::Outcome::Found && found;
            settle();
        }));
    found = found && area.selectedText() == lastHeader;

    const document::FindRequest word{u"var_stramount"_s, {.wholeWord = true}, false};
    qsizetype counted = 0;
    add(set, kCount, timeRuns(runs, [&] { counted = finder.count(word).total; }));

    auto* scintillaArea = dynamic_cast<qtui::ScintillaOriginalArea*>(&area);
    if (!scintillaArea)
        return false;
    const int length = area.length();
    QList<double> replacing;
    qsizetype replaced = 0;
    bool oneStep = true;
    for (int i = 0; i < qMax(1, runs / 4); ++i) {
        area.setSelection(0, 0);
        replacing += timeRuns(1, [&] {
            replaced = finder.replaceAll(word, u"VAR_STRAMOUNT_X"_s);
            settle();
        });
        if (replaced > 0)
            scintillaArea->editor()->undo();
        settle();
        // Each replacement is longer than the word: one undo gives the text its length back
        // only if it takes back every one of them.
        oneStep = oneStep && area.length() == length;
    }
    add(set, kReplaceAll, replacing);

    add(set, kGoToLast, timeRuns(runs, [&] {
            area.setSelection(0, 0);
            settle();
            finder.goToLine(area.lineCount());
            settle();
        }));
    const bool atLast = area.caretLine() == area.lineCount() - 1;
    return found && replaced == counted && oneStep && atLast;
}

// The same steps with the recovery journal on, in a state folder of the data set's own: what
// the window thread pays for it. The writer's own work runs beside it, on its thread.
bool ScaleBenchmark::measureJournal(const DataSet& set, const QString& dir, app::Editor& editor,
                                    const QString& block)
{
    ui::OriginalArea& area = editor.window().originalArea();
    QsciScintilla* widget = editor.window().originalAreaWidget();
    const int runs = m_options.smoke ? 1 : m_options.runs * 5;
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(QDir(dir).filePath(u"state"_s)));
    editor.startJournal();
    qputenv("XDG_STATE_HOME", state);
    app::Journal* journal = editor.journal();
    if (!journal || !journal->isActive())
        return false;

    const auto keystroke = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
        settle();
    };
    // Each letter is taken back untimed, as in measureKeys: letters left standing would make the
    // last line longer to lay out with every run, and every later row would pay for that.
    const auto takeBack = [&] {
        pressKey(widget, Qt::Key_Backspace);
        settle();
    };
    // The first key after the load begins the journal from the file's own bytes, read, hashed
    // and checksummed on the writer's thread: the processor time of the whole process, from the
    // key until the journal is on the disk.
    waitForCheck();
    const double beforeKey = processCpuMs();
    keystroke();
    journal->waitUntilWritten();
    add(set, kFirstKeyAfterLoad, {processCpuMs() - beforeKey});
    takeBack();
    journal->waitUntilWritten();

    QList<double> first;
    QList<double> typing;
    QList<double> appending;
    QList<double> saving;
    bool saved = true;
    for (int i = 0; i < qMax(1, m_options.runs); ++i) {
        area.setSelection(area.length(), 0);
        settle();
        first += timeRuns(1, keystroke);
        takeBack();
        for (int k = 0; k < runs; ++k) {
            typing += timeRuns(1, keystroke);
            takeBack();
        }
        // The writer has the first keystroke's new journal to write (megabytes of base): the
        // appends are measured beside a writer that keeps up with the user, as it does in use.
        journal->waitUntilWritten();
        appending += timeAppends(area, widget, block, runs, saved);
        journal->waitUntilWritten();
        saving += timeSaves(1, editor, saved).blocked;
    }
    add(set, kFirstKeystrokeJournal, first);
    add(set, kKeystrokeJournal, typing);
    add(set, kAppendJournal, appending);
    add(set, kSaveJournal, saving);
    add(set, kSnapshot, timeRuns(m_options.runs, [&] {
            const QByteArray buffer = area.utf8Text();
            const QByteArray copy(buffer.constData(), buffer.size());
            saved = saved && copy.size() == buffer.size();
        }));

    // What the journal holds is what the area holds.
    keystroke();
    journal->waitUntilWritten();
    QFile written(QDir(dir).filePath(u"state/oskel-editor/journals/"_s) +
                  data::journalFileName(
                      QFileInfo(QDir(dir).filePath(u"special_db.txt"_s)).canonicalFilePath()));
    const bool journaled = written.open(QIODevice::ReadOnly) &&
                           data::readJournal(written.readAll()).text == area.utf8Text();
    return saved && editor.saveAndWait() && journaled;
}

// A caret move (up and down a line) and a keystroke (one letter, taken back untimed) at the end
// of the text, with nobody listening, then with a screen reader that reads the caret's line.
// The check as the user types, landing after a key at the end, 検査結果 closed and then open;
// both over the same text, a letter typed and taken back.
bool ScaleBenchmark::measureLiveCheck(const DataSet& set, app::Editor& editor, int runs)
{
    qtui::MainWindow& window = editor.window();
    qtui::TextCheck* check = window.textCheck();
    if (!check)
        return false;
    // The row is the check's as users have it: on.
    check->setLive(true);
    QsciScintilla* widget = window.originalAreaWidget();
    ui::OriginalArea& area = window.originalArea();
    widget->setFocus();
    const int before = area.length();
    bool ok = true;
    // A letter, then its Backspace, the first pair untimed: the text ends as it was.
    const auto pauses = [&] {
        QList<double> samples;
        for (int i = runs > 1 ? -2 : 0; i < runs * 2; ++i) {
            area.setSelection(area.length(), 0);
            const double pause = i % 2 == 0 ? liveCheckPause(widget, *check, Qt::Key_X, u"x"_s)
                                            : liveCheckPause(widget, *check, Qt::Key_Backspace, {});
            ok = ok && pause >= 0;
            if (i >= 0)
                samples.append(pause);
        }
        return samples;
    };
    add(set, kLiveCheckClosed, pauses());
    qtui::FindingsWindow* findings = window.findingsWindow();
    findings->show();
    QElapsedTimer waited;
    waited.start();
    while (!(findings->windowHandle() && findings->windowHandle()->isExposed()) &&
           waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    window.activateWindow();
    settle();
    add(set, kLiveCheckOpen, pauses());
    findings->hide();
    return ok && findings->model()->rowCount() > 0 && area.length() == before;
}

bool ScaleBenchmark::measureKeys(const DataSet& set, ui::OriginalArea& area, int runs)
{
    auto* scintillaArea = dynamic_cast<qtui::ScintillaOriginalArea*>(&area);
    if (!scintillaArea)
        return false;
    QsciScintilla* widget = scintillaArea->editor();
    widget->setFocus();
    area.setSelection(area.length(), 0);
    settle();
    PaintWatch watch(widget->viewport());
    bool painted = true;
    int moves = 0;
    const auto caretMove = [&] { pressKey(widget, ++moves % 2 ? Qt::Key_Up : Qt::Key_Down); };
    const int before = area.length();
    QList<double> keystroke;
    bool typed = true;
    const auto type = [&] {
        keystroke += watch.timeRuns(
            1, [&] { pressKey(widget, Qt::Key_X, u"x"_s); }, painted);
        typed = typed && area.length() == before + 1;
        pressKey(widget, Qt::Key_Backspace);
        watch.waitForPaint();
    };
    add(set, kCaretEnd, watch.timeRuns(runs, caretMove, painted));
    area.setSelection(area.length(), 0);
    for (int i = 0; i < runs; ++i)
        type();
    add(set, kKeyEnd, std::exchange(keystroke, {}));
    if (drawsOnXServer()) // the reader's rows are offscreen ones (kColumns)
        return typed && painted && area.length() == before;

    if (!listenAsAScreenReader())
        return false;
    add(set, kCaretEndReader, watch.timeRuns(runs, caretMove, painted));
    area.setSelection(area.length(), 0);
    for (int i = 0; i < runs; ++i)
        type();
    add(set, kKeyEndReader, keystroke);
    // The screen reader has been told, every step was painted, and the text is what it was.
    return typed && painted && eventsHeard() >= 2 * runs && area.length() == before;
}

void ScaleBenchmark::add(const DataSet& set, const QString& name, QList<double> samples, bool onX)
{
    m_measures.append({set.name, name, median(std::move(samples)), onX});
}

std::optional<double> ScaleBenchmark::valueOn(const QString& set, const QString& name,
                                              bool onX) const
{
    for (const Measure& measure : m_measures)
        if (measure.set == set && measure.name == name && measure.onX == onX)
            return measure.value;
    return std::nullopt;
}

double ScaleBenchmark::value(const QString& set, const QString& name) const
{
    if (m_judgeOnX)
        if (const std::optional<double> onX = valueOn(set, name, true))
            return *onX;
    return valueOn(set, name, false).value_or(0);
}

void ScaleBenchmark::addTargets(const DataSet& scale, const DataSet& empty, bool counts)
{
    const auto at = [&](const QString& name) { return value(scale.name, name); };
    const QString prefix = scale.name + u": "_s;
    // Both sides less what the same step costs on the nearly empty folder.
    const double floor = at(kFloorFresh) - value(empty.name, kFloorFresh);
    const double floorDatabase = at(kFloorDatabase);
    const double emptyStartup = value(empty.name, kStartup);

    m_targets.append({prefix + u"(start-up - nearly empty) / (fresh floor - nearly empty)"_s,
                      (at(kStartup) - emptyStartup) / floor, 0, 2, u"x"_s, counts});
    m_targets.append({prefix + u"nearly-empty start-up"_s, emptyStartup, 0, 150, u"ms"_s, counts});
    m_targets.append({prefix + u"locate last / floor's conversion of special_db.txt"_s,
                      at(kLocateLast) / floorDatabase, 0, 0.3, u"x"_s, counts});
    m_targets.append({prefix + u"locate missing / floor's conversion of special_db.txt"_s,
                      at(kLocateMissing) / floorDatabase, 0, 0.3, u"x"_s, counts});
    // Shown only: a ratio of two locates of about 2 ms each moves by half either way with the
    // machine's memory traffic (0.6 to 1.6 in six runs on one quiet machine).
    m_targets.append({prefix + u"locate last after a keystroke / locate last"_s,
                      at(kLocateAfterEdit) / at(kLocateLast), 0, 1.5, u"x"_s, false});
    m_targets.append({prefix + kAppend, at(kAppend), 0, 1, u"ms"_s, counts});
    m_targets.append({prefix + kCaretEnd, at(kCaretEnd), 0, 5, u"ms"_s, counts});
    m_targets.append({prefix + kKeyEnd, at(kKeyEnd), 0, 2, u"ms"_s, counts});
    m_targets.append({prefix + kCaretEndReader, at(kCaretEndReader), 0, 5, u"ms"_s, counts});
    m_targets.append({prefix + kKeyEndReader, at(kKeyEndReader), 0, 2, u"ms"_s, counts});
    // The reader's start-up is an offscreen one (kColumns), so it is set against the same.
    m_targets.append({prefix + u"start-up, screen reader on / start-up"_s,
                      at(kStartupReader) / valueOn(scale.name, kStartup, false).value_or(0), 0, 1.1,
                      u"x"_s, counts});
    m_targets.append({prefix + u"one keystroke at the end, journal on"_s, at(kKeystrokeJournal), 0,
                      1, u"ms"_s, counts});
    m_targets.append(
        {prefix + u"append one block, journal on"_s, at(kAppendJournal), 0, 1, u"ms"_s, counts});
    m_targets.append({prefix + u"first keystroke after a save, journal on"_s,
                      at(kFirstKeystrokeJournal), 0, 1, u"ms"_s, false});
    m_targets.append({prefix + u"save, journal on / floor's convert + write"_s,
                      at(kSaveJournal) / at(kFloorSave), 0, 1.5, u"x"_s, false});
    m_targets.append({prefix + u"find next from the top, match at the end"_s, at(kFindLast), 0, 10,
                      u"ms"_s, counts});
    m_targets.append(
        {prefix + u"count 7,500 matches of a word"_s, at(kCount), 0, 50, u"ms"_s, counts});
    m_targets.append({prefix + u"replace all of 7,500 matches, one undo step"_s, at(kReplaceAll), 0,
                      300, u"ms"_s, counts});
    m_targets.append({prefix + u"go to the last line"_s, at(kGoToLast), 0, 5, u"ms"_s, counts});
    // The window answers within a frame or three while a check as the user types lands.
    for (const QString& name : {kLiveCheckClosed, kLiveCheckOpen})
        m_targets.append({prefix + name, at(name), 0, 50, u"ms"_s, counts});
    m_targets.append({prefix + u"save / floor's convert + write"_s, at(kSave) / at(kFloorSave), 0,
                      1.5, u"x"_s, counts});
    m_targets.append(
        {prefix + u"check the database (F7: copy + check)"_s, at(kCheck), 0, 150, u"ms"_s, counts});
    addCheckCommandTarget(scale, empty, counts);
    // The same findings as a CI system reads them: SARIF's longer lines, each with where its
    // finding ends, against the text's.
    m_targets.append({prefix + u"oskel_check --format=sarif / text, the whole run"_s,
                      at(kCheckSarif) / at(kCheckCommand), 0, 1.5, u"x"_s, counts});
    m_targets.append({prefix + u"peak memory of the check / UTF-8 size"_s,
                      at(kCheckMemory) / (at(kUtf8Size) * 1e6 / (1024 * 1024)), 0, 1, u"x"_s,
                      counts});
    // Memory: what the nearly empty start-up holds, plus 2.5 times the text in UTF-8.
    const double allowance = 2.5 * at(kUtf8Size) * 1e6 / (1024 * 1024);
    m_targets.append({prefix + u"(peak - nearly-empty peak) / UTF-8 size"_s,
                      (at(kPeak) - value(empty.name, kPeak)) / (allowance / 2.5), 0, 2.5, u"x"_s,
                      counts});
}

// The save of a 60 MB database, in a fresh process for each display: the user waits for it on
// the window thread, from Ctrl+W until the file is whole; beside it, what its encoding alone
// takes.
bool ScaleBenchmark::measureSaves(const DataSet& set)
{
    const QString dir = folderOf(set);
    if (!set.write(dir))
        return false;
    bool ok = true;
    for (const QString& display : displays()) {
        std::fprintf(stderr, "saves of %s%s ...\n", qPrintable(set.name),
                     display.isEmpty() ? "" : ", under X");
        ok = addChildMeasures(set, {u"saves"_s, dir, QString::number(qMax(3, m_options.runs / 3))},
                              display) &&
             ok;
    }
    // oskel_check at 60 MB beside the fresh floor on the same files, round by round.
    QList<double> floors;
    QList<double> checks;
    for (int round = 0; round < qMax(3, m_options.runs / 3); ++round) {
        floors.append(measureFloorInChild(dir, false));
        checks.append(measureCheckCommand(dir));
        ok = ok && floors.last() >= 0 && checks.last() >= 0;
    }
    add(set, kFloorFresh, floors);
    add(set, kCheckCommand, checks);
    QDir(dir).removeRecursively();
    return ok;
}

int ScaleBenchmark::runSavesProbe(const QString& dir, int runs)
{
    Options options;
    options.runs = runs;
    ScaleBenchmark probe(options);
    if (!probe.measureSavesInWindow(DataSet{u"here"_s}, dir, runs))
        return 1;
    probe.printMeasures();
    return 0;
}

bool ScaleBenchmark::measureSavesInWindow(const DataSet& set, const QString& dir, int runs)
{
    app::Editor editor(dir);
    if (!loadAndShow(editor))
        return false;
    bool ok = true;
    SaveTimes saves = timeSaves(runs, editor, ok);
    add(set, kSave, saves.blocked);
    add(set, kSaveWhole, saves.whole);
    const QByteArray utf8 = editor.window().originalArea().utf8Text();
    add(set, kUtf8Size, {double(utf8.size()) / 1e6});
    add(set, kSaveEncode,
        timeRuns(runs, [&] { ok = !data::encodeCp932FromUtf8(utf8).bytes.isEmpty() && ok; }));
    add(set, kCp932Size, {double(data::encodeCp932FromUtf8(utf8).bytes.size()) / 1e6});
    add(set, kFloorSave,
        floorSaves(runs, QString::fromUtf8(utf8), QDir(dir).filePath(u"floor_save.txt"_s), ok));
    return measureSavesWithJournal(set, dir, editor, runs) && measureLiveCheck(set, editor, runs) &&
           ok;
}

// The same saves with the journal on, as the user makes them: a letter typed, then Ctrl+W in the
// window's own event loop. The journal of each letter is on the disk before the save, as it is
// within a fifth of a second of typing.
bool ScaleBenchmark::measureSavesWithJournal(const DataSet& set, const QString& dir,
                                             app::Editor& editor, int runs)
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(QDir(dir).filePath(u"state"_s)));
    editor.startJournal();
    qputenv("XDG_STATE_HOME", state);
    app::Journal* journal = editor.journal();
    if (!journal || !journal->isActive())
        return false;
    ui::OriginalArea& area = editor.window().originalArea();
    QsciScintilla* widget = editor.window().originalAreaWidget();
    bool saved = true;
    QList<double> stalls;
    QList<double> wholes;
    for (int i = -1; i < runs; ++i) {
        area.setSelection(area.length(), 0);
        pressKey(widget, Qt::Key_A, u"a"_s);
        settle();
        journal->waitUntilWritten();
        waitForCheck();
        const LoopedSave save = saveInTheLoop(editor, saved);
        journal->waitUntilWritten();
        if (i < 0)
            continue;
        stalls.append(save.longestStall);
        wholes.append(save.whole);
    }
    add(set, kSaveStall, stalls);
    add(set, kSaveWholeJournal, wholes);
    return saved;
}

// A database whose line ends were lost: the window must come up and answer on it as a plain
// editor does. Start-ups are few here, each of the 32 MB line costs a reading of it.
bool ScaleBenchmark::measureLongLines(const QList<DataSet>& sets)
{
    for (const DataSet& set : sets) {
        const QString dir = folderOf(set);
        if (!set.write(dir))
            return false;
        std::fprintf(stderr, "long line: %s ...\n", qPrintable(set.name));
        // Five start-ups of the usual fifteen runs: a start-up that finds the host short of free
        // memory may take twice as long, and of three a second such one moved the median. The
        // displays take turns round by round.
        QHash<QString, QList<double>> paints;
        for (int round = 0; round < qMax(1, m_options.runs / 3); ++round) {
            for (const QString& display : displays()) {
                const StartupCost cost = measureStartup(dir, false, display);
                if (!cost.isValid())
                    return false;
                paints[display].append(cost.milliseconds);
            }
        }
        for (const QString& display : displays()) {
            add(set, kLongFirstPaint, paints[display], !display.isEmpty());
            if (!addChildMeasures(
                    set, {u"long-line"_s, dir, QString::number(qMax(1, m_options.runs / 3))},
                    display))
                return false;
        }
        QDir(dir).removeRecursively();
    }
    return true;
}

int ScaleBenchmark::runLongLineProbe(const QString& dir, int runs)
{
    Options options;
    options.runs = runs;
    ScaleBenchmark probe(options);
    if (!probe.measureLongLineKeys(DataSet{u"here"_s}, dir))
        return 1;
    probe.printMeasures();
    return 0;
}

// A letter typed at the end of the long line (taken back untimed), and Ctrl+End from the top of
// the text onto that line, each until the view has painted it.
bool ScaleBenchmark::measureLongLineKeys(const DataSet& set, const QString& dir)
{
    app::Editor editor(dir);
    if (!loadAndShow(editor))
        return false;
    ui::OriginalArea& area = editor.window().originalArea();
    QsciScintilla* widget = editor.window().originalAreaWidget();
    widget->setFocus();
    PaintWatch watch(widget->viewport());
    watch.waitForPaint(30000);
    bool painted = true;

    const int before = area.length();
    QList<double> typing;
    area.setSelection(before, 0);
    watch.waitForPaint(30000);
    for (int i = 0; i < m_options.runs; ++i) {
        typing += watch.timeRuns(
            1, [&] { pressKey(widget, Qt::Key_X, u"x"_s); }, painted);
        painted = painted && area.length() == before + 1;
        pressKey(widget, Qt::Key_Backspace);
        watch.waitForPaint(30000);
    }
    add(set, kLongKey, typing);

    QList<double> jumps;
    for (int i = 0; i < m_options.runs; ++i) {
        pressKey(widget, Qt::Key_Home, QString(), Qt::ControlModifier);
        watch.waitForPaint(30000);
        jumps += watch.timeRuns(
            1, [&] { pressKey(widget, Qt::Key_End, QString(), Qt::ControlModifier); }, painted);
        painted = painted && area.caretLine() == area.lineCount() - 1;
    }
    add(set, kLongCtrlEnd, jumps);
    return painted && area.length() == before;
}

void ScaleBenchmark::addLongLineTargets(const DataSet& longLine, const DataSet& oneLine)
{
    // SciTE on the same lines: 2.7 s a keystroke at 32 MB (so about 84 ms a MB), 359 ms for
    // Ctrl+End onto a line of 1 MB. The window must appear and answer within a second even at
    // 32 MB.
    const auto target = [&](const DataSet& set, const QString& name, double highest) {
        m_targets.append({set.name + u": "_s + name, value(set.name, name), 0, highest, u"ms"_s});
    };
    target(longLine, kLongFirstPaint, 1000);
    target(longLine, kLongKey, 84);
    target(longLine, kLongCtrlEnd, 359);
    target(oneLine, kLongFirstPaint, 1000);
    target(oneLine, kLongKey, 1000);
    target(oneLine, kLongCtrlEnd, 1000);
}

// oskel_check as a server's script runs it, from its start to its end, against the fresh
// process's floor (reading and converting the same five files, special_db.txt to a QString),
// both less what they cost on the nearly empty folder: the check's own process start and Qt's
// loading are no part of the floor.
void ScaleBenchmark::addCheckCommandTarget(const DataSet& set, const DataSet& empty, bool counts)
{
    const double floor = value(set.name, kFloorFresh) - value(empty.name, kFloorFresh);
    m_targets.append({set.name + u": (oskel_check - nearly empty) / (fresh floor - nearly empty)"_s,
                      (value(set.name, kCheckCommand) - value(empty.name, kCheckCommand)) / floor,
                      0, 2, u"x"_s, counts});
}

// The save's time on the window thread at the two sizes users keep.
void ScaleBenchmark::addSaveTargets(const DataSet& large, const DataSet& huge)
{
    m_targets.append(
        {large.name + u": save, on the window thread"_s, value(large.name, kSave), 0, 15, u"ms"_s});
    m_targets.append({huge.name + u": save of 60 MB, on the window thread"_s,
                      value(huge.name, kSave), 0, 100, u"ms"_s});
    // What the user waits for: the whole save against the floor's own conversion, write and
    // sync, and the window answering all the while as fast as a plain editor's does (SciTE's
    // longest stall at the Ctrl+W of the same 60 MB, 16.5 ms).
    for (const DataSet& set : {large, huge})
        m_targets.append({set.name + u": save, Ctrl+W until written and synced / floor's "
                                     u"convert + write + sync"_s,
                          value(set.name, kSaveWhole) / value(set.name, kFloorSave), 0, 1.5,
                          u"x"_s});
    m_targets.append({huge.name + u": save of 60 MB, journal on, Ctrl+W until synced / floor's "
                                  u"convert + write + sync"_s,
                      value(huge.name, kSaveWholeJournal) / value(huge.name, kFloorSave), 0, 1.5,
                      u"x"_s, false});
    m_targets.append({huge.name + u": save of 60 MB, journal on, the window's longest stall"_s,
                      value(huge.name, kSaveStall), 0, 16.5, u"ms"_s});
    for (const QString& name : {kLiveCheckClosed, kLiveCheckOpen})
        m_targets.append({huge.name + u": "_s + name, value(huge.name, name), 0, 50, u"ms"_s});
    // Shown only, beside what plain editors spend on a key after a load (3.4 to 6.7 ms).
    m_targets.append({large.name + u": "_s + kFirstKeyAfterLoad,
                      value(large.name, kFirstKeyAfterLoad), 0, 6.7, u"ms"_s, false});
}

void ScaleBenchmark::addGrowthTargets(const QList<DataSet>& series)
{
    m_targets.append(growthTarget(series, kAppend, false));
    // The save as a whole, which grows with the text: the window's share of it, a copy of the
    // text, is a fraction of a millisecond along the series, where a copy held in the processor's
    // cache (1x) and one that is not (8x) differ by more than the size; that share is judged at
    // the two sizes users keep (addSaveTargets).
    for (const QString& name : {kStartup, kLocateLast, kLocateMissing, kSaveWhole, kCheck})
        m_targets.append(growthTarget(series, name, true));
}

// "Linear or better": the cost per unit of size at 8x over that at 1x, from the plain values.
// A fixed cost and a cost that grows slower than the size both make it smaller, so only a cost
// that grows faster than the size can miss the bound; a ratio taken after subtracting a fitted
// fixed cost would divide by the small difference of two noisy numbers. The straight-line fit
// over the whole series is shown beside it, fixed part, part per 1x and how far the points lie
// from the line (root mean square, in per cent of the mean), so that a bent series is seen.
// A step whose cost should not grow at all (`perSize` false) is judged by the fitted line
// instead, at 8x over at 1x: four points weigh less on the noise of a sub-millisecond step than
// two. Its bound is twice the cost at eight times the size: one process's median of such a step
// can stand 0.2 ms off the others' (a line of up to 1.9 at 8x), where a copy of the whole text
// at each step, 0.05-0.1 ms a megabyte, would give about 2 to 3.
ScaleBenchmark::Target ScaleBenchmark::growthTarget(const QList<DataSet>& series,
                                                    const QString& name, bool perSize) const
{
    double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (const DataSet& set : series) {
        const double x = double(set.blocks) / series.first().blocks;
        const double y = value(set.name, name);
        sumX += x;
        sumY += y;
        sumXX += x * x;
        sumXY += x * y;
    }
    const double n = double(series.size());
    const double slope = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
    const double fixed = (sumY - slope * sumX) / n;
    double squares = 0;
    for (const DataSet& set : series) {
        const double x = double(set.blocks) / series.first().blocks;
        const double off = value(set.name, name) - (fixed + slope * x);
        squares += off * off;
    }
    const double residual = sumY > 0 ? 100 * std::sqrt(squares / n) / (sumY / n) : 0;
    const double factor = double(series.last().blocks) / series.first().blocks;
    const QString fit = u"(fit %1 + %2 ms/1x, off %3 %)"_s.arg(fixed, 0, 'f', 2)
                            .arg(slope, 0, 'f', 3)
                            .arg(residual, 0, 'f', 1);
    if (!perSize)
        return {u"growth: %1, 8x / 1x of the fit %2"_s.arg(name, fit),
                (fixed + factor * slope) / (fixed + slope), 0, 2, u"x"_s};
    return {u"growth: %1 per 1x, 8x / 1x %2"_s.arg(name, fit),
            value(series.last().name, name) / factor / value(series.first().name, name), 0, 1.25,
            u"x"_s};
}

void ScaleBenchmark::print(const QList<DataSet>& sets) const
{
    std::printf("\nScale benchmark: medians of %d run(s)%s; word search path: %s\n\n",
                m_options.runs, m_options.smoke ? " (smoke run: timings are not judged)" : "",
                document::wordSearchPath());
    const bool x = !m_options.xDisplay.isEmpty();
    if (x)
        std::printf("A window's row is measured offscreen, then on the X server %s, where it is "
                    "timed to the server's\nreply after the paint; beneath it, what X adds.\n\n",
                    qPrintable(m_options.xDisplay));
    std::printf("%-52s %-4s", "measure", "unit");
    for (const DataSet& set : sets)
        std::printf(" %12s", qPrintable(set.name));
    std::printf("\n");
    const auto row = [&](const char* name, const char* unit, const auto& cell) {
        std::printf("%-52s %-4s", name, unit);
        for (const DataSet& set : sets) {
            if (const std::optional<double> v = cell(set))
                std::printf(" %12.3f", *v);
            else
                std::printf(" %12s", "");
        }
        std::printf("\n");
    };
    for (const Column& column : kColumns) {
        const QByteArray name = column.name.toUtf8();
        row(name.constData(), column.unit, [&](const DataSet& set) -> std::optional<double> {
            return valueOn(set.name, column.name, false).value_or(0);
        });
        if (!x || !column.window)
            continue;
        row("  under X", column.unit,
            [&](const DataSet& set) { return valueOn(set.name, column.name, true); });
        row("  X - offscreen", column.unit, [&](const DataSet& set) -> std::optional<double> {
            const std::optional<double> onX = valueOn(set.name, column.name, true);
            const std::optional<double> offscreen = valueOn(set.name, column.name, false);
            if (!onX || !offscreen)
                return std::nullopt;
            return *onX - *offscreen;
        });
    }
    if (x)
        std::printf("\n%-92s %10s %16s  %-6s %10s %10s  %s\n", "target, judged under X", "value",
                    "limit", "result", "offscreen", "X - offsc.", "offscreen result");
    else
        std::printf("\n%-92s %10s %16s  %s\n", "target", "value", "limit", "result");
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        const Target& target = m_targets[i];
        const QString limit = target.lowest > 0
                                  ? u"%1 .. %2"_s.arg(target.lowest).arg(target.highest)
                                  : u"<= %1"_s.arg(target.highest);
        const char* shown = target.counts ? "" : " (shown only)";
        if (const std::optional<double> offscreen = offscreenValue(i))
            std::printf("%-92s %10.3f %16s  %-6s %10.3f %10.3f  %s%s\n", qPrintable(target.name),
                        target.value, qPrintable(limit + u' ' + target.unit),
                        target.met() ? "pass" : "FAIL", *offscreen, target.value - *offscreen,
                        target.meets(*offscreen) ? "pass" : "FAIL", shown);
        else
            std::printf("%-92s %10.3f %16s  %s%s\n", qPrintable(target.name), target.value,
                        qPrintable(limit + u' ' + target.unit), target.met() ? "pass" : "FAIL",
                        shown);
    }
    std::fflush(stdout);
}

bool ScaleBenchmark::writeCsv() const
{
    QSaveFile file(m_options.csvPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // A window's row measured under X is a "measure-x"; a target's offscreen value and result,
    // where it was judged under X, stand in the last two fields.
    QByteArray csv = "kind,set,name,value,unit,lowest,highest,result,offscreen,offscreen_result\n";
    const auto quoted = [](const QString& text) { return '"' + text.toUtf8() + '"'; };
    for (const Measure& m : m_measures)
        csv += (m.onX ? "measure-x," : "measure,") + quoted(m.set) + ',' + quoted(m.name) + ',' +
               QByteArray::number(m.value, 'f', 4) + ',' + unitOf(m.name) + ",,,,,\n";
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        const Target& t = m_targets[i];
        csv += "target,," + quoted(t.name) + ',' + QByteArray::number(t.value, 'f', 4) + ',' +
               t.unit.toUtf8() + ',' + QByteArray::number(t.lowest) + ',' +
               QByteArray::number(t.highest) + ',' + (t.met() ? "pass" : "fail") + ',';
        if (const std::optional<double> offscreen = offscreenValue(i))
            csv += QByteArray::number(*offscreen, 'f', 4) + ',' +
                   (t.meets(*offscreen) ? "pass" : "fail");
        else
            csv += ',';
        csv += '\n';
    }
    file.write(csv);
    return file.commit();
}

} // namespace bench
