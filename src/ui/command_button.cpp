/*
 * Sets a button's caption at construction, leaving name and parent to Control.
 */
#include "ui/command_button.h"

namespace ui {

CommandButton::CommandButton(const QString& name, const QString& caption, QObject* parent)
    : Control(name, parent), m_caption(caption)
{
}

} // namespace ui
