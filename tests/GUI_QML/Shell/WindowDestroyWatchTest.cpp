// The watch for the main window's destruction by another client: which X
// events it answers, and that its call, made from the event loop, never
// reaches an owner that destroyed the watch in between.
#include "GUI_QML/Shell/WindowDestroyWatch.h"

#include <QByteArray>
#include <QCoreApplication>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr unsigned long kWatched = 0x2a00007;

bool filter(qml::WindowDestroyWatch& watch, uint8_t responseType, unsigned long window)
{
    xcb_destroy_notify_event_t event = {};
    event.response_type = responseType;
    event.window = static_cast<xcb_window_t>(window);
    event.event = static_cast<xcb_window_t>(window);
    return watch.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &event, nullptr);
}
} // namespace

// Only the destruction of the watched window calls back, once, from the
// event loop; Qt always sees the event too.
TEST(WindowDestroyWatch, CallsBackOnceForTheWatchedWindowsDestruction)
{
    struct Case
    {
        const char* name;
        uint8_t responseType;
        unsigned long window;
        int calls;
    };
    const Case cases[] = {
        {"destroyed", XCB_DESTROY_NOTIFY, kWatched, 1},
        {"destroyed, sent by another client", XCB_DESTROY_NOTIFY | 0x80, kWatched, 1},
        {"another window destroyed", XCB_DESTROY_NOTIFY, kWatched + 1, 0},
        {"unmapped", XCB_UNMAP_NOTIFY, kWatched, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int calls = 0;
        qml::WindowDestroyWatch watch(kWatched, [&calls] { ++calls; });
        EXPECT_FALSE(filter(watch, c.responseType, c.window));
        EXPECT_FALSE(filter(watch, c.responseType, c.window));
        EXPECT_EQ(calls, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, c.calls);
    }
}

// The owner destroys the watch (and then itself) before the event loop runs
// again: the waiting call is dropped with the watch.
TEST(WindowDestroyWatch, AWaitingCallGoesWithTheWatch)
{
    int calls = 0;
    auto watch = std::make_unique<qml::WindowDestroyWatch>(kWatched, [&calls] { ++calls; });
    filter(*watch, XCB_DESTROY_NOTIFY, kWatched);
    watch.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}
