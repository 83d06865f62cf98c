#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace bench {

// A private X server for the window's rows, as a desktop has one: Xvfb on a display number it
// picks itself, nothing listening on TCP, a cookie of its own, and the window manager
// `windowManager` (a program on the PATH; none when empty) on it, which maps the editor's
// windows as a desktop's does. Both end with this object, and with the benchmark however it
// ends: each is told to end when the benchmark's process does.
class XSession {
public:
    explicit XSession(QString windowManager);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Every wait is bounded; false, with `error` said, when the server or the manager did not
    // come up.
    bool start(QString& error);
    // ":N", once started; XAUTHORITY names the cookie for this process and its children.
    QString display() const { return m_display; }

private:
    bool waitForWindowManager() const;

    QString m_windowManager;
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_manager;
    QString m_display;
    QByteArray m_previousAuthority;
};

} // namespace bench
