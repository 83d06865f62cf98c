#pragma once

#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QStringList>

class QWidget;

namespace qtui {

// What the window remembers between runs: whether the original area shows line numbers and
// colours, whether the status line is shown, whether the text is checked as the user types, the
// window's size, place and maximised state, and the database folders opened last. Kept in the
// user's own settings file (on Linux under $XDG_CONFIG_HOME, on Windows under the roaming
// application data), never beside the program.
class WindowSettings {
public:
    // The user's own settings file, or `file` (a test's private one).
    explicit WindowSettings(const QString& file = QString());

    bool lineNumbers() const;
    void setLineNumbers(bool shown);
    // Shown unless the user has hidden it.
    bool statusLine() const;
    void setStatusLine(bool shown);
    // Whether the text is checked as the user types; on unless the user has turned it off.
    bool liveCheck() const;
    void setLiveCheck(bool on);
    // The original area's colours, on unless the user has turned them off.
    bool colours() const;
    void setColours(bool shown);

    // Gives the window its remembered size and place: the place only when it lies on a screen
    // there is now, the size never below the window's minimum; maximised when it was. Whether
    // it was given a place (else it is for the caller to place).
    bool restore(QWidget& window) const;
    void keep(const QWidget& window);

    // The database folders opened last, the latest first, at most kRecentFolders; read afresh,
    // as another editor's window may have opened one meanwhile.
    static constexpr int kRecentFolders = 8;
    QStringList recentFolders();
    void setRecentFolders(const QStringList& folders);

private:
    QSettings m_settings;
};

// Where the frame `frame` lies whole on the screen that holds most of it, moved as little as it
// must; its top left corner stays on that screen when it is larger than the screen.
QPoint wholeOnScreen(const QRect& frame);

} // namespace qtui
