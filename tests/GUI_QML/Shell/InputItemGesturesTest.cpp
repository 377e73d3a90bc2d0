// The input item's pen, touch and touchpad input, its edge-pan margins and
// the catalogue's drag and drop: what reaches the engine's layer, in device
// pixels; and input the window takes away half-way, which must not leave a
// gesture or a command group open.
#include "EngineItemsScene.h"
#include "ItemsFixture.h"
#include "LogCapture.h"

#include "Architecture/Storey.h"
#include "Core/Camera/CameraManager.h"
#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Settings/Settings.h"
#include "Core/Settings/SettingsServices.h"
#include "GUI_QML/Catalogue/CategoryProperties.h"
#include "GUI_QML/Shell/InputItem.h"
#include "GUI_QML/Catalogue/MaterialProperties.h"
#include "GUI_QML/Catalogue/ObjectProperties.h"
#include "Platform/ResourceLocator.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QTouchEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace inputitemgesturestest
{
using itemstest::JournalLayer;
using itemstest::RatioPlatform;
using itemstest::RecordingWrapper;

// The input item with its grab notifications callable, as the window calls
// them when another item or the system takes the input away.
class GrabbedInputItem : public qml::InputItem
{
public:
    using qml::InputItem::mouseUngrabEvent;
    using qml::InputItem::touchUngrabEvent;
};

// The input item of a screen at the ratio over a layer that writes what
// it gets.
struct GestureFixture
{
    explicit GestureFixture(double ratio = 1.5) : platform(ratio) {}

    void send(QEvent& event) { QCoreApplication::sendEvent(&item, &event); }
    // The touches wait in the layer for its next update.
    std::vector<std::string> lines()
    {
        engine.layer.update(0.0f);
        return engine.lines;
    }

    testing_support::LogCapture log;
    RatioPlatform platform;
    RecordingWrapper wrapper;
    JournalLayer engine;
    GrabbedInputItem item;
};

QNativeGestureEvent nativeGesture(Qt::NativeGestureType type, double value)
{
    // The screen's position differs from the item's: the item's counts.
    return QNativeGestureEvent(type, nullptr, QPointF(10, 20), QPointF(110, 220), QPointF(510, 620), value, 0, 0);
}

QTouchEvent::TouchPoint touchPoint(int id, Qt::TouchPointState state, QPointF at)
{
    QTouchEvent::TouchPoint point(id);
    point.setState(state);
    point.setPos(at);
    return point;
}

QTouchEvent touchEvent(QEvent::Type type, const QList<QTouchEvent::TouchPoint>& points)
{
    Qt::TouchPointStates states;
    for (const QTouchEvent::TouchPoint& point : points)
        states |= point.state();
    return QTouchEvent(type, nullptr, Qt::NoModifier, states, points);
}
} // namespace inputitemgesturestest

// A pinch zooms as a vertical wheel of 200 per unit of scale; a rotation
// turns with twice its angle and is ended exactly once; an end without a
// rotation and the other gesture kinds send nothing. At ratio 1.5 the
// item's (10, 20) is the layer's (15, 30).
TEST(InputItemGestures, TouchpadGesturesZoomAsAWheelAndRotateUntilTheirEnd)
{
    using inputitemgesturestest::nativeGesture;
    const struct
    {
        const char* name;
        std::vector<std::pair<Qt::NativeGestureType, double>> gestures;
        std::vector<std::string> expected;
    } rows[] = {
        {"zoom", {{Qt::ZoomNativeGesture, 0.05}}, {"wheel 0 0 2 10 15,30"}},
        {"smart zoom", {{Qt::SmartZoomNativeGesture, 0.05}}, {"wheel 0 0 2 10 15,30"}},
        {"zoom out", {{Qt::ZoomNativeGesture, -0.126}}, {"wheel 0 0 2 -25 15,30"}},
        {"rotate, end, end",
         {{Qt::RotateNativeGesture, 15.0}, {Qt::RotateNativeGesture, 2.6}, {Qt::EndNativeGesture, 0.0},
          {Qt::EndNativeGesture, 0.0}},
         {"rotate 0 2 30 15,30", "rotate 0 2 5 15,30", "rotateEnded 0 2 0 15,30"}},
        {"end without rotate", {{Qt::EndNativeGesture, 0.0}}, {}},
        {"begin, pan, swipe", {{Qt::BeginNativeGesture, 0.0}, {Qt::PanNativeGesture, 3.0}, {Qt::SwipeNativeGesture, 1.0}},
         {}},
    };
    for (const auto& row : rows)
    {
        inputitemgesturestest::GestureFixture f;
        for (const auto& [type, value] : row.gestures)
        {
            QNativeGestureEvent gesture = nativeGesture(type, value);
            f.send(gesture);
        }
        EXPECT_EQ(f.lines(), row.expected) << row.name;
        EXPECT_EQ(f.log.problems(), 0) << row.name;
    }
}

