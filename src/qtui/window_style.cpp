#include "qtui/window_style.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace qtui {

void useWindowStyle()
{
    // Fusion draws every control from its palette, in every state: closed and open pickers,
    // enabled or not, the lists' rows, the scroll bars. Windows' own style draws a closed combo
    // box and the scroll bars from the system theme and leaves the palette out, so there the
    // pickers came out white. A proxy style over it would have to draw those controls itself,
    // and a style sheet would hold the colours a second time beside the layout table and send
    // the styled controls down another drawing path. Fusion is part of Qt Widgets (no plugin to
    // ship), and it is what Qt takes on Linux without a desktop theme, so both builds draw the
    // same pixels and a desktop theme on Linux cannot change them either. It leaves the fonts
    // alone: the controls keep the layout's font, the message boxes the system's.
    if (QStyle* fusion = QStyleFactory::create(u"Fusion"_s))
        QApplication::setStyle(fusion);

    // The chosen row of a list stays as plain to see when its window is not the active one:
    // the user looks from the item list to the pickers and back.
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    QApplication::setPalette(palette);
}

} // namespace qtui
