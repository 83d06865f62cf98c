#pragma once

#include <QRect>
#include <QString>

#include <vector>

namespace qtui {

// How a control follows a window grown beyond the form's size: which of its edges take the
// extra width and height. Every control not listed stays where the form puts it.
struct Stretch {
    QString name;
    bool moveRight = false;  // its left edge moves by the extra width
    bool growWidth = false;  // its right edge does
    bool moveDown = false;   // its top edge moves by the extra height
    bool growHeight = false; // its bottom edge does
};

// The original area, the test area and their headings take the extra width, the original
// area the extra height; the note at the right edge keeps to it.
const std::vector<Stretch>& windowStretch();

// Where a control designed at `designed` stands with `extra` pixels beyond the form's size.
QRect stretched(const QRect& designed, const Stretch& stretch, QSize extra);

} // namespace qtui
