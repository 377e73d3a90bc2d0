/*
 * Checks how URLs of a program's own schemes travel from QDesktopServices to a registered
 * listener. Registration ties a scheme to a listener through one shared handler; the tests then
 * open URLs, or hand them straight to that handler, and compare what each recorder kept as text.
 * Handlers installed in QDesktopServices are process-wide, so the fixture removes both test
 * schemes after each test.
 */
#include "GUI_QML/Gallery/GalleryWebViewCustomSchemeHandler.h"
#include "GUI_QML/Gallery/GalleryWebViewListener.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qml::GalleryWebViewCustomSchemeHandler;

namespace
{
struct RecordingListener : qml::GalleryWebViewListener
{
    void galleryWebViewCustomSchemeEvent(QUrl url) override { urls.push_back(url.toString().toStdString()); }
    std::vector<std::string> urls;
};

// Stands in for the system: what reaches it would have left the process.
class SystemStandIn : public QObject
{
    Q_OBJECT

public:
    std::vector<std::string> urls;

public slots:
    // Must stay a slot taking a QUrl: QDesktopServices finds it by the name "open" at run time, so
    // a rename compiles but no longer receives anything.
    void open(const QUrl& url) { urls.push_back(url.toString().toStdString()); }
};

// Every test leaves no scheme installed behind it, whatever it asserted.
class CustomSchemeHandler : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The recorders are locals of the test body and are already destroyed here, so both
        // registrations must go before another URL of these schemes is opened. A scheme that a
        // test never used is harmless to remove.
        for (const char* scheme : {"testpay", "testgallery"})
        {
            GalleryWebViewCustomSchemeHandler::unregisterScheme(scheme);
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }
};
} // namespace

TEST_F(CustomSchemeHandler, LastRegistrationReceivesTheUrlIntact)
{
    RecordingListener first;
    RecordingListener second;
    GalleryWebViewCustomSchemeHandler::registerScheme("testpay", &first);
    GalleryWebViewCustomSchemeHandler::registerScheme("testpay", &second);

    // The handler is called directly within openUrl, so the recorders can be checked at once,
    // without running an event loop.
    EXPECT_TRUE(QDesktopServices::openUrl(QUrl("testpay://done?x=1")));
    EXPECT_TRUE(first.urls.empty());
    EXPECT_EQ(second.urls, std::vector<std::string>{"testpay://done?x=1"});
}

TEST_F(CustomSchemeHandler, UnregisteredSchemeGoesToTheSystemAgain)
{
    RecordingListener listener;
    SystemStandIn system;
    GalleryWebViewCustomSchemeHandler::registerScheme("testpay", &listener);
    EXPECT_TRUE(GalleryWebViewCustomSchemeHandler::isSchemeRegistered("testpay"));
    // A scheme matches by its whole name: "testpa" is only a prefix of "testpay".
    EXPECT_FALSE(GalleryWebViewCustomSchemeHandler::isSchemeRegistered("testpa"));

    GalleryWebViewCustomSchemeHandler::unregisterScheme("testpay");
    EXPECT_FALSE(GalleryWebViewCustomSchemeHandler::isSchemeRegistered("testpay"));
    // Removing it again, or a scheme never registered, changes nothing.
    GalleryWebViewCustomSchemeHandler::unregisterScheme("testpay");
    GalleryWebViewCustomSchemeHandler::unregisterScheme("neverseen");
    // The handler itself no longer knows the listener either.
    GalleryWebViewCustomSchemeHandler::instance()->onCustomSchemeEvent(QUrl("testpay://late"));

    QDesktopServices::setUrlHandler("testpay", &system, "open");
    EXPECT_TRUE(QDesktopServices::openUrl(QUrl("testpay://done?x=1")));
    EXPECT_EQ(system.urls, std::vector<std::string>{"testpay://done?x=1"});
    EXPECT_TRUE(listener.urls.empty());
}

TEST_F(CustomSchemeHandler, SchemesShareOneHandlerAndStaySeparate)
{
    RecordingListener pay;
    RecordingListener gallery;
    GalleryWebViewCustomSchemeHandler::registerScheme("testpay", &pay);
    GalleryWebViewCustomSchemeHandler* handler = GalleryWebViewCustomSchemeHandler::instance();
    ASSERT_NE(handler, nullptr);
    GalleryWebViewCustomSchemeHandler::registerScheme("testgallery", &gallery);
    EXPECT_EQ(GalleryWebViewCustomSchemeHandler::instance(), handler);

    QDesktopServices::openUrl(QUrl("testgallery://open/7"));
    QDesktopServices::openUrl(QUrl("testpay://cancel"));
    EXPECT_EQ(pay.urls, std::vector<std::string>{"testpay://cancel"});
    EXPECT_EQ(gallery.urls, std::vector<std::string>{"testgallery://open/7"});

    // A URL of a scheme nobody registered, handed to the handler, goes nowhere.
    handler->onCustomSchemeEvent(QUrl("other://x"));
    // One URL each from the two opens above makes 2, so the unknown scheme added none.
    EXPECT_EQ(pay.urls.size() + gallery.urls.size(), 2u);
}

#include "CustomSchemeHandlerTest.moc"
