#pragma once

#include "data_set.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {
class Editor;
} // namespace app
namespace ui {
class OriginalArea;
} // namespace ui

namespace bench {

// The whole benchmark: generates each data set, measures the floor and every step of the
// editor on it, and prints one table of medians with the ratios and targets beside them.
class ScaleBenchmark {
public:
    struct Options {
        // One repetition on the typical scale only: keeps the program working in CI.
        bool smoke = false;
        int runs = 15;
        QString csvPath;
        QString workDir;
        // Only these (and the nearly empty folder), for profiling one scale; all when empty.
        QList<DataSet> sets;
        // An X server (":N") on which the window rows are measured once more: those figures
        // are the ones the targets judge, the offscreen ones stand beside them.
        QString xDisplay;
        // Or a private one that the benchmark starts and ends (XSession), with this window
        // manager on it when one is named.
        bool startXServer = false;
        QString windowManager;
    };

    explicit ScaleBenchmark(Options options);

    // Returns the exit status: 0 when everything ran (and, in a full run, every target was
    // met), 1 when a target was missed, 2 when a step could not run.
    int run();

    // In a child process: the in-process floor and the editor's operations on the data in
    // `dir`, printed one measure a line for the parent.
    static int runOperationsProbe(const QString& dir, int runs);
    // In a child process: a keystroke and Ctrl+End on the data in `dir`, whose database ends in
    // a very long line.
    static int runLongLineProbe(const QString& dir, int runs);
    // In a child process: Ctrl+W's saves of the (60 MB) database in `dir`, without and with
    // the journal.
    static int runSavesProbe(const QString& dir, int runs);

private:
    struct Measure {
        QString set;
        QString name;
        double value = 0;
        bool onX = false;
    };
    struct Target {
        QString name;
        double value = 0;
        double lowest = 0; // 0: no lower bound
        double highest = 0;
        QString unit;
        bool counts = true; // missed targets of the typical scale are shown, not counted
        bool met() const { return meets(value); }
        bool meets(double v) const { return v <= highest && (lowest == 0 || v >= lowest); }
    };

    Target growthTarget(const QList<DataSet>& series, const QString& name, bool perSize) const;
    QString folderOf(const DataSet& set) const;
    bool measureSaves(const DataSet& set);
    bool measureSavesInWindow(const DataSet& set, const QString& dir, int runs);
    bool measureSavesWithJournal(const DataSet& set, const QString& dir, app::Editor& editor,
                                 int runs);
    bool measureLongLines(const QList<DataSet>& sets);
    // The platforms a window row is measured on: offscreen (an empty display), then the X
    // server's, when there is one.
    QStringList displays() const;
    void addAllTargets(const QList<DataSet>& scales, const DataSet& empty,
                       const QList<DataSet>& growth, const std::optional<DataSet>& huge,
                       const QList<DataSet>& longLines);
    bool measureLongLineKeys(const DataSet& set, const QString& dir);
    void addLongLineTargets(const DataSet& longLine, const DataSet& oneLine);
    void addSaveTargets(const DataSet& large, const DataSet& huge);
    void addCheckCommandTarget(const DataSet& set, const DataSet& empty, bool counts);
    // oskel_check --lsp on the database of `dir` (language_server_probe.cpp).
    bool measureLanguageServer(const DataSet& set, const QString& dir, int changes);
    // The time of a change at `changed` (counted only for the large set), and the memory at
    // `huge` when given.
    void addLanguageServerTargets(const DataSet& changed, const DataSet* huge);
    bool measureSets(const QList<DataSet>& sets);
    bool measureFloor(const DataSet& set, const QString& dir);
    bool measureOperations(const DataSet& set, const QString& dir);
    bool measureKeys(const DataSet& set, ui::OriginalArea& area, int runs);
    bool measureLiveCheck(const DataSet& set, app::Editor& editor, int runs);
    bool measureSearch(const DataSet& set, ui::OriginalArea& area, const QString& lastHeader);
    bool measureJournal(const DataSet& set, const QString& dir, app::Editor& editor,
                        const QString& block);
    void add(const DataSet& set, const QString& name, QList<double> samples, bool onX = false);
    void printMeasures() const;
    // The measures a child process started with `arguments` printed, as those of `set`; from a
    // child on an X server (`xDisplay`), only the window's rows.
    bool addChildMeasures(const DataSet& set, const QStringList& arguments,
                          const QString& xDisplay = QString());
    // X's figure of a window row while targets are judged on X's (m_judgeOnX), else offscreen.
    double value(const QString& set, const QString& name) const;
    std::optional<double> valueOn(const QString& set, const QString& name, bool onX) const;
    std::optional<double> offscreenValue(qsizetype target) const;
    void addTargets(const DataSet& scale, const DataSet& empty, bool counts);
    void addGrowthTargets(const QList<DataSet>& series);
    void print(const QList<DataSet>& sets) const;
    bool writeCsv() const;

    Options m_options;
    QList<Measure> m_measures;
    QList<Target> m_targets;
    // Where the targets are judged on X's figures (m_judgeOnX), each one's value on the
    // offscreen figures, at the same index.
    QList<double> m_offscreenValues;
    bool m_judgeOnX = false;
};

} // namespace bench
