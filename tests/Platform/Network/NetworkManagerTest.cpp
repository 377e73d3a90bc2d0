/*
 * Drives the network client against an HTTP or HTTPS server in the test process and compares what
 * both sides saw. A test gives the server a responder, creates a client through
 * NetworkManager::create or as a NetworkManagerQt, and hands it a callback from a Recorder.
 * Callbacks arrive only while the Qt event loop runs, so a test waits on the recorder before it
 * reads the outcomes; the server's request list then shows what was really sent. Two multipart
 * tests need no server and check the built bytes directly. The TLS tests share two certificates,
 * and one of them changes the process-wide SSL configuration for a while.
 */
#include "Platform/NetworkManager.h"
#include "Platform/NetworkManagerQt.h"

#include "TestHttpServer.h"
#include "TestData.h"

#include <QSslConfiguration>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using platform::NetworkManager;
using platform::NetworkManagerQt;
using platform::NetworkRequestPart;
using platform::NetworkStatusCode;
using testsupport::HttpRequest;
using testsupport::runEventLoopUntil;
using testsupport::TestHttpServer;

// The arguments of one callback, in the order the callback receives them, so that the recorder can
// fill it by plain aggregate initialization. The strings are copies and stay valid after the
// callback returns.
struct Outcome
{
    NetworkStatusCode status;
    std::string statusName;
    int32_t httpStatus;
    std::string reason;
    std::string body;
};

// Collects every callback of the requests it hands out.
struct Recorder
{
    // One element per callback, in order of arrival. A size of 2 after a single request means it
    // was reported twice, which is why tests assert the size before they read element 0.
    std::vector<Outcome> outcomes;

    platform::NetworkCallback callback()
    {
        // The lambda keeps a pointer to this recorder, so the recorder must stay at its address
        // for as long as the client may still call back.
        return [this](NetworkStatusCode status, const std::string& name, int32_t http,
                      const std::string& reason, const std::string& body) {
            outcomes.push_back({status, name, http, reason, body});
        };
    }

    // Waits for the first callback, then a little longer so that a second
    // callback for the same request would be seen too. The limit only ends a
    // test whose callback never comes; a loaded machine may need most of it.
    bool waitForOne(int milliseconds = 60000)
    {
        const bool arrived = runEventLoopUntil([this] { return !outcomes.empty(); }, milliseconds);
        // The condition never holds, so the loop runs for the full 100 ms. The result is ignored:
        // the return value tells only whether the first callback came in time.
        runEventLoopUntil([] { return false; }, 100);
        return arrived;
    }
};

// An empty reply leaves the client without an answer. Tests use it to run into the transfer
// timeout or to keep a request pending.
QByteArray silent(const HttpRequest&)
{
    return QByteArray();
}

// The length is given because the constructor would otherwise stop at the first zero byte and keep
// only "a". These 6 bytes show up any step that treats a body as a C string.
const std::string kZeroBytes("a\0b\0\0c", 6);

// Runs one GET per case against a fresh server and client, so the counts of outcomes and requests
// start at zero each time.
TEST(NetworkManagerTest, GetReportsStatusReasonAndBodyOnce)
{
    struct Case
    {
        QByteArray statusLine;
        NetworkStatusCode status;
        const char* statusName;
        int32_t httpStatus;
        const char* reason;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"200 OK", NetworkStatusCode::Finished, "Finished", 200, "OK", kZeroBytes},
        // The body of an error response is not delivered.
        {"404 Not Found", NetworkStatusCode::OtherError, "OtherError", 404, "Not Found", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.statusLine.toStdString());
        TestHttpServer server([&](const HttpRequest&) {
            // Both cases send the same six bytes. The 404 case therefore proves that the client
            // drops a body it was sent, not that there was none.
            return TestHttpServer::response(c.statusLine,
                                            QByteArray(kZeroBytes.data(), int(kZeroBytes.size())));
        });
        std::unique_ptr<NetworkManager> client(NetworkManager::create());
        Recorder recorder;
        // The return value only says that the request was started; how it ended comes through the
        // callback.
        ASSERT_TRUE(client->get(server.url("/file"), recorder.callback()));
        ASSERT_TRUE(recorder.waitForOne());
        ASSERT_EQ(recorder.outcomes.size(), 1u);
        const Outcome& outcome = recorder.outcomes[0];
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.statusName, c.statusName);
        EXPECT_EQ(outcome.httpStatus, c.httpStatus);
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_EQ(outcome.body, c.body);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].method, "GET");
        EXPECT_EQ(server.requests()[0].path, "/file");
    }
}

