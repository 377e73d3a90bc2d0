// The print wrapper's order and payment: the upload's replies with the
// checkout page in the embedded view or the system browser, a whole order
// against the scripted order service, and the payment page's return through
// the "fabzat" scheme.

#include "PrintWrapperFixture.h"

#include "Core/Application/Application.h"
#include "Core/Localizer/Localizer.h"
#include "GUI_QML/Gallery/GalleryWebViewCustomSchemeHandler.h"
#include "GUI_QML/Gallery/GalleryWebViewListener.h"
#include "Platform/FileHelper.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using printwrappertest::AllSignals;
using Strings = std::vector<std::string>;
using Parameters = platform::PlatformSpecifications::AnalyticsParameters;

// Stands in for the system browser: records the web addresses the program
// opens instead of starting a browser.
class RecordingBrowser : public qml::GalleryWebViewListener
{
public:
    RecordingBrowser()
    {
        for (const char* scheme : {"https", "http"})
            qml::GalleryWebViewCustomSchemeHandler::registerScheme(QString::fromLatin1(scheme), this);
    }
    ~RecordingBrowser() override
    {
        for (const char* scheme : {"https", "http"})
            qml::GalleryWebViewCustomSchemeHandler::unregisterScheme(QString::fromLatin1(scheme));
    }
    RecordingBrowser(const RecordingBrowser&) = delete;
    RecordingBrowser& operator=(const RecordingBrowser&) = delete;

    void galleryWebViewCustomSchemeEvent(QUrl url) override { opened.push_back(url.toString().toStdString()); }

    std::vector<std::string> opened;
};
} // namespace

// The wrapper on the payment step of an order of a priced model, as the
// order step leaves it before the upload's reply.
class PrintOrderFixture : public printwrappertest::PrintWrapperFixture
{
protected:
    Exporter& orderedModel()
    {
        separateRooms(1);
        Exporter& exporter = enterPrintable();
        for (int scale = 0; scale < 2; ++scale)
            for (int material = 0; material < 2; ++material)
            {
                Peer::total(print, scale, material, 0) = QString::number(40 + 10 * scale + material) + ".50";
                Peer::total(print, scale, material, 1) = QString::number(60 + 10 * scale + material) + ".50";
            }
        exporter.setPrintStep(3);
        Peer::requestedStep(print) = 3;
        return exporter;
    }
    QString translated(const char* key)
    {
        return QString::fromStdString(application().localizer()->translate(key));
    }
    // The analytics events recorded from the mark on, with their parameters.
    std::vector<std::pair<std::string, Parameters>> eventsSince(size_t mark)
    {
        const testsupport::RecordingPlatform& platform = environment().platform;
        std::vector<std::pair<std::string, Parameters>> events;
        for (size_t index = mark; index < platform.analytics.size(); ++index)
            events.emplace_back(platform.analytics[index], platform.analyticsParameters[index]);
        return events;
    }
    size_t eventMark() { return environment().platform.analytics.size(); }

    // Log entries of the level that begin with the text.
    int loggedStartingWith(int32_t level, const std::string& start)
    {
        int count = 0;
        for (const std::string& line : environment().logged(level))
            count += line.compare(0, start.size(), start) == 0 ? 1 : 0;
        return count;
    }
    void uploadSucceeded(const char* browserUrl, const char* webViewUrl, bool paymentDone)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(&print, "onOrderUploadSuccess", Qt::DirectConnection,
                                              Q_ARG(QString, browserUrl), Q_ARG(QString, webViewUrl),
                                              Q_ARG(bool, paymentDone)));
    }
};

class PrintOrder : public PrintOrderFixture
{
};

