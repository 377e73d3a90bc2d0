/*
 * Drives the order service's client against a scripted HTTP service and checks its signals, the
 * requests that arrive, the log and the login cache on disk. A connection test scripts the
 * replies, writes settings that name the service, builds a recorded client, calls connectUser and
 * runs the event loop until a signal has come. The chain asks for a token first and puts it in the
 * query for the country list. Connection tests with a table build a new service and client per
 * row, while the fixture's folder and settings carry over, so the settings are written again for
 * each service. The tests of the cache, the settings parser, progress and the helpers need no such
 * connection.
 */
#include "OrderServiceFixture.h"

#include "Core/LoginFile.h"
#include "Platform/Logger.h"

#include "TestData.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>

#include <sys/stat.h>

#include <cstdlib>

using namespace ordertest;
using testsupport::HttpRequest;
using testsupport::runEventLoopUntil;
using testsupport::ScriptedReply;
using testsupport::ScriptedService;
namespace orderservice = testsupport::orderservice;

namespace
{
using Peer = FabZatWrapperTestPeer;

// The order is neither by label nor by delivery, so sorting and filtering show in the results.
// France, Germany and Belgium stay and become indexes 1, 2 and 0; Takeaway is dropped although it
// is delivered; Switzerland and Austria, not delivered, form the text of excluded countries.
const std::vector<orderservice::CountryEntry> kCountries = {
    {1, "FR", "France", 0.2, true},      {2, "DE", "Germany", 0.19, true}, {3, "TA", "Takeaway", 0.0, true},
    {4, "CH", "Switzerland", 0.08, false}, {5, "BE", "Belgium", 0.21, true}, {6, "AT", "Austria", 0.2, false},
};

// Generous: only a missing signal waits this long. Where the time is the
// behaviour, the test says so.
constexpr int kSignalWait = 30000;
// Longer than the pause between two runs of the connection chain: what has
// not happened by then would have been a further run.
constexpr int kQuietPeriod = 1500;

// GoogleTest builds a new fixture for each test, so nothing here passes from one test to the next.
// Within a test, the rows of a table share it.
class OrderClient : public ::testing::Test
{
protected:
    // Scripts the first connection: the token, then the country list.
    static void scriptConnection(ScriptedService& service, const QByteArray& tokenBody = orderservice::token(kToken, kRefreshToken))
    {
        // One reply per route is enough for repeated requests as well: the tests of repeated
        // failures script a single answer and count three requests served by it.
        service.script("POST", "oauth/v2/token", {ScriptedReply::answer("200 OK", tokenBody)});
        service.script("GET", "v1/countries", {ScriptedReply::answer("200 OK", orderservice::countries(kCountries))});
    }

    // Counts successes and failures alike and looks at the total since the client was built, not
    // at new signals. It therefore cannot wait for a second signal, and the caller still has to
    // check which kind came.
    static bool waitForSignal(const RecordedClient& recorded, int milliseconds = kSignalWait)
    {
        return runEventLoopUntil([&] { return recorded.emitted() > 0; }, milliseconds);
    }

