// The input item: Qt's mouse, hover, wheel and key events reach the engine's
// layer as device pixels and engine bits; which events ask the view to be
// drawn again; the engine update and its tick request.
#include "ItemsFixture.h"
#include "LogCapture.h"

#include "GUI_QML/Shell/InputItem.h"
#include "GUI_QML/Shell/RenderItem.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace inputitemtest
{
using itemstest::JournalLayer;
using itemstest::RatioPlatform;
using itemstest::RecordingWrapper;

std::unique_ptr<QEvent> mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return std::make_unique<QMouseEvent>(type, QPointF(x, y), button, buttons, modifiers);
}

std::unique_ptr<QEvent> press(int x, int y, Qt::MouseButton button, Qt::MouseButtons held,
                              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return mouse(QEvent::MouseButtonPress, x, y, button, held, modifiers);
}

// Qt reports a release with the released button no longer held.
std::unique_ptr<QEvent> release(int x, int y, Qt::MouseButton button, Qt::MouseButtons stillHeld = Qt::NoButton,
                                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return mouse(QEvent::MouseButtonRelease, x, y, button, stillHeld, modifiers);
}

std::unique_ptr<QEvent> move(int x, int y, Qt::MouseButtons held)
{
    return mouse(QEvent::MouseMove, x, y, Qt::NoButton, held);
}

std::unique_ptr<QEvent> hover(QEvent::Type type, int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return std::make_unique<QHoverEvent>(type, QPointF(x, y), QPointF(x, y), modifiers);
}

std::unique_ptr<QEvent> wheel(int x, int y, QPoint angle, Qt::MouseButtons held = Qt::NoButton)
{
    return std::make_unique<QWheelEvent>(QPointF(x, y), QPointF(x, y), QPoint(), angle, held, Qt::NoModifier,
                                         Qt::NoScrollPhase, false);
}

std::unique_ptr<QEvent> key(QEvent::Type type, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                            bool autoRepeat = false)
{
    return std::make_unique<QKeyEvent>(type, code, modifiers, QString(), autoRepeat);
}

// The input item of a screen at the ratio, over a layer that writes what it
// gets; the application wrapper records.
struct InputFixture
{
    explicit InputFixture(double ratio = 1.0) : platform(ratio) {}

    // Sends the events to the item in order; answers whether Qt saw the last
    // one accepted.
    bool send(const std::vector<std::unique_ptr<QEvent>>& events)
    {
        bool accepted = false;
        for (const std::unique_ptr<QEvent>& event : events)
        {
            QCoreApplication::sendEvent(&item, event.get());
            accepted = event->isAccepted();
        }
        return accepted;
    }

    testing_support::LogCapture log;
    RatioPlatform platform;
    RecordingWrapper wrapper;
    JournalLayer engine;
    qml::InputItem item;
};

std::vector<std::unique_ptr<QEvent>> events(std::vector<std::function<std::unique_ptr<QEvent>()>> makers)
{
    std::vector<std::unique_ptr<QEvent>> made;
    for (const auto& make : makers)
        made.push_back(make());
    return made;
}