// A pen's press, move and release reach the layer exactly as the mouse's
// would.
TEST(InputItemGestures, PenEventsTakeTheMouseRoute)
{
    const struct
    {
        QEvent::Type pen;
        QEvent::Type mouse;
        QPointF at;
        Qt::MouseButton button;
        Qt::MouseButtons held;
    } steps[] = {
        {QEvent::TabletPress, QEvent::MouseButtonPress, {10, 11}, Qt::LeftButton, Qt::LeftButton},
        {QEvent::TabletMove, QEvent::MouseMove, {20.4, 31}, Qt::NoButton, Qt::LeftButton},
        {QEvent::TabletPress, QEvent::MouseButtonPress, {21, 31}, Qt::RightButton, Qt::LeftButton | Qt::RightButton},
        {QEvent::TabletRelease, QEvent::MouseButtonRelease, {21, 32}, Qt::LeftButton, Qt::RightButton},
        {QEvent::TabletRelease, QEvent::MouseButtonRelease, {22, 32}, Qt::RightButton, Qt::NoButton},
    };
    // One item and layer at a time: the items share the engine's one layer.
    const auto journal = [&steps](bool pen) {
        inputitemgesturestest::GestureFixture f;
        for (const auto& step : steps)
        {
            QTabletEvent byPen(step.pen, step.at, step.at, QTabletEvent::Stylus, QTabletEvent::Pen, 0.5, 0, 0, 0, 0,
                               0, Qt::ShiftModifier, 1, step.button, step.held);
            QMouseEvent byMouse(step.mouse, step.at, step.button, step.held, Qt::ShiftModifier);
            if (pen)
                f.send(byPen);
            else
                f.send(byMouse);
        }
        return f.lines();
    };
    const std::vector<std::string> byPen = journal(true);
    EXPECT_EQ(byPen.size(), 5u);
    EXPECT_EQ(byPen, journal(false));
}

// Touch points reach the layer by state in list order, stationary ones
// skipped; a cancel, which names no points, and a touch grab taken away
// each end the touches still open where they were last; afterwards
// nothing is left to end.
TEST(InputItemGestures, ACancelOrALostTouchGrabEndsTheOpenTouches)
{
    using inputitemgesturestest::touchEvent;
    using inputitemgesturestest::touchPoint;
    const struct
    {
        const char* name;
        std::function<void(inputitemgesturestest::GestureFixture&)> takeAway;
    } rows[] = {
        {"cancel",
         [](inputitemgesturestest::GestureFixture& f) {
             QTouchEvent cancel = touchEvent(QEvent::TouchCancel, {});
             f.send(cancel);
         }},
        {"ungrab", [](inputitemgesturestest::GestureFixture& f) { f.item.touchUngrabEvent(); }},
    };
    for (const auto& row : rows)
    {
        inputitemgesturestest::GestureFixture f;
        QTouchEvent begin = touchEvent(QEvent::TouchBegin, {touchPoint(1, Qt::TouchPointPressed, {10, 10})});
        f.send(begin);
        EXPECT_TRUE(begin.isAccepted()) << row.name;
        f.lines();
        QTouchEvent second = touchEvent(QEvent::TouchUpdate, {touchPoint(1, Qt::TouchPointMoved, {20, 20}),
                                                              touchPoint(2, Qt::TouchPointPressed, {40, 40})});
        f.send(second);
        f.lines();
        QTouchEvent moved = touchEvent(QEvent::TouchUpdate, {touchPoint(1, Qt::TouchPointStationary, {20, 20}),
                                                             touchPoint(2, Qt::TouchPointMoved, {41.5, 40.9})});
        f.send(moved);
        f.lines();
        row.takeAway(f);
        row.takeAway(f);
        EXPECT_EQ(f.lines(), (std::vector<std::string>{"touchBegan 1 15,15", "touchMoved 1 30,30",
                                                       "touchBegan 2 60,60", "touchMoved 2 62,61",
                                                       "touchEnded 1 30,30", "touchEnded 2 62,61"}))
            << row.name;
    }
}

