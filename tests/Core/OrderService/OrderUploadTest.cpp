/*
 * Runs orders of FabZatWrapper against a scripted HTTP service and checks the form that creates
 * the order, the upload of the archive and the outcome signals. A test scripts the service, which
 * also writes the settings file with its base address, then makes an OrderingClient, prices a
 * small model and places the order. That sequence matters, because the order's amounts come from
 * the preceding price reply. The creation reply in turn supplies the order number and the upload
 * token that the PATCH request carries. The archive to upload is a file that the test itself puts
 * into the platform's backup folder.
 */
#include "OrderServiceFixture.h"

#include "Core/Application/Application.h"
#include "Platform/FileHelper.h"
#include "Platform/PackageManager.h"

#include "FakeManagers.h"
#include "LogCapture.h"

namespace order_upload_test
{
using namespace ordertest;
using testsupport::HttpRequest;
using testsupport::runEventLoopUntil;
using testsupport::ScriptedReply;
using testsupport::ScriptedService;
namespace orderservice = testsupport::orderservice;

namespace
{
using Peer = FabZatWrapperTestPeer;
using Form = std::vector<std::pair<std::string, std::string>>;

const std::vector<orderservice::CountryEntry> kCountries = {{1, "FR", "France", 0.2, true}};
// The client puts this token into the content type of the upload, so the log check of the archive
// test searches for it.
const QByteArray kUserToken = "marker-user-token-U55";
const char* const kBrowserUrl = "https://pay.example.test/checkout/99";
const char* const kWebViewUrl = "https://pay.example.test/webview/99";

constexpr int kSignalWait = 30000;
// Waited out in full after the first outcome, so it adds this much to each order a test places.
constexpr int kQuietPeriod = 1000;

// The order's client: priced once, then ordering for user 42 at address 7,
// with the outcome of each order recorded.
struct OrderingClient
{
    // The slots capture this object, so it must stay where it was built: a moved instance would
    // leave them writing to the old place.
    OrderingClient()
    {
        QObject::connect(priced.client.get(), &FabZatWrapper::onOrderUploadSuccess, priced.client.get(),
                         [this](QString browserUrl, QString webViewUrl, bool paymentDone) {
                             successes.push_back({browserUrl.toStdString(), webViewUrl.toStdString(), paymentDone});
                         });
        QObject::connect(priced.client.get(), &FabZatWrapper::onOrderUploadFailure, priced.client.get(),
                         [this] { ++failures; });
        // Sets the user directly, without a login exchange. The numbers come back in the creation
        // form as order[userId] 42 and order[addressId] 7.
        Peer::setUser(*priced.client, "42", kUserToken, 7);
    }
    FabZatWrapper& client() { return *priced.client; }
    // Successes and failures count together, so waiting for a value above zero ends on either
    // result.
    size_t outcomes() const { return successes.size() + static_cast<size_t>(failures); }

    struct Success
    {
        std::string browserUrl;
        std::string webViewUrl;
        bool paymentDone;
    };
    PricedClient priced;
    std::vector<Success> successes;
    int failures = 0;
};

class OrderUpload : public ::testing::Test
{
protected:
    // The home variables are members, so they are in place before the body creates the
    // Application. The platform's country and program folder are set ahead of it for the same
    // reason.
    OrderUpload()
        : mHome("HOME", environment.folder.path()),
          mConfigHome("XDG_CONFIG_HOME"),
          mDataHome("XDG_DATA_HOME"),
          mStateHome("XDG_STATE_HOME")
    {
        environment.platform.setCountry("fr");
        const std::string package = HD_PROGRAM_PACKAGE;
        // Keeps the folder part of the package path: "/a/b/c" gives "/a/b".
        environment.platform.appDirectory = package.substr(0, package.rfind('/'));
        application = std::make_unique<core::Application>();
        // The name becomes the start of the line label in the order form, "My house - 12.5".
        project.name = "My house";
        projects.current = &project;
        application->setProjectManager(&projects);
    }
    // Members are destroyed in reverse order, so projects goes before application. Detaching it
    // here keeps the application from holding a pointer to a dead manager.
    ~OrderUpload() override { application->setProjectManager(nullptr); }