// On a screen at 1.5: positions in device pixels (truncated), the engine's
// button and modifier bits, a release that still holds its button, buttons
// the engine does not know, and the events it does not take.
TEST(InputItem, MouseWheelAndHoverReachTheLayerInDevicePixels)
{
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
    const struct
    {
        const char* what;
        std::vector<std::function<std::unique_ptr<QEvent>()>> makers;
        std::vector<std::string> expected;
    } rows[] = {
        {"left drag",
         {[] { return press(10, 10, Qt::LeftButton, Qt::LeftButton); }, [] { return move(20, 11, Qt::LeftButton); },
          [] { return release(20, 11, Qt::LeftButton); }},
         {"pressed 1 1 0 15,15", "dragged 0 1 0 30,16", "released 1 1 0 30,16"}},
        {"right and middle with every modifier",
         {[all] { return press(3, 5, Qt::RightButton, Qt::RightButton, all); },
          [all] { return press(3, 5, Qt::MiddleButton, Qt::RightButton | Qt::MiddleButton, all); },
          [all] { return release(3, 5, Qt::MiddleButton, Qt::RightButton, all); },
          [] { return release(3, 5, Qt::RightButton, Qt::NoButton, Qt::ControlModifier); }},
         {"pressed 2 2 7 4,7", "pressed 4 6 7 4,7", "released 4 6 7 4,7", "released 2 2 1 4,7"}},
        {"back button alone after a left click",
         {[] { return press(10, 10, Qt::LeftButton, Qt::LeftButton); }, [] { return release(10, 10, Qt::LeftButton); },
          [] { return press(10, 10, Qt::BackButton, Qt::BackButton); },
          [] { return release(10, 10, Qt::BackButton); }},
         {"pressed 1 1 0 15,15", "released 1 1 0 15,15", "released 0 0 0 15,15"}},
        {"forward button during a left drag",
         {[] { return press(2, 2, Qt::LeftButton, Qt::LeftButton); },
          [] { return press(2, 2, Qt::ForwardButton, Qt::LeftButton | Qt::ForwardButton); }},
         {"pressed 1 1 0 3,3", "pressed 0 1 0 3,3"}},
        {"double click",
         {[] { return press(10, 10, Qt::LeftButton, Qt::LeftButton); }, [] { return release(10, 10, Qt::LeftButton); },
          [] { return mouse(QEvent::MouseButtonDblClick, 10, 10, Qt::LeftButton, Qt::LeftButton); },
          [] { return release(10, 10, Qt::LeftButton); }},
         {"pressed 1 1 0 15,15", "released 1 1 0 15,15", "released 1 1 0 15,15"}},
        {"hover",
         {[] { return hover(QEvent::HoverEnter, 1, 1); },
          [] { return hover(QEvent::HoverMove, 10, 10, Qt::AltModifier); },
          [] { return hover(QEvent::HoverLeave, 1, 1); }},
         {"moved 0 0 2 15,15"}},
        {"wheel",
         {[] { return wheel(10, 10, QPoint(0, 120), Qt::RightButton); }, [] { return wheel(10, 10, QPoint(-240, 30)); },
          [] { return wheel(10, 10, QPoint(0, 0)); }},
         {"wheel 2 0 2 120 15,15", "wheel 0 0 1 -240 15,15", "wheel 0 0 0 0 15,15"}},
    };
    for (const auto& row : rows)
    {
        InputFixture f(1.5);
        f.send(events(row.makers));
        EXPECT_EQ(f.engine.lines, row.expected) << row.what;
    }
}

// The layer keeps the mouse after a release that still holds the released
// button; the back button's release, holding none, lets it go.
TEST(InputItem, BackButtonReleaseEndsTheCapture)
{
    InputFixture f;
    f.send(events({[] { return press(1, 1, Qt::LeftButton, Qt::LeftButton); },
                   [] { return release(1, 1, Qt::LeftButton); }}));
    ASSERT_EQ(f.engine.layer.mouseTarget(), f.engine.journal);
    f.send(events({[] { return press(1, 1, Qt::BackButton, Qt::BackButton); }}));
    EXPECT_EQ(f.engine.layer.mouseTarget(), f.engine.journal);
    f.send(events({[] { return release(1, 1, Qt::BackButton); }}));
    EXPECT_EQ(f.engine.layer.mouseTarget(), nullptr);
}

// A press is accepted whatever the engine does with it, so that the item
// keeps the mouse for the drag.
TEST(InputItem, PressIsAcceptedForTheDrag)
{
    InputFixture f;
    EXPECT_TRUE(f.send(events({[] { return press(1, 1, Qt::LeftButton, Qt::LeftButton); }})));
    EXPECT_TRUE(f.send(events({[] { return press(1, 1, Qt::BackButton, Qt::BackButton); }})));
}

// Keys: forwarded with the engine's modifier bits and accepted when the
// engine used them; the toolkit's repeats are neither; leaving the focus
// releases what is held.
TEST(InputItem, KeysReachTheLayerOncePerPress)
{
    const struct
    {
        const char* what;
        bool engineUses;
        std::vector<std::function<std::unique_ptr<QEvent>()>> makers;
        std::vector<std::string> expected;
        bool lastAccepted;
    } rows[] = {
        {"used press",
         true,
         {[] { return key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier); }},
         {"keyPressed 90 1"},
         true},
        {"unused press", false, {[] { return key(QEvent::KeyPress, Qt::Key_F6); }}, {"keyPressed 16777269 0"}, false},
        {"repeats",
         true,
         {[] { return key(QEvent::KeyPress, Qt::Key_F6); },
          [] { return key(QEvent::KeyRelease, Qt::Key_F6, Qt::NoModifier, true); },
          [] { return key(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier, true); }},
         {"keyPressed 16777269 0"},
         false},
        {"used release",
         true,
         {[] { return key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier); },
          [] { return key(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier); }},
         {"keyPressed 65 6", "keyReleased 65 6"},
         true},
    };
    for (const auto& row : rows)
    {
        InputFixture f;
        f.engine.journal->usesKeys = row.engineUses;
        EXPECT_EQ(f.send(events(row.makers)), row.lastAccepted) << row.what;
        EXPECT_EQ(f.engine.lines, row.expected) << row.what;
    }
}