// The mouse grab taken away while buttons are held lets them go one after
// the other where the pointer was; after a plain release it sends nothing.
TEST(InputItemGestures, ALostMouseGrabReleasesTheHeldButtons)
{
    inputitemgesturestest::GestureFixture f;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent second(QEvent::MouseButtonPress, QPointF(10, 10), Qt::RightButton, Qt::LeftButton | Qt::RightButton,
                       Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 20), Qt::NoButton, Qt::LeftButton | Qt::RightButton,
                     Qt::NoModifier);
    for (QMouseEvent* event : {&press, &second, &move})
        f.send(*event);
    const size_t before = f.engine.lines.size();
    f.item.mouseUngrabEvent();
    f.item.mouseUngrabEvent();
    EXPECT_EQ(std::vector<std::string>(f.engine.lines.begin() + long(before), f.engine.lines.end()),
              (std::vector<std::string>{"released 1 3 0 45,30", "released 2 2 0 45,30"}));

    QMouseEvent again(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    f.send(again);
    f.send(release);
    const size_t released = f.engine.lines.size();
    f.item.mouseUngrabEvent();
    EXPECT_EQ(f.engine.lines.size(), released);
}

// The margins are the camera's, in device pixels: at ratio 1.5 a margin
// written as 20 is stored as 30, announced as 30 every time it is written,
// and reads 20; the other three stay.
TEST(InputItemGestures, BorderZonesAreKeptInDevicePixels)
{
    const char* const names[] = {"leftBorderZone", "topBorderZone", "rightBorderZone", "bottomBorderZone"};
    for (size_t index = 0; index < 4; ++index)
    {
        const char* name = names[index];
        inputitemgesturestest::GestureFixture f;
        core::CameraManager camera;
        camera.setBorderZones(3.0f, 6.0f, 9.0f, 12.0f);
        const auto stored = [&camera] {
            return std::vector<float>{camera.getLeftBorderZone(), camera.getTopBorderZone(),
                                      camera.getRightBorderZone(), camera.getBottomBorderZone()};
        };
        std::vector<float> expected = stored();
        expected[index] = 30.0f;
        QSignalSpy changed(&f.item, (std::string("2") + name + "Changed(float)").c_str());
        ASSERT_TRUE(changed.isValid()) << name;

        for (int write = 0; write < 2; ++write)
            ASSERT_TRUE(f.item.setProperty(name, 20.0f)) << name;
        EXPECT_EQ(stored(), expected) << name;
        ASSERT_EQ(changed.count(), 2) << name;
        EXPECT_FLOAT_EQ(changed.at(1).at(0).toFloat(), 30.0f) << name;
        EXPECT_FLOAT_EQ(f.item.property(name).toFloat(), 20.0f) << name;
    }
}

// Each drag call hands the layer the drag's type and position in device
// pixels, with a copy of the record of a catalogue object's or material's
// view; any other data object, or none, hands it no record.
TEST(InputItemGestures, DragsCarryACopyOfTheCatalogueRecord)
{
    core::ObjectInformation door;
    door.id = "door_01";
    qml::ObjectProperties doorView(&door);
    core::MaterialInformation oak;
    oak.id = "oak";
    qml::MaterialProperties oakView(oak);
    QObject other;

    const struct
    {
        const char* type;
        QObject* data;
        std::string id;
    } rows[] = {
        {"Object", &doorView, "door_01"},
        {"Material", &oakView, "oak"},
        {"ObjectCopy", &other, ""},
        {"Object", nullptr, ""},
    };
    for (const auto& row : rows)
    {
        inputitemgesturestest::GestureFixture f;
        const QString type = QString::fromLatin1(row.type);
        const std::string t = row.type;
        std::vector<std::string> ids;
        const auto recorded = [&] {
            const void* record = f.engine.journal->dragRecord;
            if (!record)
                return std::string("null");
            EXPECT_NE(record, static_cast<const void*>(&door));
            EXPECT_NE(record, static_cast<const void*>(&oak));
            return row.data == &oakView ? static_cast<const core::MaterialInformation*>(record)->id
                                        : static_cast<const core::ObjectInformation*>(record)->id;
        };
        f.item.enterDrag(type, row.data, 10, 21);
        ids.push_back(recorded());
        f.item.moveDrag(type, row.data, 11, 22);
        ids.push_back(recorded());
        f.item.exitDrag(type, row.data, 12, 23);
        ids.push_back(recorded());
        f.item.enterDrag(type, row.data, 13, 24);
        f.item.dropDrag(type, row.data, 14, 25);
        ids.push_back(recorded());
        EXPECT_EQ(f.engine.lines, (std::vector<std::string>{"dragEntered " + t + " 15,31", "dragMoved " + t + " 16,33",
                                                            "dragExited " + t + " 18,34", "dragEntered " + t + " 19,36",
                                                            "dropped " + t + " 21,37"}))
            << row.type;
        const std::string id = row.id.empty() ? "null" : row.id;
        EXPECT_EQ(ids, (std::vector<std::string>{id, id, id, id})) << row.type;
    }
}

