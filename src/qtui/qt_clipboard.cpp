/*
 * Passes text to the application-wide clipboard, not the X11 mouse selection.
 */
#include "qtui/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qtui {

void QtClipboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace qtui
