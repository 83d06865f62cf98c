#include "startup_probe.h"

#include "screen_reader.h"
#include "x_server.h"

#include "app/caption.h"
#include "app/editor.h"
#include "data/cp932.h"
#include "data/data_file.h"
#include "qtui/japanese_translations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <Qsci/qsciscintilla.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// Notes the first paint of a widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter runs before the widget handles the event; returning false lets the painting
        // go ahead.
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

} // namespace

namespace {

// A line of /proc/self/status in kilobytes ("VmHWM:"), or -1.
long statusKilobytes(QByteArrayView field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   51200 kB" loses its field name, is trimmed to "51200 kB" and gives
    // 51200.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

long peakResidentKilobytes()
{
    return statusKilobytes("VmHWM:");
}

long residentKilobytes()
{
    return statusKilobytes("VmRSS:");
}

int runStartupProbe(int argc, char** argv, const QString& dir, bool screenReader)
{
    QElapsedTimer timer;
    timer.start();
    app::setUpProcess();
    QApplication application(argc, argv);
    qtui::installJapaneseTranslations(application);
    if (screenReader && !listenAsAScreenReader()) {
        std::printf("failed: no accessibility\n");
        return 1;
    }

    // The steps of the program's own start-up, less the hand-over to a running copy, which
    // reads nothing and ends the program when it applies.
    app::Editor editor(dir);
    editor.form().setCaption(app::composedCaption());
    if (const auto failure = editor.load()) {
        std::printf("failed %d\n", int(failure->code));
        return 1;
    }
    // The original area is painted last and costs the most; once it is painted the window is
    // on the screen.
    PaintWatch watch(editor.window().originalAreaWidget()->viewport());
    editor.window().show();
    QElapsedTimer bound;
    bound.start();
    while (!watch.painted && bound.elapsed() < 30000)
        application.processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (!watch.painted) {
        std::printf("failed: no paint\n");
        return 1;
    }
    // Under X the window is up once the server has drawn what the paint flushed to it; the
    // paint itself came after the window manager had mapped the window and the server exposed it.
    waitForXServer();
    const double milliseconds = double(timer.nsecsElapsed()) / 1e6;
    std::printf("startup %.3f %ld\n", milliseconds, peakResidentKilobytes());
    std::fflush(stdout);
    return 0;
}

int runFloorProbe(const QString& dir, bool utf8)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype converted = 0;
    for (QLatin1StringView name :
         {data::kScriptDatabaseFile, data::kSkillTableFile, data::kConsumeItemFile,
          data::kDropItemFile, data::kEquipItemFile}) {
        QByteArray bytes;
        // A result that tests true is a failure: the probe then ends without printing a line.
        if (data::readDataFile(dir, name, bytes))
            return 1;
        if (name == data::kScriptDatabaseFile && utf8) {
            QByteArray text;
            data::decodeCp932ToUtf8(bytes, text);
            converted += text.size();
        } else if (name == data::kScriptDatabaseFile) {
            converted += data::decodeCp932(bytes).size();
        } else {
            converted += data::decodeCp932ForDisplay(bytes).size();
        }
    }
    // The total mixes UTF-8 bytes or UTF-16 units of the database with UTF-16 units of the other
    // files, so it is no file size.
    std::printf("floor %.3f %lld\n", double(timer.nsecsElapsed()) / 1e6, qlonglong(converted));
    return 0;
}

QList<QByteArray> runChild(const QStringList& arguments, const QString& xDisplay)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, xDisplay.isEmpty() ? u"offscreen"_s : u"xcb"_s);
    if (!xDisplay.isEmpty())
        environment.insert(u"DISPLAY"_s, xDisplay);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // The operations on the large scale wait for the check as you type between their steps:
    // on two busy cores, some minutes.
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return {};
    return child.readAllStandardOutput().trimmed().split('\n');
}

double measureCheckCommand(const QString& dir, const QStringList& options)
{
    QProcess child;
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    child.start(QStringLiteral(OSKEL_CHECK_PROGRAM), options + QStringList{dir});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() > 1)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

double measureFloorInChild(const QString& dir, bool utf8)
{
    const QList<QByteArray> words =
        runChild({utf8 ? u"floor-utf8"_s : u"floor"_s, dir}).value(0).split(' ');
    // "floor 12.500 90000" gives 12.5. A failed child leaves an empty list, value(0) makes that an
    // empty line, and the word count turns it into -1.
    return words.size() == 3 && words[0] == "floor" ? words[1].toDouble() : -1;
}

StartupCost measureStartup(const QString& dir, bool screenReader, const QString& xDisplay)
{
    const QList<QByteArray> words =
        runChild({screenReader ? u"startup-reader"_s : u"startup"_s, dir}, xDisplay)
            .value(0)
            .split(' ');
    if (words.size() != 3 || words[0] != "startup")
        return {};
    return {words[1].toDouble(), words[2].toLong()};
}

} // namespace bench