// The upload's replies: an order already paid completes; an order to pay
// opens its checkout page in the embedded view and stays on the payment
// step, or, without the view, in the system browser and goes on to step 4.
// A checkout address that is no web page opens nothing and keeps step 3.
TEST_F(PrintOrder, TheUploadsReplyOpensTheCheckout)
{
    Exporter& exporter = orderedModel();
    RecordingBrowser browser;
    const char* const pay = "https://pay.example.test/31";
    const char* const view = "https://view.example.test/31";
    struct Row
    {
        const char* what;
        const char* browserUrl;
        bool paymentDone;
        bool embeddedView;
        int step;
        Strings steps;
        bool completedPopup;
        bool errorPopup;
        Strings opened;
        bool webView;
    };
    const Row rows[] = {
        {"paid", pay, true, true, 0, {"0"}, true, false, {}, false},
        {"to pay in the embedded view", pay, false, true, 3, {"3"}, false, false, {}, true},
        {"to pay in the browser", pay, false, false, 4, {"3", "4"}, false, false, {pay}, false},
        {"a checkout that is no web page", "file:///etc/passwd", false, false, 3, {"3"}, false, true, {}, false},
        {"a checkout of another program", "fabzat://paymentdone?authResult=AUTHORISED", false, false, 3, {"3"},
         false, true, {}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        exporter.setPrintStep(3);
        print.setPaymentPopupVisible(false);
        print.setGenericPopupVisible(false);
        browser.opened.clear();
        application().setExportFor3DPrintProgressVisibility(true);
        const bool embedded = row.embeddedView;
        Peer::embeddedWebView(print) = [embedded] { return embedded; };
        AllSignals spies(print);

        uploadSucceeded(row.browserUrl, view, row.paymentDone);
        EXPECT_EQ(print.previewStep(), row.step);
        Strings steps;
        for (const QList<QVariant>& emission : spies["previewStepChanged"])
            steps.push_back(std::to_string(emission.at(0).toInt()));
        EXPECT_EQ(steps, row.steps);
        EXPECT_FALSE(print.priceRequestRunning());
        EXPECT_FALSE(application().exportFor3DPrintProgressVisibility());
        EXPECT_EQ(browser.opened, row.opened);
        ASSERT_EQ(spies["webViewUrlChanged"].count(), row.webView ? 1 : 0);
        if (row.webView)
        {
            EXPECT_EQ(spies["webViewUrlChanged"].at(0).at(0).toString(), QString::fromLatin1(view));
        }
        EXPECT_EQ(print.paymentPopupVisible(), row.completedPopup);
        if (row.completedPopup)
        {
            EXPECT_EQ(print.paymentPopupTitle(), translated("PRINT3D_ORDER_COMPLETED_TITLE"));
            EXPECT_EQ(print.paymentPopupDescription(), translated("PRINT3D_ORDER_COMPLETED"));
            EXPECT_EQ(print.paymentPopupOkText(), translated("PRINT3D_BACK_TO_EDITION"));
        }
        EXPECT_EQ(print.genericPopupVisible(), row.errorPopup);
        if (row.errorPopup)
        {
            EXPECT_EQ(print.genericPopupText(), translated("PRINT3D_CHECKOUT_NOT_OPENED"));
        }
    }
    // The property keeps answering the client's address, blank before an
    // order of the client's own.
    EXPECT_EQ(print.webViewUrl(), QStringLiteral("about:blank"));
}

// An order to pay is an analytics event with its total, its delivery, its
// scale and the delivery address's country; an order already paid is none.
TEST_F(PrintOrder, AnOrderToPayIsLoggedWithItsPriceAndDelivery)
{
    Exporter& exporter = orderedModel();
    FabZatWrapper& client = *exporter.fabZatWrapper();
    scriptConnection({{1, "FR", "France", 0.2, true}, {2, "DE", "Germany", 0.19, true}});
    QSignalSpy logins(&client, &FabZatWrapper::userLoginSuccess);
    client.connectUser();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return logins.count() > 0; }, 60000));
    ASSERT_EQ(client.getCountries().size(), 2u);
    Peer::embeddedWebView(print) = [] { return true; };

    struct Row
    {
        int scale;
        int material;
        bool express;
        int countryIndex;
        Parameters parameters;
    };
    const Row rows[] = {
        {0, 0, false, 1, {{"Price ", "40.50"}, {"Delivery Type", "Standard"}, {"Scale", "1/100"}, {"Country", "Germany"}}},
        {1, 1, true, 0, {{"Price ", "71.50"}, {"Delivery Type", "Express"}, {"Scale", "1/50"}, {"Country", "France"}}},
        {1, 0, false, 7, {{"Price ", "50.50"}, {"Delivery Type", "Standard"}, {"Scale", "1/50"}, {"Country", ""}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.scale * 100 + row.material * 10 + row.countryIndex);
        exporter.setPrintScale(row.scale);
        exporter.setPrintMaterial(Exporter::e3DPrintMaterial(row.material));
        client.setExpressDelivery(row.express);
        Exporter::Address address = client.address();
        address.countryIndex = row.countryIndex;
        client.setAddress(address);
        exporter.setPrintStep(3);
        const size_t mark = eventMark();
        uploadSucceeded("https://pay.example.test/31", "https://view.example.test/31", false);
        const auto events = eventsSince(mark);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, "Print3D_Order_Successfully_uploaded");
        EXPECT_EQ(events[0].second, row.parameters);
    }
    const size_t mark = eventMark();
    uploadSucceeded("https://pay.example.test/31", "https://view.example.test/31", true);
    EXPECT_TRUE(eventsSince(mark).empty());
}

