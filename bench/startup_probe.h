#pragma once

#include <QString>

namespace bench {

// What one start-up cost, measured inside a fresh process.
struct StartupCost {
    double milliseconds = -1;
    long peakKilobytes = -1;
    bool isValid() const { return milliseconds >= 0; }
};

// Runs in the child process: from entering start-up (before the application object exists) to
// the window shown and its first paint done, on the data in `dir`; prints the result on one
// line for the parent. Returns the exit status.
int runStartupProbe(int argc, char** argv, const QString& dir);

// Starts this very program as a child on `dir` and reads what its probe printed.
StartupCost measureStartup(const QString& dir);

// The most memory the calling process has held at once (VmHWM).
long peakResidentKilobytes();

} // namespace bench
