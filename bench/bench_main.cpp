// Scale benchmark of the editor: made-up data files at the typical and the large scale and a
// growth series of the database, the editor's real start-up, window and operations on them
// under the offscreen platform and, given an X display, on that X server too, one table of
// medians with every target's ratio.
//
//   bench_editor [--smoke] [--runs N] [--csv FILE] [--work DIR] [--set NAME]...
//                [--x-display :N | --xvfb [--window-manager PROGRAM]]
//   bench_editor generate DIR typical|large|empty|growthN    only write a data set
//   bench_editor startup DIR                                 one start-up (run as a child)
//   bench_editor startup-reader DIR                          the same, a screen reader listening
//   bench_editor floor DIR, operations DIR RUNS              the other children
//   bench_editor long-line DIR RUNS                          keys on a database's long line
//   bench_editor saves DIR RUNS                              Ctrl+W's saves of the database
//   bench_editor check-memory DIR                            what the check of the database holds

#include "check_probe.h"
#include "data_set.h"
#include "scale_benchmark.h"
#include "startup_probe.h"

#include <QApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int usage()
{
    std::fprintf(
        stderr,
        "usage: bench_editor [--smoke] [--runs N] [--csv FILE] [--work DIR] [--set NAME]...\n"
        "                    [--x-display :N | --xvfb [--window-manager PROGRAM]]\n"
        "       bench_editor generate DIR typical|large|empty|growthN\n"
        "       bench_editor startup DIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();

    if ((args.value(0) == u"floor" || args.value(0) == u"floor-utf8") && args.size() == 2)
        return bench::runFloorProbe(args[1], args[0] == u"floor-utf8");
    if ((args.value(0) == u"startup" || args.value(0) == u"startup-reader") && args.size() == 2)
        return bench::runStartupProbe(argc, argv, args[1], args[0] == u"startup-reader");
    if (args.value(0) == u"check-memory" && args.size() == 2) {
        QCoreApplication application(argc, argv);
        return bench::runCheckMemoryProbe(args[1]);
    }
    if (args.value(0) == u"generate" && args.size() == 3) {
        QCoreApplication application(argc, argv);
        const std::optional<bench::DataSet> set = bench::DataSet::named(args[2]);
        return set ? (set->write(args[1]) ? 0 : 1) : usage();
    }

    // A probe draws where the benchmark started it (runChild); by hand, offscreen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (args.value(0) == u"operations" && args.size() == 3) {
        QApplication application(argc, argv);
        return bench::ScaleBenchmark::runOperationsProbe(args[1], args[2].toInt());
    }
    if (args.value(0) == u"long-line" && args.size() == 3) {
        QApplication application(argc, argv);
        return bench::ScaleBenchmark::runLongLineProbe(args[1], args[2].toInt());
    }
    if (args.value(0) == u"saves" && args.size() == 3) {
        QApplication application(argc, argv);
        return bench::ScaleBenchmark::runSavesProbe(args[1], args[2].toInt());
    }
    // The benchmark's own process shows no window: offscreen, whatever DISPLAY says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication application(argc, argv);
    bench::ScaleBenchmark::Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--smoke")
            options.smoke = true;
        else if (args[i] == u"--runs" && i + 1 < args.size())
            options.runs = args[++i].toInt();
        else if (args[i] == u"--csv" && i + 1 < args.size())
            options.csvPath = args[++i];
        else if (args[i] == u"--x-display" && i + 1 < args.size())
            options.xDisplay = args[++i];
        else if (args[i] == u"--xvfb")
            options.startXServer = true;
        else if (args[i] == u"--window-manager" && i + 1 < args.size())
            options.windowManager = args[++i];
        else if (args[i] == u"--work" && i + 1 < args.size())
            options.workDir = args[++i];
        else if (args[i] == u"--set" && i + 1 < args.size() && bench::DataSet::named(args[i + 1]))
            options.sets.append(*bench::DataSet::named(args[++i]));
        else
            return usage();
    }
    return bench::ScaleBenchmark(options).run();
}
