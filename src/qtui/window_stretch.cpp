/*
 * Holds the table of controls that follow a growing window and computes a control's rectangle from
 * its designed one. Width and height are handled independently, and the designed rectangle is left
 * unchanged.
 */
#include "qtui/window_stretch.h"

using namespace Qt::StringLiterals;

namespace qtui {

const std::vector<Stretch>& windowStretch()
{
    static const std::vector<Stretch> table{
        {.name = u"Frame1"_s, .growWidth = true, .growHeight = true},
        {.name = u"Label1(2)"_s, .growWidth = true},
        {.name = u"RichTextBox1"_s, .growWidth = true, .growHeight = true},
        {.name = u"Label1(3)"_s, .growWidth = true, .moveDown = true},
        {.name = u"Text1TEST"_s, .growWidth = true, .moveDown = true},
        {.name = u"Label3"_s, .moveRight = true},
    };
    return table;
}

QRect stretched(const QRect& designed, const Stretch& stretch, QSize extra)
{
    QRect rect = designed;
    // Moving wins over growing: with 40 extra pixels, a control 100 wide either shifts by 40 or
    // becomes 140 wide.
    if (stretch.moveRight)
        rect.translate(extra.width(), 0);
    else if (stretch.growWidth)
        rect.setWidth(rect.width() + extra.width());
    if (stretch.moveDown)
        rect.translate(0, extra.height());
    else if (stretch.growHeight)
        rect.setHeight(rect.height() + extra.height());
    return rect;
}

} // namespace qtui
