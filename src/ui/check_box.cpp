/*
 * Stores a caption and a tick; setting an equal value emits nothing, and listeners to changed see
 * the new value.
 */
#include "ui/check_box.h"

namespace ui {

CheckBox::CheckBox(const QString& name, QObject* parent) : Control(name, parent) {}

void CheckBox::setCaption(const QString& caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    emit changed();
}

void CheckBox::setTicked(bool ticked)
{
    if (m_ticked == ticked)
        return;
    m_ticked = ticked;
    emit changed();
}

} // namespace ui