TEST(InputItem, FocusLossReleasesHeldKeysAndAsksForDrawing)
{
    InputFixture f;
    itemstest::CountingSceneView scene;
    qml::RenderItem view;
    view.setSceneView(&scene);
    view.paint();
    ASSERT_FALSE(view.isDirty());

    f.send(events({[] { return key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier); }}));
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(&f.item, &focusOut);
    EXPECT_EQ(f.engine.lines, (std::vector<std::string>{"keyPressed 65 4", "keyReleased 65 0"}));
    EXPECT_FALSE(f.engine.layer.isKeyPressed(Qt::Key_A));
    EXPECT_TRUE(view.isDirty());
}

// What the engine gets may change the picture, except a bare pointer move
// and the events the engine never sees.
TEST(InputItem, OnlyEventsThatMayChangeThePictureAskForDrawing)
{
    const struct
    {
        const char* what;
        std::function<std::unique_ptr<QEvent>()> make;
        bool drawn;
    } rows[] = {
        {"hover move", [] { return hover(QEvent::HoverMove, 5, 5); }, false},
        {"hover enter", [] { return hover(QEvent::HoverEnter, 5, 5); }, false},
        {"hover leave", [] { return hover(QEvent::HoverLeave, 5, 5); }, false},
        {"double click",
         [] { return mouse(QEvent::MouseButtonDblClick, 5, 5, Qt::LeftButton, Qt::LeftButton); },
         false},
        {"key repeat", [] { return key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, true); }, false},
        {"press", [] { return press(5, 5, Qt::LeftButton, Qt::LeftButton); }, true},
        {"move", [] { return move(5, 5, Qt::NoButton); }, true},
        {"release", [] { return release(5, 5, Qt::RightButton); }, true},
        {"wheel", [] { return wheel(5, 5, QPoint(0, -120)); }, true},
        {"key", [] { return key(QEvent::KeyPress, Qt::Key_Left); }, true},
    };
    for (const auto& row : rows)
    {
        InputFixture f;
        itemstest::CountingSceneView scene;
        qml::RenderItem view;
        view.setSceneView(&scene);
        view.paint();
        ASSERT_FALSE(view.isDirty());
        f.send(events({row.make}));
        EXPECT_EQ(view.isDirty(), row.drawn) << row.what;
    }
}

// Without an engine (before its first frame) events are dropped.
TEST(InputItem, EventsBeforeTheEngineAreDropped)
{
    testing_support::LogCapture log;
    RecordingWrapper wrapper;
    qml::InputItem item;
    ASSERT_EQ(qml::InputItem::guiLayer(), nullptr);
    QMouseEvent pressed(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&item, &pressed);
    EXPECT_EQ(log.problems(), 0);
}

// The item registers with the wrapper for its life; each engine update
// hands the wrapper the time since the previous one; a tick request runs
// one update from the event loop, later.
TEST(InputItem, EngineUpdatesAndTickRequests)
{
    testing_support::LogCapture log;
    RecordingWrapper wrapper;
    {
        qml::InputItem item;
        EXPECT_EQ(qml::InputItem::instance(), &item);
        ASSERT_EQ(wrapper.listeners, (std::vector<qml::ApplicationWrapperListener*>{&item}));

        item.updateEngine();
        item.updateEngine();
        ASSERT_EQ(wrapper.updates.size(), 2u);
        EXPECT_GE(wrapper.updates[1], 0.0f);
        EXPECT_LT(wrapper.updates[1], 60.0f);
        EXPECT_EQ(log.count(eLogLevelInfo, "Current thread = "), 1);

        wrapper.listeners.front()->onTickRequested();
        wrapper.listeners.front()->onTickRequested();
        EXPECT_EQ(wrapper.updates.size(), 2u);
        EXPECT_TRUE(QTest::qWaitFor([&] { return wrapper.updates.size() == 4u; }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(wrapper.updates.size(), 4u);

        // Requests pending when the item dies are dropped with it.
        item.onTickRequested();
    }
    EXPECT_TRUE(wrapper.listeners.empty());
    EXPECT_EQ(qml::InputItem::instance(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(wrapper.updates.size(), 4u);
}
} // namespace inputitemtest