// Each engine update brings the badges of the catalogue's views up to date
// with the marks changed since the previous one, categories and objects.
TEST(InputItemGestures, AnEngineUpdateRefreshesTheCatalogueBadges)
{
    inputitemgesturestest::GestureFixture f;
    const platform::ResourceLocator locator("/nonexistent", "/nonexistent", "/nonexistent");
    core::Settings settings{core::SettingsServices{[] { return false; }, {}, {}, {}, {}, {}}};
    core::DatabaseManager catalogue(settings);
    core::ObjectInformation sofa;
    sofa.id = "sofa_01";
    core::CategoryInformation seats;
    seats.id = "Canapes";
    settings.setObjectsNewStatus({{sofa.id, false}});
    settings.setCategoriesNewStatus({{seats.id, false}});
    qml::ObjectProperties sofaView(&sofa);
    qml::CategoryProperties seatsView(&seats);
    QSignalSpy sofaChanged(&sofaView, &qml::ObjectProperties::isNewChanged);
    QSignalSpy seatsChanged(&seatsView, &qml::CategoryProperties::isNewChanged);
    ASSERT_FALSE(sofaView.isNew());
    ASSERT_FALSE(seatsView.isNew());

    settings.setObjectsNewStatus({{sofa.id, true}});
    settings.setCategoriesNewStatus({{seats.id, true}});
    EXPECT_FALSE(sofaView.isNew()) << "a mark shows with the next frame";
    f.item.updateEngine();
    EXPECT_TRUE(sofaView.isNew());
    EXPECT_TRUE(seatsView.isNew());
    EXPECT_EQ(sofaChanged.count(), 1);
    EXPECT_EQ(seatsChanged.count(), 1);
    EXPECT_EQ(qml::ObjectProperties::queuedInstanceCount(), 0u);
    EXPECT_EQ(qml::CategoryProperties::queuedInstanceCount(), 0u);
    EXPECT_EQ(f.wrapper.updates.size(), 1u);
}

// A wall being drawn when the window takes the input away (a cancelled
// touch, the mouse grab taken by another item) ends as a release would end
// it: no command group stays open, and one undo takes that wall back.
TEST(InputItemGestures, InputTakenAwayEndsTheWallBeingDrawn)
{
    using inputitemgesturestest::touchEvent;
    using inputitemgesturestest::touchPoint;
    using itemstest::ItemsScene;
    using itemstest::Pixel;
    const struct
    {
        const char* name;
        std::function<void(ItemsScene&, QPointF)> press;
        std::function<void(ItemsScene&, QPointF)> move;
        std::function<void(ItemsScene&)> takeAway;
    } rows[] = {
        {"touch cancelled",
         [](ItemsScene& scene, QPointF at) {
             scene.send(touchEvent(QEvent::TouchBegin, {touchPoint(7, Qt::TouchPointPressed, at)}));
         },
         [](ItemsScene& scene, QPointF at) {
             scene.send(touchEvent(QEvent::TouchUpdate, {touchPoint(7, Qt::TouchPointMoved, at)}));
         },
         [](ItemsScene& scene) { scene.send(touchEvent(QEvent::TouchCancel, {})); }},
        {"mouse grab taken",
         [](ItemsScene& scene, QPointF at) {
             scene.send(QMouseEvent(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
             scene.input.grabMouse();
         },
         [](ItemsScene& scene, QPointF at) {
             scene.send(QMouseEvent(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
         },
         [](ItemsScene& scene) {
             QQuickItem other(scene.window.contentItem());
             other.grabMouse();
         }},
    };
    for (const auto& row : rows)
    {
        ItemsScene scene;
        scene.drawWall(Pixel{300, 200}, Pixel{700, 200});
        ASSERT_EQ(scene.storey().walls().size(), 1u) << row.name;

        scene.typeKey(Qt::Key_F6);
        row.press(scene, QPointF(700, 300));
        scene.showFrame();
        for (int k = 1; k <= 8; ++k)
        {
            row.move(scene, QPointF(700, 300 + 30 * k));
            scene.showFrame();
        }
        ASSERT_TRUE(scene.application().hasCommandGroup()) << row.name << ": the wall is not being drawn";
        row.takeAway(scene);
        scene.showFrame();
        scene.showFrame();

        EXPECT_FALSE(scene.application().hasCommandGroup()) << row.name;
        EXPECT_EQ(scene.storey().walls().size(), 2u) << row.name;
        scene.application().undo();
        scene.showFrame();
        EXPECT_EQ(scene.storey().walls().size(), 1u) << row.name;
    }
}