    // As a member it outlives the clients and services that the test bodies create as locals, so
    // the folder and settings are still there while those are destroyed.
    OrderClientEnvironment environment;
};

// ---------------------------------------------------------------------------
// A new client

// Runs in a child process whose locale the parent pins (see below).
TEST_F(OrderClient, DISABLED_NewClientInPinnedLocale)
{
    // Set by the parent process. Comparing a std::string with a null pointer is undefined, so a
    // run without the variable has to stop at the assertion below.
    const char* expected = std::getenv("HD_EXPECTED_CURRENCY");
    ASSERT_NE(expected, nullptr);
    FabZatWrapper client;
    EXPECT_EQ(Peer::currency(client).toStdString(), expected);
    EXPECT_EQ(Peer::shopId(client), 16);
    EXPECT_EQ(client.mPrintScale, 0);
    // The id of a client without an address; the login cache writes no address field for it.
    EXPECT_EQ(Peer::address(client).id, -1);
    EXPECT_EQ(Peer::checkoutWebViewUrl(client), "about:blank");
    // No country selected.
    EXPECT_EQ(client.getSelectedCountryIndex(), 0);
    // The materials are set one after another on the same client, so each row starts from the shop
    // of the row before. Going from 2 back to 0 has to bring the shop from 18 down to 16 again,
    // and 7, which is none of the first three, gives 16 too.
    const std::vector<std::pair<int, int>> materials = {{0, 16}, {1, 18}, {2, 18}, {0, 16}, {7, 16}};
    for (const auto& [material, shop] : materials)
    {
        client.setPrintMaterial(material);
        EXPECT_EQ(Peer::shopId(client), shop) << "material " << material;
    }
}

TEST_F(OrderClient, NewClientCurrencyFollowsTheSystemLocale)
{
    // The system locale is read once per process: each row runs the test
    // above in a process of its own.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"zh_CN.UTF-8", "CNY"}, {"en_US.UTF-8", "USD"}, {"C.UTF-8", "USD"}};
    // The child's test is named by a string, DISABLED_ prefix included, so renaming that test
    // means changing the text here too. An empty result stands for a child that passed. C.UTF-8
    // names no country, and its row expects USD.
    for (const auto& [lang, currency] : rows)
        EXPECT_EQ(runInLocale("OrderClient.DISABLED_NewClientInPinnedLocale", lang,
                              {{"HD_EXPECTED_CURRENCY", currency}}),
                  "");
}

// ---------------------------------------------------------------------------
// The first connection: publisher token, then the country list

TEST_F(OrderClient, FirstConnectionAsksTheTokenThenTheCountries)
{
    ScriptedService service;
    scriptConnection(service);
    environment.writeSettings(service.base());
    environment.platform.setCountry("fr");
    // Built after the settings and the platform's country are in place, and declared after the
    // service so that it is destroyed before the service it talks to.
    RecordedClient recorded;

    recorded.client->connectUser();
    // connectUser returns before the exchange is over: the answers need the event loop, which
    // first runs in the wait below. The pending flag has to be up in between.
    EXPECT_TRUE(Peer::connectPending(*recorded.client));
    ASSERT_TRUE(waitForSignal(recorded));

    // Comparing the whole log pins the order and also rules out a further request. The token in
    // the query is the one the first answer gave.
    EXPECT_EQ(service.log(), (std::vector<std::string>{"POST oauth/v2/token", "GET v1/countries?access_token=" + kToken.toStdString()}));
    const HttpRequest& token = service.requests().front();
    EXPECT_EQ(token.header("Content-Type"), "application/x-www-form-urlencoded");
    // A vector of pairs, not a map, so the order of the form's fields is compared along with their
    // values.
    const std::vector<std::pair<std::string, std::string>> expectedForm = {
        {"client_id", kClientId},
        {"client_secret", kClientSecret},
        {"username", kPublisherName},
        {"password", kPublisherPassword},
        {"grant_type", "password"}};
    EXPECT_EQ(testsupport::decodeForm(token.body), expectedForm);

    // Nobody known yet: the success carries an empty e-mail.
    EXPECT_EQ(recorded.successes, std::vector<std::string>{""});
    EXPECT_TRUE(recorded.failures.empty());
    EXPECT_FALSE(Peer::connectPending(*recorded.client));

    // Listed: delivered, not "Takeaway", sorted by label; the platform's
    // country, in lower case, selects its entry.
    std::vector<std::string> listed;
    for (const FabZatWrapper::Country& country : recorded.client->getCountries())
        listed.push_back(country.code.toStdString() + " " + country.label.toStdString());
    EXPECT_EQ(listed, (std::vector<std::string>{"BE Belgium", "FR France", "DE Germany"}));
    // Each excluded label follows a line break, so the text starts with one. The labels keep the
    // order of the service's answer, Switzerland before Austria, unlike the sorted list above.
    // Takeaway appears in neither.
    EXPECT_EQ(recorded.client->mExcludedCountries, "\nSwitzerland\nAustria");
    // The index counts in the sorted list: France comes first in the service's answer but stands
    // behind Belgium here.
    EXPECT_EQ(recorded.client->getSelectedCountryIndex(), 1);
    EXPECT_EQ(Peer::address(*recorded.client).countryIndex, 1);
}

TEST_F(OrderClient, CountrySelectionAfterTheList)
{
    struct Row
    {
        const char* platformCountry;
        QByteArray tokenBody;
        QByteArray countriesToken;
        int selected;
    };
    // The indexes refer to the list sorted by label: Belgium 0, France 1, Germany 2. So "de" gives
    // 2 and, in the last row, "FR" gives 1 even though the token answer was a refusal.
    const std::vector<Row> rows = {
        {"de", orderservice::token(kToken, kRefreshToken), kToken, 2},
        // No listed country matches: the first by label.
        {"JP", orderservice::token(kToken, kRefreshToken), kToken, 0},
        // A token reply without a token still goes on to the countries, with
        // the service's refusal where the token would be.
        {"FR", orderservice::tokenRefusal("invalid_grant", "nope"), "invalid_grant", 1},
    };
    for (const Row& row : rows)
    {
        // A new service per row starts with an empty request log, which the counts below depend
        // on. The settings have to be written again because they must name this row's service.
        ScriptedService service;
        scriptConnection(service, row.tokenBody);
        environment.writeSettings(service.base());
        environment.platform.setCountry(row.platformCountry);
        RecordedClient recorded;
        recorded.client->connectUser();
        ASSERT_TRUE(waitForSignal(recorded)) << row.platformCountry;
        EXPECT_EQ(service.log().back(), "GET v1/countries?access_token=" + row.countriesToken.toStdString());
        EXPECT_EQ(recorded.successes.size(), 1u) << row.platformCountry;
        EXPECT_EQ(recorded.client->getSelectedCountryIndex(), row.selected) << row.platformCountry;
        // A second connection needs no exchange.
        recorded.client->connectUser();
        // Checked without running the event loop in between: once the countries are known,
        // connectUser emits its success before it returns. The request count stays at the two of
        // the first connection.
        EXPECT_EQ(recorded.successes.size(), 2u) << row.platformCountry;
        EXPECT_EQ(service.requests().size(), 2u) << row.platformCountry;
    }
}

// ---------------------------------------------------------------------------
// Failures: each ends the waiting connection with one failure signal

TEST_F(OrderClient, FailedChainEndsTheConnectionOnce)
{
    struct Row
    {
        const char* name;
        std::vector<ScriptedReply> token;
        std::vector<ScriptedReply> countries;
        size_t tokenRequests;
        size_t countryRequests;
    };
    // A failure of the countries starts the chain again from the token, so both routes are asked
    // three times, while a failure of the token ends it after one request. An empty list counts as
    // a failure even with the status 200.
    const std::vector<Row> rows = {
        {"token refused",
         {ScriptedReply::answer("400 Bad Request", orderservice::tokenRefusal("invalid_client", "bad"))},
         {ScriptedReply::answer("200 OK", orderservice::countries(kCountries))},
         1,
         0},
        // Three runs of the chain, a second apart, then the end.
        {"countries fail every time",
         {ScriptedReply::answer("200 OK", orderservice::token(kToken, kRefreshToken))},
         {ScriptedReply::answer("500 Internal Server Error", "{}")},
         3,
         3},
        {"empty country list every time",
         {ScriptedReply::answer("200 OK", orderservice::token(kToken, kRefreshToken))},
         {ScriptedReply::answer("200 OK", "[]")},
         3,
         3},
        // Silence past the transfer timeout of the settings (500 ms).
        {"no answer", {ScriptedReply::silence()}, {}, 1, 0},
    };
    for (const Row& row : rows)
    {
        ScriptedService service;
        service.script("POST", "oauth/v2/token", row.token);
        service.script("GET", "v1/countries", row.countries);
        environment.writeSettings(service.base());
        RecordedClient recorded;

        // Three runs with two pauses of a second take a little over 2 s, and a silent service is
        // given up after 500 ms, so each row has room within the limit of 5 s.
        QElapsedTimer clock;
        clock.start();
        recorded.client->connectUser();
        // The time is the behaviour here: the failure comes within 5 s.
        ASSERT_TRUE(waitForSignal(recorded, 5000)) << row.name;
        EXPECT_LT(clock.elapsed(), 5000) << row.name;
        // A condition that stays false turns the call into a plain wait with the event loop
        // running. At 1500 ms it is longer than the pause of a second between runs, so a fourth
        // run or a second signal would show in the counts below.
        runEventLoopUntil([] { return false; }, kQuietPeriod);

        // Comparing the whole vector checks two things at once: there was one failure, and its
        // text is empty.
        EXPECT_EQ(recorded.failures, std::vector<std::string>{""}) << row.name;
        EXPECT_TRUE(recorded.successes.empty()) << row.name;
        EXPECT_FALSE(Peer::connectPending(*recorded.client)) << row.name;
        EXPECT_EQ(service.requestsTo("POST", "oauth/v2/token").size(), row.tokenRequests) << row.name;
        EXPECT_EQ(service.requestsTo("GET", "v1/countries").size(), row.countryRequests) << row.name;
    }
}

TEST_F(OrderClient, MissingSettingFailsAtOnceNamingTheKey)
{
    const std::vector<const char*> keys = {core::ServiceSettings::kOrderServiceBase,
                                           core::ServiceSettings::kOrderClientSecret,
                                           core::ServiceSettings::kOrderPublisherPassword};
    for (const char* key : keys)
    {
        ScriptedService service;
        scriptConnection(service);
        // The override leaves the key in place with an empty value, which has to count as missing.
        // The other settings keep their values, so a careless log line could still give away one
        // of the secrets searched for below.
        environment.writeSettings(service.base(), {{key, ""}});
        RecordedClient recorded;
        // Starts after the client is built, so lines logged during construction do not count
        // towards the single error expected below.
        testsupport::LogCapture capture;
        recorded.client->connectUser();
        // Read before the event loop runs: a missing setting has to fail inside connectUser, not
        // later through a reply. The wait that follows then gives a late request or a second
        // signal the time to show up.
        EXPECT_EQ(recorded.failures, std::vector<std::string>{""}) << key;
        runEventLoopUntil([] { return false; }, 200);

        int errors = 0;
        for (const testsupport::LogCapture::Line& line : testsupport::LogCapture::lines())
        {
            if (line.level != eLogLevelError)
                continue;
            ++errors;
            // The message has to name the setting that is missing, so that the user can find it,
            // but none of the values.
            EXPECT_NE(line.text.find(key), std::string::npos) << line.text;
            for (const char* secret : {kClientSecret, kPublisherPassword, kPublisherName})
                EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        }
        EXPECT_EQ(errors, 1) << key;
        EXPECT_EQ(recorded.emitted(), 1u) << key;
        EXPECT_TRUE(service.requests().empty()) << key;
    }
}

TEST_F(OrderClient, SettingsFileNamedByTheEnvironment)
{
    ScriptedService service;
    scriptConnection(service);
    // The default place names an unreachable service; the named file the fake.
    environment.writeSettings("http://127.0.0.1:9/");
    const std::string named = environment.folder / "elsewhere.conf";
    // The blanks around the equals sign of one line are deliberate input: value and key have to
    // come out trimmed here as well for the connection to succeed.
    testsupport::writeText(named, std::string("order.base=") + service.base() + "\norder.client_id=" + kClientId +
                                      "\norder.client_secret = " + kClientSecret + "\norder.publisher_name=" +
                                      kPublisherName + "\norder.publisher_password=" + kPublisherPassword + "\n");
    // Declared before the client, so the variable is set for the client's whole life and outlasts
    // it.
    testsupport::ScopedEnvironment variable(core::ServiceSettings::kPathVariable, named);
    RecordedClient recorded;
    recorded.client->connectUser();
    ASSERT_TRUE(waitForSignal(recorded));
    EXPECT_EQ(recorded.successes.size(), 1u);
    // Both requests reached the fake, which the file in the default place does not name, so the
    // named file was the one used.
    EXPECT_EQ(service.log().size(), 2u);
}

TEST_F(OrderClient, SettingsFileLinesAreTrimmedAndMalformedLinesSkipped)
{
    testsupport::LogCapture capture;
    const core::ServiceSettings settings = core::ServiceSettings::parse(
        "# comment = not a value\n\n  order.base =  http://127.0.0.1:1/  \r\n"
        "order.client_secret=a=b==\nmarker-stray-secret-77\n = orphan\ntransfer_timeout_ms = soon\n");
    EXPECT_EQ(settings.value(core::ServiceSettings::kOrderServiceBase), "http://127.0.0.1:1/");
    // The line is split at its first equals sign, so a value may hold further ones, as base64 text
    // does at its end.
    EXPECT_EQ(settings.value(core::ServiceSettings::kOrderClientSecret), "a=b==");
    EXPECT_EQ(settings.value("# comment"), "");
    // An unreadable timeout falls back to the default.
    EXPECT_EQ(settings.transferTimeout(), core::ServiceSettings::kDefaultTransferTimeout);
    // The two malformed lines are reported by number, never by content.
    std::vector<std::string> warnings;
    for (const testsupport::LogCapture::Line& line : testsupport::LogCapture::lines())
        if (line.level == eLogLevelWarning)
            warnings.push_back(line.text);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Service settings line 5 is not \"key = value\"",
                                                  "Service settings line 6 is not \"key = value\""}));
}