// The packed model ready: the order is created at the service, with the
// progress text of the sending; a failed upload ends the busy state and
// keeps the payment step.
TEST_F(PrintOrder, TheOrderIsSentAndAFailedUploadKeepsThePaymentStep)
{
    orderedModel();
    orders.script("POST", "v1/order",
                  {testsupport::ScriptedReply::answer("500 Internal Server Error", "{}")});
    AllSignals spies(print);
    ASSERT_TRUE(QMetaObject::invokeMethod(&print, "onExportReadyForUpload", Qt::DirectConnection));
    EXPECT_EQ(print.progressText(), QStringLiteral("PRINT3D_PROGRESSBAR_SENDING_MODEL_FOR_ORDER"));
    EXPECT_EQ(spies["progressTextChanged"].count(), 1);
    EXPECT_TRUE(testsupport::runEventLoopUntil(
        [&] { return orders.requestsTo("POST", "v1/order").size() == 1u; }, 60000));

    print.setOrderUploadFail(false);
    spies.clear();
    application().setExportFor3DPrintProgressVisibility(true);
    ASSERT_TRUE(QMetaObject::invokeMethod(&print, "onOrderUploadFailure", Qt::DirectConnection));
    EXPECT_TRUE(print.orderUploadFail());
    EXPECT_EQ(spies["orderUploadFailChanged"].count(), 1);
    EXPECT_FALSE(print.priceRequestRunning());
    EXPECT_EQ(spies["priceRequestRunningChanged"].count(), 1);
    EXPECT_FALSE(application().exportFor3DPrintProgressVisibility());
    EXPECT_EQ(print.previewStep(), 3);
    EXPECT_EQ(spies["previewStepChanged"].count(), 0);
}

// A whole order on the scripted service: the price, the order step with its
// textures and archive, the order and its upload, then the checkout page of
// the service's reply in the embedded view, on the payment step.
TEST_F(PrintOrder, AWholeOrderEndsOnItsCheckoutPage)
{
    namespace orderservice = testsupport::orderservice;
    using testsupport::ScriptedReply;
    separateRooms(1);
    scriptPrices(orders, {ScriptedReply::answer("200 OK", orderservice::price({}))});
    scriptOrder();
    OrderedProject ordered(application());

    Exporter& exporter = enterPreview();
    ordered.take(exporter);
    printtest::PriceRecorder replies(&exporter, &Exporter::sendPriceToGUI);
    ASSERT_TRUE(waitForPrices(replies, 1));
    finish(exporter);
    ASSERT_FALSE(print.price().isEmpty());
    scriptTextures(exporter);
    Peer::embeddedWebView(print) = [] { return true; };

    AllSignals spies(print);
    const size_t mark = eventMark();
    print.setPreviewStep(3);
    EXPECT_TRUE(print.priceRequestRunning());
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return spies["webViewUrlChanged"].count() > 0; }, 120000))
        << testing::PrintToString(spies.emitted());
    EXPECT_EQ(spies["webViewUrlChanged"].at(0).at(0).toString(), QString::fromLatin1(kCheckoutWebViewUrl));
    EXPECT_EQ(print.previewStep(), 3);
    EXPECT_FALSE(print.priceRequestRunning());
    EXPECT_FALSE(print.orderUploadFail());
    EXPECT_EQ(orders.requestsTo("PATCH", "v1/order/31/upload").size(), 1u);
    const auto events = eventsSince(mark);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "Print3D_Order_Successfully_uploaded");
    EXPECT_EQ(events[0].second.at("Price "), print.price().toStdString());
}

class PaymentReturn : public PrintOrderFixture
{
};

