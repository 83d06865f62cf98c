#pragma once

namespace bench {

// Switches Qt's accessibility on and answers its events as a screen reader does: on a caret
// move it reads the line the caret is on, on a selection the selected text, on a change the
// text's length. Returns false when the platform would not switch on.
bool listenAsAScreenReader();

// Events heard since listening began.
int eventsHeard();

} // namespace bench
