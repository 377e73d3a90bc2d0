/*
 * Drives a FabZatWrapper client against a scripted HTTP service and checks what it sends, which
 * signals it emits and what it leaves in the login cache and the log. A test scripts the service's
 * replies, gets a connected client from connectedClient(), may enter an address with type(), and
 * starts the login with requestUserToken(). settle() then runs the event loop until the expected
 * signals have come, plus a quiet period in which surplus signals or requests are still recorded.
 * After that the request log and the recorded signals are compared with exact expectations. The
 * steps must keep this order, because the client acts on replies and signals that arrive while the
 * event loop runs.
 */
#include "OrderServiceFixture.h"

#include "Core/LoginFile.h"
#include "Platform/Logger.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QUrl>

#include <cstdio>
#include <functional>

using namespace ordertest;
using testsupport::runEventLoopUntil;
using testsupport::ScriptedReply;
using testsupport::ScriptedService;
namespace orderservice = testsupport::orderservice;

namespace orderaccount
{
using Address = engine3D::PrintableObjExporter::Address;
using Form = std::vector<std::pair<std::string, std::string>>;
using Peer = FabZatWrapperTestPeer;
using Lines = std::vector<std::string>;

// Listed by label: Belgium 0, France 1, Germany 2. The platform's country
// is France.
const std::vector<orderservice::CountryEntry> kListedCountries = {
    {1, "FR", "France", 0.2, true}, {2, "DE", "Germany", 0.19, true}, {5, "BE", "Belgium", 0.21, true}};
// Positions in the list sorted by label, not service ids. For France and Germany the two happen to
// be equal (1 and 2), because Belgium, with id 5, takes position 0.
constexpr int kFrance = 1;
constexpr int kGermany = 2;

// These differ from the publisher's kToken and kRefreshToken, so a line of the request log shows
// which of the two logins a request was made with. They are also searched for in the written log.
const QByteArray kUserToken = "marker-user-token-U58";
const QByteArray kUserRefreshToken = "marker-user-refresh-V16";
const char* const kEmail = "ada@example.test";

// The addresses the service keeps for the user. Their streets and phone
// numbers are markers that the written log must not hold.
const orderservice::AddressEntry kHome = {7,       "Ada Lovelace",  "12 Marker Street", "75001", "Paris",
                                          "Ile-de-France", "Louvre", "+33 6 11 22 33 44", "FR"};
// Differs from kHome in all seven text fields and in the country, so an address typed like one of
// them is far from the other. The ids 7 and 9 tell which stored address the client took.
const orderservice::AddressEntry kOffice = {9,        "Ada Office", "3 Beacon Marker Road", "10115", "Berlin",
                                            "Berlin", "Mitte",      "+49 30 555 0199",      "DE"};
// The empty country code plays no part in what is entered: type() takes the country as a separate
// list index.
const orderservice::AddressEntry kNothingTyped = {-1, "", "", "", "", "", "", "", ""};

// Only a missing signal waits this long.
constexpr int kSignalWait = 30000;
// Time for a signal or a request that should not come.
constexpr int kQuietPeriod = 500;

// A path of the service with the user's token, and its line in the request log.
std::string withUserToken(const char* path)
{
    // The token travels in the query, not in a header, so the full path is needed wherever a
    // request line is compared.
    return std::string(path) + "?access_token=" + kUserToken.toStdString();
}
// Gives the form "GET v1/user?access_token=..." with no slash before the path, as
// ScriptedService::log() writes it. The path of a recorded HttpRequest does start with a slash.
std::string userTokenRoute(const char* method, const char* path)
{
    return std::string(method) + " " + withUserToken(path);
}

// A client with every signal of the login and the address recorded; the
// addresses are copies of the emitted records.
struct AccountClient : RecordedClient
{
    // The client itself is the context object, so the connections end with it. The lambdas hold
    // this, so the struct must stay at one address; connectedClient() therefore hands it out in a
    // unique_ptr.
    AccountClient()
    {
        FabZatWrapper* target = client.get();
        QObject::connect(target, &FabZatWrapper::addressSuccess, target,
                         [this](Address& address) { addressSuccesses.push_back(address); });
        QObject::connect(target, &FabZatWrapper::addressFailure, target,
                         [this](Address& address) { addressFailures.push_back(address); });
        QObject::connect(target, &FabZatWrapper::onInvalidEmail, target,
                         [this](QString message) { invalidEmails.push_back(message.toStdString()); });
    }
    size_t signalCount() const
    {
        // The exact totals expected by the tests count from the end of the connection, because
        // connectedClient() clears the success that the connection itself reported.
        return emitted() + addressSuccesses.size() + addressFailures.size() + invalidEmails.size();
    }
    // Enters the address as the print wrapper does: the country, then the values.
    void type(const orderservice::AddressEntry& entry, int countryIndex)
    {
        // The entry's id and country code are not passed on. The id in a later addressSuccess
        // therefore comes from the service's replies, and the country from the list position.
        Address address;
        address.countryIndex = countryIndex;
        address.phoneNumber = QString::fromUtf8(entry.phoneNumber);
        address.name = QString::fromUtf8(entry.name);
        address.address = QString::fromUtf8(entry.address);
        address.postalCode = QString::fromUtf8(entry.postalCode);
        address.city = QString::fromUtf8(entry.city);
        address.province = QString::fromUtf8(entry.province);
        address.district = QString::fromUtf8(entry.district);
        client->setSelectedCountryIndex(countryIndex);
        client->setAddress(address);
    }

