#pragma once

class QObject;

namespace qtui {

// Offers screen readers on Linux a connection of their own to the editor, answered on the
// window thread, beside Qt's answers over the accessibility bus: a reader that takes it
// (AT-SPI's readers do) has each question answered without the bus's two passes through
// another process and Qt's hand-over between its D-Bus thread and the window thread. The
// answers are Qt's own, word for word. Nothing is offered while no screen reader listens, nor
// on Windows, whose readers ask the window directly.
void startDirectAccessibility(QObject* owner);

} // namespace qtui
