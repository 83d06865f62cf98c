#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace bench {

// What one start-up cost, measured inside a fresh process.
struct StartupCost {
    double milliseconds = -1;
    long peakKilobytes = -1;
    bool isValid() const { return milliseconds >= 0; }
};

// Runs in the child process: from entering start-up (before the application object exists) to
// the window shown and its first paint done (under X, to the paint the X server has drawn), on
// the data in `dir`; prints the result on one line for the parent. With `screenReader`, a screen
// reader listens from the start (see screen_reader.h). Returns the exit status.
int runStartupProbe(int argc, char** argv, const QString& dir, bool screenReader);

// Runs in the child process: the floor, from the start of the process: read the five files
// and convert them from code page 932 with the data layer (the database into UTF-8, as the
// original area holds it, `utf8`; or into a QString) and nothing else. Prints the result.
int runFloorProbe(const QString& dir, bool utf8);

// Starts this very program as a child with `arguments` under the offscreen platform, or on the
// X server of `xDisplay` (":N") when one is given; the lines it printed, or none when it failed.
QList<QByteArray> runChild(const QStringList& arguments, const QString& xDisplay = QString());

// Starts this very program as a child on `dir` and reads what its probe printed.
StartupCost measureStartup(const QString& dir, bool screenReader = false,
                           const QString& xDisplay = QString());
// The same for the floor probe; milliseconds, or -1.
double measureFloorInChild(const QString& dir, bool utf8);

// Milliseconds of one whole run of oskel_check on `dir` (with `options` before it), from its
// start to its end, its output thrown away; -1 when it could not run or could not read the files.
double measureCheckCommand(const QString& dir, const QStringList& options = {});

// The most memory the calling process has held at once (VmHWM), and what it holds now (VmRSS).
long peakResidentKilobytes();
long residentKilobytes();

} // namespace bench