    std::vector<Address> addressSuccesses;
    std::vector<Address> addressFailures;
    std::vector<std::string> invalidEmails;
};

// GoogleTest makes a new fixture object, with its own environment, for each test. The rows of one
// test share that environment, so whatever a row leaves in the storage folder is still there for
// the next one.
class OrderAccount : public ::testing::Test
{
protected:
    OrderAccount() { environment.platform.setCountry("FR"); }

    // Points a new client at the service and connects it: the publisher's
    // token, then the country list, with nobody logged in yet. The token
    // exchange then answers the user's logins with `userTokens` in turn.
    std::unique_ptr<AccountClient> connectedClient(ScriptedService& service, std::vector<ScriptedReply> userTokens)
    {
        // The connection is the first to use the token exchange, so the publisher's reply has to
        // stand in front. With {refusal, user token} passed in, the script becomes publisher
        // token, refusal, user token.
        userTokens.insert(userTokens.begin(), ScriptedReply::answer("200 OK", orderservice::token(kToken, kRefreshToken)));
        service.script("POST", "oauth/v2/token", std::move(userTokens));
        service.script("GET", "v1/countries", {ScriptedReply::answer("200 OK", orderservice::countries(kListedCountries))});
        // A loaded machine must not turn a slow answer into a failure.
        environment.writeSettings(service.base(), {{core::ServiceSettings::kTransferTimeout, "20000"}});
        // The login of an earlier row would be taken up by the connection.
        std::remove((environment.storage() + core::kLoginFileName).c_str());
        // The scripts, the settings and the removal of the old login all come before this point,
        // since connectUser() starts the requests that depend on them.
        auto recorded = std::make_unique<AccountClient>();
        recorded->client->connectUser();
        // A good connection reports one success with an empty e-mail, as nobody is logged in,
        // after exactly two requests: the token and the country list. ASSERT macros need a void
        // function, so a failure is added by hand and a null pointer returned, which each caller
        // must check before using the client.
        if (!runEventLoopUntil([&] { return recorded->signalCount() > 0; }, kSignalWait) ||
            recorded->successes != Lines{""} || service.requests().size() != 2)
        {
            ADD_FAILURE() << "the client did not connect";
            return nullptr;
        }
        // Leaves the success list empty, so that tests can wait for the login's own success and
        // compare the list with the e-mail alone.
        recorded->successes.clear();
        return recorded;
    }

    // Runs the event loop until the condition holds, then a little longer
    // for what should not follow.
    static bool settle(const std::function<bool()>& done)
    {
        // The result tells whether the condition was reached in time. The second loop has a
        // condition that is never true, so it runs for the whole quiet period, and a signal sent
        // twice is in the lists before the caller compares them.
        const bool reached = runEventLoopUntil(done, kSignalWait);
        runEventLoopUntil([] { return false; }, kQuietPeriod);
        return reached;
    }

    // The requests after the connection's token and country list.
    static Lines requestsAfterConnection(const ScriptedService& service)
    {
        // Both iterators must come from the same vector, hence the local copy. A log of five lines
        // gives the last three; a log of fewer than two gives an empty list instead of an iterator
        // past the end.
        const Lines all = service.log();
        return all.size() < 2 ? Lines() : Lines(all.begin() + 2, all.end());
    }

    // The fields of the login cache, as protoc reads them without a schema.
    std::string cacheFields() const
    {
        // Without a schema protoc prints field numbers in place of names, such as 3: "8" for a
        // text field with number 3. If protoc does not finish, the returned text holds no such
        // field, and the checks that look for one fail.
        QProcess protoc;
        protoc.setStandardInputFile(QString::fromStdString(environment.storage() + core::kLoginFileName));
        protoc.start(HD_PROTOC, {"--decode_raw"});
        if (!protoc.waitForFinished(60000))
            return "protoc did not finish";
        return protoc.readAllStandardOutput().toStdString();
    }

    // No token, password, street or phone number of the script in the log text.
    static void expectNoPersonalData(const std::string& log, const QString& email)
    {
        // Derived by the client's own rule from the e-mail, so the search covers the very password
        // that the login sent.
        const QString password = Peer::derivePassword(email);
        std::vector<QString> secrets = {QString::fromLatin1(kToken),     QString::fromLatin1(kRefreshToken),
                                        QString::fromLatin1(kUserToken), QString::fromLatin1(kUserRefreshToken),
                                        password};
        // Adds the street and the phone number of both stored addresses, four values beside the
        // four tokens and the password.
        for (const orderservice::AddressEntry& entry : {kHome, kOffice})
            for (const char* value : {entry.address, entry.phoneNumber})
                secrets.push_back(QString::fromUtf8(value));
        // Each value is searched for as plain text and percent-encoded, since a logged form body
        // or URL would hold the second form: "12 Marker Street" would appear there as
        // "12%20Marker%20Street".
        for (const QString& secret : secrets)
            for (const QByteArray& form : {secret.toUtf8(), QUrl::toPercentEncoding(secret)})
                EXPECT_EQ(log.find(form.toStdString()), std::string::npos) << form.toStdString() << " in\n" << log;
    }

