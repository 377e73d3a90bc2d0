/*
 * Checks the price request from the archive made of a model file to the price signal the client
 * emits. A request goes through the token and the country list first, if they are not yet known or
 * the token is too old, and then posts a multipart form with the archive. The tests script the
 * service, write the archive, call requestPrice and wait for a number of signals, then compare the
 * service's log and the signals recorded. Failures must end in one signal, leave no request
 * pending and show no credentials in texts or log.
 */
#include "OrderServiceFixture.h"

#include "Platform/FileHelper.h"

#include <QLocale>

#include <algorithm>
#include <cstdlib>

namespace order_price_test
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

// France is the platform's country in these tests, so it becomes the country code of the request.
const std::vector<orderservice::CountryEntry> kCountries = {
    {1, "FR", "France", 0.2, true}, {2, "DE", "Germany", 0.19, true}, {5, "BE", "Belgium", 0.21, true}};

// Generous: only a missing signal waits this long.
constexpr int kSignalWait = 30000;
// What has not come by then would be a second signal of the same request.
constexpr int kQuietPeriod = 1000;

// The archive helper and the settings write into the same environment, so a test has one archive
// and one set of settings at a time: a later call replaces the earlier result.
class OrderPrice : public ::testing::Test
{
protected:
    // The country is set before a test body can build a client, and in lower case, while the
    // service lists and receives "FR".
    OrderPrice() { environment.platform.setCountry("fr"); }

    // The connection's token and country list, and the price reply.
    void scriptService(ScriptedService& service, const QByteArray& priceStatus = "200 OK",
                       const QByteArray& priceBody = orderservice::price({}), int expiresIn = 3600)
    {
        // The lifetime is in seconds. The default of an hour outlasts a test, so a token is asked
        // for again only where a test passes a short one.
        service.script("POST", "oauth/v2/token",
                       {ScriptedReply::answer("200 OK", orderservice::token(kToken, kRefreshToken, expiresIn))});
        service.script("GET", "v1/countries", {ScriptedReply::answer("200 OK", orderservice::countries(kCountries))});
        service.script("POST", "v1/price", {ScriptedReply::answer(priceStatus, priceBody)});
        environment.writeSettings(service.base());
    }

    // A price archive written from a model file of the test.
    std::string priceArchive(const std::string& model = "o cube\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
    {
        // The file's name matters: it becomes the name of the entry in the archive.
        const std::string obj = environment.folder / "export.obj";
        testsupport::writeText(obj, model);
        return FabZatWrapper::prepareObjForPrice(obj);
    }

    // Takes the total number of signals since the client was built. It also accepts more than
    // asked for, so a test that allows no extra signal has to compare the size afterwards.
    static bool waitForPrices(const PricedClient& priced, size_t count)
    {
        return runEventLoopUntil([&] { return priced.prices.size() >= count; }, kSignalWait);
    }

    // Outlives the clients and services of the test bodies, which may still hold files of its
    // folder when they are destroyed.
    OrderClientEnvironment environment;
};

// Keeps the order and any repeated name, so comparing the result pins the exact sequence of the
// form's parts.
std::vector<std::string> partNames(const std::vector<testsupport::MultipartPart>& parts)
{
    std::vector<std::string> names;
    for (const testsupport::MultipartPart& part : parts)
        names.push_back(part.name);
    return names;
}
} // namespace

// ---------------------------------------------------------------------------
// The price archive and the request

