#include "support/accessibility_switch.h"

#include <QAccessible>
#include <QWidget>

#include <windows.h>

// A screen reader on Windows starts by asking a window for its UI Automation provider; Qt
// switches its accessibility on at that question and keeps it on for the rest of the process,
// as it would for a real one. The test asks the same way; switching off is not possible.
bool setAccessibilityActive(QWidget* window, bool active)
{
    constexpr LPARAM kUiaRootObjectId = -25;
    if (active && window && !QAccessible::isActive())
        SendMessageW(reinterpret_cast<HWND>(window->window()->winId()), WM_GETOBJECT, 0,
                     kUiaRootObjectId);
    return QAccessible::isActive() == active;
}
