/*
 * Picks close requests for one window out of the native event stream and, while another window is
 * modal, schedules a callback for them. serverAtoms() supplies the atoms the filter compares with,
 * so it has to run before the watch is built.
 */
#include "GUI_QML/Shell/CloseRequestWatch.h"

#include "Utilities/Log.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace qml
{
namespace
{
uint32_t internAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 asks the server to create the atom if it is missing. The reply is allocated by xcb and
    // has to be freed here.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}
} // namespace

CloseRequestWatch::Atoms CloseRequestWatch::serverAtoms()
{
    Atoms atoms;
    // Atoms belong to the server, not to a connection, so they stay valid for the program's other
    // connection after this one closes.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0)
    {
        atoms.protocols = internAtom(connection, "WM_PROTOCOLS");
        atoms.deleteWindow = internAtom(connection, "WM_DELETE_WINDOW");
    }
    // Needed after a failed connect too, since xcb_connect returns an object even then.
    xcb_disconnect(connection);
    if (atoms.protocols == 0 || atoms.deleteWindow == 0)
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "The X server's close atoms are unknown: a close request under an open box is not seen");
    return atoms;
}

CloseRequestWatch::CloseRequestWatch(unsigned long window, Atoms atoms, std::function<void()> blockedClose)
    : mWindow(window), mAtoms(atoms), mBlockedClose(std::move(blockedClose))
{
}

bool CloseRequestWatch::nativeEventFilter(const QByteArray& eventType, void* message, long* /*result*/)
{
    if (!mBlockedClose || mAtoms.protocols == 0 || eventType != "xcb_generic_event_t")
        return false;
    // Masking drops the sent flag: 161 (33 with the high bit) becomes 33, XCB_CLIENT_MESSAGE.
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event sent by another client, as close requests are.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->window != mWindow || client->format != 32 || client->type != mAtoms.protocols ||
        client->data.data32[0] != mAtoms.deleteWindow)
        return false;
    // If the watched window is itself the modal one, nothing blocks it and Qt handles the request.
    const QWindow* modal = QGuiApplication::modalWindow();
    if (!modal || modal->winId() == mWindow)
        return false;
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Close request while a box is open");
    // Deferred so that the callback does not run inside event dispatch.
    QTimer::singleShot(0, &mPending, mBlockedClose);
    // False even after a match, so Qt still processes the event.
    return false;
}
} // namespace qml
