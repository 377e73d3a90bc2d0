#include "TrophiesFixture.h"

#include "Platform/NetworkManagerQt.h"

#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace trophiestest;
using testsupport::HttpRequest;
using testsupport::runEventLoopUntil;
using testsupport::TestHttpServer;

namespace
{
const char* const kList = "/api/trophies/list/7";
const char* const kCredit = "/api/user/points/credit";
const char* const kUnlock = "/api/user_trophies/unlock";
const char* const kMe = "/api/me";

// The account service on the loopback server. Each path answers with its
// status line and body from `replies`; `custom`, when it answers, overrides
// that. The server keeps every request.
struct AccountService
{
    std::map<std::string, std::pair<QByteArray, QByteArray>> replies = {
        {kList, {"200 OK", "[]"}},
        {kCredit, {"201 Created", ""}},
        {kUnlock, {"201 Created", ""}},
        {kMe, {"200 OK", "[]"}},
    };
    std::function<QByteArray(const HttpRequest&)> custom;
    TestHttpServer server{[this](const HttpRequest& request) {
        if (custom)
        {
            const QByteArray answer = custom(request);
            if (!answer.isEmpty())
                return answer;
        }
        const auto reply = replies.find(request.path.toStdString());
        if (reply == replies.end())
            return TestHttpServer::response("404 Not Found", "");
        return TestHttpServer::response(reply->second.first, reply->second.second);
    }};

