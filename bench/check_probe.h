#pragma once

#include <QString>

namespace bench {

// Runs in the child process: reads special_db.txt and the item files of `dir` as oskel_check
// does, then checks the text once and prints how much memory the check itself took at its
// peak (resident memory above what the process held before it) and the UTF-8 size of the text.
int runCheckMemoryProbe(const QString& dir);

// The same from the parent: the check's peak in MiB, or -1.
double measureCheckMemoryInChild(const QString& dir);

} // namespace bench
