#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>

namespace qml
{
// Watches the X server's events for a window manager's close request
// (WM_DELETE_WINDOW) to one window while a modal window blocks it. Qt drops
// such a request without a sign, so that a close would do nothing for as
// long as a box stays open. The callback runs from the event loop after the
// event, once per request; a callback still waiting when the watch is
// destroyed never runs. Requests to a window no modal window blocks reach
// it as usual and are left to Qt.
class CloseRequestWatch : public QAbstractNativeEventFilter
{
public:
    // The atoms that name a close request on the X server.
    struct Atoms
    {
        uint32_t protocols = 0;
        uint32_t deleteWindow = 0;
    };
    // The server's atoms, asked over a connection of its own to the display
    // the program uses; zero atoms (and a WARNING) when the server can't be
    // reached: the watch then sees nothing.
    static Atoms serverAtoms();

    CloseRequestWatch(unsigned long window, Atoms atoms, std::function<void()> blockedClose);

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    unsigned long mWindow;
    Atoms mAtoms;
    std::function<void()> mBlockedClose;
    // The context of the waiting calls, destroyed with the watch.
    QObject mPending;
};
} // namespace qml
