#pragma once

namespace qtui {

// How every window of the editor is drawn, the same on every platform. The messages point at
// controls by their colours ("イベント（黄色枠）を選択して下さい"), so each control must show the
// colours of the layout in every state it can be in. Called once the application
// exists, before any window is made.
void useWindowStyle();

} // namespace qtui