TEST(NetworkManagerTest, UnresolvableHostIsAnErrorWithoutResponse)
{
    std::unique_ptr<NetworkManager> client(NetworkManager::create());
    Recorder recorder;
    // A 64-character label is longer than any host name may have, so the resolver
    // refuses it locally: the test sends no query to a name server.
    const std::string host = std::string(64, 'a') + ".invalid";
    ASSERT_TRUE(client->get("http://" + host + "/", recorder.callback()));
    ASSERT_TRUE(recorder.waitForOne());
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes[0].status, NetworkStatusCode::OtherError);
    // Without an HTTP response there is no status line to report, so the code stays 0 and the
    // reason empty. This tells a failed connection from an error response, which has the same
    // OtherError status but a code such as 404.
    EXPECT_EQ(recorder.outcomes[0].httpStatus, 0);
    EXPECT_EQ(recorder.outcomes[0].reason, "");
}

// Uses the concrete NetworkManagerQt because the test reads and sets the transfer timeout on it.
// The default is checked before it is replaced by one second.
TEST(NetworkManagerTest, SilentServerEndsInTimeoutAfterTheTransferTimeout)
{
    TestHttpServer server(silent);
    NetworkManagerQt client;
    EXPECT_EQ(client.transferTimeout(), NetworkManagerQt::kDefaultTransferTimeout);
    // Long enough for the request to reach the server on a loaded machine.
    client.setTransferTimeout(1000);
    Recorder recorder;
    ASSERT_TRUE(client.post(server.url("/hang"), {{"Content-Type", "text/plain"}}, "x",
                            recorder.callback()));
    ASSERT_TRUE(recorder.waitForOne());
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes[0].status, NetworkStatusCode::Timeout);
    EXPECT_EQ(recorder.outcomes[0].statusName, "Timeout");
    EXPECT_EQ(recorder.outcomes[0].body, "");
    // One request at the server shows that the timeout struck while waiting for the answer, not
    // while connecting, and that the client did not try again.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(NetworkManagerTest, RedirectWithinHttpIsFollowed)
{
    // Any path but /old gets the final answer. The Location value has no host, so the client must
    // resolve it against the address it has just asked.
    TestHttpServer server([](const HttpRequest& request) {
        if (request.path == "/old")
            return TestHttpServer::response("302 Found", "", "Location: /new\r\n");
        return TestHttpServer::response("200 OK", "moved here");
    });
    std::unique_ptr<NetworkManager> client(NetworkManager::create());
    Recorder recorder;
    ASSERT_TRUE(client->get(server.url("/old"), recorder.callback()));
    ASSERT_TRUE(recorder.waitForOne());
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes[0].status, NetworkStatusCode::Finished);
    EXPECT_EQ(recorder.outcomes[0].body, "moved here");
    // The server sees /old and then /new, yet the recorder holds a single outcome: the 302 itself
    // is not reported to the caller.
    EXPECT_EQ(server.requests().size(), 2u);
}

// TLS tests need certificates made by the openssl program.
class NetworkManagerTlsTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so both tests work with the same two
    // identities. A failed creation leaves a null identity, which SetUp looks for.
    static void SetUpTestSuite()
    {
        sTrusted = testsupport::makeSelfSignedIdentity();
        sUntrusted = testsupport::makeSelfSignedIdentity();
    }

    // A fatal failure or a skip in SetUp keeps googletest from running the test body, so the tests
    // themselves can use both identities without a check.
    void SetUp() override
    {
        if (sTrusted.isNull() || sUntrusted.isNull())
        {
            if (testsupport::testDataRequired())
                FAIL() << "openssl could not make test certificates (required in CI)";
            GTEST_SKIP() << "openssl could not make test certificates";
        }
    }

    // Only this certificate is ever added to the accepted authorities, and only by the redirect
    // test.
    static testsupport::TlsIdentity sTrusted;
    // Never added to the accepted authorities, so a client has to refuse a server that uses it.
    static testsupport::TlsIdentity sUntrusted;
};
testsupport::TlsIdentity NetworkManagerTlsTest::sTrusted;
testsupport::TlsIdentity NetworkManagerTlsTest::sUntrusted;

