#include "support/accessibility_switch.h"

#include <QAccessible>

// Qt keeps whether an assistive technology listens in its platform's QPlatformAccessibility,
// which the platform switches on when one connects (AT-SPI on X11). Qt's own accessibility tests
// switch it through its private headers, which Debian's Qt packages do not ship, so the two
// entry points they use are declared here as Qt exports them. The offscreen platform the tests
// run on keeps QPlatformIntegration's own QPlatformAccessibility, which is what the base
// function hands out; on a platform with an accessibility of its own, the switch has no effect
// and the function says so.
QT_BEGIN_NAMESPACE
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    QPlatformAccessibility* accessibility() const;
};
class QGuiApplicationPrivate {
public:
    static QPlatformIntegration* platform_integration;
};
QT_END_NAMESPACE

bool setAccessibilityActive(QWidget*, bool active)
{
    if (QPlatformIntegration* integration = QGuiApplicationPrivate::platform_integration)
        if (QPlatformAccessibility* accessibility = integration->accessibility())
            accessibility->setActive(active);
    return QAccessible::isActive() == active;
}