    // The token, the countries, the price of `entry` and the order exchanges.
    void scriptService(ScriptedService& service, const orderservice::PriceEntry& entry,
                       const ScriptedReply& creation, const ScriptedReply& upload)
    {
        service.script("POST", "oauth/v2/token",
                       {ScriptedReply::answer("200 OK", orderservice::token(kToken, kRefreshToken))});
        service.script("GET", "v1/countries", {ScriptedReply::answer("200 OK", orderservice::countries(kCountries))});
        service.script("POST", "v1/price", {ScriptedReply::answer("200 OK", orderservice::price(entry))});
        service.script("POST", "v1/order", {creation});
        // The upload path contains the order number from the creation reply, as in
        // /v1/order/99/upload, so just its fixed start is given here. The method keeps it apart
        // from the creation request.
        service.script("PATCH", "v1/order/", {upload});
        // Has to come before the client is used, since it points the settings at this service
        // instance. A test that loops rewrites the file for its next service.
        environment.writeSettings(service.base());
    }

    // Prices the model, so that the order has its values.
    void price(OrderingClient& ordering)
    {
        const std::string obj = environment.folder / "export.obj";
        testsupport::writeText(obj, "v 0 0 0\n");
        // The requested 12.5 equals the height in the order form test, whose label ends in the
        // same number.
        ordering.client().requestPrice(QString::fromStdString(FabZatWrapper::prepareObjForPrice(obj)), 12.5f);
        // A failed ASSERT returns from this helper alone; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(runEventLoopUntil([&] { return !ordering.priced.prices.empty(); }, kSignalWait));
        // A failed pricing also arrives as a price signal, so the arrival by itself does not prove
        // that there are amounts to order with.
        ASSERT_EQ(ordering.priced.prices.front().error, "");
    }

    // Orders and waits for its outcome, then a while for a second one.
    static void order(OrderingClient& ordering)
    {
        ordering.client().createOrder();
        ASSERT_TRUE(runEventLoopUntil([&] { return ordering.outcomes() > 0; }, kSignalWait));
        // The condition is never true, so the event loop runs for the whole quiet period. A second
        // signal is then recorded and breaks the exact counts in the tests.
        runEventLoopUntil([] { return false; }, kQuietPeriod);
    }

    std::string orderArchive() const { return environment.platform.backup() + "/export.zip_base64"; }