TEST_F(OrderPrice, ArchiveHoldsTheModelAloneAndLeavesNothingBehind)
{
    const std::string backup = environment.platform.backup();
    // An older result and a stale working folder of an interrupted run.
    testsupport::writeText(backup + "/objForPrice.zip_base64", "older result");
    // If the folder were used again as it is, this file would become a second entry of the
    // archive, which the exact list of entries below would show.
    testsupport::writeText(backup + "/objForPrice/stale.obj", "stale");
    // Bytes that are not text and a length of 70009 bytes, past 64 KiB, so a text conversion or a
    // copy cut at a buffer's end changes the contents.
    const std::string model = std::string("o bin\n\x01\x02\xff\n", 9) + std::string(70000, 'v');
    const std::string path = priceArchive(model);
    ASSERT_EQ(path, backup + "/objForPrice.zip_base64");

    // The working folder and the plain zip are intermediate steps; of the three, the base64 text
    // alone may remain.
    EXPECT_FALSE(platform::FileHelper::fileExists(backup + "/objForPrice"));
    EXPECT_FALSE(platform::FileHelper::fileExists(backup + "/objForPrice.zip"));
    const QByteArray zip = QByteArray::fromBase64(QByteArray::fromStdString(testsupport::readText(path)));
    const std::string zipPath = environment.folder / "decoded.zip";
    testsupport::writeText(zipPath, zip.toStdString());
    std::vector<std::string> entries;
    ASSERT_TRUE(platform::FileHelper::listFilesInArchive(zipPath, entries));
    EXPECT_EQ(entries, std::vector<std::string>{"export.obj"});
    std::string contents;
    ASSERT_TRUE(platform::FileHelper::readFileFromArchive(zipPath, "export.obj", contents, true));
    // Compared as a truth value, so that a failure does not print both texts of 70000 characters.
    EXPECT_TRUE(contents == model);

    // A model that cannot be read gives no archive and leaves nothing.
    EXPECT_EQ(FabZatWrapper::prepareObjForPrice(environment.folder / "missing.obj"), "");
    // The result of the successful call above was at this path. It has to go, or a failed export
    // could be followed by an upload of the previous model.
    EXPECT_FALSE(platform::FileHelper::fileExists(path));
    EXPECT_FALSE(platform::FileHelper::fileExists(backup + "/objForPrice"));
}

TEST_F(OrderPrice, RequestCarriesEightPartsAndTheArchive)
{
    ScriptedService service;
    scriptService(service);
    const std::string archive = priceArchive();
    PricedClient priced;
    // Asked of the client, because the currency follows the locale of the machine that runs the
    // test.
    const QString currency = Peer::currency(*priced.client);

    struct Row
    {
        int material;
        float height;
        const char* shop;
        const char* heightText;
    };
    // The heights show the number's text: 12.5 keeps its decimal and 20.0 is sent as "20".
    // Material 0 goes to shop 16 and material 1 to shop 18.
    const Row rows[] = {{0, 12.5f, "16", "12.5"}, {1, 20.0f, "18", "20"}};
    size_t count = 0;
    for (const Row& row : rows)
    {
        priced.client->setPrintMaterial(row.material);
        priced.client->requestPrice(QString::fromStdString(archive), row.height);
        ASSERT_TRUE(waitForPrices(priced, ++count)) << row.heightText;
        const std::vector<HttpRequest> requests = service.requestsTo("POST", "v1/price");
        ASSERT_EQ(requests.size(), count);
        const HttpRequest& request = requests.back();
        std::vector<testsupport::MultipartPart> parts;
        ASSERT_TRUE(testsupport::readMultipart(request.header("Content-Type"), request.body, parts));
        // Names and order are both pinned; the checks below rely on that order when they reach
        // parts by index.
        EXPECT_EQ(partNames(parts),
                  (std::vector<std::string>{"shopId", "currencyCode", "countryCode", "promoCode",
                                            "items[0][keyIdentifier]", "items[0][height]", "items[0][quantity]",
                                            "items[0][file]"}));
        ASSERT_EQ(parts.size(), 8u);
        // Seven values for eight parts: the file is checked separately. The empty promo code is
        // still sent as a part of its own.
        const std::vector<std::string> values = {row.shop, currency.toStdString(), "FR", "", kPriceKey,
                                                 row.heightText, "1"};
        for (size_t index = 0; index < values.size(); ++index)
        {
            EXPECT_EQ(parts[index].bytes.toStdString(), values[index]) << parts[index].name;
            EXPECT_EQ(parts[index].contentType, "text/plain") << parts[index].name;
            EXPECT_TRUE(parts[index].parameters.empty()) << parts[index].name;
        }
        // The file part streams the archive's text unchanged; its type comes
        // from the MIME database and is not pinned.
        EXPECT_TRUE(parts[7].bytes.toStdString() == testsupport::readText(archive));
        EXPECT_FALSE(parts[7].contentType.empty());
        EXPECT_TRUE(parts[7].parameters.empty());
        // The request's path keeps its leading slash, which the entries of the service's log do
        // not have.
        EXPECT_EQ(request.path, "/v1/price?access_token=" + kToken);
    }
    // One token and one country list served both requests.
    EXPECT_EQ(service.requestsTo("POST", "oauth/v2/token").size(), 1u);
    EXPECT_EQ(service.requestsTo("GET", "v1/countries").size(), 1u);
    EXPECT_EQ(priced.prices.size(), 2u);
    // The archive has to be released once the price is in, so that the file can be replaced by the
    // next export.
    EXPECT_FALSE(Peer::priceUploadFileHeld(*priced.client));
}