// TLS identities are made by the openssl program.
TEST_F(OrderClient, UntrustedCertificateEndsTheExchange)
{
    const testsupport::TlsIdentity identity = testsupport::makeSelfSignedIdentity();
    if (identity.isNull())
    {
        // Where the test data is required, a missing openssl has to fail the test, since a skip
        // would pass unnoticed.
        if (testsupport::testDataRequired())
            FAIL() << "openssl could not make a test certificate (required in CI)";
        GTEST_SKIP() << "openssl could not make a test certificate";
    }
    ScriptedService service(&identity);
    scriptConnection(service);
    // A sanitized TLS handshake on a loaded machine can outlast the fixture's
    // half-second transfer timeout, and the retry it causes would ask the
    // service twice.
    environment.writeSettings(service.base(), {{core::ServiceSettings::kTransferTimeout, "30000"}});

    {
        // The block ends the first client and its capture before the trust changes, while the
        // service and its request log live on into the second half.
        testsupport::LogCapture capture;
        RecordedClient recorded;
        recorded.client->connectUser();
        ASSERT_TRUE(waitForSignal(recorded, 5000));
        runEventLoopUntil([] { return false; }, kQuietPeriod);
        EXPECT_EQ(recorded.failures, std::vector<std::string>{""});
        EXPECT_TRUE(recorded.successes.empty());
        // Counts the lines that start with the prefix: rfind with position 0 looks at the start
        // alone. The check asks for at least one, since a single certificate can raise several TLS
        // errors.
        int sslErrors = 0;
        for (const std::string& text : testsupport::LogCapture::texts())
            sslErrors += text.rfind("SSL Error ", 0) == 0 ? 1 : 0;
        EXPECT_GE(sslErrors, 1);
        // The credentials never reached the service.
        EXPECT_TRUE(service.requests().empty());
    }

    // Trusted as a real service's certificate would be, the same service answers.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    // The default configuration belongs to the whole process. It is changed on a copy, and the
    // client is created after it is set so that its connections use it.
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(identity.certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    RecordedClient recorded;
    recorded.client->connectUser();
    const bool answered = waitForSignal(recorded);
    // Restored before the assertion, because a failed ASSERT leaves the test at once and the later
    // tests of this process would go on trusting the certificate.
    QSslConfiguration::setDefaultConfiguration(saved);
    ASSERT_TRUE(answered);
    EXPECT_EQ(recorded.successes, std::vector<std::string>{""});
    // The log belongs to the service since its start, so two entries mean that the refused
    // connection added none.
    EXPECT_EQ(service.log(), (std::vector<std::string>{"POST oauth/v2/token", "GET v1/countries?access_token=" + kToken.toStdString()}));
}

// ---------------------------------------------------------------------------
// The log

TEST_F(OrderClient, LogHoldsNoTokenOrSecret)
{
    ScriptedService service;
    scriptConnection(service);
    environment.writeSettings(service.base());
    // The path is copied out because the logger is gone when the file is read. Reading after the
    // inner block also takes in what client and logger write while they are destroyed.
    std::string logFile;
    {
        Logger logger("OrderTest", environment.folder / "logs");
        RecordedClient recorded;
        recorded.client->connectUser();
        ASSERT_TRUE(waitForSignal(recorded));
        ASSERT_EQ(recorded.successes.size(), 1u);
        logFile = logger.logFilePath();
    }
    const std::string log = testsupport::readText(logFile);
    // The requests are logged, their secrets are not.
    EXPECT_NE(log.find("Route '" + service.base() + "oauth/v2/token'"), std::string::npos) << log;
    // The query's name stays readable and its value alone is replaced.
    EXPECT_NE(log.find("v1/countries?access_token=<hidden>'"), std::string::npos) << log;
    // The client id is allowed in the log. The form starts with it, which also shows that the
    // parameters are logged with the secrets taken out, not left out altogether.
    EXPECT_NE(log.find("Params 'client_id=" + std::string(kClientId)), std::string::npos) << log;
    for (const std::string& secret : {kToken.toStdString(), kRefreshToken.toStdString(), std::string(kClientSecret),
                                      std::string(kPublisherPassword), std::string(kPublisherName)})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
}

// A service address of the settings file that carries user information (a
// password among it) is logged with its host and path alone.
TEST_F(OrderClient, LogHoldsNoUserInformationOfTheServiceAddress)
{
    // In the last form %40 is an encoded @. Decoded, the address has two of them, and cutting at
    // the first would leave "pass-Vb63@" in front of the host.
    const char* const userInformation[] = {"marker-user:marker-pass-Vb63@", "marker-user@",
                                           "marker-user:marker%40pass-Vb63@"};
    for (const char* given : userInformation)
    {
        SCOPED_TRACE(given);
        ScriptedService service;
        scriptConnection(service);
        const std::string plain = service.base();
        // The user information goes right behind "://", three characters after the place where
        // find matches, so the address becomes scheme, user, host and path.
        std::string withUser = plain;
        withUser.insert(withUser.find("://") + 3, given);
        environment.writeSettings(withUser);
        std::string logFile;
        {
            Logger logger("OrderTest", environment.folder / "logs");
            RecordedClient recorded;
            recorded.client->connectUser();
            ASSERT_TRUE(waitForSignal(recorded));
            logFile = logger.logFilePath();
        }
        const std::string log = testsupport::readText(logFile);
        EXPECT_NE(log.find("Route '" + plain + "oauth/v2/token'"), std::string::npos) << log;
        // The password is searched for in pieces: the form with %40 does not contain
        // "marker-pass", so "Vb63" is what finds a remainder of it.
        for (const char* secret : {"marker-user", "marker-pass", "Vb63"})
            EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    }
}

// ---------------------------------------------------------------------------
// Derived password and login cache

TEST_F(OrderClient, DerivedPasswordIsTheBase64OfTheLowerCaseMd5)
{
    // The references are the base64 of the MD5 digests of the lower-case
    // addresses, computed once outside the program (digests in hex beside them).
    struct Row
    {
        const char* email;
        const char* password;
    };
    // The base64 is taken of the 16 raw digest bytes, not of their hex text: the first three, 35
    // 7a 20, become "NXog", and 16 bytes give 24 characters ending in "==".
    const Row rows[] = {
        {"a@b.com", "NXog6MVuadb5c00j75UX6A=="},           // 357a20e8c56e69d6f9734d23ef9517e8
        {"A@B.com", "NXog6MVuadb5c00j75UX6A=="},           // the same address in capitals
        {"user@example.test", "COpcGCBugAal88pn5dhE3Q=="}, // 08ea5c18206e8006a5f3ca67e5d844dd
        {"User@Example.TEST", "COpcGCBugAal88pn5dhE3Q=="},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Peer::derivePassword(row.email).toStdString(), row.password) << row.email;
}

TEST_F(OrderClient, LoginCacheKeepsOnlyWhatCannotBeDerived)
{
    struct Row
    {
        QString password; // empty: the derived one
        int addressId;
        bool passwordField;
        bool addressField;
    };
    // The first row leaves the e-mail alone in the file: the password can be derived and -1 is no
    // address. The others add a password that cannot be derived with address 7, and address 12
    // without a password.
    const std::vector<Row> rows = {{"", -1, false, false}, {"own password", 7, true, true}, {"", 12, false, true}};
    const std::string cache = environment.storage() + core::kLoginFileName;
    for (const Row& row : rows)
    {
        const QString email = "user@example.test";
        const QString password = row.password.isEmpty() ? Peer::derivePassword(email) : row.password;
        {
            FabZatWrapper client;
            Peer::setLogin(client, email, password, row.addressId);
            Peer::saveLogin(client);
        }
        // The word struct is needed, since a function of the same name hides the type. The mode
        // also holds the file's type, so the mask keeps the permission bits: read and write for
        // the owner, nothing for others.
        struct stat info{};
        ASSERT_EQ(stat(cache.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        // protoc prints the fields by number without knowing the message type, so the file is
        // checked independently of the client's own reader.
        QProcess protoc;
        protoc.setStandardInputFile(QString::fromStdString(cache));
        protoc.start(HD_PROTOC, {"--decode_raw"});
        ASSERT_TRUE(protoc.waitForFinished(60000));
        const std::string fields = protoc.readAllStandardOutput().toStdString();
        EXPECT_NE(fields.find("1: \"user@example.test\""), std::string::npos) << fields;
        EXPECT_EQ(fields.find("2: ") != std::string::npos, row.passwordField) << fields;
        EXPECT_EQ(fields.find("3: \"" + std::to_string(row.addressId) + "\"") != std::string::npos, row.addressField)
            << fields;
        // The line above looks for this row's id as a quoted text; this one finds a field 3 with
        // any value, so an id of -1 must not be written at all.
        EXPECT_EQ(fields.find("3: ") != std::string::npos, row.addressField) << fields;

        // A client of its own, so the values can come only from the file. Where the password field
        // is absent, it has to be derived again from the e-mail, and a missing address has to read
        // as -1.
        FabZatWrapper reader;
        Peer::loadLogin(reader);
        EXPECT_EQ(Peer::email(reader), email);
        EXPECT_EQ(Peer::password(reader), password);
        EXPECT_EQ(Peer::address(reader).id, row.addressId);
    }
}

TEST_F(OrderClient, DamagedLoginCacheChangesNothing)
{
    // In protobuf's encoding 0x0a opens field 1 as a text and 0x50 announces 80 bytes, but 10
    // follow, so parsing fails part way through.
    testsupport::writeText(environment.storage() + core::kLoginFileName, "\x0a\x50 cut short");
    FabZatWrapper client;
    // Values set before loading show that a failed load neither overwrites nor clears any of the
    // three.
    Peer::setLogin(client, "kept@example.test", "kept", 3);
    Peer::loadLogin(client);
    EXPECT_EQ(Peer::email(client), "kept@example.test");
    EXPECT_EQ(Peer::password(client), "kept");
    EXPECT_EQ(Peer::address(client).id, 3);
}

// ---------------------------------------------------------------------------
// Progress

TEST_F(OrderClient, ProgressNeedsBothCounts)
{
    struct Row
    {
        qint64 sent;
        qint64 total;
        bool emitted;
        float progress;
    };
    // A count of zero on either side emits nothing, which also avoids a division by a total of
    // zero. With both present the signal carries the fraction: 50 of 100 is 0.5.
    const std::vector<Row> rows = {{0, 0, false, 0.0f}, {50, 0, false, 0.0f}, {0, 100, false, 0.0f}, {50, 100, true, 0.5f}};
    FabZatWrapper client;
    QSignalSpy price(&client, &FabZatWrapper::onPriceProgress);
    QSignalSpy upload(&client, &FabZatWrapper::onUploadProgress);
    for (const Row& row : rows)
    {
        // The spies live through all rows, so they are emptied to count this row's signals alone.
        price.clear();
        upload.clear();
        Peer::priceProgress(client, row.sent, row.total);
        Peer::orderUploadProgress(client, row.sent, row.total);
        for (QSignalSpy* spy : {&price, &upload})
        {
            // An assertion, because front() below needs a recorded signal.
            ASSERT_EQ(spy->size(), row.emitted ? 1 : 0) << row.sent << "/" << row.total;
            if (row.emitted)
            {
                EXPECT_FLOAT_EQ(spy->front().front().toFloat(), row.progress);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The scripted service itself

TEST_F(OrderClient, ScriptedDelayHoldsTheAnswerBack)
{
    ScriptedService service;
    service.script("GET", "slow", {ScriptedReply::answer("200 OK", "late", 300)});
    QNetworkAccessManager manager;
    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(QString::fromStdString(service.base() + "slow"))));
    // Attached before the event loop runs again, so the end of the reply cannot be missed.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(kSignalWait));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_EQ(reply->readAll(), "late");
    reply->deleteLater();
}

TEST_F(OrderClient, MultipartReaderSplitsLenientBodies)
{
    struct Row
    {
        const char* name;
        QByteArray contentType;
        QByteArray body;
    };
    // The data contains a line break of its own, so a reader that ends a part at any line break
    // instead of at the boundary returns too little.
    const QByteArray zip("PK\x03\x04\r\nzip", 9);
    const std::vector<Row> rows = {
        // Unquoted boundary; the file's media type and its unquoted name,
        // blank included, are disposition parameters ending in ";".
        {"unquoted",
         "multipart/form-data; boundary=733AAD2A-11D5",
         "\r\n--733AAD2A-11D5\r\nContent-Disposition: form-data; name=\"name\";\r\n\r\nMy house"
         "\r\n--733AAD2A-11D5\r\nContent-Disposition: form-data; name=\"modelFile\"; "
         "Content-Type=application/octet-stream; filename=My house.zip;\r\n\r\n" +
             zip + "\r\n--733AAD2A-11D5--\r\n"},
        // Quoted boundary and file name, media types on lines of their own.
        {"quoted",
         "multipart/form-data; boundary=\"boundary_.oOo._x\"",
         "--boundary_.oOo._x\r\nContent-Type: text/plain\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n"
         "My house\r\n--boundary_.oOo._x\r\nContent-Type: application/octet-stream\r\nContent-Disposition: "
         "form-data; name=\"modelFile\"; filename=\"My house.zip\"\r\n\r\n" +
             zip + "\r\n--boundary_.oOo._x--\r\n"},
    };
    for (const Row& row : rows)
    {
        std::vector<testsupport::MultipartPart> parts;
        ASSERT_TRUE(testsupport::readMultipart(row.contentType, row.body, parts)) << row.name;
        ASSERT_EQ(parts.size(), 2u) << row.name;
        EXPECT_EQ(parts[0].name, "name") << row.name;
        EXPECT_EQ(parts[0].bytes, "My house") << row.name;
        EXPECT_EQ(parts[1].name, "modelFile") << row.name;
        // In the first body the media type is a parameter of the disposition, in the second a
        // header line; both have to end up in the same field and not among the parameters.
        EXPECT_EQ(parts[1].contentType, "application/octet-stream") << row.name;
        EXPECT_EQ(parts[1].parameters, (std::map<std::string, std::string>{{"filename", "My house.zip"}})) << row.name;
        EXPECT_EQ(parts[1].bytes, zip) << row.name;
    }
    // Two bodies that have to be refused: one whose content type names no boundary, and one cut
    // after 60 bytes, which ends inside the name in the first part's header.
    std::vector<testsupport::MultipartPart> parts;
    EXPECT_FALSE(testsupport::readMultipart("multipart/form-data", rows[0].body, parts));
    EXPECT_FALSE(testsupport::readMultipart(rows[0].contentType, rows[0].body.left(60), parts));
}
} // namespace
