// The gallery in the program's own start-up: the wrapper sets the web engine
// up as the program does, a "GalleryWebView" host of the resource package
// over the main view's root shows a page of the fake gallery, and the run
// still ends on SIGTERM through the wrapper's own route. A suite of its own:
// the web engine starts once per process.
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "GUI_QML/Gallery/GalleryWebView.h"
#include "Gallery/GalleryFake.h"
#include "Platform/Logger.h"
#include "Platform/PlatformSpecifications.h"
#include "PlatformTestSupport.h"
#include "TestData.h"
#include "TestHttpServer.h"
#include "WrapperFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

TEST(ApplicationWrapperGallery, AHostOverTheMainViewShowsTheGalleryAndTheRunStillEndsOnSigterm)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    testsupport::StartedWrapper started;
    ASSERT_TRUE(started.started);
    // Served by the event loop of the wrapper's Qt application.
    gallerytest::FakeGallery gallery;
    gallerytest::GallerySettings settings(gallery.origin());
    ASSERT_TRUE(started.wrapper.init()) << testsupport::readText(Logger::instance()->logFilePath());
    qml::CbxDeclarativeView& view = *started.wrapper.view();
    ASSERT_NE(view.rootObject(), nullptr);

    const QString host =
        QString::fromStdString(platform::PlatformSpecifications::instance()->resourcePath() +
                               "/qml/GalleryWebView/GalleryWebViewHost.qml");
    QQmlComponent component(view.engine(), QUrl::fromLocalFile(host));
    std::unique_ptr<QObject> made(component.beginCreate(view.rootContext()));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto* item = qobject_cast<qml::GalleryWebView*>(made.get());
    ASSERT_NE(item, nullptr);
    item->setParentItem(view.rootObject());
    item->setWidth(640);
    item->setHeight(480);
    component.completeCreate();
    item->setVisible(false);

    // The first page starts the engine's helper processes: seconds on a
    // loaded machine, so the bound is wide and the time is recorded.
    QElapsedTimer clock;
    clock.start();
    item->loadGalleryPage();
    EXPECT_TRUE(testsupport::runEventLoopUntil([item] { return item->isVisible(); }, 180000));
    RecordProperty("firstGalleryPageShownMs", int(clock.elapsed()));
    std::printf("first gallery page shown after %d ms\n", int(clock.elapsed()));
    EXPECT_EQ(gallery.service.requestsTo("GET", "gallery").size(), 1u);

    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(300000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    made.reset();
}
