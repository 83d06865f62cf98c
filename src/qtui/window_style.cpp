#include "qtui/window_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

// A control given a colour of the layout's (its palette's button colour set, where the system's
// would be inherited).
bool hasLayoutColours(const QWidget* widget)
{
    return widget && widget->palette().isBrushSet(QPalette::Active, QPalette::Button);
}

// The picker whose open list `view` is: the list stands in a popup frame of the picker's own.
const QComboBox* pickerOf(const QAbstractItemView* view)
{
    const QWidget* frame = view->parentWidget();
    const auto* combo = frame ? qobject_cast<const QComboBox*>(frame->parentWidget()) : nullptr;
    return combo && combo->view() == view ? combo : nullptr;
}

// Fusion, with the pickers in the layout's colours exactly. Fusion shades a closed picker: a
// gradient of its colour, lightened, with its saturation cut by a quarter, so that the design's
// dark red came out as 227,59,59 to 249,76,76 and its light-yellow text read at half the
// contrast the design gives it. Its open list takes the colours of a menu, black on light grey.
class WindowStyle : public QProxyStyle {
public:
    WindowStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_PanelButtonCommand && qobject_cast<const QComboBox*>(widget) &&
            hasLayoutColours(widget)) {
            drawFlatPicker(option, painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void polish(QWidget* widget) override
    {
        QProxyStyle::polish(widget);
        // The open list in the picker's colours, rows and the space around them; its highlight
        // stays the system's, as a menu's does. The picker's palette is set before it is first
        // opened, and never changes after.
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        const QComboBox* combo = view ? pickerOf(view) : nullptr;
        if (!combo || !hasLayoutColours(combo))
            return;
        const QPalette own = combo->palette();
        QPalette palette = view->palette();
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
                palette.setBrush(group, role, own.brush(group, QPalette::Button));
            for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
                palette.setBrush(group, role, own.brush(group, QPalette::ButtonText));
        }
        view->setPalette(palette);
    }
    using QProxyStyle::polish;

private:
    // Fusion's frame around a face of one colour, with no gradient and no inner light line, in
    // every state (pressed, under the mouse, disabled).
    static void drawFlatPicker(const QStyleOption* option, QPainter* painter)
    {
        const bool enabled = option->state & State_Enabled;
        const bool focused =
            (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
        const QColor window = option->palette.window().color();
        QColor outline =
            focused ? option->palette.highlight().color().darker(125) : window.darker(140);
        if (!enabled)
            outline = outline.lighter(115);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->translate(0.5, 0.5);
        painter->setPen(outline);
        painter->setBrush(option->palette.button());
        painter->drawRoundedRect(QRectF(option->rect.adjusted(0, 0, -1, -1)), 2.0, 2.0);
        painter->restore();
    }
};

} // namespace

void useWindowStyle()
{
    // Fusion draws every control from its palette, in every state: closed and open pickers,
    // enabled or not, the lists' rows, the scroll bars. Windows' own style draws a closed combo
    // box and the scroll bars from the system theme and leaves the palette out, so there the
    // pickers came out white. Fusion is part of Qt Widgets (no plugin to ship), and it is what
    // Qt takes on Linux without a desktop theme, so both builds draw the same pixels and a
    // desktop theme on Linux cannot change them either. A style sheet would hold the colours a
    // second time beside the layout table and send the styled controls down another drawing
    // path; the proxy above changes only how a picker's colours are drawn. It leaves the fonts
    // alone: the controls keep the layout's font, the message boxes the system's.
    QApplication::setStyle(new WindowStyle);

    // The chosen row of a list stays as plain to see when its window is not the active one:
    // the user looks from the item list to the pickers and back.
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    QApplication::setPalette(palette);
}

} // namespace qtui