TEST_F(OrderPrice, TokenAgeDecidesWhetherATokenIsAskedFirst)
{
    // The lifetime of the token and the pause before the second request:
    // time is the behaviour here.
    struct Row
    {
        int expiresIn;
        int pause;
        bool renewed;
    };
    // With an hour and no pause the token is still good for the second request. With a lifetime of
    // 1 s and a pause of 1100 ms it has run out by then.
    for (const Row& row : {Row{3600, 0, false}, Row{1, 1100, true}})
    {
        ScriptedService service;
        scriptService(service, "200 OK", orderservice::price({}), row.expiresIn);
        const QString archive = QString::fromStdString(priceArchive());
        PricedClient priced;

        // The second request comes while the first waits for its token: dropped.
        priced.client->requestPrice(archive, 12.5f);
        // Pending from the call on, before any answer; this is the state in which the next call is
        // dropped.
        EXPECT_TRUE(Peer::pricePending(*priced.client));
        priced.client->requestPrice(archive, 20.0f);
        ASSERT_TRUE(waitForPrices(priced, 1));
        EXPECT_EQ(service.log(), (std::vector<std::string>{"POST oauth/v2/token",
                                                           "GET v1/countries?access_token=" + kToken.toStdString(),
                                                           "POST v1/price?access_token=" + kToken.toStdString()}));
        std::vector<testsupport::MultipartPart> parts;
        const HttpRequest first = service.requestsTo("POST", "v1/price").front();
        ASSERT_TRUE(testsupport::readMultipart(first.header("Content-Type"), first.body, parts));
        ASSERT_EQ(parts.size(), 8u);
        // Part 5 is the height. The dropped request asked for 20, so 12.5 shows that it neither
        // replaced nor changed the first.
        EXPECT_EQ(parts[5].bytes, "12.5");

        runEventLoopUntil([] { return false; }, row.pause);
        priced.client->requestPrice(archive, 20.0f);
        ASSERT_TRUE(waitForPrices(priced, 2));
        std::vector<std::string> expected = {"POST oauth/v2/token",
                                             "GET v1/countries?access_token=" + kToken.toStdString(),
                                             "POST v1/price?access_token=" + kToken.toStdString()};
        // A renewed token is followed by the price once; the country list is known.
        if (row.renewed)
            expected.push_back("POST oauth/v2/token");
        // The log grows from three entries to four with a valid token, and to five with a renewed
        // one: token, countries, price, token, price.
        expected.push_back("POST v1/price?access_token=" + kToken.toStdString());
        EXPECT_EQ(service.log(), expected) << "expires in " << row.expiresIn;
        // Gives a dropped or repeated request time to emit a third signal before the count is
        // checked.
        runEventLoopUntil([] { return false; }, kQuietPeriod);
        EXPECT_EQ(priced.prices.size(), 2u);
    }
}

// ---------------------------------------------------------------------------
// The price texts

// Runs in a child process whose locale the parent pins (see below).
TEST_F(OrderPrice, DISABLED_PriceTextsInPinnedLocale)
{
    struct Row
    {
        const char* currency;
        std::string standard;
    };
    // The symbol is taken from Qt's own locale data, so the expected text agrees with the Qt in
    // use. The assertion below keeps an empty symbol from weakening the comparison.
    const std::string yuan = QLocale(QLocale::Chinese, QLocale::China).currencySymbol().toStdString();
    ASSERT_FALSE(yuan.empty());
    const Row rows[] = {{"USD", "$12.50"}, {"GBP", "12.50 \u00a3"}, {"CNY", "12.50 " + yuan}, {"EUR", "12.50 "}};
    const QString archive = QString::fromStdString(priceArchive());
    for (const Row& row : rows)
    {
        ScriptedService service;
        // The totals and the currency are set here; the unit price, VAT and shipping costs checked
        // further down are the entry's defaults.
        orderservice::PriceEntry entry;
        entry.totalWithStandardShipping = 12.5;
        entry.totalWithExpressShipping = 1234.5;
        entry.currencyCode = row.currency;
        scriptService(service, "200 OK", orderservice::price(entry));
        PricedClient priced;
        priced.client->requestPrice(archive, 12.5f);
        ASSERT_TRUE(waitForPrices(priced, 1)) << row.currency;
        const PriceSignal& price = priced.prices.front();
        EXPECT_EQ(price.standard, row.standard) << row.currency;
        EXPECT_EQ(price.error, "") << row.currency;
        EXPECT_FALSE(price.promoCodeUsed);
        // The dollar sign goes in front of the amount. 1234.5 becomes "$1,234.50": two decimals,
        // and the comma of the pinned locale between the groups.
        if (std::string(row.currency) == "USD")
        {
            // Digits and group separators of the system locale on every text.
            EXPECT_EQ(price.express, "$1,234.50");
            EXPECT_EQ(price.unit, "$35.00");
            EXPECT_EQ(price.vat, "$5.00");
            EXPECT_EQ(price.standardShipping, "$7.50");
            EXPECT_EQ(price.expressShipping, "$17.50");
            EXPECT_EQ(price.totalPromoCode, "$0.00");
        }
    }
}