// The server would answer 200 with a body, so nothing but the certificate check can make this
// request fail. The refusal has to come during the TLS handshake, before the client sends the
// request with its Authorization header.
TEST_F(NetworkManagerTlsTest, SelfSignedCertificateIsRefused)
{
    TestHttpServer server([](const HttpRequest&) { return TestHttpServer::response("200 OK", "secret"); },
                          &sUntrusted);
    std::unique_ptr<NetworkManager> client(NetworkManager::create());
    Recorder recorder;
    ASSERT_TRUE(client->post(server.url("/token"), {{"Authorization", "Bearer abc"}}, "{}",
                             recorder.callback()));
    ASSERT_TRUE(recorder.waitForOne());
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes[0].status, NetworkStatusCode::OtherError);
    EXPECT_EQ(recorder.outcomes[0].httpStatus, 0);
    EXPECT_EQ(recorder.outcomes[0].body, "");
    // The request, and its credentials, never reached the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(NetworkManagerTlsTest, RedirectFromHttpsToHttpIsNotFollowed)
{
    // Trust the first certificate for this test only, as a real server's would be.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    // Starts from a copy of the current default, so the usual authorities stay accepted and one
    // more is added.
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(sTrusted.certificate);
    // The default configuration is shared by the whole process. It is set before the client is
    // created and put back once both requests have ended.
    QSslConfiguration::setDefaultConfiguration(trusting);

    // Each server must redirect to the other, but a URL is known only once its server exists. The
    // plain server therefore captures this variable by reference and reads it when a request comes
    // in; it must be filled before the first GET.
    QByteArray secureTarget;
    TestHttpServer plain([&](const HttpRequest& request) {
        if (request.path == "/up")
            return TestHttpServer::response("301 Moved Permanently", "",
                                            "Location: " + secureTarget + "\r\n");
        return TestHttpServer::response("200 OK", "plain");
    });
    const QByteArray target = QByteArray::fromStdString(plain.url("/plain"));
    // Answers /same with the end of the upward redirect. Any other path, here /away, is sent down
    // to the plain server.
    TestHttpServer secure(
        [&](const HttpRequest& request) {
            if (request.path == "/same")
                return TestHttpServer::response("200 OK", "secure");
            return TestHttpServer::response("302 Found", "", "Location: " + target + "\r\n");
        },
        &sTrusted);
    secureTarget = QByteArray::fromStdString(secure.url("/same"));
    std::unique_ptr<NetworkManager> client(NetworkManager::create());

    // From HTTP up to HTTPS is followed.
    Recorder reachable;
    ASSERT_TRUE(client->get(plain.url("/up"), reachable.callback()));
    ASSERT_TRUE(reachable.waitForOne());
    Recorder redirected;
    ASSERT_TRUE(client->get(secure.url("/away"), redirected.callback()));
    ASSERT_TRUE(redirected.waitForOne());
    QSslConfiguration::setDefaultConfiguration(saved);

    ASSERT_EQ(reachable.outcomes.size(), 1u);
    EXPECT_EQ(reachable.outcomes[0].status, NetworkStatusCode::Finished);
    EXPECT_EQ(reachable.outcomes[0].body, "secure");
    ASSERT_EQ(redirected.outcomes.size(), 1u);
    EXPECT_EQ(redirected.outcomes[0].status, NetworkStatusCode::OtherError);
    // The plain server saw only /up, from the first GET. Had the client followed the redirect from
    // /away, a second request for /plain would be listed here.
    ASSERT_EQ(plain.requests().size(), 1u);
    EXPECT_EQ(plain.requests()[0].path, "/up");
}

// Passes three headers to post and expects two of them at the server. The body holds zero bytes,
// so it must be sent by length.
TEST(NetworkManagerTest, PostSendsOnlyContentTypeAndAuthorization)
{
    TestHttpServer server([](const HttpRequest&) { return TestHttpServer::response("200 OK", "ok"); });
    std::unique_ptr<NetworkManager> client(NetworkManager::create());
    Recorder recorder;
    ASSERT_TRUE(client->post(server.url("/api"),
                             {{"Content-Type", "application/json"},
                              {"Authorization", "Bearer token-1"},
                              {"Accept", "text/html"}},
                             kZeroBytes, recorder.callback()));
    ASSERT_TRUE(recorder.waitForOne());
    ASSERT_EQ(server.requests().size(), 1u);
    const HttpRequest& request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer token-1");
    // Compares with the caller's value instead of expecting no header at all, so an Accept header
    // with some other value passes.
    EXPECT_NE(request.header("Accept"), "text/html");
    EXPECT_EQ(request.body.toStdString(), kZeroBytes);
}

