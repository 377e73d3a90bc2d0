#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

namespace qml
{
// Watches the X server's events for the destruction of one window. A window
// destroyed from outside (by another client, without a close request) sends
// the program no close event: Qt goes on with a window that is gone, and
// the program would run on with nothing on screen. The callback runs once,
// from the event loop after the event, when that window is destroyed; a
// callback still waiting when the watch is destroyed never runs.
class WindowDestroyWatch : public QAbstractNativeEventFilter
{
public:
    WindowDestroyWatch(unsigned long window, std::function<void()> destroyed);

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    unsigned long mWindow;
    std::function<void()> mDestroyed;
    // The context of the waiting call: the callback's owner destroys the
    // watch before itself, and the call goes with it.
    QObject mPending;
};
} // namespace qml
