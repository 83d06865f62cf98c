#pragma once

#include <QRect>

#include <initializer_list>
#include <optional>

class QsciScintilla;
class QWidget;

namespace qtui {

// Where a window whose frame is `size` stands on `screen` beside `avoid`, never over it: to its
// right, its left, below or above it, the first side with room, lined up with its top (or left)
// edge as far as the screen allows. Where a side has room for `least` but not for `size`, the
// window is made as large as the room. None when no side has room even for `least`.
std::optional<QRect> besideRect(const QRect& avoid, QSize size, QSize least, const QRect& screen);

// The selection of `editor` on the screen, across the view's width where it spans lines; empty
// when it is out of view.
QRect selectionOnScreen(const QsciScintilla* editor);

// A widget's rectangle on the screen.
QRect onScreen(const QWidget* widget);

// The lines `match` stands on, across the whole of `area`: a dialog beside a word but over its
// line would still hide what stands around it.
QRect matchLines(const QRect& area, const QRect& match);

// Moves the shown top-level `dialog` beside the first of `avoid` (rectangles on the screen)
// that its screen has room beside; where none has, it stays where it is. `least`: how small its
// client may be made, for one that can be resized.
void placeBeside(QWidget* dialog, std::initializer_list<QRect> avoid, QSize least = {});

// Moves the shown `dialog` out of the way of `match`, beside `area` or the match's lines, when
// it stands over it.
void keepClearOf(QWidget* dialog, const QRect& area, const QRect& match);

} // namespace qtui