// Compares the whole body byte for byte, so a change to the framing, the order of headers or the
// parts' data fails here.
TEST(NetworkManagerTest, MultipartBodyReachesTheServerFramedAndIntact)
{
    TestHttpServer server([](const HttpRequest&) { return TestHttpServer::response("201 Created", ""); });
    std::unique_ptr<NetworkManager> client(NetworkManager::create());
    // 4 + 6 + 300 = 310 bytes, most of them zero. A body built with C string functions would end
    // after the first five, at the zero in kZeroBytes.
    const std::string archive = std::string("PK\x03\x04", 4) + kZeroBytes + std::string(300, '\0');
    const std::vector<NetworkRequestPart> parts = {
        {"name", {}, "Living room"},
        {"modelFile",
         {{"filename", "model.zip"}, {"Content-Type", "application/octet-stream"}},
         archive},
    };
    Recorder recorder;
    // The caller's Content-Type must lose: the header has to name the boundary, or the server
    // could not split the body. Authorization is sent as given.
    ASSERT_TRUE(client->postMultipart(server.url("/models"),
                                      {{"Authorization", "Token t0k"},
                                       {"Content-Type", "text/plain"}},
                                      parts, recorder.callback()));
    ASSERT_TRUE(recorder.waitForOne());
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes[0].status, NetworkStatusCode::Finished);
    EXPECT_EQ(recorder.outcomes[0].httpStatus, 201);

    ASSERT_EQ(server.requests().size(), 1u);
    const HttpRequest& request = server.requests()[0];
    // Written out instead of taken from NetworkManager, so a change to the boundary that is sent
    // fails this test.
    const std::string boundary = "733AAD2A-11D5-4C42-B96C-90F9B8ED8F71";
    EXPECT_EQ(request.header("Content-Type").toStdString(),
              "multipart/form-data; boundary=" + boundary);
    EXPECT_EQ(request.header("Authorization"), "Token t0k");
    // The filename parameter joins the Content-Disposition line, while Content-Type gets a line of
    // its own. The first part has no parameters and so only the one header. A blank line ends the
    // headers, and the last delimiter carries two more dashes.
    const std::string expected =
        "\r\n--" + boundary + "\r\n" +
        "Content-Disposition: form-data; name=\"name\"\r\n"
        "\r\n"
        "Living room" +
        "\r\n--" + boundary + "\r\n" +
        "Content-Disposition: form-data; name=\"modelFile\"; filename=\"model.zip\"\r\n"
        "Content-Type: application/octet-stream\r\n"
        "\r\n" +
        archive + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(request.body.toStdString(), expected);
}

// Quotes and line breaks in a file name are percent-encoded, so they can neither close the quoted
// value nor start a new header. In Content-Type the line break is removed instead: "a/b\r\nX: y"
// becomes "a/bX: y".
TEST(NetworkManagerTest, MultipartParametersCannotBreakTheirHeader)
{
    std::string boundary;
    const std::string body = NetworkManager::buildMultipartBody(
        {{"file", {{"filename", "my \"best\"; plan\r\nX-Evil: 1.zip"}, {"Content-Type", "a/b\r\nX: y"}}, ""}},
        boundary);
    EXPECT_NE(body.find("name=\"file\"; filename=\"my %22best%22; plan%0D%0AX-Evil: 1.zip\"\r\n"
                        "Content-Type: a/bX: y\r\n\r\n"),
              std::string::npos)
        << body;
    // No parts give an empty body, without even a closing delimiter.
    EXPECT_EQ(NetworkManager::buildMultipartBody({}, boundary), "");
}

