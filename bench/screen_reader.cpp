/*
 * Takes the part of a screen reader inside the benchmark's own process. Once accessibility is on,
 * Qt hands its events to a handler that queries the text behind them, so the work of answering is
 * really done.
 */
#include "screen_reader.h"

#include "support/accessibility_switch.h"

#include <QAccessible>

namespace bench {

namespace {

int heard = 0;

void answer(QAccessibleEvent* event)
{
    QAccessibleInterface* object = event->accessibleInterface();
    QAccessibleTextInterface* text = object ? object->textInterface() : nullptr;
    // Events of objects without a text interface are neither answered nor counted.
    if (!text)
        return;
    // Counts before the type is looked at, so text events the switch leaves unanswered are
    // included.
    ++heard;
    int start = 0;
    int end = 0;
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
        // The line is thrown away; asking for it is the point.
        text->textAtOffset(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(),
                           QAccessible::LineBoundary, &start, &end);
        break;
    case QAccessible::TextSelectionChanged: {
        const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        text->text(selection->selectionStart(), selection->selectionEnd());
        break;
    }
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
        text->characterCount();
        break;
    default:
        break;
    }
}

} // namespace

bool listenAsAScreenReader()
{
    if (!setAccessibilityActive(nullptr, true))
        return false;
    QAccessible::installUpdateHandler(answer);
    return true;
}

int eventsHeard()
{
    return heard;
}

} // namespace bench
