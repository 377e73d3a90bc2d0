#include "GUI_QML/Shell/WindowDestroyWatch.h"

#include "Utilities/Log.h"

#include <QTimer>

#include <xcb/xcb.h>

namespace qml
{
WindowDestroyWatch::WindowDestroyWatch(unsigned long window, std::function<void()> destroyed)
    : mWindow(window), mDestroyed(std::move(destroyed))
{
}

bool WindowDestroyWatch::nativeEventFilter(const QByteArray& eventType, void* message, long* /*result*/)
{
    if (!mDestroyed || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event sent by another client.
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroy = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroy->window != mWindow)
        return false;
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "The window was destroyed without a close request: the run ends");
    // Run outside Qt's own handling of the event; Qt still sees it. Without
    // a context the call outlived the watch and ran on an owner destroyed
    // in between.
    QTimer::singleShot(0, &mPending, std::move(mDestroyed));
    mDestroyed = nullptr;
    return false;
}
} // namespace qml