// The payment page's return to an open checkout: each verdict of a
// payment-done address moves the order as its row says and is logged with
// the price and the result; a refused or failed payment goes back to the
// recap without placing a new order. A pending payment, a verdict in other
// letters and any other address are only written to the log.
TEST_F(PaymentReturn, TheVerdictMovesTheOrder)
{
    Exporter& exporter = orderedModel();
    // A promo code: a new order would first ask to confirm its use, which
    // would show that the order step was entered again.
    exporter.fabZatWrapper()->mPromoCode = QStringLiteral("SPRING");
    Peer::embeddedWebView(print) = [] { return true; };
    struct Row
    {
        const char* url;
        const char* result;
        int step;
        Strings emitted;
        const char* popupTitle;
        const char* popupText;
    };
    const Row rows[] = {
        {"fabzat://paymentdone?authResult=AUTHORISED&ref=31", "Ok", 4, {"previewStepChanged:1"}, nullptr, nullptr},
        {"fabzat://paymentdone?authResult=REFUSED",
         "Refused",
         2,
         {"previewStepChanged:1", "paymentPopupTitleChanged:1", "paymentPopupDescriptionChanged:1",
          "paymentPopupOkTextChanged:1", "paymentPopupVisibleChanged:1"},
         "PRINT3D_PAYMENT_REFUSED_TITLE",
         "PRINT3D_PAYMENT_REFUSED"},
        {"fabzat://paymentdone?authResult=CANCELLED", "Cancelled", 2, {"previewStepChanged:1"}, nullptr, nullptr},
        {"fabzat://paymentdone?authResult=PENDING", nullptr, 3, {}, nullptr, nullptr},
        {"fabzat://paymentdone?authResult=ERROR",
         "Error",
         2,
         {"previewStepChanged:1", "paymentPopupTitleChanged:1", "paymentPopupDescriptionChanged:1",
          "paymentPopupOkTextChanged:1", "paymentPopupVisibleChanged:1"},
         "PRINT3D_PAYMENT_FAILED_TITLE",
         "PRINT3D_PAYMENT_FAILED"},
        {"fabzat://paymentdone?authResult=refused", nullptr, 3, {}, nullptr, nullptr},
        {"fabzat://other?authResult=AUTHORISED", nullptr, 3, {}, nullptr, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.url);
        exporter.setPrintStep(3);
        Peer::requestedStep(print) = 3;
        print.setConsumePromoCode(false);
        uploadSucceeded("https://pay.example.test/31", "https://view.example.test/31", false);
        print.setPaymentPopupVisible(false);
        const size_t mark = eventMark();
        const int infoLines = environment().countLogged(eLogLevelInfo, std::string("FABZAT event: ") + row.url);
        AllSignals spies(print);

        print.galleryWebViewCustomSchemeEvent(QUrl(QString::fromLatin1(row.url)));
        EXPECT_EQ(environment().countLogged(eLogLevelInfo, std::string("FABZAT event: ") + row.url), infoLines + 1);
        EXPECT_EQ(print.previewStep(), row.step);
        EXPECT_EQ(spies.emitted(), row.emitted);
        const auto events = eventsSince(mark);
        if (row.result)
        {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].first, "Print3D_Payment_Finished_Back_To_Merchant_Clicked");
            EXPECT_EQ(events[0].second, (Parameters{{"Price", "40.50"}, {"Result", row.result}}));
        }
        else
        {
            EXPECT_TRUE(events.empty());
        }
        if (row.popupTitle)
        {
            EXPECT_TRUE(print.paymentPopupVisible());
            EXPECT_EQ(print.paymentPopupTitle(), translated(row.popupTitle));
            EXPECT_EQ(print.paymentPopupDescription(), translated(row.popupText));
            EXPECT_EQ(print.paymentPopupOkText(), translated("PRINT3D_BACK_TO_EDITION"));
            // No new order was started.
            EXPECT_FALSE(print.consumePromoCode());
            EXPECT_FALSE(print.priceRequestRunning());
        }
    }
    EXPECT_EQ(orders.requests().size(), 0u);
}

// Without the application's exporter a return is only logged.
TEST_F(PaymentReturn, WithoutTheExporterAReturnIsOnlyLogged)
{
    const size_t mark = eventMark();
    AllSignals spies(print);
    print.galleryWebViewCustomSchemeEvent(QUrl(QStringLiteral("fabzat://paymentdone?authResult=AUTHORISED")));
    EXPECT_EQ(environment().countLogged(eLogLevelInfo, "FABZAT event: fabzat://paymentdone?authResult=AUTHORISED"),
              1);
    EXPECT_EQ(spies.emitted(), Strings());
    EXPECT_TRUE(eventsSince(mark).empty());
    EXPECT_EQ(print.previewStep(), 0);
}

