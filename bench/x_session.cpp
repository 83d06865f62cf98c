#include "x_session.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <xcb/xcb.h>

#include <array>
#include <csignal>
#include <cstdlib>

#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

constexpr int kStartMs = 10000;

// One cookie for any display (the wildcard family, no display number): the server takes every
// cookie of its file, and clients find this one whatever number the server picked.
QByteArray wildcardCookie()
{
    const auto field = [](const QByteArray& bytes) {
        return QByteArray(1, char(bytes.size() >> 8)) + char(bytes.size() & 0xff) + bytes;
    };
    std::array<quint32, 4> secret{};
    QRandomGenerator::system()->fillRange(secret.data(), secret.size());
    return QByteArray("\xff\xff", 2) + field({}) + field({}) + field("MIT-MAGIC-COOKIE-1") +
           field(QByteArray(reinterpret_cast<const char*>(secret.data()), sizeof secret));
}

// Started so that it ends when the benchmark does, even when the benchmark is killed.
std::unique_ptr<QProcess> startTiedToUs(const QString& program, const QStringList& arguments,
                                        const QProcessEnvironment& environment, bool quiet)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    if (quiet) {
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
    }
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start(program, arguments);
    return process;
}

void stop(std::unique_ptr<QProcess>& process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

} // namespace

XSession::XSession(QString windowManager) : m_windowManager(std::move(windowManager)) {}

XSession::~XSession()
{
    stop(m_manager);
    stop(m_server);
    if (!m_display.isEmpty())
        qputenv("XAUTHORITY", m_previousAuthority);
}

bool XSession::start(QString& error)
{
    const QString authority = m_folder.filePath(u"Xauthority"_s);
    QFile cookie(authority);
    if (!m_folder.isValid() || !cookie.open(QIODevice::WriteOnly) ||
        cookie.write(wildcardCookie()) < 0 || !cookie.flush()) {
        error = u"no cookie file for the X server"_s;
        return false;
    }
    cookie.close();

    // Xvfb writes the number it picked to the descriptor given (-displayfd 1: its output), so
    // that two servers never race for one. No reset when a client leaves: one coming just then
    // would be turned away.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    m_server = startTiedToUs(u"Xvfb"_s,
                             {u"-displayfd"_s, u"1"_s, u"-auth"_s, authority, u"-nolisten"_s,
                              u"tcp"_s, u"-noreset"_s, u"-screen"_s, u"0"_s, u"1920x1080x24"_s},
                             environment, false);
    QByteArray number;
    for (QDeadlineTimer deadline(kStartMs); !number.contains('\n') && !deadline.hasExpired();)
        if (m_server->waitForReadyRead(qMax(1, int(deadline.remainingTime()))))
            number += m_server->readAllStandardOutput();
    if (!number.contains('\n')) {
        error =
            u"Xvfb did not start: "_s + QString::fromLocal8Bit(m_server->readAllStandardError());
        return false;
    }
    m_display = u":"_s + QString::fromLatin1(number.trimmed());
    m_previousAuthority = qgetenv("XAUTHORITY");
    qputenv("XAUTHORITY", QFile::encodeName(authority));
    if (m_windowManager.isEmpty())
        return true;

    // The manager's own settings and cache stay in the session's folder: its packaged
    // configuration, nothing of the user's.
    environment.insert(u"DISPLAY"_s, m_display);
    environment.insert(u"XAUTHORITY"_s, authority);
    environment.insert(u"XDG_CONFIG_HOME"_s, m_folder.path());
    environment.insert(u"XDG_CACHE_HOME"_s, m_folder.path());
    m_manager = startTiedToUs(m_windowManager, {}, environment, true);
    if (!m_manager->waitForStarted(kStartMs) || !waitForWindowManager()) {
        error = m_windowManager + u" did not take the X screen"_s;
        return false;
    }
    return true;
}

// A manager that follows the desktops' common rules names itself on the root window
// (_NET_SUPPORTING_WM_CHECK) once it manages the screen.
bool XSession::waitForWindowManager() const
{
    xcb_connection_t* connection = xcb_connect(qPrintable(m_display), nullptr);
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return false;
    const QByteArray name = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (QDeadlineTimer deadline(kStartMs); !deadline.hasExpired(); QThread::msleep(50)) {
        if (m_manager->state() == QProcess::NotRunning)
            return false;
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        const bool named = property && xcb_get_property_value_length(property) == 4;
        std::free(property);
        if (named)
            return true;
    }
    return false;
}

} // namespace bench