    std::string base() const { return server.url("/"); }
    std::vector<std::string> paths() const
    {
        std::vector<std::string> result;
        for (const HttpRequest& request : server.requests())
            result.push_back(request.method.toStdString() + " " + request.path.toStdString());
        return result;
    }
    std::vector<std::string> bodies(const std::string& path) const
    {
        std::vector<std::string> result;
        for (const HttpRequest& request : server.requests())
            if (request.path.toStdString() == path)
                result.push_back(request.body.toStdString());
        return result;
    }
};

std::unique_ptr<Trophies> loadedTrophies(Fixture& fixture)
{
    auto trophies = fixture.make(std::make_unique<platform::NetworkManagerQt>());
    EXPECT_TRUE(trophies->load("en"));
    return trophies;
}

// Marks a trophy unlocked with its reward added; serverKnows as if the service
// had listed and been credited with it.
void unlockLocally(Trophies& trophies, const std::string& id, bool serverKnows)
{
    core::TrophyInformation& trophy = TrophiesTestPeer::record(trophies, id);
    trophy.count = trophy.threshold;
    trophy.unlocked = true;
    trophy.rewardedPoints = trophy.reward;
    trophy.serverUnlocked = serverKnows;
    trophy.serverRewardedPoints = serverKnows ? trophy.reward : 0;
}

// Synchronises user 7 with the token "tok" and waits until the exchange ends.
bool syncAndWait(Trophies& trophies, const AccountService& service)
{
    trophies.sync(service.base(), 7, "tok");
    return runEventLoopUntil([&] { return !trophies.isSyncing(); }, 30000);
}

int errorCount()
{
    return static_cast<int>(std::count_if(LogCapture::lines().begin(), LogCapture::lines().end(),
                                          [](const LogCapture::Line& line) { return line.level == eLogLevelError; }));
}

bool loggedStartingWith(int level, const std::string& prefix)
{
    for (const LogCapture::Line& line : LogCapture::lines())
        if (line.level == level && line.text.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}
} // namespace

TEST(TrophiesSync, FullChainAgainstTheService)
{
    Fixture fixture;
    AccountService service;
    service.replies[kList].second = R"([{"id":"other1"}])";
    service.replies[kMe].second = R"([{"points":700}])";
    auto trophies = loadedTrophies(fixture);
    unlockLocally(*trophies, "importateur", false);
    TrophiesTestPeer::setPoints(*trophies, 50);

    ASSERT_TRUE(syncAndWait(*trophies, service));
    core::TrophyInformation& reported = TrophiesTestPeer::record(*trophies, "importateur");
    ASSERT_TRUE(runEventLoopUntil([&] { return reported.serverUnlocked; }, 30000));

    const std::vector<HttpRequest>& requests = service.server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(service.paths()[0], std::string("GET ") + kList);
    EXPECT_TRUE(requests[0].header("Authorization").isNull());
    EXPECT_EQ(service.paths()[1], std::string("POST ") + kCredit);
    EXPECT_EQ(requests[1].body.toStdString(), "{\n\t\"points\":50\n}");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer tok");
    std::vector<std::string> last = {service.paths()[2], service.paths()[3]};
    std::sort(last.begin(), last.end());
    EXPECT_EQ(last, (std::vector<std::string>{std::string("GET ") + kMe, std::string("POST ") + kUnlock}));
    EXPECT_EQ(service.bodies(kUnlock), std::vector<std::string>{"{\n    \"idTrophy\": \"importateur\"\n}\n"});
    const auto me = std::find_if(requests.begin(), requests.end(),
                                 [](const HttpRequest& request) { return request.path == kMe; });
    ASSERT_NE(me, requests.end());
    EXPECT_EQ(me->header("Authorization"), "Bearer tok");

    // The listed trophy unlocked from the list, its reward counted locally and
    // not credited; the service's higher total taken over.
    const core::TrophyInformation& listed = TrophiesTestPeer::record(*trophies, "other1");
    EXPECT_TRUE(listed.unlocked && listed.serverUnlocked);
    EXPECT_EQ(listed.count, listed.threshold);
    EXPECT_EQ(listed.serverRewardedPoints, 10);
    EXPECT_EQ(trophies->points(), 700);
    EXPECT_TRUE(TrophiesTestPeer::enabled(*trophies));
    const std::string state = fixture.decodedState();
    EXPECT_NE(state.find("id: \"importateur\"\n  count: 3\n  rewarded_points: 50\n  server_rewarded_points: 50\n"
                         "  unlocked: 1\n  server_unlocked: 1"),
              std::string::npos)
        << state;
}

TEST(TrophiesSync, ListOverridesTheLocalFlags)
{
    Fixture fixture;
    AccountService service;
    service.replies[kList].second = R"([{"id":"other1"},{"name":"no id"},{"id":"ghost"},"text",{"id":"other3"}])";
    LogCapture capture;
    auto trophies = loadedTrophies(fixture);
    unlockLocally(*trophies, "other2", true);  // known to the service, no longer listed
    unlockLocally(*trophies, "other3", true);  // known and listed
    TrophiesTestPeer::setPoints(*trophies, 20);

    ASSERT_TRUE(syncAndWait(*trophies, service));
    EXPECT_TRUE(logged(eLogLevelError, "Trophy \"ghost\" doesn't exists"));
    EXPECT_EQ(errorCount(), 1);

    const core::TrophyInformation& listed = TrophiesTestPeer::record(*trophies, "other1");
    EXPECT_TRUE(listed.unlocked && listed.serverUnlocked);
    EXPECT_EQ(listed.count, 1);
    EXPECT_EQ(listed.rewardedPoints, 10);
    const core::TrophyInformation& withdrawn = TrophiesTestPeer::record(*trophies, "other2");
    EXPECT_FALSE(withdrawn.unlocked || withdrawn.serverUnlocked);
    EXPECT_EQ(withdrawn.count + withdrawn.rewardedPoints + withdrawn.serverRewardedPoints, 0);
    EXPECT_TRUE(TrophiesTestPeer::record(*trophies, "other3").serverUnlocked);
    EXPECT_EQ(trophies->points(), 30) << "the listed reward is added once";
    EXPECT_EQ(service.bodies(kCredit), std::vector<std::string>{"{\n\t\"points\":0\n}"})
        << "nothing left to credit still sends 0";
    EXPECT_TRUE(service.bodies(kUnlock).empty());
    EXPECT_EQ(service.paths().back(), std::string("GET ") + kMe);
}

TEST(TrophiesSync, ReconciliationOfTheTotals)
{
    struct Case
    {
        int local;
        int server;
        int finalPoints;
        std::vector<std::string> credits;
        bool savedAfterTheMeReply;
    };
    // The two unlocked trophies' rewards sum to 650.
    const std::vector<Case> cases = {
        {500, 700, 700, {"{\n\t\"points\":0\n}"}, false},
        {900, 700, 900, {"{\n\t\"points\":0\n}", "{\n\t\"points\":200\n}"}, true},
        {900, 900, 900, {"{\n\t\"points\":0\n}"}, false},
        {300, 200, 650, {"{\n\t\"points\":0\n}", "{\n\t\"points\":450\n}"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.local) + " local, " + std::to_string(c.server) + " on the service");
        Fixture fixture(kHeader + row("a", 400, 1, 1) + row("b", 250, 2, 1));
        AccountService service;
        service.replies[kList].second = R"([{"id":"a"},{"id":"b"}])";
        service.replies[kMe].second = QByteArray("[{\"points\":") + QByteArray::number(c.server) + "}]";
        int savesAtMe = -1;
        service.custom = [&](const HttpRequest& request) {
            if (request.path == kMe)
                savesAtMe = fixture.saves;
            return QByteArray();
        };
        auto trophies = loadedTrophies(fixture);
        unlockLocally(*trophies, "a", true);
        unlockLocally(*trophies, "b", true);
        TrophiesTestPeer::setPoints(*trophies, c.local);

        ASSERT_TRUE(syncAndWait(*trophies, service));
        EXPECT_EQ(trophies->points(), c.finalPoints);
        EXPECT_EQ(service.bodies(kCredit), c.credits);
        EXPECT_EQ(fixture.saves, savesAtMe + (c.savedAfterTheMeReply ? 1 : 0));
        if (c.savedAfterTheMeReply)
        {
            EXPECT_NE(fixture.decodedState().find("points: " + std::to_string(c.finalPoints)), std::string::npos);
        }
    }
}

TEST(TrophiesSync, AFailedStepEndsTheExchange)
{
    struct Case
    {
        const char* name;
        const char* path;
        QByteArray status;
        QByteArray body;
        std::string error; // the start of the one ERROR line; empty: none
        size_t requests;
    };
    const std::vector<Case> cases = {
        {"list 500", kList, "500 Internal Server Error", "", "Trophies::sync trophies list error : Failed: ", 1},
        {"list not JSON", kList, "200 OK", "<html>", "json error ", 1},
        {"credit 200", kCredit, "200 OK", "", "Trophies::requestCredits add points error : Failed: url: ", 2},
        {"me without points", kMe, "200 OK", R"([{"user":5}])", "points doesn't exists", 3},
        {"me not JSON", kMe, "200 OK", "{", "json error ", 3},
        {"me 401", kMe, "401 Unauthorized", "", "Trophies::requestMe error : Failed: ", 3},
        {"me []", kMe, "200 OK", "[]", "", 3},
        {"me {}", kMe, "200 OK", "{}", "", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        AccountService service;
        service.replies[c.path] = {c.status, c.body};
        LogCapture capture;
        auto trophies = loadedTrophies(fixture);

        ASSERT_TRUE(syncAndWait(*trophies, service));
        // Give a request sent after the end the time to arrive.
        runEventLoopUntil([] { return false; }, 100);
        EXPECT_EQ(service.server.requests().size(), c.requests);
        EXPECT_EQ(errorCount(), c.error.empty() ? 0 : 1);
        if (!c.error.empty())
        {
            EXPECT_TRUE(loggedStartingWith(eLogLevelError, c.error));
        }
        EXPECT_TRUE(TrophiesTestPeer::enabled(*trophies)) << "counting stays on";
    }
    // The list's error text names the request and the reply.
    Fixture fixture;
    AccountService service;
    service.replies[kList] = {"500 Internal Server Error", ""};
    LogCapture capture;
    auto trophies = loadedTrophies(fixture);
    ASSERT_TRUE(syncAndWait(*trophies, service));
    EXPECT_TRUE(logged(eLogLevelError, "Trophies::sync trophies list error : Failed: " + service.base() +
                                           "api/trophies/list/7 OtherError Internal Server Error\n"));
}

TEST(TrophiesSync, OneFailedUnlockReportLeavesTheOthers)
{
    Fixture fixture;
    AccountService service;
    service.custom = [](const HttpRequest& request) {
        if (request.path == kUnlock && request.body.contains("importateur"))
            return TestHttpServer::response("500 Internal Server Error", "down");
        return QByteArray();
    };
    LogCapture capture;
    auto trophies = loadedTrophies(fixture);
    unlockLocally(*trophies, "importateur", false);
    unlockLocally(*trophies, "chef_dœuvre", false);
    const core::TrophyInformation& failed = TrophiesTestPeer::record(*trophies, "importateur");
    const core::TrophyInformation& reported = TrophiesTestPeer::record(*trophies, "chef_dœuvre");

    trophies->sync(service.base(), 7, "tok");
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return reported.serverUnlocked && errorCount() == 1 && service.bodies(kMe).size() == 1 &&
                   !trophies->isSyncing();
        },
        30000));
    EXPECT_TRUE(loggedStartingWith(eLogLevelError,
                                   "Trophies::requestUserTrophiesUnlock trophy importateur error : Failed: url: "));
    EXPECT_FALSE(failed.serverUnlocked);
    EXPECT_EQ(service.bodies(kUnlock).size(), 2u);
}