class PaymentReturns : public PrintOrderFixture
{
protected:
    // The checkout of a freshly uploaded order, open in the embedded view.
    void openCheckout(Exporter& exporter)
    {
        exporter.setPrintStep(3);
        Peer::requestedStep(print) = 3;
        Peer::embeddedWebView(print) = [] { return true; };
        uploadSucceeded("https://pay.example.test/31", "https://view.example.test/31", false);
    }
    int ignored() { return loggedStartingWith(eLogLevelWarning, "Payment return ignored"); }
};

// Addresses a page or another start of the program may send, at every
// order step with and without an open checkout: only the exact return of an
// open checkout moves the order, once; every other one is ignored with one
// warning. None starts an export, an upload or an order.
TEST_F(PaymentReturns, OnlyTheExactReturnOfAnOpenCheckoutCounts)
{
    Exporter& exporter = orderedModel();
    struct Row
    {
        const char* url;
        // The step after it reaches an open checkout; -1: unchanged.
        int stepWhenOpen;
        // Whether it is ignored with a warning even then (a pending
        // payment is awaited quietly).
        bool ignoredWhenOpen;
    };
    const Row rows[] = {
        {"fabzat://paymentdone?authResult=AUTHORISED", 4, false},
        {"fabzat://paymentdone?merchantReference=31&authResult=AUTHORISED", 4, false},
        {"fabzat://paymentdone?authResult=REFUSED", 2, false},
        {"fabzat://paymentdone?authResult=ERROR", 2, false},
        {"fabzat://paymentdone?authResult=CANCELLED", 2, false},
        {"fabzat://paymentdone?authResult=PENDING", -1, false},
        // Loose: the verdict's text elsewhere in the address.
        {"fabzat://paymentdone?next=authResult=AUTHORISED", -1, true},
        {"fabzat://paymentdone?authResult=AUTHORISED_NOT", -1, true},
        {"fabzat://paymentdone?authResult=authorised", -1, true},
        {"fabzat://paymentdone/x?authResult=AUTHORISED", -1, true},
        // Nested.
        {"fabzat://x/fabzat://paymentdone/authResult=AUTHORISED", -1, true},
        {"fabzat://paymentdone?next=authResult=AUTHORISED&authResult=PENDING", -1, false},
        // Duplicate parameters.
        {"fabzat://paymentdone?authResult=AUTHORISED&authResult=AUTHORISED", -1, true},
        {"fabzat://paymentdone?authResult=PENDING&authResult=AUTHORISED", -1, true},
        // Other host, other scheme.
        {"fabzat://other?authResult=AUTHORISED", -1, true},
        {"fabzat://paymentdone.example.test?authResult=AUTHORISED", -1, true},
        {"https://paymentdone?authResult=AUTHORISED", -1, true},
        {"fabzat2://paymentdone?authResult=AUTHORISED", -1, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.url);
        const QUrl url(QString::fromLatin1(row.url));
        // No checkout open: at each step the return is only a warning.
        for (int step = 0; step <= 4; ++step)
        {
            SCOPED_TRACE(step);
            exporter.setPrintStep(step);
            const int warnings = ignored();
            const size_t mark = eventMark();
            AllSignals spies(print);
            print.galleryWebViewCustomSchemeEvent(url);
            EXPECT_EQ(print.previewStep(), step);
            EXPECT_EQ(spies.emitted(), Strings());
            EXPECT_TRUE(eventsSince(mark).empty());
            EXPECT_EQ(ignored(), warnings + 1);
        }
        // The checkout open: the exact return acts once.
        openCheckout(exporter);
        const int warnings = ignored();
        const size_t mark = eventMark();
        AllSignals spies(print);
        print.galleryWebViewCustomSchemeEvent(url);
        EXPECT_EQ(print.previewStep(), row.stepWhenOpen < 0 ? 3 : row.stepWhenOpen);
        EXPECT_EQ(spies["previewStepChanged"].count(), row.stepWhenOpen < 0 ? 0 : 1);
        EXPECT_EQ(eventsSince(mark).size(), row.stepWhenOpen < 0 ? 0u : 1u);
        EXPECT_EQ(ignored(), warnings + (row.ignoredWhenOpen ? 1 : 0));
        if (row.stepWhenOpen >= 0)
        {
            // The same return again is no longer awaited.
            spies.clear();
            print.galleryWebViewCustomSchemeEvent(url);
            EXPECT_EQ(spies.emitted(), Strings());
            EXPECT_EQ(ignored(), warnings + 1);
        }
        EXPECT_FALSE(print.priceRequestRunning());
        print.setPaymentPopupVisible(false);
        // Back to the preview: the checkout is left.
        print.setPreviewStep(0);
    }
    // Nothing reached the order service, and no export was started.
    testsupport::runEventLoopUntil([] { return false; }, 500);
    EXPECT_EQ(orders.requests().size(), 0u);
    EXPECT_FALSE(print.priceRequestRunning());
}

