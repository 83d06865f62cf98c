#pragma once

class QWidget;

// Switches Qt's accessibility on or off as an assistive technology would, so that
// QAccessible::isActive() holds and the events of a shown `window` reach the update handler a
// test installs. Returns whether the state asked for holds; a platform that cannot be switched
// (see the file of each platform) returns false, and the test says so.
bool setAccessibilityActive(QWidget* window, bool active);
