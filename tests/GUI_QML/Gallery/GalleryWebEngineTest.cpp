// The program's gallery host with a real web view on the virtual display:
// a page of the fake gallery loads and shows the item, the item's scripts
// run in it, a link to one of the program's own schemes reaches the
// scheme's listener instead of the view, and a page whose certificate
// nothing trusts never loads. Also the end-to-end time of one large
// screenshot handed to the page.
#include "Core/SkinManager/SkinManager.h"
#include "GUI_QML/Gallery/GalleryWebView.h"
#include "GUI_QML/Gallery/GalleryWebViewCustomSchemeHandler.h"
#include "GUI_QML/Gallery/GalleryWebViewListener.h"
#include "GalleryFake.h"
#include "PlatformTestSupport.h"
#include "TestData.h"
#include "TestHttpServer.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QTest>
#include <QQuickView>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace webenginetest
{
// Every wait of these tests: the engine's first page takes seconds, many on
// a loaded machine.
constexpr int kWait = 60000;

// Records the URLs of its scheme.
class RecordingListener : public qml::GalleryWebViewListener
{
public:
    void galleryWebViewCustomSchemeEvent(QUrl url) override { urls.push_back(url.toString().toStdString()); }
    std::vector<std::string> urls;
};

// The host file of the program's resources filling a window, its item
// hidden as the user interface keeps it until a page is there.
struct HostView
{
    HostView()
    {
        static const bool registered = (qml::GalleryWebView::registerQmlType(), true);
        (void)registered;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(HD_RESOURCE_ROOT "/qml/GalleryWebView/GalleryWebViewHost.qml")));
        item = qobject_cast<qml::GalleryWebView*>(view.rootObject());
        if (item)
            item->setVisible(false);
        view.resize(800, 600);
        view.show();
    }
    // Asks the page for the script's value; empty when no answer came.
    std::string ask(const QString& script)
    {
        item->setObjectName(QString());
        gallerytest::askPage(item, "=", script);
        testsupport::runEventLoopUntil([this] { return item->objectName().startsWith('='); }, kWait);
        return item->objectName().mid(1).toStdString();
    }

    QQuickView view;
    qml::GalleryWebView* item = nullptr;
};
} // namespace webenginetest

// The program's resources with its skin, and a temporary folder of the
// test's own.
class GalleryWebEngine : public ::testing::Test
{
protected:
    testsupport::TemporaryFolder folder;
    testsupport::ScopedEnvironment temporary{"TMPDIR", folder.path()};
    gallerytest::GalleryPlatform platform{HD_RESOURCE_ROOT, folder.path()};
    core::SkinManager skin;
};

TEST_F(GalleryWebEngine, ThePageLoadsShowsTheItemAndRunsItsScripts)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    gallerytest::FakeGallery gallery;
    gallerytest::GallerySettings settings(gallery.origin());
    webenginetest::HostView host;
    ASSERT_NE(host.item, nullptr) << host.view.errors().value(0).toString().toStdString();

    host.item->loadGalleryPage();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return host.item->isVisible(); }, webenginetest::kWait));
    EXPECT_EQ(gallery.service.requestsTo("GET", "gallery").size(), 1u);
    // The view shows the fake's page.
    EXPECT_EQ(host.ask("document.title + '|' + location.pathname"), "Gallery|/gallery");

    // The application's bar, as tall as the skin says, with its back icon.
    host.item->injectJSToWebView(host.item->closeButtonJSCode());
    EXPECT_EQ(host.ask("document.getElementById('appTopBar').offsetHeight + ' ' + "
                       "document.getElementById('appTopBarBack').src.substring(0, 26)"),
              std::to_string(int(skin.guiBarHeight.value())) + " data:image/svg+xml;base64,");

    host.item->injectJSToWebView("document.body.setAttribute('data-marker', 'from the program');");
    EXPECT_EQ(host.ask("document.body.getAttribute('data-marker')"), "from the program");

    // One 4000 x 3000 screenshot from the file to the page: loaded, scaled,
    // encoded, in Base64 and run as a script.
    const std::string shot = folder / "shot.jpg";
    ASSERT_TRUE(gallerytest::writeJpeg(shot, 4000, 3000));
    host.item->setScreenshots({QString::fromStdString(shot)});
    QElapsedTimer clock;
    clock.start();
    host.item->addScreenshots();
    const std::string lengths = host.ask("window.shots.join(',')");
    const qint64 milliseconds = clock.elapsed();
    ASSERT_FALSE(lengths.empty());
    EXPECT_GT(std::stoll(lengths), 1000);
    RecordProperty("screenshot4000x3000ToPageMs", int(milliseconds));
    std::printf("4000 x 3000 screenshot to the page: %lld ms\n", static_cast<long long>(milliseconds));
}