TEST(TrophiesSync, UnlockBodyWritesTheIdAsJson)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"importateur", "importateur"},
        {"a\"b/c\\d\te", "a\\\"b\\/c\\\\d\\te"},
        {"chef_d\xC5\x93uvre", "chef_d\xC5\x93uvre"},
    };
    Fixture fixture;
    AccountService service;
    auto trophies = loadedTrophies(fixture);
    int answered = 0;
    for (const auto& entry : cases)
        trophies->requestUserTrophiesUnlock(service.base(), "tok", entry.first, [&] { ++answered; });
    ASSERT_TRUE(runEventLoopUntil([&] { return answered == 3; }, 30000));
    std::vector<std::string> expected;
    for (const auto& entry : cases)
        expected.push_back("{\n    \"idTrophy\": \"" + entry.second + "\"\n}\n");
    std::vector<std::string> bodies = service.bodies(kUnlock);
    std::sort(bodies.begin(), bodies.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bodies, expected);
}

TEST(TrophiesSync, WithoutAUserOrATokenNothingIsSentAndCountingStops)
{
    struct CountingClient : testsupport::SilentNetworkClient
    {
        explicit CountingClient(int& calls) : calls(calls) {}
        bool get(const std::string&, platform::NetworkCallback) override { return count(); }
        bool get(const std::string&, const std::map<std::string, std::string>&, platform::NetworkCallback) override
        {
            return count();
        }
        bool post(const std::string&, const std::map<std::string, std::string>&, const std::string&,
                  platform::NetworkCallback) override
        {
            return count();
        }
        bool count()
        {
            ++calls;
            return false;
        }
        int& calls;
    };
    const std::vector<std::pair<int, std::string>> cases = {{0, "tok"}, {-3, "tok"}, {7, ""}};
    for (const auto& [user, token] : cases)
    {
        SCOPED_TRACE(std::to_string(user) + " '" + token + "'");
        Fixture fixture;
        int calls = 0;
        auto trophies = fixture.make(std::make_unique<CountingClient>(calls));
        ASSERT_TRUE(trophies->load("en"));
        TrophiesTestPeer::enable(*trophies);
        trophies->sync("http://127.0.0.1:9/", user, token);
        EXPECT_EQ(calls, 0);
        EXPECT_FALSE(TrophiesTestPeer::enabled(*trophies));
        EXPECT_FALSE(trophies->isSyncing());
        trophies->incrementTrophy("other0");
        EXPECT_EQ(trophies->trophyCount("other0"), 0);
    }
}