class CheckoutAddresses : public PrintOrderFixture
{
};

// The checkout address of the service's answer opens only as a secure web
// page (or a plain page of the configured service itself); a script, a
// local file, inline data or a plain page elsewhere is refused with an
// error, the screen says the checkout could not be opened, and no payment
// return is awaited for it.
TEST_F(CheckoutAddresses, OnlyWebPagesOfTheServiceOrSecureOnesOpen)
{
    Exporter& exporter = orderedModel();
    RecordingBrowser browser;
    const std::string service = orders.base() + "checkout/31";
    // The service's host on a port the service does not listen on.
    QUrl otherPort(QString::fromStdString(service));
    otherPort.setPort(otherPort.port() == 65535 ? 65534 : otherPort.port() + 1);
    struct Row
    {
        std::string address;
        bool embedded;
        bool opens;
        // The address as the refusal's log line gives it, when it differs.
        std::string logged = std::string();
    };
    const Row rows[] = {
        {"https://view.example.test/31", true, true},
        {service, true, true},
        {"javascript:alert(document.cookie)", true, false},
        {"file:///etc/passwd", true, false},
        {"data:text/html,<script>alert(1)</script>", true, false},
        {"http://view.example.test/31", true, false},
        {otherPort.toString().toStdString(), true, false},
        {otherPort.toString().toStdString(), false, false},
        {"https:///31", true, false},
        {"https://pay.example.test/31", false, true},
        {"javascript:alert(1)", false, false},
        {"file:///etc/passwd", false, false},
        // The refusal's log line holds no user information.
        {"http://buyer:marker-pass-Vb63@view.example.test/31", true, false, "http://view.example.test/31"},
        {"ftp://buyer:marker-pass-Vb63@pay.example.test/31", false, false, "ftp://pay.example.test/31"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.address + (row.embedded ? " in the view" : " in the browser"));
        exporter.setPrintStep(3);
        Peer::requestedStep(print) = 3;
        print.setGenericPopupVisible(false);
        browser.opened.clear();
        const bool embedded = row.embedded;
        Peer::embeddedWebView(print) = [embedded] { return embedded; };
        const int errors = loggedStartingWith(eLogLevelError, "The checkout address");
        const std::string refusal =
            "The checkout address \"" + (row.logged.empty() ? row.address : row.logged) + "\" is refused";
        const int refusals = loggedStartingWith(eLogLevelError, refusal);
        AllSignals spies(print);

        const QByteArray address = QByteArray::fromStdString(row.address);
        uploadSucceeded(address.constData(), address.constData(), false);
        EXPECT_EQ(spies["webViewUrlChanged"].count(), row.opens && row.embedded ? 1 : 0);
        EXPECT_EQ(browser.opened.size(), row.opens && !row.embedded ? 1u : 0u);
        EXPECT_EQ(print.genericPopupVisible(), !row.opens);
        EXPECT_EQ(loggedStartingWith(eLogLevelError, "The checkout address"), errors + (row.opens ? 0 : 1));
        if (!row.opens)
        {
            EXPECT_EQ(print.genericPopupText(), translated("PRINT3D_CHECKOUT_NOT_OPENED"));
            EXPECT_EQ(print.previewStep(), 3);
            if (!row.logged.empty())
            {
                EXPECT_EQ(loggedStartingWith(eLogLevelError, refusal), refusals + 1);
            }
        }
        for (const std::string& line : environment().logged(eLogLevelError))
            EXPECT_EQ(line.find("marker-pass"), std::string::npos) << line;
        // A return is awaited only from a checkout that opened.
        const int step = print.previewStep();
        print.galleryWebViewCustomSchemeEvent(QUrl(QStringLiteral("fabzat://paymentdone?authResult=CANCELLED")));
        EXPECT_EQ(print.previewStep(), row.opens ? 2 : step);
    }
}