// A link to a scheme registered with the program's handler is not followed
// by the view: the listener gets the URL, the page stays.
TEST_F(GalleryWebEngine, ALinkToARegisteredSchemeReachesItsListener)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    gallerytest::FakeGallery gallery;
    gallerytest::GallerySettings settings(gallery.origin());
    webenginetest::RecordingListener listener;
    qml::GalleryWebViewCustomSchemeHandler::registerScheme("x-gallery-test", &listener);
    webenginetest::HostView host;
    ASSERT_NE(host.item, nullptr);

    host.item->loadGalleryPage();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return host.item->isVisible(); }, webenginetest::kWait));
    // A click of the user: the engine hands no outside scheme over for a
    // script without one.
    const std::string box = host.ask("(function () { var r = document.getElementById('schemeLink')"
                                     ".getBoundingClientRect(); return Math.round(r.left + r.width / 2) + ','"
                                     " + Math.round(r.top + r.height / 2); })()");
    const size_t comma = box.find(',');
    ASSERT_NE(comma, std::string::npos) << box;
    const QPoint link(std::stoi(box.substr(0, comma)), std::stoi(box.substr(comma + 1)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.view));
    QTest::mouseClick(&host.view, Qt::LeftButton, Qt::NoModifier, link);
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return !listener.urls.empty(); }, webenginetest::kWait));
    EXPECT_EQ(listener.urls, (std::vector<std::string>{"x-gallery-test:payment-done?order=7"}));
    EXPECT_EQ(host.ask("location.pathname"), "/gallery");
    qml::GalleryWebViewCustomSchemeHandler::unregisterScheme("x-gallery-test");
}

// The fake's HTTPS endpoint has a self-signed certificate that nothing
// trusts: the load fails, the item is never shown and no request arrives.
TEST_F(GalleryWebEngine, APageWithAnUntrustedCertificateNeverLoads)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    const testsupport::TlsIdentity identity = testsupport::makeSelfSignedIdentity();
    if (identity.isNull())
    {
        if (testsupport::testDataRequired())
            FAIL() << "openssl not found (required in CI)";
        GTEST_SKIP() << "openssl not found";
    }
    gallerytest::FakeGallery gallery(&identity);
    gallerytest::GallerySettings settings(gallery.origin());
    ASSERT_EQ(gallery.origin().rfind("https://", 0), 0u);
    webenginetest::HostView host;
    ASSERT_NE(host.item, nullptr);
    // Load status 3: the load failed.
    gallerytest::evaluateInHost(host.item, "webView.loadingChanged.connect(function (request) {"
                                           "  if (request.status === 3) objectName = 'failed' })");

    host.item->loadGalleryPage();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return host.item->objectName() == "failed"; },
                                               webenginetest::kWait));
    // Whatever the view does after the failure has happened by the time the
    // page answers a script.
    host.ask("1");
    EXPECT_FALSE(host.item->isVisible());
    EXPECT_TRUE(gallery.service.requests().empty());
}

// Pages command the program by changing their own address, also only its
// fragment: the host reports each change to the item, which runs commands
// of the gallery's pages only.
class GalleryBridgeWebEngine : public GalleryWebEngine
{
};

TEST_F(GalleryBridgeWebEngine, AFragmentChangeOfTheGalleryClosesItAndOfAnotherOriginDoesNot)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    gallerytest::FakeGallery gallery;
    gallerytest::FakeGallery stranger;
    gallerytest::GallerySettings settings(gallery.origin());
    webenginetest::HostView host;
    ASSERT_NE(host.item, nullptr);
    const auto hostUrl = [&] { return gallerytest::evaluateInHost(host.item, "webView.url.toString()").toString(); };

    // Another origin's page: its command reaches the item's address but runs
    // nothing.
    host.item->loadURL(QString::fromStdString(stranger.origin() + "/gallery/other"));
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return host.item->isVisible(); }, webenginetest::kWait));
    host.item->injectJSToWebView("location.hash = 'go&key=close_gallery';");
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return hostUrl().contains("close_gallery"); },
                                               webenginetest::kWait));
    EXPECT_TRUE(host.item->isVisible());

    host.item->loadGalleryPage();
    // The gallery's document itself, not the one it replaces.
    ASSERT_TRUE(testsupport::runEventLoopUntil(
        [&] { return host.ask("location.href") == gallery.origin() + "/gallery"; }, webenginetest::kWait));
    host.item->injectJSToWebView("location.hash = 'go&key=close_gallery';");
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return !host.item->isVisible(); }, 10000));
}
