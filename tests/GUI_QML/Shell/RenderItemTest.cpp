// The render item: how often a frame draws the scene and copies it, what a
// hidden item still does, where the main viewport goes, and a real window
// whose frames drive it.
#include "GLTestContext.h"
#include "ItemsFixture.h"
#include "LogCapture.h"
#include "RecordingGL.h"
#include "TestData.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/Viewport.h"
#include "Engine3D/ViewportListener.h"
#include "GUI_QML/Shell/InputItem.h"
#include "GUI_QML/Shell/RenderItem.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace renderitemtest
{
using itemstest::CountingSceneView;
using itemstest::RatioPlatform;
using itemstest::RecordingWrapper;
using itemstest::rectText;

// Counts the viewport's size notifications.
class SizeWatcher : public engine3D::ViewportListener
{
public:
    void onViewportSizeChanged(int width, int height) override
    {
        sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
    }
    std::vector<std::string> sizes;
};

// A render item in a window of 1000 x 800 (never shown) on a screen at the
// ratio, drawing a counting scene, with the input item that runs the engine
// update and a recording application wrapper.
struct RenderFixture
{
    explicit RenderFixture(double ratio = 1.0) : platform(ratio)
    {
        window.resize(1000, 800);
        item.setParentItem(window.contentItem());
        item.setSceneView(&scene);
    }
    // Paints frames; answers the renders and blits they made.
    std::string frames(int count)
    {
        const int renders = scene.renders;
        const int blits = scene.blits;
        for (int i = 0; i < count; ++i)
            item.paint();
        return std::to_string(scene.renders - renders) + " renders, " + std::to_string(scene.blits - blits) +
               " blits";
    }

    testing_support::LogCapture log;
    RatioPlatform platform;
    RecordingWrapper wrapper;
    CountingSceneView scene;
    QQuickWindow window;
    qml::InputItem input;
    qml::RenderItem item;
};

TEST(RenderItem, IdleFramesCopyTheOnePictureDrawn)
{
    RenderFixture f;
    EXPECT_EQ(f.frames(60), "1 renders, 60 blits");
    EXPECT_EQ(f.wrapper.updates.size(), 60u);

    // Every request to draw again is one more picture.
    const struct
    {
        const char* what;
        std::function<void()> request;
    } requests[] = {
        {"marked dirty", [&] { f.item.markDirty(); }},
        {"wrapper's update request", [&] { f.wrapper.listeners.back()->onUpdateRequested(); }},
        {"resized", [&] { f.item.setSize(QSizeF(300, 200)); }},
        {"moved", [&] { f.item.setPosition(QPointF(5, 5)); }},
    };
    for (const auto& row : requests)
    {
        row.request();
        EXPECT_EQ(f.frames(3), "1 renders, 3 blits") << row.what;
    }
    // The wrapper's tick request is the input item's business.
    f.wrapper.listeners.back()->onTickRequested();
    EXPECT_FALSE(f.item.isDirty());
}

// A project opened is told drawn once a frame finds nothing left to draw
// after its first drawing once its load has succeeded: what frames draw
// while it loads is not the project, a drawing that asks for another (the
// furniture shows in its own colours a drawing later) puts the line off,
// and it comes once per opening.
TEST(RenderItem, TheOpenedProjectIsToldDrawnOnceNothingIsLeftToDraw)
{
    RenderFixture f;
    const char* const kDrawn = "Opened project drawn";
    EXPECT_EQ(f.frames(2), "1 renders, 2 blits");
    f.item.onProjectLoading();
    const struct
    {
        bool loaded;
        bool dirty;
        const char* frame;
        int told;
    } steps[] = {
        {false, false, "0 renders, 1 blits", 0}, // the project still loading
        {false, true, "1 renders, 1 blits", 0},  // a drawing while it loads
        {false, false, "0 renders, 1 blits", 0}, // nothing left, but still loading
        {true, false, "1 renders, 1 blits", 0},  // loaded: its first drawing
        {false, true, "1 renders, 1 blits", 0},  // the drawing that drawing asked for
        {false, false, "0 renders, 1 blits", 1}, // nothing left: the window shows it whole
        {false, true, "1 renders, 1 blits", 1},  // a later change is no opening
        {false, false, "0 renders, 1 blits", 1},
    };
    int step = 0;
    for (const auto& row : steps)
    {
        if (row.loaded)
            f.item.onProjectLoaded(true);
        if (row.dirty)
            f.item.markDirty();
        EXPECT_EQ(f.frames(1), row.frame) << "step " << step;
        EXPECT_EQ(f.log.count(eLogLevelInfo, kDrawn), row.told) << "step " << step;
        ++step;
    }
    f.item.onProjectLoading();
    f.item.onProjectLoaded(true);
    EXPECT_EQ(f.frames(2), "1 renders, 2 blits");
    EXPECT_EQ(f.log.count(eLogLevelInfo, kDrawn), 2) << "the next opening";
}

// A load that fails opens nothing: the emptied view drawn after it, however
// often, tells nothing, and the next load that succeeds is told once.
TEST(RenderItem, AFailedLoadIsNotToldDrawn)
{
    RenderFixture f;
    const char* const kDrawn = "Opened project drawn";
    EXPECT_EQ(f.frames(2), "1 renders, 2 blits");
    f.item.onProjectLoading();
    f.item.markDirty();
    EXPECT_EQ(f.frames(2), "1 renders, 2 blits");
    f.item.onProjectLoaded(false);
    for (int i = 0; i < 3; ++i)
    {
        f.item.markDirty();
        EXPECT_EQ(f.frames(2), "1 renders, 2 blits");
    }
    EXPECT_EQ(f.log.count(eLogLevelInfo, kDrawn), 0);

    f.item.onProjectLoading();
    f.item.onProjectLoaded(true);
    EXPECT_EQ(f.frames(3), "1 renders, 3 blits");
    EXPECT_EQ(f.log.count(eLogLevelInfo, kDrawn), 1);
}

TEST(RenderItem, HiddenOrWithoutSceneDrawsNothingButUpdatesTheEngine)
{
    RenderFixture f;
    f.item.setVisible(false);
    EXPECT_EQ(f.frames(10), "0 renders, 0 blits");
    EXPECT_EQ(f.wrapper.updates.size(), 10u);
    f.item.setVisible(true);
    EXPECT_EQ(f.frames(2), "1 renders, 2 blits");

    f.scene.sceneExists = false;
    f.item.markDirty();
    EXPECT_EQ(f.frames(5), "0 renders, 0 blits");
    EXPECT_EQ(f.wrapper.updates.size(), 17u);
    // The scene made later draws the picture asked for before.
    f.scene.sceneExists = true;
    EXPECT_EQ(f.frames(1), "1 renders, 1 blits");
}

// The main viewport and the drawn rectangle: device pixels at the screen's
// ratio, sizes rounded up, rows counted from the window's bottom edge.
TEST(RenderItem, ViewportFollowsTheItemInDevicePixels)
{
    rendertest::RecordingGL gl;
    const struct
    {
        double ratio;
        QRectF geometry;
        const char* expected;
    } rows[] = {
        {1.25, QRectF(0, 0, 801, 800), "0,0 1002x1000"},
        {1.25, QRectF(10, 50, 801, 300), "13,562 1002x375"},
        {1.5, QRectF(0, 0, 1000, 800), "0,0 1500x1200"},
        {1.0, QRectF(0.5, 100.2, 99.5, 99.5), "1,600 100x100"},
    };
    for (const auto& row : rows)
    {
        RenderFixture f(row.ratio);
        engine3D::Viewport viewport;
        viewport.setFollowRenderTargetSize(true);
        f.scene.mainViewport = &viewport;
        f.item.setPosition(row.geometry.topLeft());
        f.item.setSize(row.geometry.size());
        EXPECT_FALSE(viewport.followsRenderTargetSize());
        EXPECT_EQ(rectText({viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight()}),
                  row.expected);
        f.frames(1);
        EXPECT_EQ(f.scene.lastRender, row.expected);
        EXPECT_EQ(f.scene.lastBlit, row.expected);
    }
}

TEST(RenderItem, MovingKeepsTheViewportSizeResizingChangesIt)
{
    rendertest::RecordingGL gl;
    RenderFixture f;
    engine3D::Viewport viewport;
    SizeWatcher watcher;
    viewport.addListener(&watcher);
    f.scene.mainViewport = &viewport;
    f.item.setSize(QSizeF(400, 300));
    ASSERT_EQ(watcher.sizes, (std::vector<std::string>{"400x300"}));
    f.item.setPosition(QPointF(20, 30));
    EXPECT_EQ(watcher.sizes.size(), 1u);
    EXPECT_EQ(viewport.getX(), 20);
    EXPECT_EQ(viewport.getY(), 470);
    f.item.setSize(QSizeF(200, 300));
    EXPECT_EQ(watcher.sizes, (std::vector<std::string>{"400x300", "200x300"}));
    EXPECT_EQ(viewport.getY(), 470);
    viewport.removeListener(&watcher);
}

// The engine makes its viewport on the first frame, after the item took its
// place: that frame places it.
TEST(RenderItem, ViewportMadeAfterTheItemIsPlacedAtTheNextFrame)
{
    rendertest::RecordingGL gl;
    RenderFixture f(1.25);
    f.item.setSize(QSizeF(801, 800));
    engine3D::Viewport viewport;
    viewport.setFollowRenderTargetSize(true);
    f.scene.mainViewport = &viewport;
    f.frames(1);
    EXPECT_FALSE(viewport.followsRenderTargetSize());
    EXPECT_EQ(rectText({viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight()}),
              "0,0 1002x1000");
}

// An item placed before it joins its window is measured again against that
// window's height at the next frame.
TEST(RenderItem, ItemPlacedBeforeJoiningTheWindowIsPlacedAgain)
{
    rendertest::RecordingGL gl;
    RatioPlatform platform(1.0);
    CountingSceneView scene;
    engine3D::Viewport viewport;
    scene.mainViewport = &viewport;
    QQuickWindow window;
    window.resize(1000, 800);
    qml::RenderItem item;
    item.setSceneView(&scene);
    item.setPosition(QPointF(0, 100));
    item.setSize(QSizeF(400, 300));
    item.setParentItem(window.contentItem());
    item.paint();
    EXPECT_EQ(rectText({viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight()}),
              "0,400 400x300");
}

// A repaint asked outside a frame, with no GL context current, waits for
// the next frame instead of drawing nowhere.
TEST(RenderItem, ForcedRepaintWithoutContextWaitsForTheFrame)
{
    RenderFixture f;
    f.frames(1);
    if (QOpenGLContext* current = QOpenGLContext::currentContext())
        current->doneCurrent();
    f.wrapper.listeners.back()->onForceRepaintRequested();
    EXPECT_EQ(f.scene.renders, 1);
    EXPECT_TRUE(f.item.isDirty());
    EXPECT_EQ(f.frames(1), "1 renders, 1 blits");
}

TEST(RenderItem, FrameIsOneDebugGroup)
{
    std::vector<std::string> groups;
    engine3D::RenderDriver::setDebugGroupHook(
        [&](const std::string* label) { groups.push_back(label ? *label : std::string()); });
    RenderFixture f;
    f.frames(1);
    engine3D::RenderDriver::setDebugGroupHook(nullptr);
    EXPECT_EQ(groups, (std::vector<std::string>{"RenderItem::paint", ""}));
}

TEST(RenderItem, RegistersWithTheWrapperForItsLife)
{
    RecordingWrapper wrapper;
    {
        qml::RenderItem item;
        EXPECT_EQ(qml::RenderItem::instance(), &item);
        EXPECT_EQ(wrapper.listeners, (std::vector<qml::ApplicationWrapperListener*>{&item}));
    }
    EXPECT_TRUE(wrapper.listeners.empty());
    EXPECT_EQ(qml::RenderItem::instance(), nullptr);
}

// Whether this machine gives Qt Quick an OpenGL context for a window.
bool windowsCanDraw()
{
    QOpenGLContext context;
    return context.create();
}

// The two items from QML in a shown window: the window's own frames pace
// the scene, and a click through the window reaches the engine.
TEST(RenderItem, WindowFramesPaceTheScene)
{
    HD_REQUIRE_GL_CONTEXT(windowsCanDraw());
    testing_support::LogCapture log;
    RatioPlatform platform(1.5);
    RecordingWrapper wrapper;
    itemstest::JournalLayer engine;
    CountingSceneView scene;
    qml::RenderItem::registerQmlType();
    qml::InputItem::registerQmlType();

    QQmlEngine qmlEngine;
    QQmlComponent component(&qmlEngine);
    component.setData("import QtQuick 2.15\nimport RenderItem 1.0\nimport InputItem 1.0\n"
                      "Item { anchors.fill: parent\n"
                      "  Scene3D { anchors.fill: parent }\n"
                      "  Scene3DPicking { anchors.fill: parent; focus: true } }\n",
                      QUrl());
    QQuickWindow window;
    window.resize(400, 300);
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* rootItem = qobject_cast<QQuickItem*>(root.get());
    rootItem->setParentItem(window.contentItem());
    rootItem->setSize(QSizeF(400, 300));
    qml::RenderItem* item = qml::RenderItem::instance();
    ASSERT_NE(item, nullptr);
    ASSERT_NE(qml::InputItem::instance(), nullptr);
    EXPECT_EQ(wrapper.listeners.size(), 2u);

    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.show();
    ASSERT_TRUE(swapped.wait(10000));
    item->setSceneView(&scene);
    const int before = swapped.count();
    const size_t updatesBefore = wrapper.updates.size();
    while (swapped.count() < before + 60)
    {
        window.update();
        ASSERT_TRUE(swapped.wait(10000));
    }
    const int frames = swapped.count() - before;
    EXPECT_EQ(scene.renders, 1);
    EXPECT_EQ(scene.blits, frames);
    EXPECT_EQ(wrapper.updates.size() - updatesBefore, size_t(frames));
    EXPECT_EQ(scene.lastBlit, "0,0 600x450");

    // Sent as the platform would, to the window, which finds the top item.
    QMouseEvent pressed(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QMouseEvent released(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                         Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &pressed);
    QCoreApplication::sendEvent(&window, &released);
    EXPECT_EQ(engine.lines, (std::vector<std::string>{"pressed 1 1 0 15,15", "released 1 1 0 15,15"}));
    EXPECT_TRUE(item->isDirty());
    window.hide();
    root.reset();
    EXPECT_TRUE(wrapper.listeners.empty());
    EXPECT_EQ(log.problems(), 0);
}
} // namespace renderitemtest
