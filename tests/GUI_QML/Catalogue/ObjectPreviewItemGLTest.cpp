// The object preview item on the GL tests' context: its rectangle in the
// window, the pick of a catalogue object (with the model's preview
// companion), mouse rotation through Qt events, the QML type, and items
// created and destroyed without leaving scenes or GL objects behind.

#include "GLFixture.h"
#include "LogCapture.h"
#include "PlatformTestSupport.h"

#include "Core/Application/Application.h"
#include "Engine3D/ObjectPreviewScene.h"
#include "Engine3D/OffscreenBuffers.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Scene.h"
#include "GUI_QML/Catalogue/ObjectPreviewItem.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"
#include "Platform/ResourcesEngineHandler.h"

#include <GL/glew.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace objectpreviewitemtest
{
using engine3D::ViewportRect;
using Item = qml::ObjectPreviewItem;

std::string text(const ViewportRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// The application's core, the program's shaders and the engine's mesh
// fixtures under one mount, a locator over it, a started render engine, and
// a window of 320 x 240 for the items (never shown).
class ObjectPreviewItem : public gltest::DetectedGLFixture
{
protected:
    void SetUp() override
    {
        DetectedGLFixture::SetUp();
        if (!hasContext())
            return;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            environment.push_back(std::make_unique<testsupport::ScopedEnvironment>(name));
        environment.push_back(std::make_unique<testsupport::ScopedEnvironment>("HOME", folder / "home"));
        environment.push_back(std::make_unique<testsupport::ScopedEnvironment>("TMPDIR", folder.path()));
        platform = std::make_unique<testsupport::TestPlatform>();
        const std::string package = HD_PROGRAM_PACKAGE;
        platform->appDirectory = package.substr(0, package.rfind('/'));
        packages = std::make_unique<platform::PackageManager>();
        // The application mounts the program's package beside the program;
        // the mesh fixtures join that mount.
        application = std::make_unique<core::Application>();
        root = platform->resourcePath();
        ASSERT_TRUE(packages->isMounted(root)) << root;
        ASSERT_TRUE(packages->openPackage(root, HD_MESH_PACKAGE, false));
        handler = std::make_unique<qml::ResourcesEngineHandler>();
        locator = std::make_unique<platform::ResourceLocator>(root, folder / "home", folder / "backup");
        engine = std::make_unique<engine3D::RenderEngine>();
        ASSERT_TRUE(engine->init());
        window = std::make_unique<QQuickWindow>();
        window->resize(320, 240);
    }
    void TearDown() override
    {
        window.reset();
        engine.reset();
        locator.reset();
        handler.reset();
        application.reset();
        packages.reset();
        platform.reset();
        environment.clear();
        GLFixture::TearDown();
    }

    std::unique_ptr<Item> makeItem()
    {
        auto item = std::make_unique<Item>();
        item->setParentItem(window->contentItem());
        return item;
    }

    testsupport::TemporaryFolder folder;
    std::vector<std::unique_ptr<testsupport::ScopedEnvironment>> environment;
    std::unique_ptr<testsupport::TestPlatform> platform;
    std::unique_ptr<platform::PackageManager> packages;
    std::unique_ptr<core::Application> application;
    std::unique_ptr<qml::ResourcesEngineHandler> handler;
    std::unique_ptr<platform::ResourceLocator> locator;
    std::unique_ptr<engine3D::RenderEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::string root;
};

// Origin and size take the same ratio, rows counted from the window's
// bottom edge.
TEST_F(ObjectPreviewItem, RectangleInDevicePixels)
{
    const struct
    {
        qreal ratio, x, bottom;
        int windowHeight;
        qreal width, height;
        const char* expected;
    } rows[] = {
        {2.0, 0.0, 300.0, 300, 100.0, 50.0, "0,0 200x100"},
        {1.0, 10.0, 70.0, 240, 100.0, 50.0, "10,170 100x50"},
        {1.5, 10.5, 99.5, 200, 33.3, 20.1, "16,151 50x31"},
        {1.0, -5.0, 260.0, 240, 10.0, 10.0, "-5,-20 10x10"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(text(Item::rectFor(row.ratio, row.x, row.bottom, row.windowHeight, row.width, row.height)),
                  row.expected);

    // An item placed in the window, at the window's own ratio.
    std::unique_ptr<Item> item = makeItem();
    item->setPosition(QPointF(10.0, 20.0));
    item->setSize(QSizeF(100.0, 50.0));
    ViewportRect rect;
    ASSERT_TRUE(item->previewRect(rect));
    const qreal r = window->effectiveDevicePixelRatio();
    EXPECT_EQ(text(rect), text(ViewportRect{int32_t(std::ceil(r * 10)), int32_t(std::ceil(r * 170)),
                                            int32_t(std::ceil(r * 100)), int32_t(std::ceil(r * 50))}));
    // Below the window's bottom edge: not drawn, so no buffers are made.
    item->setPosition(QPointF(10.0, 220.0));
    item->renderPreview();
    EXPECT_EQ(item->scene().getBuffers(), nullptr);
    item->setPosition(QPointF(10.0, 20.0));
    item->renderPreview();
    EXPECT_NE(item->scene().getBuffers(), nullptr);
}

// A pick loads the model's preview companion when the packages hold one,
// else the model; a ceiling object is seen from below; what is not a
// catalogue object is logged and changes nothing.
TEST_F(ObjectPreviewItem, ThumbnailClickedLoadsThePreviewModel)
{
    EXPECT_EQ(Item::previewPathOf("Database/Models/chair.mod"), "Database/Models/chair_preview.mod");
    EXPECT_EQ(Item::previewPathOf("Lamp"), "Lamp_preview.mod");

    std::unique_ptr<Item> item = makeItem();
    item->setVisible(false);
    const struct
    {
        const char* modelPath;
        int constraintType;
        const char* shown;
        float pitch;
    } rows[] = {
        {"Lamp.mod", 0, "/Lamp_preview.mod", engine3D::ObjectPreviewScene::kDefaultPitch},
        {"Preview.mod", 3, "/Preview.mod", engine3D::ObjectPreviewScene::kCeilingPitch},
        {"Lamp", 1, "/Lamp_preview.mod", engine3D::ObjectPreviewScene::kDefaultPitch},
    };
    for (const auto& row : rows)
    {
        QObject object;
        object.setProperty("modelPath", QString(row.modelPath));
        object.setProperty("constraintType", row.constraintType);
        item->thumbnailClicked("Object", &object);
        EXPECT_EQ(item->scene().getModelPath(), locator->resolvePath(row.shown, true)) << row.modelPath;
        EXPECT_FLOAT_EQ(item->scene().getPitch(), row.pitch) << row.modelPath;
        EXPECT_FALSE(item->scene().getRenderList().empty()) << row.modelPath;
        EXPECT_TRUE(item->isVisible());
    }

    // A boolean cutter of the model is never drawn: two of its four parts show.
    QObject chair;
    chair.setProperty("modelPath", QString("Preview.mod"));
    chair.setProperty("constraintType", 0);
    item->thumbnailClicked("Object", &chair);
    EXPECT_EQ(item->scene().getRenderList().count, 2u);

    const std::string before = item->scene().getModelPath();
    QObject foreign;
    struct
    {
        QString type;
        QObject* data;
        int logged;
    } ignored[] = {{"Material", &chair, 0}, {"Object", nullptr, 1}, {"Object", &foreign, 1}};
    for (const auto& row : ignored)
    {
        testing_support::LogCapture log;
        item->thumbnailClicked(row.type, row.data);
        EXPECT_EQ(item->scene().getModelPath(), before) << row.type.toStdString();
        EXPECT_EQ(log.count(eLogLevelError, "no catalogue object to preview"), row.logged)
            << row.type.toStdString();
    }
    item->dumpThumbnailFromPreview(true);
    EXPECT_EQ(item->scene().getModelPath(), before);
}

// Qt's mouse events reach the scene: a left drag of 9 pixels to the right
// turns the yaw by -0.1; the right button turns nothing.
TEST_F(ObjectPreviewItem, MouseDragTurnsTheObject)
{
    std::unique_ptr<Item> item = makeItem();
    item->setSize(QSizeF(100.0, 50.0));
    const struct
    {
        Qt::MouseButton button;
        float turn;
    } rows[] = {{Qt::LeftButton, -0.1f}, {Qt::RightButton, 0.0f}};
    for (const auto& row : rows)
    {
        item->scene().setViewAngles(1.0f, 0.0f);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(100, 100), row.button,
                          row.button, Qt::NoModifier);
        QMouseEvent move(QEvent::MouseMove, QPointF(14, 5), QPointF(14, 5), QPointF(109, 100), Qt::NoButton,
                         row.button, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(14, 5), QPointF(14, 5), QPointF(109, 100), row.button,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(item.get(), &press);
        EXPECT_TRUE(press.isAccepted());
        QCoreApplication::sendEvent(item.get(), &move);
        QCoreApplication::sendEvent(item.get(), &release);
        EXPECT_NEAR(item->scene().getYaw(), 1.0f + row.turn, 1e-6f) << row.button;
    }
}

// The QML type registers itself and an instance joins the live items.
TEST_F(ObjectPreviewItem, QmlTypeCreatesALiveItem)
{
    Item::registerQmlType();
    QQmlEngine qmlEngine;
    QQmlComponent component(&qmlEngine);
    component.setData("import ObjectPreviewItem 1.0\nObjectPreviewItem { width: 100; height: 50 }", QUrl());
    std::unique_ptr<QObject> created(component.create());
    ASSERT_TRUE(created) << component.errorString().toStdString();
    auto* item = qobject_cast<Item*>(created.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Item::previewItems(), std::vector<Item*>{item});
    created.reset();
    EXPECT_TRUE(Item::previewItems().empty());
}

// Twenty items, each drawn once with multisampling and ambient occlusion,
// leave no scene in the application's list and none of their GL objects.
TEST_F(ObjectPreviewItem, ItemsLeaveNoSceneOrGLObjectBehind)
{
    const std::vector<engine3D::Scene*> scenesBefore = application->scenes();
    std::vector<GLuint> framebuffers;
    std::vector<GLuint> textures;
    std::vector<GLuint> renderbuffers;
    std::vector<std::unique_ptr<Item>> items;
    QObject lamp;
    lamp.setProperty("modelPath", QString("Lamp.mod"));
    lamp.setProperty("constraintType", 0);
    for (int i = 0; i < 20; ++i)
    {
        items.push_back(makeItem());
        Item& item = *items.back();
        item.setPosition(QPointF(10.0 * i, 20.0));
        item.setSize(QSizeF(60.0, 40.0));
        item.scene().setMSAASamples(4);
        item.scene().setSAOEnabled(true);
        item.thumbnailClicked("Object", &lamp);
        item.renderPreview();
        const engine3D::OffscreenBuffers* buffers = item.scene().getBuffers();
        ASSERT_NE(buffers, nullptr);
        framebuffers.insert(framebuffers.end(), {buffers->mMainFramebuffer, buffers->mResolveFramebuffer});
        renderbuffers.insert(renderbuffers.end(), {buffers->mColorRenderbuffer, buffers->mDepthRenderbuffer});
        textures.insert(textures.end(), {buffers->mColorTextures[0], buffers->mColorTextures[1],
                                         buffers->mIntermediateTextures[0], buffers->mIntermediateTextures[1],
                                         buffers->mDepthTexture});
    }
    EXPECT_EQ(application->scenes().size(), scenesBefore.size() + 20);
    EXPECT_EQ(Item::previewItems().size(), 20u);
    EXPECT_EQ(Item::previewItems().front(), items.front().get());
    for (GLuint name : framebuffers)
        ASSERT_TRUE(glIsFramebuffer(name));
    for (GLuint name : textures)
        ASSERT_TRUE(glIsTexture(name));
    for (GLuint name : renderbuffers)
        ASSERT_TRUE(glIsRenderbuffer(name));

    items.clear();
    EXPECT_EQ(application->scenes(), scenesBefore);
    EXPECT_TRUE(Item::previewItems().empty());
    int live = 0;
    for (GLuint name : framebuffers)
        live += glIsFramebuffer(name) ? 1 : 0;
    for (GLuint name : textures)
        live += glIsTexture(name) ? 1 : 0;
    for (GLuint name : renderbuffers)
        live += glIsRenderbuffer(name) ? 1 : 0;
    EXPECT_EQ(live, 0);
}
} // namespace objectpreviewitemtest