TEST(TrophiesSync, ASecondSyncWhileOneRunsCreditsNothingTwice)
{
    Fixture fixture;
    AccountService service;
    LogCapture capture;
    auto trophies = loadedTrophies(fixture);
    unlockLocally(*trophies, "importateur", false);

    trophies->sync(service.base(), 7, "tok");
    trophies->sync(service.base(), 7, "tok");
    EXPECT_TRUE(loggedStartingWith(eLogLevelWarning, "Trophies::sync already running"));
    ASSERT_TRUE(runEventLoopUntil([&] { return !trophies->isSyncing(); }, 30000));
    // The unlock report may still be out; the first exchange is over.
    runEventLoopUntil([] { return false; }, 100);
    EXPECT_EQ(service.bodies(kList).size(), 1u);
    EXPECT_EQ(service.bodies(kCredit), std::vector<std::string>{"{\n\t\"points\":50\n}"});

    ASSERT_TRUE(syncAndWait(*trophies, service));
    EXPECT_EQ(service.bodies(kList).size(), 2u);
    EXPECT_EQ(service.bodies(kCredit),
              (std::vector<std::string>{"{\n\t\"points\":50\n}", "{\n\t\"points\":0\n}"}));
}

TEST(TrophiesSync, ARequestTheClientCannotSendEndsTheExchange)
{
    Fixture fixture;
    LogCapture capture;
    auto trophies = fixture.make();
    ASSERT_TRUE(trophies->load("en"));
    trophies->sync("http://127.0.0.1:9/", 7, "tok");
    EXPECT_FALSE(trophies->isSyncing());
    EXPECT_TRUE(logged(eLogLevelError, "Trophies::sync request not sent : http://127.0.0.1:9/api/trophies/list/7"));
    EXPECT_TRUE(TrophiesTestPeer::enabled(*trophies));
}
