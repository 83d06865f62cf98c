/*
 * Moves dialogs off the text or area the user is working with. keepClearOf acts only on an overlap
 * and hands placeBeside the rectangles to avoid; placeBeside tries them in order through
 * besideRect, and putAt carries out the first place found. Rectangles are in screen coordinates
 * and besideRect works in whole frames, so client sizes are converted by the frame's margins,
 * which are known only once the dialog is shown.
 */
#include "qtui/dialog_places.h"

#include <QScreen>
#include <QWidget>
#include <Qsci/qsciscintilla.h>

namespace qtui {

namespace {

using Sci = QsciScintillaBase;

// The frame of `dialog` moved to `frame`, its client resized to fit.
void putAt(QWidget* dialog, const QRect& frame)
{
    // resize() takes the client's size but move() the frame's corner, so the margins come off the
    // size alone.
    const QSize margins = dialog->frameGeometry().size() - dialog->geometry().size();
    if (frame.size() != dialog->frameGeometry().size())
        dialog->resize(frame.size() - margins);
    dialog->move(frame.topLeft());
}

QRect screenOf(const QWidget* dialog)
{
    const QScreen* screen = dialog->screen();
    // With no screen the empty rectangle leaves no side any room, and the dialog stays where it
    // is.
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

std::optional<QRect> besideRect(const QRect& avoid, QSize size, QSize least, const QRect& screen)
{
    // An empty `least` means the window may not shrink.
    least = least.isEmpty() ? size : least.boundedTo(size);
    // QRect's right() is its last column: for `avoid` at 100 and 200 wide it is 299, so the room
    // starts at 300.
    const QRect right(QPoint(avoid.right() + 1, screen.top()), screen.bottomRight());
    const QRect left(screen.topLeft(), QPoint(avoid.left() - 1, screen.bottom()));
    const QRect below(QPoint(screen.left(), avoid.bottom() + 1), screen.bottomRight());
    const QRect above(screen.topLeft(), QPoint(screen.right(), avoid.top() - 1));
    const struct {
        QRect room;
        bool across; // the window goes to the right or left of `avoid`, else below or above
        bool after;  // to the right or below
    } sides[] = {
        {right, true, true}, {left, true, false}, {below, false, true}, {above, false, false}};
    for (const auto& side : sides) {
        const QRect room = side.room.intersected(screen);
        if (room.width() < least.width() || room.height() < least.height())
            continue;
        // Never larger than the room, which keeps the limits given to qBound in order.
        const QSize fit = size.boundedTo(room.size());
        // Lined up with the edge of `avoid`, pushed back onto the screen where it would leave it.
        const int x = side.across
                          ? (side.after ? room.left() : room.right() + 1 - fit.width())
                          : qBound(room.left(), avoid.left(), room.right() + 1 - fit.width());
        // In rows 0 to 999, a window 300 high beside an `avoid` whose top is 800 goes to 700 and
        // ends at 999.
        const int y = side.across
                          ? qBound(room.top(), avoid.top(), room.bottom() + 1 - fit.height())
                          : (side.after ? room.top() : room.bottom() + 1 - fit.height());
        return QRect(QPoint(x, y), fit);
    }
    return std::nullopt;
}

QRect selectionOnScreen(const QsciScintilla* editor)
{
    auto* scintilla = const_cast<QsciScintilla*>(editor);
    const long start = scintilla->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long end = scintilla->SendScintilla(Sci::SCI_GETSELECTIONEND);
    const auto point = [scintilla](long position) {
        return QPoint(int(scintilla->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position)),
                      int(scintilla->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position)));
    };
    const int height = int(scintilla->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL));
    const QPoint from = point(start);
    const QPoint to = point(end);
    const QWidget* view = editor->viewport();
    // Rows are compared, not lines, so a selection over a wrapped line takes the full width too.
    // The end lies just past the last character, hence the 1 taken off; qMax keeps a bare caret
    // one pixel wide.
    QRect shown = from.y() == to.y()
                      ? QRect(from, QPoint(qMax(from.x(), to.x() - 1), from.y() + height - 1))
                      : QRect(QPoint(0, from.y()), QPoint(view->width() - 1, to.y() + height - 1));
    shown = shown.intersected(view->rect());
    return shown.isEmpty() ? QRect() : shown.translated(view->mapToGlobal(QPoint(0, 0)));
}

QRect onScreen(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QRect matchLines(const QRect& area, const QRect& match)
{
    return match.isEmpty() ? QRect()
                           : QRect(area.left(), match.top(), area.width(), match.height());
}

void placeBeside(QWidget* dialog, std::initializer_list<QRect> avoid, QSize least)
{
    const QRect screen = screenOf(dialog);
    const QSize size = dialog->frameGeometry().size();
    // `least` comes as a client size.
    least = least.isEmpty() ? size : least + (size - dialog->geometry().size());
    for (const QRect& rect : avoid) {
        if (rect.isEmpty())
            continue;
        if (const std::optional<QRect> place = besideRect(rect, size, least, screen)) {
            putAt(dialog, *place);
            return;
        }
    }
}

void keepClearOf(QWidget* dialog, const QRect& area, const QRect& match)
{
    if (!match.isEmpty() && dialog->frameGeometry().intersects(match))
        placeBeside(dialog, {area, matchLines(area, match)});
}

} // namespace qtui
