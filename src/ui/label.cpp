/*
 * Stores a new caption before raising changed(); setting an equal caption raises nothing.
 */
#include "ui/label.h"

namespace ui {

Label::Label(const QString& name, const QString& caption, QObject* parent)
    : Control(name, parent), m_caption(caption)
{
}

void Label::setCaption(const QString& caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    emit changed();
}

} // namespace ui
