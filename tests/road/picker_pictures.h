#pragma once

#include "app/editor.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QtTest>

// The pickers of the road as the user sees them, Linux against Windows. The Wine stage runs the
// Linux road first with OSKEL_ROAD_PICTURES_OUT naming a folder, where each picker's picture is
// written; the Windows road under Wine then reads them from OSKEL_ROAD_PICTURES_LINUX and
// compares them pixel by pixel. Elsewhere nothing is written or compared.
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

inline void writeOrCompare(app::Editor& editor, const std::vector<Picker>& pickers)
{
    const QString out = qEnvironmentVariable("OSKEL_ROAD_PICTURES_OUT");
    const QString linux = qEnvironmentVariable("OSKEL_ROAD_PICTURES_LINUX");
    if (out.isEmpty() && linux.isEmpty())
        return;
    QStringList failures;
    for (const Picker& picker : pickers) {
        QWidget* widget = editor.window().widgetFor(picker.name);
        QVERIFY(widget);
        const QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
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
