/*
 * Both setters ignore a value already held and store a new one before raising changed(), so
 * handlers read the new state.
 */
#include "ui/control.h"

namespace ui {

Control::Control(const QString& name, QObject* parent) : QObject(parent), m_name(name)
{
    setObjectName(name);
}

void Control::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit changed();
}

void Control::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

} // namespace ui
