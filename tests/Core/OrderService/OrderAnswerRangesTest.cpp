// Numbers of the order service's answers that no price or token can have:
// refused as a failed answer, which reaches the price screen's signal, and
// never carried into arithmetic that overflows.
#include "OrderServiceFixture.h"

namespace order_answer_ranges_test
{
using namespace ordertest;
using testsupport::runEventLoopUntil;
using testsupport::ScriptedReply;
using testsupport::ScriptedService;
namespace orderservice = testsupport::orderservice;

namespace
{
const std::vector<orderservice::CountryEntry> kRangeCountries = {{1, "FR", "France", 0.2, true}};

// Generous: only a missing signal waits this long.
constexpr int kRangeSignalWait = 30000;

// A token answer with the lifetime written as it stands.
QByteArray tokenLasting(const char* expiresIn)
{
    return "{\"access_token\":\"" + kToken + "\",\"refresh_token\":\"" + kRefreshToken +
           "\",\"expires_in\":" + expiresIn + "}";
}

// The default price answer with the item's volume written as it stands.
QByteArray priceOfVolume(const char* volume)
{
    QByteArray body = orderservice::price({});
    body.replace("\"volume\":123", QByteArray("\"volume\":") + volume);
    return body;
}

class OrderAnswerRanges : public ::testing::Test
{
protected:
    OrderAnswerRanges() { environment.platform.setCountry("fr"); }

    QString priceArchive()
    {
        const std::string obj = environment.folder / "export.obj";
        testsupport::writeText(obj, "o cube\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        return QString::fromStdString(FabZatWrapper::prepareObjForPrice(obj));
    }

    OrderClientEnvironment environment;
};
} // namespace

// Each row: the token's lifetime and the price's volume as the service
// writes them. Out of range, the price request ends with one failed price
// signal; in range, the price arrives, and a long lifetime keeps the token
// for the next price.
TEST_F(OrderAnswerRanges, OutOfRangeNumbersEndThePriceAsFailed)
{
    struct Row
    {
        const char* expiresIn;
        const char* volume;
        bool priced;
    };
    const Row rows[] = {
        {"3600", "123", true},
        // 34 days: in milliseconds beyond a 32-bit count.
        {"3000000", "123", true},
        {"1e300", "123", true},
        {"-1", "123", false},
        {"\"NaN\"", "123", false},
        {"3600", "1e10", false},
        {"3600", "2147483648", false},
        {"3600", "-5", false},
        {"3600", "\"NaN\"", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string("expires_in ") + row.expiresIn + ", volume " + row.volume);
        ScriptedService service;
        service.script("POST", "oauth/v2/token", {ScriptedReply::answer("200 OK", tokenLasting(row.expiresIn))});
        service.script("GET", "v1/countries",
                       {ScriptedReply::answer("200 OK", orderservice::countries(kRangeCountries))});
        service.script("POST", "v1/price", {ScriptedReply::answer("200 OK", priceOfVolume(row.volume))});
        environment.writeSettings(service.base());
        const QString archive = priceArchive();
        PricedClient priced;

        priced.client->requestPrice(archive, 12.5f);
        ASSERT_TRUE(runEventLoopUntil([&] { return !priced.prices.empty(); }, kRangeSignalWait));
        ASSERT_EQ(priced.prices.size(), 1u);
        EXPECT_EQ(priced.prices[0].standard.empty(), !row.priced);
        EXPECT_EQ(priced.prices[0].error.empty(), row.priced) << priced.prices[0].error;
        if (!row.priced)
            continue;
        // The token lasts: the second price asks for none.
        priced.client->requestPrice(archive, 12.5f);
        ASSERT_TRUE(runEventLoopUntil([&] { return priced.prices.size() == 2u; }, kRangeSignalWait));
        EXPECT_EQ(service.requestsTo("POST", "oauth/v2/token").size(), 1u);
        EXPECT_EQ(service.requestsTo("POST", "v1/price").size(), 2u);
    }
}
} // namespace order_answer_ranges_test