// The parts contain the usual boundary and the same text with "-1" added, so the builder has to
// pick yet another one. It returns its choice through the second argument and keeps the usual text
// as the prefix.
TEST(NetworkManagerTest, MultipartBoundaryIsNeverInsideAPart)
{
    const std::string fixed = NetworkManager::kMultipartBoundary;
    std::string boundary;
    const std::string body = NetworkManager::buildMultipartBody(
        {{"a", {}, "--" + fixed + "--"}, {"b", {}, fixed + "-1"}}, boundary);
    EXPECT_NE(boundary, fixed);
    EXPECT_EQ(boundary.compare(0, fixed.size(), fixed), 0);
    // Two parts: two opening delimiters and one closing one, nowhere else.
    size_t count = 0;
    // The closing delimiter begins with the same bytes and is counted too. With the usual boundary
    // the count would be 4, since the data of the first part follows a line break and looks like a
    // delimiter.
    for (size_t at = body.find("\r\n--" + boundary); at != std::string::npos;
         at = body.find("\r\n--" + boundary, at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
}

TEST(NetworkManagerTest, DestroyingTheClientDropsPendingCallbacks)
{
    TestHttpServer server(silent);
    Recorder recorder;
    {
        std::unique_ptr<NetworkManager> client(NetworkManager::create());
        ASSERT_TRUE(client->get(server.url("/slow"), recorder.callback()));
        // Waits until the server has the request, so the client is destroyed while an answer is
        // still due and not before anything was sent.
        ASSERT_TRUE(runEventLoopUntil([&] { return !server.requests().empty(); }, 60000));
    }
    // The recorder outlives the client, so a late callback would be recorded here instead of
    // writing to a dead object.
    runEventLoopUntil([] { return false; }, 200);
    EXPECT_TRUE(recorder.outcomes.empty());
}

TEST(NetworkManagerTest, CallbackMayDeleteItsClient)
{
    TestHttpServer server([](const HttpRequest&) { return TestHttpServer::response("200 OK", "x"); });
    // A raw pointer, because the callback deletes the client itself and an owning pointer would
    // delete it a second time.
    NetworkManager* client = NetworkManager::create();
    int calls = 0;
    ASSERT_TRUE(client->get(server.url("/"), [&](NetworkStatusCode, const std::string&, int32_t,
                                                 const std::string&, const std::string&) {
        ++calls;
        delete client;
        // Makes the delete at the end of the test a no-op. That delete matters only when the
        // callback never came.
        client = nullptr;
    }));
    runEventLoopUntil([&] { return calls > 0; }, 60000);
    // Keeps the loop running after the deletion, so work still queued for the client or a second
    // callback gets its chance to happen.
    runEventLoopUntil([] { return false; }, 100);
    EXPECT_EQ(calls, 1);
    delete client;
}
} // namespace

// Unlike the post test above, this get takes a header map and must pass on each non-empty entry,
// including non-ASCII bytes, quotes and semicolons. An entry with an empty value is left out
// altogether, name included.
TEST(NetworkManagerHeaders, EveryNonEmptyHeaderIsSentAsGiven)
{
    TestHttpServer server([](const HttpRequest&) { return TestHttpServer::response("200 OK", "me"); });
    std::unique_ptr<NetworkManager> client(NetworkManager::create());
    Recorder recorder;
    ASSERT_TRUE(client->get(server.url("/api/me"),
                            {{"Authorization", "Bearer tok"},
                             {"Content-Type", "application/json"},
                             {"X-Note", "caf\xC3\xA9; a=\"b\", c"},
                             {"X-Empty", ""}},
                            recorder.callback()));
    ASSERT_TRUE(recorder.waitForOne());
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes[0].status, NetworkStatusCode::Finished);
    EXPECT_EQ(recorder.outcomes[0].body, "me");
    ASSERT_EQ(server.requests().size(), 1u);
    const HttpRequest& request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/me");
    // The added line break lets the last header match as well, since the search below wants one on
    // both sides. That way only a complete line counts, not a part of a longer name or value.
    const std::string head = request.head.toStdString() + "\r\n";
    for (const char* line : {"\r\nAuthorization: Bearer tok\r\n", "\r\nContent-Type: application/json\r\n",
                             "\r\nX-Note: caf\xC3\xA9; a=\"b\", c\r\n"})
        EXPECT_NE(head.find(line), std::string::npos) << line << " missing from\n" << head;
    EXPECT_EQ(head.find("X-Empty"), std::string::npos) << head;
}

// Covers the get overload with headers for two ways to fail: an error response and no response.
// Both must end in one callback with an empty body, although the 404 response carries text.
TEST(NetworkManagerHeaders, OneCallbackForErrorsAndSilence)
{
    struct Case
    {
        const char* name;
        TestHttpServer::Responder responder;
        NetworkStatusCode status;
        int32_t httpStatus;
    };
    const std::vector<Case> cases = {
        {"404",
         [](const HttpRequest&) { return TestHttpServer::response("404 Not Found", "no such user"); },
         NetworkStatusCode::OtherError, 404},
        {"silent", silent, NetworkStatusCode::Timeout, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestHttpServer server(c.responder);
        NetworkManagerQt client;
        client.setTransferTimeout(300);
        Recorder recorder;
        ASSERT_TRUE(client.get(server.url("/api/me"), {{"Authorization", "Bearer tok"}}, recorder.callback()));
        // The silent case ends after about 300 ms, so five seconds leave plenty of room.
        ASSERT_TRUE(recorder.waitForOne(5000));
        ASSERT_EQ(recorder.outcomes.size(), 1u);
        EXPECT_EQ(recorder.outcomes[0].status, c.status);
        EXPECT_EQ(recorder.outcomes[0].statusName, platform::networkStatusName(c.status));
        EXPECT_EQ(recorder.outcomes[0].httpStatus, c.httpStatus);
        EXPECT_EQ(recorder.outcomes[0].body, "");
        EXPECT_EQ(server.requests().size(), 1u);
    }
}
