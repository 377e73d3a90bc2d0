// The watch for a close request that a modal box keeps from the main
// window: which X events it answers, only while a modal window is open, and
// that its call, made from the event loop, goes with the watch.
#include "GUI_QML/Shell/CloseRequestWatch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDialog>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <memory>

namespace close_request_watch_test
{
constexpr unsigned long kMainWindow = 0x2a00007;
const qml::CloseRequestWatch::Atoms kAtoms{301, 302};
constexpr uint32_t kPing = 303;

bool deliver(qml::CloseRequestWatch& watch, uint8_t responseType, unsigned long window, uint32_t type,
            uint32_t protocol)
{
    xcb_client_message_event_t event = {};
    event.response_type = responseType;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = type;
    event.data.data32[0] = protocol;
    return watch.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &event, nullptr);
}
} // namespace close_request_watch_test

// Only a close request to the watched window, while a modal box is open,
// calls back, once a request, from the event loop; Qt always sees the event.
TEST(CloseRequestWatch, CallsBackForACloseRequestWhileABoxIsOpen)
{
    using namespace close_request_watch_test;
    struct Case
    {
        const char* name;
        bool boxOpen;
        uint8_t responseType;
        unsigned long window;
        uint32_t type;
        uint32_t protocol;
        int calls;
    };
    const Case cases[] = {
        {"close request, sent by another client", true, XCB_CLIENT_MESSAGE | 0x80, kMainWindow, kAtoms.protocols,
         kAtoms.deleteWindow, 2},
        {"close request", true, XCB_CLIENT_MESSAGE, kMainWindow, kAtoms.protocols, kAtoms.deleteWindow, 2},
        {"no box open: Qt closes", false, XCB_CLIENT_MESSAGE | 0x80, kMainWindow, kAtoms.protocols,
         kAtoms.deleteWindow, 0},
        {"another window", true, XCB_CLIENT_MESSAGE | 0x80, kMainWindow + 1, kAtoms.protocols, kAtoms.deleteWindow,
         0},
        {"the window manager's ping", true, XCB_CLIENT_MESSAGE | 0x80, kMainWindow, kAtoms.protocols, kPing, 0},
        {"another message type", true, XCB_CLIENT_MESSAGE | 0x80, kMainWindow, kPing, kAtoms.deleteWindow, 0},
        {"destroyed", true, XCB_DESTROY_NOTIFY, kMainWindow, kAtoms.protocols, kAtoms.deleteWindow, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QDialog box;
        box.setModal(true);
        if (c.boxOpen)
            box.show();
        int calls = 0;
        qml::CloseRequestWatch watch(kMainWindow, kAtoms, [&calls] { ++calls; });
        EXPECT_FALSE(deliver(watch, c.responseType, c.window, c.type, c.protocol));
        EXPECT_FALSE(deliver(watch, c.responseType, c.window, c.type, c.protocol));
        EXPECT_EQ(calls, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, c.calls);
    }
}

// Atoms the server could not give see nothing; a waiting call goes with
// the watch.
TEST(CloseRequestWatch, WithoutAtomsOrWatchNothingIsCalled)
{
    using namespace close_request_watch_test;
    QDialog box;
    box.setModal(true);
    box.show();
    int calls = 0;
    qml::CloseRequestWatch blind(kMainWindow, qml::CloseRequestWatch::Atoms{}, [&calls] { ++calls; });
    deliver(blind, XCB_CLIENT_MESSAGE, kMainWindow, 0, 0);
    auto watch = std::make_unique<qml::CloseRequestWatch>(kMainWindow, kAtoms, [&calls] { ++calls; });
    deliver(*watch, XCB_CLIENT_MESSAGE, kMainWindow, kAtoms.protocols, kAtoms.deleteWindow);
    watch.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}
