#pragma once

#include "app/editor.h"

#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QStyleOptionComboBox>
#include <QtTest>

#include <algorithm>
#include <cmath>

// The pickers of the road as the user sees them: on every platform against the design's colours,
// and Linux against Windows. The Wine stage runs the Linux road first with
// OSKEL_ROAD_PICTURES_OUT naming a folder, where each picker's picture is written; the Windows
// road under Wine then reads them from OSKEL_ROAD_PICTURES_LINUX and compares them pixel by
// pixel. Elsewhere no picture is written or compared.
namespace picker_pictures {

struct Picker {
    QString name;
    QColor background;
    QColor text;
};

// A pixel that differs by no more than this in every channel is the same pixel.
constexpr int kChannelTolerance = 40;
// Of the pixels that are not text on either side, at least this share must be the same.
constexpr double kSameShare = 0.95;
// The text in its colour: at least this share of Linux's text pixels on Windows too.
constexpr double kTextShare = 0.5;

inline int distance(QRgb a, QColor b)
{
    const int red = qRed(a) - b.red();
    const int green = qGreen(a) - b.green();
    const int blue = qBlue(a) - b.blue();
    return red * red + green * green + blue * blue;
}

inline bool isText(QRgb pixel, const Picker& picker)
{
    return distance(pixel, picker.text) < distance(pixel, picker.background);
}

inline bool same(QRgb p, QRgb q)
{
    return std::abs(qRed(p) - qRed(q)) <= kChannelTolerance &&
           std::abs(qGreen(p) - qGreen(q)) <= kChannelTolerance &&
           std::abs(qBlue(p) - qBlue(q)) <= kChannelTolerance;
}

// Empty when `drawn` looks as `linux` does: the glyphs and their edges are left out of the
// pixel-by-pixel comparison, since the two platforms lay out and smooth a font each in their
// own way, but there must be about as much text in its colour.
inline QString difference(const QImage& drawn, const QImage& linux, const Picker& picker)
{
    if (drawn.size() != linux.size())
        return QStringLiteral("%1x%2 against %3x%4")
            .arg(drawn.width())
            .arg(drawn.height())
            .arg(linux.width())
            .arg(linux.height());
    // A glyph's smoothed edge is neither text nor field: a pixel next to text on either side
    // is left out too.
    const auto nearText = [&picker](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint at(x + dx, y + dy);
                if (image.rect().contains(at) && isText(image.pixel(at), picker))
                    return true;
            }
        return false;
    };
    qsizetype compared = 0, matching = 0, textHere = 0, textThere = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            textHere += isText(drawn.pixel(x, y), picker);
            textThere += isText(linux.pixel(x, y), picker);
            if (nearText(drawn, x, y) || nearText(linux, x, y))
                continue;
            ++compared;
            matching += same(drawn.pixel(x, y), linux.pixel(x, y));
        }
    const double share = compared ? double(matching) / double(compared) : 0;
    if (share < kSameShare)
        return QStringLiteral("%1 of the pixels around the text as on Linux").arg(share);
    if (double(textHere) < kTextShare * double(textThere))
        return QStringLiteral("%1 pixels of text against %2 on Linux").arg(textHere).arg(textThere);
    return {};
}

// Whether `pixel` is the design's background, its text, or the two smoothed into each other at
// a glyph's edge: one share of the text in every channel, blended as Linux blends (in the
// screen's values) or as Windows does (in light, a gamma of 2.2), within a rounding step or two.
// A shade of the style's is no such blend: Fusion's lightened red, 250,92,92, would be nine
// tenths of the yellow text in red and a third of it in green.
inline bool ofTheDesign(QRgb pixel, const Picker& picker)
{
    const int from[3] = {picker.background.red(), picker.background.green(),
                         picker.background.blue()};
    const int to[3] = {picker.text.red(), picker.text.green(), picker.text.blue()};
    const int value[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    for (const double gamma : {1.0, 2.2}) {
        const auto light = [gamma](int v) { return std::pow(v / 255.0, gamma); };
        double share = 0;
        double weight = 0;
        for (int i = 0; i < 3; ++i) {
            const double span = light(to[i]) - light(from[i]);
            share += (light(value[i]) - light(from[i])) * span;
            weight += span * span;
        }
        share = std::clamp(share / weight, 0.0, 1.0);
        bool fits = true;
        for (int i = 0; i < 3 && fits; ++i) {
            const double blended = (1 - share) * light(from[i]) + share * light(to[i]);
            fits = std::abs(255.0 * std::pow(blended, 1 / gamma) - value[i]) <= 8;
        }
        if (fits)
            return true;
    }
    return false;
}

// Empty when every pixel of the picker's face (inside its frame, left of its arrow) is of the
// design's pair of colours: both platforms could shade a picker alike, which the comparison of
// the two would never see.
inline QString offTheDesign(const QImage& drawn, const QComboBox& combo, const Picker& picker)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.frame = true;
    option.subControls = QStyle::SC_All;
    QRect face = drawn.rect().adjusted(2, 2, -2, -2);
    face.setRight(
        combo.style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo)
            .left() -
        1);
    qsizetype off = 0;
    QRgb first = 0;
    for (int y = face.top(); y <= face.bottom(); ++y)
        for (int x = face.left(); x <= face.right(); ++x)
            if (!ofTheDesign(drawn.pixel(x, y), picker) && off++ == 0)
                first = drawn.pixel(x, y);
    if (off == 0)
        return {};
    return QStringLiteral("%1 of %2 pixels of the face not of RGB(%3,%4,%5) and its text, as "
                          "RGB(%6,%7,%8)")
        .arg(off)
        .arg(face.width() * face.height())
        .arg(picker.background.red())
        .arg(picker.background.green())
        .arg(picker.background.blue())
        .arg(qRed(first))
        .arg(qGreen(first))
        .arg(qBlue(first));
}

inline void writeOrCompare(app::Editor& editor, const std::vector<Picker>& pickers)
{
    const QString out = qEnvironmentVariable("OSKEL_ROAD_PICTURES_OUT");
    const QString linux = qEnvironmentVariable("OSKEL_ROAD_PICTURES_LINUX");
    QStringList failures;
    for (const Picker& picker : pickers) {
        auto* widget = qobject_cast<QComboBox*>(editor.window().widgetFor(picker.name));
        QVERIFY(widget);
        const QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (const QString off = offTheDesign(drawn, *widget, picker); !off.isEmpty())
            failures << picker.name + QStringLiteral(": ") + off;
        if (out.isEmpty() && linux.isEmpty())
            continue;
        const QString file = picker.name + QStringLiteral(".png");
        if (!out.isEmpty()) {
            QVERIFY(QDir().mkpath(out));
            QVERIFY(drawn.save(QDir(out).filePath(file)));
            continue;
        }
        const QImage expected(QDir(linux).filePath(file));
        QVERIFY2(!expected.isNull(), qPrintable(QStringLiteral("no Linux picture ") + file));
        // Beside the Linux one, for whoever looks into a failure.
        drawn.save(QDir(linux).filePath(picker.name + QStringLiteral("-windows.png")));
        const QString different =
            difference(drawn, expected.convertToFormat(QImage::Format_RGB32), picker);
        if (!different.isEmpty())
            failures << picker.name + QStringLiteral(": ") + different;
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
}

} // namespace picker_pictures
