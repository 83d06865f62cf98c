#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

namespace qtui {

// What a visible control of the window is built as.
enum class WidgetKind {
    Frame,
    Label,
    ListBox,
    DropDown,
    TextBox,
    CheckBox,
    CommandButton,
    RichTextBox,
    TestArea
};

// A colour of the layout: a fixed RGB value, or one of the platform's colours. "System" leaves
// the widget's own colour alone.
struct LayoutColour {
    enum class Source { System, Rgb, Desktop, MenuText };
    Source source = Source::System;
    QRgb rgb = 0;

    bool isSystem() const { return source == Source::System; }
    // The colour shown; only meaningful when not System.
    QColor resolved() const;
};

enum class Alignment { Left, Right, Centre };

// One visible control of the window, as the form designer placed it. Places and sizes are in
// twips; 15 twips are one pixel at 96 dots per inch.
struct LayoutEntry {
    QString name;
    WidgetKind kind = WidgetKind::Label;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    LayoutColour text;
    LayoutColour background;
    double points = 9;
    // Shown only by widgets that are not bound to a control of the form; a bound widget shows
    // what its control holds.
    QString caption;
    Alignment alignment = Alignment::Left;
    bool wrapped = false;
    // Whether the widget opens enabled and shown is no part of the layout: the form's control
    // holds that, and the widget bound to it follows.
};

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidth = 12420 / kTwipsPerPixel;
inline constexpr int kClientHeight = 7500 / kTwipsPerPixel;

// Every visible control of the window: Frame1 first, then the controls inside it as the form
// designer placed them. Frame2 and its controls are form state only and are not listed.
const std::vector<LayoutEntry>& windowLayout();

// The controls the Tab key visits, in its order: the way a user works, from the item list down
// the panel to the commands and the two areas. Qt passes over hidden and disabled ones. List1
// only mirrors the pick and is not among them.
const QStringList& tabOrder();

// The one entry for `name`, or nullptr.
const LayoutEntry* layoutEntry(const QString& name);

// The font every control uses, at `points`: bold "ＭＳ Ｐゴシック", or a Japanese proportional
// gothic face where that one is missing.
QFont layoutFont(double points);

} // namespace qtui
