#pragma once

#include <QString>

namespace app {

// What the tests of the real program watch from outside: with OSKEL_EDITOR_TRACE set in the
// environment, the program writes one line on its standard output when its window is shown
// ("shown"), each time it comes forward for another copy ("forward"), and when it shows the
// start-up error dialog ("dialog", the title and the prompt's lines, split by " / "), each
// message box as it appears ("box", the same way), and what
// became of the recovery journal ("journal ...", see journal.cpp). Without
// the variable nothing is written. Writing a line is all it does: no decision depends on it.
void traceLine(const QString& line);

} // namespace app
