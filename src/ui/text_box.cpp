/*
 * Stores a new text before raising changed(); maxLength is not applied to it.
 */
#include "ui/text_box.h"

namespace ui {

TextBox::TextBox(const QString& name, int maxLength, QObject* parent)
    : Control(name, parent), m_maxLength(maxLength)
{
}

void TextBox::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit changed();
}

} // namespace ui