TEST_F(OrderPrice, PriceTextsFollowTheSystemLocale)
{
    // The name is a string, so it has to follow a renaming of the test above. The pinned locale
    // supplies the separators that the expected texts contain.
    EXPECT_EQ(runInLocale("OrderPrice.DISABLED_PriceTextsInPinnedLocale", "en_US.UTF-8"), "");
}

// ---------------------------------------------------------------------------
// Failures: each ends the request with exactly one price signal

TEST_F(OrderPrice, EveryFailureEndsTheRequestWithOnePriceSignal)
{
    // An answer that succeeds as HTTP but holds no price has to count as a failure too.
    orderservice::PriceEntry noItems;
    noItems.items = false;
    struct Row
    {
        const char* name;
        QByteArray tokenStatus;
        QByteArray countriesStatus;
        QByteArray priceStatus;
        QByteArray priceBody;
        // The error text when it is known exactly.
        const char* error;
        size_t priceRequests;
    };
    // A null error means that the text is not pinned, just that it is not empty. The number of
    // price requests is 0 where the chain fails before the price is asked for.
    const Row rows[] = {
        {"service error", "200 OK", "200 OK", "500 Internal Server Error", "boom", "boom", 1},
        {"token refused", "400 Bad Request", "200 OK", "200 OK", orderservice::price({}), nullptr, 0},
        {"no items", "200 OK", "200 OK", "200 OK", orderservice::price(noItems), nullptr, 1},
        {"no country list", "200 OK", "500 Internal Server Error", "200 OK", orderservice::price({}), nullptr, 0},
    };
    for (const Row& row : rows)
    {
        ScriptedService service;
        // The first reply has the row's status and the second succeeds, so the follow-up request
        // at the end of the row can get through. The countries have a single reply, so a failing
        // list goes on failing.
        service.script("POST", "oauth/v2/token",
                       {ScriptedReply::answer(row.tokenStatus, orderservice::token(kToken, kRefreshToken)),
                        ScriptedReply::answer("200 OK", orderservice::token(kToken, kRefreshToken))});
        service.script("GET", "v1/countries",
                       {ScriptedReply::answer(row.countriesStatus, orderservice::countries(kCountries))});
        service.script("POST", "v1/price",
                       {ScriptedReply::answer(row.priceStatus, row.priceBody),
                        ScriptedReply::answer("200 OK", orderservice::price({}))});
        environment.writeSettings(service.base());
        const QString archive = QString::fromStdString(priceArchive());
        PricedClient priced;

        priced.client->requestPrice(archive, 12.5f);
        ASSERT_TRUE(waitForPrices(priced, 1)) << row.name;
        // The wait above ends at the first signal; this one leaves time for a second, which the
        // exact count below would reveal.
        runEventLoopUntil([] { return false; }, kQuietPeriod);
        ASSERT_EQ(priced.prices.size(), 1u) << row.name;
        const PriceSignal& failure = priced.prices.front();
        EXPECT_EQ(failure.standard, "") << row.name;
        EXPECT_EQ(failure.express, "") << row.name;
        EXPECT_FALSE(failure.error.empty()) << row.name;
        if (row.error)
        {
            EXPECT_EQ(failure.error, row.error) << row.name;
        }
        // A total of -1 marks that there is no price, which 0 could not do, since it is a possible
        // amount.
        EXPECT_EQ(Peer::totalWithStandardShipping(*priced.client, 0), -1.0f) << row.name;
        EXPECT_EQ(Peer::totalWithExpressShipping(*priced.client, 0), -1.0f) << row.name;
        EXPECT_EQ(service.requestsTo("POST", "v1/price").size(), row.priceRequests) << row.name;
        EXPECT_FALSE(Peer::pricePending(*priced.client)) << row.name;
        EXPECT_FALSE(Peer::priceUploadFileHeld(*priced.client)) << row.name;

        // Nothing is left waiting: the next request is not dropped (the
        // country list of the last row stays unknown and fails again).
        priced.client->requestPrice(archive, 12.5f);
        // Had the first request been left pending, this one would be dropped and the wait would
        // run out without a second signal.
        ASSERT_TRUE(waitForPrices(priced, 2)) << row.name;
        const bool hasCountries = std::string(row.name) != "no country list";
        EXPECT_EQ(priced.prices.back().error.empty(), hasCountries) << row.name;
    }
}
// Qt writes a failed reply's error text with the address as it was asked:
// neither the log line nor the price error the print screen shows may hold
// the user information of the service address or the token of its query.
TEST_F(OrderPrice, AFailedReplyShowsAndLogsNoUserInformation)
{
    struct Row
    {
        const char* name;
        QByteArray tokenStatus;
        QByteArray priceStatus;
        // The failure's log line and the route it names.
        const char* logged;
        std::string route;
        // The price error names the route too (the token's failure is Qt's text).
        bool shownRoute;
    };
    // A failed token is logged and shown with its route. A failed price is logged with the token
    // in its query hidden, and the shown text need not name the route.
    const Row rows[] = {
        {"token refused", "400 Bad Request", "200 OK", "Error retrieving token: ", "oauth/v2/token", true},
        {"price refused", "200 OK", "500 Internal Server Error", "Error retrieving price: ",
         "v1/price?access_token=<hidden>", false},
    };
    const std::string archive = priceArchive();
    // A password written decoded holds a space, which no address pattern spans.
    for (const char* given : {"marker-user:marker-pass-Vb63@", "marker-user:marker%20pass-Vb63@", "marker-user@"})
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(row.name) + " with " + given);
            ScriptedService service;
            // The refused answer still carries the token in its body, so an error text copied from
            // the body would show it and fail the search below.
            service.script("POST", "oauth/v2/token",
                           {ScriptedReply::answer(row.tokenStatus, orderservice::token(kToken, kRefreshToken))});
            service.script("GET", "v1/countries",
                           {ScriptedReply::answer("200 OK", orderservice::countries(kCountries))});
            service.script("POST", "v1/price", {ScriptedReply::answer(row.priceStatus, "{}")});
            std::string withUser = service.base();
            // Placed behind "://", so the service is reached at the same host and port, with the
            // user information in front.
            withUser.insert(withUser.find("://") + 3, given);
            environment.writeSettings(withUser);
            testsupport::LogCapture capture;
            PricedClient priced;

            priced.client->requestPrice(QString::fromStdString(archive), 12.5f);
            ASSERT_TRUE(waitForPrices(priced, 1));
            const std::string shown = priced.prices.front().error;
            // What the written log holds (debug lines are not written).
            std::vector<std::string> written;
            for (const testsupport::LogCapture::Line& line : testsupport::LogCapture::lines())
                if (line.level != eLogLevelDebug)
                    written.push_back(line.text);
            // One line has to start with the failure's text and also hold the plain address
            // followed by the route. An address that still had the user information would not
            // match service.base().
            EXPECT_TRUE(std::any_of(written.begin(), written.end(), [&](const std::string& text) {
                return text.rfind(row.logged, 0) == 0 && text.find(service.base() + row.route) != std::string::npos;
            })) << row.logged;
            if (row.shownRoute)
            {
                EXPECT_NE(shown.find(service.base() + row.route), std::string::npos) << shown;
            }
            // The encoded form does not contain "marker-pass", so "Vb63", the end of the password,
            // is what reveals a part left over after an incomplete removal.
            for (const char* secret : {"marker-user", "marker-pass", "Vb63", kToken.constData()})
            {
                EXPECT_EQ(shown.find(secret), std::string::npos) << secret << " shown in " << shown;
                for (const std::string& text : written)
                    EXPECT_EQ(text.find(secret), std::string::npos) << secret << " logged in " << text;
            }
        }
}
} // namespace order_price_test
