/*
 * Keeps the window's view choices, placement and recent folders in one INI file, and works out
 * where a window can stand on the present screens. Getters supply a default when a key is absent,
 * and setters write through to disk at once. keep() and restore() are a pair: what one stores as
 * position and size the other must read the same way.
 */
#include "qtui/window_settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

// A renamed key leaves the value stored under the old one unread, so its default applies again.
const QString kLineNumbers = u"view/lineNumbers"_s;
const QString kStatusLine = u"view/statusLine"_s;
const QString kLiveCheck = u"view/checkAsTyped"_s;
const QString kColours = u"view/colours"_s;
const QString kGeometry = u"window/geometry"_s;
const QString kMaximised = u"window/maximised"_s;
const QString kRecentFoldersKey = u"file/recentFolders"_s;

// Whether enough of the title bar's strip lies on a screen to take hold of the window there.
bool reachable(const QRect& frame)
{
    // The strip is taken as 32 high and must show at least 64 by 16 on a single screen. A frame at
    // y = -20 on a screen starting at 0 shows only 12 rows of it, so it does not count as
    // reachable.
    const QRect titleStrip(frame.topLeft(), QSize(frame.width(), 32));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect on = screen->availableGeometry().intersected(titleStrip);
        if (on.width() >= 64 && on.height() >= 16)
            return true;
    }
    return false;
}

} // namespace

// The temporary QSettings only yields the path of the user's file. Opening that by name reads this
// one file, without Qt's fallback to system-wide settings.
WindowSettings::WindowSettings(const QString& file)
    : m_settings(file.isEmpty() ? QSettings(QSettings::IniFormat, QSettings::UserScope,
                                            u"oskel-editor"_s, u"oskel-editor"_s)
                                      .fileName()
                                : file,
                 QSettings::IniFormat)
{
}

bool WindowSettings::lineNumbers() const
{
    return m_settings.value(kLineNumbers, false).toBool();
}

void WindowSettings::setLineNumbers(bool shown)
{
    m_settings.setValue(kLineNumbers, shown);
    m_settings.sync();
}

bool WindowSettings::statusLine() const
{
    return m_settings.value(kStatusLine, true).toBool();
}

void WindowSettings::setStatusLine(bool shown)
{
    m_settings.setValue(kStatusLine, shown);
    m_settings.sync();
}

bool WindowSettings::liveCheck() const
{
    return m_settings.value(kLiveCheck, true).toBool();
}

void WindowSettings::setLiveCheck(bool on)
{
    m_settings.setValue(kLiveCheck, on);
    m_settings.sync();
}

bool WindowSettings::colours() const
{
    return m_settings.value(kColours, true).toBool();
}

void WindowSettings::setColours(bool shown)
{
    m_settings.setValue(kColours, shown);
    m_settings.sync();
}

bool WindowSettings::restore(QWidget& window) const
{
    const QRect geometry = m_settings.value(kGeometry).toRect();
    // With no stored geometry the rectangle is null, and the window is left untouched, maximised
    // state included.
    if (!geometry.isValid())
        return false;
    // Resized first, since the reach test uses the window's frame size. The larger of each
    // dimension wins: a stored 500 by 300 with a hint of 640 by 200 gives 640 by 300.
    window.resize(geometry.size().expandedTo(window.minimumSizeHint()));
    const bool placed = reachable(QRect(geometry.topLeft(), window.frameSize()));
    if (placed)
        window.move(geometry.topLeft());
    if (m_settings.value(kMaximised, false).toBool())
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return placed;
}

QPoint wholeOnScreen(const QRect& frame)
{
    const QScreen* best = nullptr;
    // Below any real area, so a frame that lies on no screen still gets the first one.
    qint64 bestArea = -1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect on = screen->availableGeometry().intersected(frame);
        const qint64 area = on.isEmpty() ? 0 : qint64(on.width()) * on.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        return frame.topLeft();
    const QRect room = best->availableGeometry();
    QRect moved = frame;
    // Right and bottom are fitted first so that left and top have the last word. On a screen
    // spanning 0 to 999, a frame 1200 wide at 100 is moved to -200, then back to 0.
    if (moved.right() > room.right())
        moved.moveRight(room.right());
    if (moved.bottom() > room.bottom())
        moved.moveBottom(room.bottom());
    if (moved.left() < room.left())
        moved.moveLeft(room.left());
    if (moved.top() < room.top())
        moved.moveTop(room.top());
    return moved.topLeft();
}

void WindowSettings::keep(const QWidget& window)
{
    // The size it has when not maximised, so that a restored window comes back to it.
    const QRect normal = window.normalGeometry();
    // pos() includes the window frame, as move() in restore() expects; while maximised it would
    // give the maximised place, so the normal one is used.
    m_settings.setValue(
        kGeometry, QRect(window.isMaximized() ? normal.topLeft() : window.pos(), normal.size()));
    m_settings.setValue(kMaximised, window.isMaximized());
    m_settings.sync();
}

QStringList WindowSettings::recentFolders()
{
    m_settings.sync();
    return m_settings.value(kRecentFoldersKey).toStringList().mid(0, kRecentFolders);
}

// Replaces the whole list and drops entries past the limit from the end, so the latest folder must
// come first.
void WindowSettings::setRecentFolders(const QStringList& folders)
{
    m_settings.setValue(kRecentFoldersKey, folders.mid(0, kRecentFolders));
    m_settings.sync();
}

} // namespace qtui