    // Declared first because the home variables take their path from its folder. It is also
    // destroyed last, after the application that works in that folder.
    OrderClientEnvironment environment;

private:
    testsupport::ScopedEnvironment mHome;
    testsupport::ScopedEnvironment mConfigHome;
    testsupport::ScopedEnvironment mDataHome;
    testsupport::ScopedEnvironment mStateHome;

protected:
    platform::PackageManager packages;
    std::unique_ptr<core::Application> application;
    apptest::FakeProject project;
    apptest::FakeProjectManager projects;
};

// Base64 text of the size: every character of the alphabet, those that
// the body must encode ("+", "/", "=") included.
std::string base64Text(size_t size)
{
    // The alphabet has 65 characters, "=" included. As 7 and 65 share no factor, a run of 65
    // indexes visits each character once, and index / 65 shifts the next run by one: index 0 gives
    // 'A', index 1 'H', index 65 'B'. Neighbouring runs therefore differ, and a lost or repeated
    // piece shows up in the comparison.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    std::string text(size, 'A');
    for (size_t index = 0; index < size; ++index)
        text[index] = alphabet[(index * 7 + index / 65) % 65];
    return text;
}
} // namespace

TEST_F(OrderUpload, OrderFormFollowsDeliveryAndPromoCode)
{
    orderservice::PriceEntry entry;
    entry.totalWithStandardShipping = 42.5;
    // Deliberately not the sum of its parts: 35 + 17.75 would be 52.75. The expected 52.25 shows
    // that the total is taken from the price reply and not added up by the client.
    entry.totalWithExpressShipping = 52.25;
    entry.totalStandardShipping = 7.5;
    entry.totalExpressShipping = 17.75;
    entry.standardShippingUnitPrice = 3.5;
    entry.expressShippingUnitPrice = 9.25;
    entry.unitPrice = 35;
    entry.height = 12.5;
    entry.shopComponentId = 5;
    entry.volume = 123;
    struct Row
    {
        bool express;
        const char* promoCode;
        Form expected;
    };
    // The forms are compared as ordered lists, so a moved, missing or extra field fails. Without a
    // promo code the field is absent, not empty. The "+" in "SPRING+1" must be escaped in the
    // body, because form decoding reads a bare "+" as a space.
    const Row rows[] = {
        {false, "",
         {{"order[shopId]", "16"}, {"order[currencyCode]", "USD"}, {"order[addressId]", "7"},
          {"order[userId]", "42"}, {"order[totalAll]", "42.5"}, {"order[totalShipping]", "7.5"},
          {"order[expressDelivery]", "0"}, {"order[lines][0][shopComponentId]", "5"},
          {"order[lines][0][label]", "My house - 12.5"}, {"order[lines][0][unitPrice]", "35"},
          {"order[lines][0][shippingUnitPrice]", "3.5"}, {"order[lines][0][quantity]", "1"},
          {"order[lines][0][volume]", "123"}, {"order[lines][0][controlFileName]", "preview.jpg"},
          {"order[lines][0][baseFileName]", "export_line.zip"}}},
        {true, "SPRING+1",
         {{"order[shopId]", "16"}, {"order[currencyCode]", "USD"}, {"order[addressId]", "7"},
          {"order[userId]", "42"}, {"order[totalAll]", "52.25"}, {"order[promoCode]", "SPRING+1"},
          {"order[totalShipping]", "17.75"}, {"order[expressDelivery]", "1"},
          {"order[lines][0][shopComponentId]", "5"}, {"order[lines][0][label]", "My house - 12.5"},
          {"order[lines][0][unitPrice]", "35"}, {"order[lines][0][shippingUnitPrice]", "9.25"},
          {"order[lines][0][quantity]", "1"}, {"order[lines][0][volume]", "123"},
          {"order[lines][0][controlFileName]", "preview.jpg"},
          {"order[lines][0][baseFileName]", "export_line.zip"}}},
    };
    // Any short content will do, as this test looks at the creation form; with no archive at all
    // the order would end in a failure.
    testsupport::writeText(orderArchive(), "QUJD");
    for (const Row& row : rows)
    {
        // A new service and client for each row, so the counts of requests and signals below
        // belong to that row alone.
        ScriptedService service;
        scriptService(service, entry, ScriptedReply::answer("200 OK", orderservice::orderCreated(99, "T")),
                      ScriptedReply::answer("200 OK", orderservice::orderUploaded(kBrowserUrl, kWebViewUrl, 2)));
        OrderingClient ordering;
        price(ordering);
        // Delivery and promo code are set after pricing, so they act on the order form and not on
        // the price request.
        ordering.client().setExpressDelivery(row.express);
        ordering.client().mPromoCode = row.promoCode;
        order(ordering);

        const std::vector<HttpRequest> creations = service.requestsTo("POST", "v1/order");
        ASSERT_EQ(creations.size(), 1u);
        EXPECT_EQ(creations[0].path, "/v1/order?access_token=" + kToken);
        EXPECT_EQ(creations[0].header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(testsupport::decodeForm(creations[0].body), row.expected) << "express " << row.express;
        ASSERT_EQ(ordering.successes.size(), 1u);
        EXPECT_EQ(ordering.failures, 0);
    }
}

TEST_F(OrderUpload, BodyCarriesTheArchiveExactlyAcrossChunks)
{
    // One byte short of, exactly, and one byte over a full chunk.
    const size_t sizes[] = {FabZatWrapper::kOrderBodyChunk - 1, FabZatWrapper::kOrderBodyChunk,
                            FabZatWrapper::kOrderBodyChunk + 1};
    for (size_t size : sizes)
    {
        const std::string archive = base64Text(size);
        testsupport::writeText(orderArchive(), archive);
        ScriptedService service;
        // The default price entry is enough here, since the amounts are not checked.
        scriptService(service, {}, ScriptedReply::answer("200 OK", orderservice::orderCreated(99, "T")),
                      ScriptedReply::answer("200 OK", orderservice::orderUploaded(kBrowserUrl, kWebViewUrl, 2)));
        OrderingClient ordering;
        price(ordering);
        // Passed on to the application's logger, which is put back afterwards.
        testing_support::LogCapture capture(testing_support::LogCapture::ePassOn);
        order(ordering);

        const std::vector<HttpRequest> uploads = service.requestsTo("PATCH", "v1/order/");
        ASSERT_EQ(uploads.size(), 1u) << size;
        const HttpRequest& upload = uploads[0];
        EXPECT_EQ(upload.path, "/v1/order/99/upload?access_token=" + kToken);
        // The service may read this type as it is.
        EXPECT_EQ(upload.header("Content-Type"),
                  "application/x-www-form-urlencoded; boundary=--BOUNDARY--" + kUserToken);
        const Form form = testsupport::decodeForm(upload.body);
        // Exactly two fields: an unescaped "&" or a badly joined chunk could change the count or
        // cut the archive short.
        ASSERT_EQ(form.size(), 2u) << size;
        EXPECT_EQ(form[0], (std::pair<std::string, std::string>{"order[uploadToken]", "T"}));
        EXPECT_EQ(form[1].first, "order[file]");
        // Compared inside EXPECT_TRUE so that a mismatch prints the size and not two whole
        // archives.
        EXPECT_TRUE(form[1].second == archive) << size;
        ASSERT_EQ(ordering.successes.size(), 1u) << size;
        EXPECT_EQ(ordering.successes[0].browserUrl, kBrowserUrl);
        EXPECT_EQ(ordering.successes[0].webViewUrl, kWebViewUrl);

        // The header line of the upload is logged without the user's token.
        bool headerLogged = false;
        for (const testing_support::LogCapture::Entry& entry : capture.entries)
        {
            const std::string& text = entry.text;
            EXPECT_EQ(text.find(kUserToken.toStdString()), std::string::npos) << text.substr(0, 200);
            headerLogged = headerLogged || text.find("boundary=--BOUNDARY--") != std::string::npos;
        }
        // Proves that the header line was really logged; otherwise the search for the token would
        // also pass on an empty log.
        EXPECT_TRUE(headerLogged);
    }
}

TEST_F(OrderUpload, OrderStateTellsWhetherThePaymentIsDone)
{
    testsupport::writeText(orderArchive(), "QUJD");
    // Of the states tried, 2 reports a finished payment, while 1 and 0 do not. All three are still
    // successful orders and keep the web view address.
    for (const auto& [state, paid] : {std::pair<int, bool>{2, true}, {1, false}, {0, false}})
    {
        ScriptedService service;
        scriptService(service, {}, ScriptedReply::answer("200 OK", orderservice::orderCreated(99, "T")),
                      ScriptedReply::answer("200 OK", orderservice::orderUploaded(kBrowserUrl, kWebViewUrl, state)));
        OrderingClient ordering;
        price(ordering);
        order(ordering);
        ASSERT_EQ(ordering.successes.size(), 1u) << state;
        EXPECT_EQ(ordering.successes[0].paymentDone, paid) << state;
        EXPECT_EQ(Peer::checkoutWebViewUrl(ordering.client()), kWebViewUrl);
    }
}

TEST_F(OrderUpload, FailureAtEitherStepIsReportedOnce)
{
    testsupport::writeText(orderArchive(), "QUJD");
    const ScriptedReply created = ScriptedReply::answer("200 OK", orderservice::orderCreated(99, "T"));
    const ScriptedReply refused = ScriptedReply::answer("400 Bad Request", "{\"code\":400}");
    struct Row
    {
        const char* name;
        ScriptedReply creation;
        ScriptedReply upload;
        size_t uploads;
    };
    // A refused creation must stop the order before any PATCH, so the upload reply of the first
    // row is never used. In the second row the single PATCH is sent and refused.
    for (const Row& row : {Row{"creation refused", refused, created, 0}, Row{"upload refused", created, refused, 1}})
    {
        ScriptedService service;
        scriptService(service, {}, row.creation, row.upload);
        OrderingClient ordering;
        price(ordering);
        order(ordering);
        EXPECT_EQ(ordering.failures, 1) << row.name;
        EXPECT_TRUE(ordering.successes.empty()) << row.name;
        EXPECT_EQ(service.requestsTo("PATCH", "v1/order/").size(), row.uploads) << row.name;
    }

    // Without an order archive nothing is uploaded, and the order fails once.
    platform::FileHelper::deleteFile(orderArchive());
    ScriptedService service;
    // The service would accept the creation, so the missing archive is what makes this order fail.
    scriptService(service, {}, created, created);
    OrderingClient ordering;
    price(ordering);
    order(ordering);
    EXPECT_EQ(ordering.failures, 1);
    EXPECT_TRUE(service.requestsTo("PATCH", "v1/order/").empty());
}
} // namespace order_upload_test
