#include "x_server.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace bench {

namespace {

xcb_connection_t* xConnection()
{
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool drawsOnXServer()
{
    return xConnection() != nullptr;
}

// GetInputFocus is the cheapest request with a reply (what Qt's own sync sends): the server
// handles one client's requests in order, so its reply comes only after the image of the flush
// before it (PutImage, or ShmPutImage and a copy) is in the window. A Damage event tells the
// same, but it would need the DAMAGE extension's headers and a filter on Qt's own event queue,
// which reads the connection on a thread of its own.
double waitForXServer()
{
    xcb_connection_t* connection = xConnection();
    if (!connection)
        return 0;
    QElapsedTimer timer;
    timer.start();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace bench
