#pragma once

#include "app/editor.h"

#include <QDir>
#include <QImage>
#include <QtTest>

// The pickers of the road as the user sees them, Linux against Windows. The Wine stage runs the
// Linux road first with OSKEL_ROAD_PICTURES_OUT naming a folder, where each picker's picture is
// written; the Windows road under Wine then reads them from OSKEL_ROAD_PICTURES_LINUX and
// compares pixel by pixel. Elsewhere nothing is written or compared.
namespace picker_pictures {

// A pixel that differs by no more than this in every channel is the same pixel: Fusion draws
// the same gradients on both, only the glyphs' edges differ between the two font renderers.
constexpr int kChannelTolerance = 40;
// Of a picker's pixels, at least this share must be the same.
constexpr double kSameShare = 0.85;

inline double sameShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 0;
    qsizetype same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            same += std::abs(qRed(p) - qRed(q)) <= kChannelTolerance &&
                    std::abs(qGreen(p) - qGreen(q)) <= kChannelTolerance &&
                    std::abs(qBlue(p) - qBlue(q)) <= kChannelTolerance;
        }
    return double(same) / double(a.width() * a.height());
}

inline void writeOrCompare(app::Editor& editor, const QStringList& pickers)
{
    const QString out = qEnvironmentVariable("OSKEL_ROAD_PICTURES_OUT");
    const QString linux = qEnvironmentVariable("OSKEL_ROAD_PICTURES_LINUX");
    if (out.isEmpty() && linux.isEmpty())
        return;
    for (const QString& name : pickers) {
        QWidget* widget = editor.window().widgetFor(name);
        QVERIFY(widget);
        const QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (!out.isEmpty()) {
            QVERIFY(QDir().mkpath(out));
            QVERIFY(drawn.save(QDir(out).filePath(name + QStringLiteral(".png"))));
            continue;
        }
        const QImage expected(QDir(linux).filePath(name + QStringLiteral(".png")));
        QVERIFY2(!expected.isNull(), qPrintable(QStringLiteral("no Linux picture of ") + name));
        const double share = sameShare(drawn, expected.convertToFormat(QImage::Format_RGB32));
        if (share < kSameShare) {
            drawn.save(QDir(linux).filePath(name + QStringLiteral("-windows.png")));
            QFAIL(qPrintable(QStringLiteral("%1: %2 of its pixels as on Linux (%3x%4 against "
                                            "%5x%6)")
                                 .arg(name)
                                 .arg(share)
                                 .arg(drawn.width())
                                 .arg(drawn.height())
                                 .arg(expected.width())
                                 .arg(expected.height())));
        }
    }
}

} // namespace picker_pictures
