#pragma once

#include <functional>

namespace ui {
class MessageBoxes;
class OriginalArea;
} // namespace ui

namespace app {

// Closing the window: with unsaved changes in the original area, asks "終了確認" whether to
// save first (Yes saves through `save` and closes only if that worked, No closes without
// saving, Cancel keeps the window). Returns whether the window may close.
bool confirmClose(const ui::OriginalArea& area, ui::MessageBoxes& messages,
                  const std::function<bool()>& save);

} // namespace app
