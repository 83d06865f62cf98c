#include "qtui/direct_accessibility.h"

namespace qtui {

// Windows' screen readers ask the window itself (UI Automation): there is no bus to go around.
void startDirectAccessibility(QObject*) {}

} // namespace qtui