    // A member of the fixture, so it outlives the clients and services that the test bodies
    // create.
    OrderClientEnvironment environment;
};

// ---------------------------------------------------------------------------
// Logging in

TEST_F(OrderAccount, NewUserCreatesTheAccountThenTheAddress)
{
    // The path of a new user: the login is refused, the account is created with the publisher's
    // token, the login is repeated, the user information is read, and the typed address is created
    // because none is stored.
    ScriptedService service;
    service.script("POST", "v1/user", {ScriptedReply::answer("200 OK", "{\"id\":42}")});
    service.script("GET", "v1/user", {ScriptedReply::answer("200 OK", orderservice::user(42, {}))});
    service.script("POST", "v1/address", {ScriptedReply::answer("201 Created", orderservice::addressSaved(8))});
    // Declared outside the inner block, because the log and the cache are read after that block
    // has ended and the client and the logger are gone.
    std::string logFile;
    {
        Logger logger("OrderAccountTest", environment.folder / "logs");
        logFile = logger.logFilePath();
        std::unique_ptr<AccountClient> recorded = connectedClient(
            service, {ScriptedReply::answer("400 Bad Request", orderservice::tokenRefusal("invalid_grant", "Invalid credentials")),
                      ScriptedReply::answer("200 OK", orderservice::token(kUserToken, kUserRefreshToken))});
        ASSERT_TRUE(recorded);
        // The address is entered before the login starts, because the client decides about it
        // without further input once the user information has arrived.
        recorded->type(kHome, kFrance);
        recorded->client->requestUserToken(kEmail, true);
        // Login and address are reported by separate signals, and the address has a request of its
        // own, so the wait needs both.
        ASSERT_TRUE(settle([&] { return !recorded->successes.empty() && !recorded->addressSuccesses.empty(); }));

        // The account is created with the publisher's token, as the user has none yet. From the
        // second token exchange on, requests carry the user's token.
        EXPECT_EQ(requestsAfterConnection(service),
                  (Lines{"POST oauth/v2/token", "POST v1/user?access_token=" + kToken.toStdString(),
                         "POST oauth/v2/token", userTokenRoute("GET", "v1/user"),
                         userTokenRoute("POST", "v1/address")}));
        EXPECT_EQ(recorded->successes, Lines{kEmail});
        // The refused first login is reported before the account is made.
        EXPECT_EQ(recorded->failures, Lines{kEmail});
        // Must be an ASSERT: front() on an empty vector in the next check would be undefined.
        ASSERT_EQ(recorded->addressSuccesses.size(), 1u);
        EXPECT_EQ(recorded->addressSuccesses.front().id, 8);
        EXPECT_TRUE(recorded->addressFailures.empty());
        EXPECT_TRUE(recorded->invalidEmails.empty());
        EXPECT_EQ(Peer::loggedEmail(*recorded->client), kEmail);
        EXPECT_EQ(Peer::userId(*recorded->client), "42");
    }
    // The created address's id reaches the cache; the derived password is left out.
    const std::string fields = cacheFields();
    // Field 1 of the cache is the e-mail and field 3 the address id. The id is kept as text, which
    // the quotes in protoc's output show.
    EXPECT_NE(fields.find("1: \"ada@example.test\""), std::string::npos) << fields;
    EXPECT_NE(fields.find("3: \"8\""), std::string::npos) << fields;
    EXPECT_EQ(fields.find("2: "), std::string::npos) << fields;

    const std::string log = testsupport::readText(logFile);
    expectNoPersonalData(log, kEmail);
    // The replies are still logged, by their size.
    EXPECT_NE(log.find("GET USER INFOS: "), std::string::npos) << log;
    EXPECT_NE(log.find("UPDATE ADDRESS INFOS: "), std::string::npos) << log;
}

// A stored address that needs no change is reported through addressSuccess with its stored id, and
// neither POST nor PATCH is sent. The service is scripted with both addresses, so the rows also
// check which of them is taken.
TEST_F(OrderAccount, KnownUserAddressIsConfirmedWithoutARequest)
{
    struct Row
    {
        const char* name;
        orderservice::AddressEntry typed;
        int countryIndex;
        int id;
        const char* addressName;
        // The country selected once the address is settled. In the second row it moves from the
        // entered Germany (2) to France (1), the country of the first stored address.
        int selectedCountry;
    };
    const std::vector<Row> rows = {
        {"typed as stored", kOffice, kGermany, 9, "Ada Office", kGermany},
        // The first stored address fills the empty form, its country selected.
        {"nothing typed", kNothingTyped, kGermany, 7, "Ada Lovelace", kFrance},
    };
    for (const Row& row : rows)
    {
        ScriptedService service;
        service.script("GET", "v1/user", {ScriptedReply::answer("200 OK", orderservice::user(42, {kHome, kOffice}))});
        std::string logFile;
        {
            // Each row logs into a folder named after it, so the search for personal data reads
            // the log of that row alone.
            Logger logger("OrderAccountTest", environment.folder / ("logs " + std::string(row.name)));
            logFile = logger.logFilePath();
            std::unique_ptr<AccountClient> recorded = connectedClient(
                service, {ScriptedReply::answer("200 OK", orderservice::token(kUserToken, kUserRefreshToken))});
            ASSERT_TRUE(recorded) << row.name;
            recorded->type(row.typed, row.countryIndex);
            recorded->client->requestUserToken(kEmail, true);
            ASSERT_TRUE(settle([&] { return !recorded->successes.empty() && !recorded->addressSuccesses.empty(); }))
                << row.name;

            // The list ends with the user information: an address request of either kind would add
            // a third line.
            EXPECT_EQ(requestsAfterConnection(service),
                      (Lines{"POST oauth/v2/token", userTokenRoute("GET", "v1/user")}))
                << row.name;
            EXPECT_EQ(recorded->successes, Lines{kEmail}) << row.name;
            EXPECT_TRUE(recorded->failures.empty()) << row.name;
            ASSERT_EQ(recorded->addressSuccesses.size(), 1u) << row.name;
            EXPECT_EQ(recorded->addressSuccesses.front().id, row.id) << row.name;
            EXPECT_EQ(recorded->addressSuccesses.front().name.toStdString(), row.addressName) << row.name;
            EXPECT_EQ(recorded->client->getSelectedCountryIndex(), row.selectedCountry) << row.name;
        }
        // The id is cached although no address request was made; it comes from the user
        // information.
        EXPECT_NE(cacheFields().find("3: \"" + std::to_string(row.id) + "\""), std::string::npos) << row.name;
        expectNoPersonalData(testsupport::readText(logFile), kEmail);
    }
}

// Three ways for a login to stop, each of which must give exactly one failure signal, no further
// request and no logged user.
TEST_F(OrderAccount, LoginThatCannotGoOnEndsInFailure)
{
    struct Row
    {
        const char* name;
        ScriptedReply token;
        // Empty where the login must end before the user information is asked for.
        std::vector<ScriptedReply> userInformation;
        Lines requests;
    };
    // The first two rows send the same body with status 200 and 400, so a token reply is judged by
    // its content as well as its status. In the third row the token is accepted and the next
    // request fails.
    const std::vector<Row> rows = {
        {"token reply without a token",
         ScriptedReply::answer("200 OK", orderservice::tokenRefusal("invalid_grant", "Invalid credentials")),
         {},
         {"POST oauth/v2/token"}},
        {"login refused",
         ScriptedReply::answer("400 Bad Request", orderservice::tokenRefusal("invalid_grant", "Invalid credentials")),
         {},
         {"POST oauth/v2/token"}},
        {"user information fails",
         ScriptedReply::answer("200 OK", orderservice::token(kUserToken, kUserRefreshToken)),
         {ScriptedReply::answer("500 Internal Server Error", "{}")},
         {"POST oauth/v2/token", userTokenRoute("GET", "v1/user")}},
    };
    for (const Row& row : rows)
    {
        ScriptedService service;
        service.script("GET", "v1/user", row.userInformation);
        std::unique_ptr<AccountClient> recorded = connectedClient(service, {row.token});
        ASSERT_TRUE(recorded) << row.name;
        // With an address entered, a client that wrongly went on would have something to send, and
        // the request list or the signal count would show it.
        recorded->type(kHome, kFrance);

        // Started after the connection, so it measures the login alone. The limit of 5 s lies well
        // below the transfer timeout of 20 s set in connectedClient(), so a failure that came from
        // that timeout would be too late.
        QElapsedTimer clock;
        clock.start();
        // No account is created: the login ends with its own reply.
        recorded->client->requestUserToken(kEmail, false);
        // The time is the behaviour here: the failure comes within 5 s.
        ASSERT_TRUE(runEventLoopUntil([&] { return recorded->signalCount() > 0; }, 5000)) << row.name;
        EXPECT_LT(clock.elapsed(), 5000) << row.name;
        // The condition holds from the start, so this call just adds the quiet period in which a
        // second signal or request could arrive.
        settle([] { return true; });

        EXPECT_EQ(recorded->failures, Lines{kEmail}) << row.name;
        EXPECT_EQ(recorded->signalCount(), 1u) << row.name;
        EXPECT_EQ(requestsAfterConnection(service), row.requests) << row.name;
        EXPECT_TRUE(Peer::loggedEmail(*recorded->client).isEmpty()) << row.name;
    }
}

// The same client logs in twice, and the second time the user information answers with an error.
// The user of the first login must then be forgotten, not kept as still logged in.
TEST_F(OrderAccount, FailedUserInformationForgetsTheLoggedUser)
{
    ScriptedService service;
    service.script("GET", "v1/user",
                   {ScriptedReply::answer("200 OK", orderservice::user(42, {kHome})),
                    ScriptedReply::answer("500 Internal Server Error", "{}")});
    std::unique_ptr<AccountClient> recorded =
        connectedClient(service, {ScriptedReply::answer("200 OK", orderservice::token(kUserToken, kUserRefreshToken))});
    ASSERT_TRUE(recorded);
    recorded->client->requestUserToken(kEmail, true);
    ASSERT_TRUE(settle([&] { return !recorded->successes.empty(); }));
    // Sets the ground for the last checks: an empty e-mail at the end means something only if the
    // first login had set it.
    ASSERT_EQ(Peer::loggedEmail(*recorded->client), kEmail);

    recorded->client->requestUserToken(kEmail, true);
    ASSERT_TRUE(settle([&] { return !recorded->failures.empty(); }));
    EXPECT_EQ(recorded->failures, Lines{kEmail});
    // Still the success of the first login; the second one added none.
    EXPECT_EQ(recorded->successes, Lines{kEmail});
    EXPECT_TRUE(Peer::loggedEmail(*recorded->client).isEmpty());
    // Two requests show that the second login got as far as the user information, so its failure
    // came from there and not from the token.
    EXPECT_EQ(service.requestsTo("GET", "v1/user").size(), 2u);
}

// Covers how a reply to the account creation is turned into signals when the login before it
// brought no token. The outcome depends on both replies, so each row scripts the pair.
TEST_F(OrderAccount, AccountCreationReplies)
{
    struct Row
    {
        const char* name;
        ScriptedReply token;
        ScriptedReply creation;
        // The reasons expected from onInvalidEmail, in order; empty when that signal must not
        // come.
        Lines invalidEmails;
        size_t loginFailures;
        size_t addressFailures;
    };
    const ScriptedReply refusedLogin =
        ScriptedReply::answer("400 Bad Request", orderservice::tokenRefusal("invalid_grant", "Invalid credentials"));
    // The same refusal body is treated by its status: with 400 its reason goes out through
    // onInvalidEmail, with 200 an addressFailure comes instead. Each of these adds to the failure
    // of the refused login, giving two signals, while the last two rows end with one.
    const std::vector<Row> rows = {
        // The refused login is reported, then the refused account.
        {"refused with a reason", refusedLogin, ScriptedReply::answer("400 Bad Request", orderservice::refusal(400, "bad")),
         {"bad"}, 1, 0},
        {"reason with a success status", refusedLogin, ScriptedReply::answer("200 OK", orderservice::refusal(400, "bad")),
         {}, 1, 1},
        // A login answered without a token reports nothing itself: the failed
        // creation ends it.
        {"failed without a reason",
         ScriptedReply::answer("200 OK", orderservice::tokenRefusal("invalid_grant", "Invalid credentials")),
         ScriptedReply::answer("500 Internal Server Error", "{}"), {}, 1, 0},
        // The refused login has been reported once; the unexplained failure
        // of the creation that follows does not report it again.
        {"refused, then failed without a reason", refusedLogin,
         ScriptedReply::answer("500 Internal Server Error", "{}"), {}, 1, 0},
    };
    for (const Row& row : rows)
    {
        ScriptedService service;
        service.script("POST", "v1/user", {row.creation});
        std::unique_ptr<AccountClient> recorded = connectedClient(service, {row.token});
        ASSERT_TRUE(recorded) << row.name;
        recorded->client->requestUserToken(kEmail, true);
        const size_t expected = row.invalidEmails.size() + row.loginFailures + row.addressFailures;
        // Waiting for "at least" lets a surplus signal end the wait too; the exact comparison
        // below then reports it.
        ASSERT_TRUE(settle([&] { return recorded->signalCount() >= expected; })) << row.name;
        // The creation's reply may come after the login's own failure.
        ASSERT_TRUE(settle([&] { return !Peer::userCreatePending(*recorded->client); })) << row.name;

        EXPECT_EQ(recorded->invalidEmails, row.invalidEmails) << row.name;
        EXPECT_EQ(recorded->failures.size(), row.loginFailures) << row.name;
        EXPECT_EQ(recorded->addressFailures.size(), row.addressFailures) << row.name;
        EXPECT_EQ(recorded->signalCount(), expected) << row.name;
        // No second login after a refused account.
        EXPECT_EQ(requestsAfterConnection(service),
                  (Lines{"POST oauth/v2/token", "POST v1/user?access_token=" + kToken.toStdString()}))
            << row.name;
    }
}

// ---------------------------------------------------------------------------
// The address decision and the address replies

TEST_F(OrderAccount, StoredAddressDecision)
{
    // Each row changes a stored address and states what must follow: a PATCH of the stored one (id
    // 7), a POST of a new one (id 8), or no request (the stored id). The eight fields compared are
    // the seven texts set by type() and the country.
    struct Row
    {
        const char* name;
        orderservice::AddressEntry typed;
        int countryIndex;
        // The request after the user information; empty when none follows.
        std::string request;
        int id;
        const char* addressName;
    };
    // The entry is taken by value, so the change is made to a copy and the shared constants stay
    // as they are.
    auto changed = [](orderservice::AddressEntry entry, const std::function<void(orderservice::AddressEntry&)>& change) {
        change(entry);
        return entry;
    };
    // A row's country comes from its index alone; the entry's country code stays as stored. In the
    // second row the changed city and the index for Germany thus make two differences, and in the
    // fourth the country is the third one beside postal code and city.
    const std::vector<Row> rows = {
        // Fewer than 3 of the 8 fields differ: the stored address is taken,
        // and the typed values are sent over it.
        {"postal code and city differ",
         changed(kHome, [](orderservice::AddressEntry& e) { e.postalCode = "75002"; e.city = "Paris 2e"; }), kFrance,
         userTokenRoute("PATCH", "v1/address/7"), 7, "Ada Lovelace"},
        {"country and city differ", changed(kHome, [](orderservice::AddressEntry& e) { e.city = "Lyon"; }), kGermany,
         userTokenRoute("PATCH", "v1/address/7"), 7, "Ada Lovelace"},
        // Three differ: a new address.
        {"postal code, city and phone differ",
         changed(kHome,
                 [](orderservice::AddressEntry& e) {
                     e.postalCode = "69001";
                     e.city = "Lyon";
                     // The third difference. With postal code and city alone, as in the first row,
                     // the stored address would be patched.
                     e.phoneNumber = "+33 4 00 00 00 00";
                 }),
         kFrance, userTokenRoute("POST", "v1/address"), 8, "Ada Lovelace"},
        {"country, postal code and city differ",
         changed(kHome, [](orderservice::AddressEntry& e) { e.postalCode = "10117"; e.city = "Berlin"; }), kGermany,
         userTokenRoute("POST", "v1/address"), 8, "Ada Lovelace"},
        // No name typed: filled from the stored address with the taken id,
        // which is then confirmed unchanged.
        {"all but the name of the second", changed(kOffice, [](orderservice::AddressEntry& e) { e.name = ""; }),
         kGermany, "", 9, "Ada Office"},
        {"nothing typed", kNothingTyped, kFrance, "", 7, "Ada Lovelace"},
    };
    for (const Row& row : rows)
    {
        ScriptedService service;
        service.script("GET", "v1/user", {ScriptedReply::answer("200 OK", orderservice::user(42, {kHome, kOffice}))});
        // POST and PATCH are both scripted for each row, so a wrong choice between them is
        // answered too and shows up as a wrong request line and a wrong id.
        service.script("POST", "v1/address", {ScriptedReply::answer("201 Created", orderservice::addressSaved(8))});
        service.script("PATCH", "v1/address/7", {ScriptedReply::answer("200 OK", orderservice::addressSaved(7))});
        std::unique_ptr<AccountClient> recorded =
            connectedClient(service, {ScriptedReply::answer("200 OK", orderservice::token(kUserToken, kUserRefreshToken))});
        ASSERT_TRUE(recorded) << row.name;
        recorded->type(row.typed, row.countryIndex);
        recorded->client->requestUserToken(kEmail, true);
        ASSERT_TRUE(settle([&] { return !recorded->successes.empty() && !recorded->addressSuccesses.empty(); }))
            << row.name;

        // The requests every row has in common; the address request is added when the row expects
        // one.
        Lines expected = {"POST oauth/v2/token", userTokenRoute("GET", "v1/user")};
        if (!row.request.empty())
            expected.push_back(row.request);
        EXPECT_EQ(requestsAfterConnection(service), expected) << row.name;
        ASSERT_EQ(recorded->addressSuccesses.size(), 1u) << row.name;
        EXPECT_EQ(recorded->addressSuccesses.front().id, row.id) << row.name;
        EXPECT_EQ(recorded->addressSuccesses.front().name.toStdString(), row.addressName) << row.name;
        EXPECT_EQ(recorded->successes, Lines{kEmail}) << row.name;
    }
}

// Once an address has been created, a second submission must update it by the id from the
// creation's reply instead of creating another. The login is not repeated, so the user information
// held by the client still lacks that address.
TEST_F(OrderAccount, SubmittingAgainUpdatesTheCreatedAddress)
{
    struct Row
    {
        const char* name;
        std::vector<orderservice::AddressEntry> stored;
    };
    // The created address's id is not among the stored ones of the second row.
    const std::vector<Row> rows = {{"no stored address", {}}, {"another stored address", {kOffice}}};
    // In the second row the typed kHome differs from the stored kOffice in all eight fields, so
    // the first submission creates an address there as well.
    for (const Row& row : rows)
    {
        ScriptedService service;
        service.script("GET", "v1/user", {ScriptedReply::answer("200 OK", orderservice::user(42, row.stored))});
        service.script("POST", "v1/address", {ScriptedReply::answer("201 Created", orderservice::addressSaved(8))});
        service.script("PATCH", "v1/address/8", {ScriptedReply::answer("200 OK", orderservice::addressSaved(8))});
        std::unique_ptr<AccountClient> recorded =
            connectedClient(service, {ScriptedReply::answer("200 OK", orderservice::token(kUserToken, kUserRefreshToken))});
        ASSERT_TRUE(recorded) << row.name;
        recorded->type(kHome, kFrance);
        recorded->client->requestUserToken(kEmail, true);
        ASSERT_TRUE(settle([&] { return recorded->addressSuccesses.size() == 1; })) << row.name;

        // Takes the address decision again with the values already entered, without a new login.
        // This time the client knows id 8, so the request goes to v1/address/8.
        recorded->client->parseAddress();
        ASSERT_TRUE(settle([&] { return recorded->addressSuccesses.size() == 2; })) << row.name;
        EXPECT_EQ(recorded->addressSuccesses.back().id, 8) << row.name;
        const std::vector<testsupport::HttpRequest> created = service.requestsTo("POST", "v1/address");
        const std::vector<testsupport::HttpRequest> updated = service.requestsTo("PATCH", "v1/address/8");
        ASSERT_EQ(created.size(), 1u) << row.name;
        ASSERT_EQ(updated.size(), 1u) << row.name;
        // The recorded path starts with a slash, which the lines of the request log leave out.
        EXPECT_EQ(updated.front().path.toStdString(), "/" + withUserToken("v1/address/8"))
            << row.name;
        EXPECT_EQ(updated.front().header("Content-Type"), "application/x-www-form-urlencoded") << row.name;
        // The update sends the same form as the creation, byte for byte; the id appears in the
        // path and not in the body.
        EXPECT_EQ(updated.front().body, created.front().body) << row.name;
    }
}

// How the reply to an address creation becomes the record passed to addressSuccess or
// addressFailure. A success status is not enough: a message, a code or a nested result code in the
// body makes it a failure.
TEST_F(OrderAccount, AddressReplies)
{
    struct Row
    {
        const char* name;
        ScriptedReply reply;
        bool success;
        // On failure -1 is expected even where the body carries "id":9, so an id from a failed
        // reply must not be taken over.
        int id;
        const char* message;
        // The messages of the postal code alone, joined with ", ": e1 and e2 give "e1, e2". Empty
        // when that field has no error.
        const char* postalCodeError;
        // The messages of all fields in one text, in the order name, address, postal code,
        // province, city, district, phone number, whatever order the reply had.
        const char* errors;
    };
    const std::vector<Row> rows = {
        // The reply lists the fields in its own order; the record in the form's.
        {"field errors",
         ScriptedReply::answer("400 Bad Request",
                               orderservice::addressRefusal("Validation Failed", {{"phoneNumber", {"p1"}},
                                                                                  {"district", {"d1"}},
                                                                                  {"city", {"c1"}},
                                                                                  {"province", {"s1"}},
                                                                                  {"postalCode", {"e1", "e2"}},
                                                                                  {"address", {"a1"}},
                                                                                  {"name", {"n1"}}})),
         false, -1, "Validation Failed", "e1, e2", "n1, a1, e1, e2, s1, c1, d1, p1"},
        {"one field in error",
         ScriptedReply::answer("400 Bad Request", orderservice::addressRefusal("Validation Failed", {{"city", {"c1"}}})),
         false, -1, "Validation Failed", "", "c1"},
        {"server error inside a success", ScriptedReply::answer("200 OK", "{\"id\":9,\"result\":{\"code\":500}}"), false,
         -1, "", "", ""},
        {"message with a success status", ScriptedReply::answer("200 OK", "{\"id\":9,\"message\":\"Not delivered\"}"),
         false, -1, "Not delivered", "", ""},
        {"code with a success status", ScriptedReply::answer("200 OK", "{\"id\":9,\"code\":409}"), false, -1, "", "", ""},
        {"created", ScriptedReply::answer("201 Created", orderservice::addressSaved(8)), true, 8, "", "", ""},
    };
    for (const Row& row : rows)
    {
        ScriptedService service;
        // With no stored address the typed one is always sent by POST, so each row's reply is
        // certain to be used.
        service.script("GET", "v1/user", {ScriptedReply::answer("200 OK", orderservice::user(42, {}))});
        service.script("POST", "v1/address", {row.reply});
        std::unique_ptr<AccountClient> recorded =
            connectedClient(service, {ScriptedReply::answer("200 OK", orderservice::token(kUserToken, kUserRefreshToken))});
        ASSERT_TRUE(recorded) << row.name;
        recorded->type(kHome, kFrance);
        recorded->client->requestUserToken(kEmail, true);
        // Either outcome ends the wait, so a wrong one fails the size checks below at once instead
        // of running into the long timeout.
        ASSERT_TRUE(settle([&] { return recorded->addressSuccesses.size() + recorded->addressFailures.size() > 0; }))
            << row.name;

        // These two ASSERTs guarantee that the list read by front() below holds exactly one
        // record.
        ASSERT_EQ(recorded->addressSuccesses.size(), row.success ? 1u : 0u) << row.name;
        ASSERT_EQ(recorded->addressFailures.size(), row.success ? 0u : 1u) << row.name;
        const Address& address = row.success ? recorded->addressSuccesses.front() : recorded->addressFailures.front();
        EXPECT_EQ(address.id, row.id) << row.name;
        EXPECT_EQ(address.message.toStdString(), row.message) << row.name;
        EXPECT_EQ(address.postalCodeError.toStdString(), row.postalCodeError) << row.name;
        EXPECT_EQ(address.errors.toStdString(), row.errors) << row.name;
        // The login itself succeeded either way.
        EXPECT_EQ(recorded->successes, Lines{kEmail}) << row.name;
    }
}

// ---------------------------------------------------------------------------
// Form bodies

TEST_F(OrderAccount, FormBodiesKeepTheirFieldsInOrderAndEncodedValuesWhole)
{
    const std::string email = "a+b@c.de";
    // The values hold characters with a meaning in a form body: "&" separates fields, "="
    // separates name and value, and "+" stands for a blank. Sent without encoding, they would
    // break fields apart or change on decoding. The umlauts check the UTF-8 encoding as well.
    const orderservice::AddressEntry typed = {-1,      "Ünal & Söhne", "Weg 1 = 2+3", "50667", "Köln",
                                              "NRW",   "Altstadt",     "+49 221 5 00 00", "DE"};
    ScriptedService service;
    service.script("POST", "v1/user", {ScriptedReply::answer("201 Created", "{\"id\":43}")});
    service.script("GET", "v1/user", {ScriptedReply::answer("200 OK", orderservice::user(43, {}))});
    service.script("POST", "v1/address", {ScriptedReply::answer("201 Created", orderservice::addressSaved(8))});
    std::unique_ptr<AccountClient> recorded = connectedClient(
        service, {ScriptedReply::answer("400 Bad Request", orderservice::tokenRefusal("invalid_grant", "Invalid credentials")),
                  ScriptedReply::answer("200 OK", orderservice::token(kUserToken, kUserRefreshToken))});
    ASSERT_TRUE(recorded);
    recorded->type(typed, kGermany);
    recorded->client->requestUserToken(QString::fromStdString(email), true);
    ASSERT_TRUE(settle([&] { return !recorded->addressSuccesses.empty(); }));

    const std::string password = Peer::derivePassword(QString::fromStdString(email)).toStdString();
    const std::vector<testsupport::HttpRequest> tokens = service.requestsTo("POST", "oauth/v2/token");
    // The first exchange is the publisher's from the connection, the second the refused login and
    // the third the login after the account's creation, so the user's forms are at 1 and 2.
    ASSERT_EQ(tokens.size(), 3u);
    // Form is a vector of pairs, so the comparison covers the order of the fields and repeated
    // names, not just their values.
    const Form login = {{"client_id", kClientId},
                        {"client_secret", kClientSecret},
                        {"username", email},
                        {"password", password},
                        {"grant_type", "password"}};
    EXPECT_EQ(testsupport::decodeForm(tokens[1].body), login);
    // The login after the account's creation sends the same form.
    EXPECT_EQ(tokens[2].body, tokens[1].body);
    // Encoded, the "+" of the e-mail cannot be read as a blank.
    EXPECT_TRUE(tokens[1].body.contains("username=a%2Bb%40c.de")) << tokens[1].body.toStdString();

    const std::vector<testsupport::HttpRequest> creation = service.requestsTo("POST", "v1/user");
    ASSERT_EQ(creation.size(), 1u);
    EXPECT_EQ(creation.front().header("Content-Type"), "application/x-www-form-urlencoded");
    // The account gets the same derived password as the login, without which the login after the
    // creation could not succeed. The locale is "en" here although the platform's country is
    // France.
    EXPECT_EQ(testsupport::decodeForm(creation.front().body),
              (Form{{"user[username]", email}, {"user[password]", password}, {"user[locale]", "en"}}));

    const std::vector<testsupport::HttpRequest> address = service.requestsTo("POST", "v1/address");
    ASSERT_EQ(address.size(), 1u);
    EXPECT_EQ(address.front().header("Content-Type"), "application/x-www-form-urlencoded");
    // The country is sent twice, as the number 2 and as the code DE. type() passes on no country
    // code, so the client has to find DE from the selected index in the country list it loaded
    // while connecting.
    const Form addressForm = {{"address[name]", typed.name},
                              {"address[address]", typed.address},
                              {"address[postalCode]", typed.postalCode},
                              {"address[district]", typed.district},
                              {"address[city]", typed.city},
                              {"address[province]", typed.province},
                              {"address[country]", "2"},
                              {"address[countryCode]", "DE"},
                              {"address[phoneNumber]", typed.phoneNumber}};
    EXPECT_EQ(testsupport::decodeForm(address.front().body), addressForm);
}
} // namespace orderaccount
