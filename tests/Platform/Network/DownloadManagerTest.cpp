/*
 * Runs the download queue against a local HTTP server and checks what a caller gets to see: the
 * order of callbacks, progress values, messages and the files on disk. A test registers answers by
 * path in gAnswers, queues addresses with callbacks from a Journal, starts the manager and turns
 * the event loop until the final callback has come. The answers are global, so the fixture clears
 * them before each test, and they must be set before the request for their path arrives. The
 * failure tests cover HTTP errors, a closed port, a dropped connection, a timeout and a file that
 * can't be written.
 */
#include "Platform/DownloadManager.h"
#include "Platform/NetworkManagerQt.h"

#include "LogCapture.h"
#include "TestHttpServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The suite is named after the class; inside this namespace the fixture
// hides it, so the class is reached as Manager.
namespace download_manager_test
{
using Manager = ::DownloadManager;

namespace
{
using testsupport::HttpRequest;
using testsupport::runEventLoopUntil;
using testsupport::TestHttpServer;

// Generous: only a broken queue waits this long.
constexpr int kWaitMs = 60000;

struct Finished
{
    std::string url;
    Manager::DownloadEndStatusCode status;
    std::string message;
};

// Everything one run reports, in order.
struct Journal
{
    std::vector<std::string> events; // "download <url>" and "all done"
    std::vector<Finished> downloads;
    std::vector<float> progress;
    // A count instead of a flag, so that a final callback arriving twice is noticed.
    int allDoneCalls = 0;
    Manager::DownloadsEndStatusCode allDoneStatus = Manager::AllDownloadsSucceeded;
    std::string allDoneMessage;

    // The callback keeps a pointer to this Journal, which must therefore stay where it is until
    // the run has ended or the manager is gone. The same holds for the two callbacks passed in
    // start().
    Manager::DownloadCallback perDownload()
    {
        return [this](const std::string& url, Manager::DownloadEndStatusCode status,
                      const std::string& message) {
            events.push_back("download " + url);
            downloads.push_back({url, status, message});
        };
    }
    void start(Manager& manager)
    {
        manager.startDownloads(
            [this](Manager::DownloadsEndStatusCode status, const std::string& message) {
                events.push_back("all done");
                ++allDoneCalls;
                allDoneStatus = status;
                allDoneMessage = message;
            },
            [this](float value) { progress.push_back(value); });
    }
    // Stops waiting at the first final callback. A test that must rule out a second one has to
    // keep the event loop turning for a while afterwards.
    bool waitForEnd() { return runEventLoopUntil([this] { return allDoneCalls > 0; }, kWaitMs); }
};

// Serves fixed answers by path; anything else is a 404.
std::map<QByteArray, QByteArray> gAnswers;
// Looks the path up when the request arrives, so a test may change an answer between two runs, as
// the first one does for /b.txt. Leaving a path out is the simple way to get a 404.
QByteArray answerByPath(const HttpRequest& request)
{
    const auto found = gAnswers.find(request.path);
    return found != gAnswers.end() ? found->second : TestHttpServer::response("404 Not Found", "no such file");
}

// The manager takes over the client, so the timeout has to be set before the move; afterwards the
// pointer here is empty.
std::unique_ptr<Manager> makeManager(
    int transferTimeoutMs = platform::NetworkManagerQt::kDefaultTransferTimeout)
{
    auto client = std::make_unique<platform::NetworkManagerQt>();
    client->setTransferTimeout(transferTimeoutMs);
    return std::make_unique<Manager>(std::move(client));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that was never stored from passing as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

std::string closedPortUrl()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. Its number must be read before close(); after
    // that nobody listens there, which gives the tests an address where connecting fails.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port) + "/closed.bin";
}

} // namespace

class DownloadManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gAnswers.clear();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // unusable folder or a server that isn't listening.
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(server.isListening());
    }
    std::string folderPath() const { return folder.path().toStdString(); }
    // A manager that stores into the test's folder.
    std::unique_ptr<Manager> managerIntoFolder(
        int transferTimeoutMs = platform::NetworkManagerQt::kDefaultTransferTimeout) const
    {
        std::unique_ptr<Manager> manager = makeManager(transferTimeoutMs);
        manager->mDestinationFolder = folderPath();
        return manager;
    }

    QTemporaryDir folder;
    TestHttpServer server{&answerByPath};
};

TEST_F(DownloadManager, DownloadsInQueueOrderWithProgressAndExactBodies)
{
    // The length is given because the bytes contain zeros; without it the array would end after
    // the P. Together with the byte 0xff this shows that bodies are stored as raw bytes, not as
    // text.
    const QByteArray withZeros("P\0N\0\0G\xff", 7);
    gAnswers["/a.bin"] = TestHttpServer::response("200 OK", withZeros);
    gAnswers["/b.txt"] = TestHttpServer::response("200 OK", "second body");
    gAnswers["/c"] = TestHttpServer::response("200 OK", QByteArray(70000, 'c'));

    auto manager = managerIntoFolder();
    manager->mProgressMin = 0.0f;
    manager->mProgressMax = 90.0f;
    Journal journal;
    for (const char* path : {"/a.bin", "/b.txt", "/c"})
        manager->addDownload(server.url(path), journal.perDownload());
    journal.start(*manager);
    ASSERT_TRUE(journal.waitForEnd());

    // Each value reflects the downloads already ended, scaled to the range: 90 * 0/3, 90 * 1/3 and
    // 90 * 2/3 give 0, 30 and 60. The maximum itself is not reported; the final callback marks the
    // end instead.
    ASSERT_EQ(journal.progress.size(), 3u);
    EXPECT_FLOAT_EQ(journal.progress[0], 0.0f);
    EXPECT_FLOAT_EQ(journal.progress[1], 30.0f);
    EXPECT_FLOAT_EQ(journal.progress[2], 60.0f);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"download " + server.url("/a.bin"),
                                                        "download " + server.url("/b.txt"),
                                                        "download " + server.url("/c"), "all done"}));
    for (const Finished& download : journal.downloads)
    {
        EXPECT_EQ(download.status, Manager::DownloadSucceeded);
        EXPECT_EQ(download.message, "Finished");
    }
    EXPECT_EQ(journal.allDoneStatus, Manager::AllDownloadsSucceeded);
    EXPECT_EQ(journal.allDoneMessage, "Finished");
    EXPECT_EQ(readAll(folder.filePath("a.bin")), withZeros);
    EXPECT_EQ(readAll(folder.filePath("b.txt")), "second body");
    EXPECT_EQ(readAll(folder.filePath("c")), QByteArray(70000, 'c'));
    EXPECT_FALSE(manager->isRunning());

    // A second run counts from 0 again; overwrite replaces the first file.
    gAnswers["/b.txt"] = TestHttpServer::response("200 OK", "replaced");
    Journal second;
    manager->addDownload(server.url("/b.txt"), second.perDownload());
    second.start(*manager);
    ASSERT_TRUE(second.waitForEnd());
    EXPECT_EQ(second.progress, std::vector<float>{0.0f});
    EXPECT_EQ(readAll(folder.filePath("b.txt")), "replaced");
}

TEST_F(DownloadManager, EmptyQueueEndsAtOnce)
{
    auto manager = makeManager();
    Journal journal;
    // With nothing queued the final callback runs inside startDownloads, without any turn of the
    // event loop. A caller must have everything that callback uses ready before making the call.
    journal.start(*manager);
    EXPECT_EQ(journal.allDoneCalls, 1); // before startDownloads returned
    EXPECT_EQ(journal.allDoneStatus, Manager::AllDownloadsSucceeded);
    EXPECT_EQ(journal.allDoneMessage, "Finished");
    EXPECT_TRUE(journal.progress.empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadManager, EachFailureIsReportedAndTheQueueGoesOn)
{
    gAnswers["/missing.png"] = TestHttpServer::response("404 Not Found", "a body that is not the file");
    // HTTP counts 201 as a success, yet the download is expected to fail and to leave no file,
    // even though a body came with it.
    gAnswers["/created"] = TestHttpServer::response("201 Created", "made");
    gAnswers["/hangs-up"] = TestHttpServer::kCloseWithoutAnswer;
    gAnswers["/ok"] = TestHttpServer::response("200 OK", "fine");

    struct Case
    {
        std::string url;
        bool succeeds;
        std::string message; // empty: any "Failed: <url> " message
    };
    const std::vector<Case> cases = {
        {server.url("/missing.png"), false, "Failed: " + server.url("/missing.png") + " OtherError Not Found\n"},
        {server.url("/created"), false, ""},
        {closedPortUrl(), false, ""},
        {server.url("/hangs-up"), false, ""},
        {server.url("/ok"), true, "Finished"},
    };
    auto manager = managerIntoFolder();
    Journal journal;
    for (const Case& c : cases)
        manager->addDownload(c.url, journal.perDownload());
    // Has to exist before the start so that it sees every error logged during the run.
    testing_support::LogCapture log;
    journal.start(*manager);
    ASSERT_TRUE(journal.waitForEnd());

    ASSERT_EQ(journal.downloads.size(), cases.size());
    std::string failures;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        const Finished& got = journal.downloads[i];
        SCOPED_TRACE(c.url);
        EXPECT_EQ(got.url, c.url);
        EXPECT_EQ(got.status, c.succeeds ? Manager::DownloadSucceeded : Manager::DownloadFailed);
        // rfind with position 0 matches only at the start, which makes it a prefix test. For these
        // rows the rest of the message depends on how the network layer words the error, so it
        // isn't pinned down.
        if (!c.message.empty())
            EXPECT_EQ(got.message, c.message);
        else
            EXPECT_EQ(got.message.rfind("Failed: " + c.url + " ", 0), 0u) << got.message;
        if (!c.succeeds)
        {
            EXPECT_EQ(log.count(eLogLevelError, got.message), 1);
            // Collected from the messages already reported, so the final message must repeat them
            // unchanged and in queue order. Successful downloads add nothing to it.
            failures += (failures.empty() ? "" : ", ") + got.message;
        }
    }
    EXPECT_EQ(journal.allDoneStatus, Manager::SomeDownloadsFailed);
    EXPECT_EQ(journal.allDoneMessage, failures);
    EXPECT_FALSE(QFile::exists(folder.filePath("missing.png")));
    EXPECT_FALSE(QFile::exists(folder.filePath("created")));
    EXPECT_EQ(readAll(folder.filePath("ok")), "fine");
}

TEST_F(DownloadManager, TwoFailuresOutOfThreeAreJoined)
{
    gAnswers["/ok"] = TestHttpServer::response("200 OK", "fine");
    gAnswers["/broken"] = TestHttpServer::response("500 Internal Server Error", "oops");
    auto manager = managerIntoFolder();
    Journal journal;
    // Nothing is registered for /gone, so answerByPath sends its 404.
    for (const char* path : {"/gone", "/ok", "/broken"})
        manager->addDownload(server.url(path), journal.perDownload());
    journal.start(*manager);
    ASSERT_TRUE(journal.waitForEnd());
    EXPECT_EQ(journal.allDoneStatus, Manager::SomeDownloadsFailed);
    // Each message brings its own newline, which therefore stands before the separating comma. The
    // success between the two failures leaves no gap in the text.
    EXPECT_EQ(journal.allDoneMessage, "Failed: " + server.url("/gone") + " OtherError Not Found\n, Failed: " +
                                          server.url("/broken") + " OtherError Internal Server Error\n");
}

// A content address may carry a name and password from the services file;
// the failure's message and log line show the address without them.
TEST_F(DownloadManager, AFailureLogsTheAddressWithoutItsUserInformation)
{
    const std::string plain = server.url("/gone");
    // Cuts off the scheme and puts it back with the user information behind it, so the two
    // addresses differ in that part only and lead to the same 404.
    const std::string withUser = "http://reader:secret@" + plain.substr(std::string("http://").size());
    auto manager = managerIntoFolder();
    Journal journal;
    manager->addDownload(withUser, journal.perDownload());
    testing_support::LogCapture log;
    journal.start(*manager);
    ASSERT_TRUE(journal.waitForEnd());
    ASSERT_EQ(journal.downloads.size(), 1u);
    EXPECT_EQ(journal.downloads[0].message, "Failed: " + plain + " OtherError Not Found\n");
    EXPECT_EQ(log.count(eLogLevelError, "Failed: " + plain), 1);
    // Goes through every captured entry, not just the failure line, so the password can't turn up
    // in another message unnoticed.
    for (const auto& entry : log.entries)
        EXPECT_EQ(entry.text.find("secret"), std::string::npos) << entry.text;
}

TEST_F(DownloadManager, ASilentServerTimesOutAndTheQueueGoesOn)
{
    gAnswers["/silent"] = QByteArray(); // accepts, never answers
    gAnswers["/ok"] = TestHttpServer::response("200 OK", "fine");
    // 300 ms keeps the test short. The value has to stay well below kWaitMs, or the wait for the
    // end would give up before the download does.
    auto manager = managerIntoFolder(300);
    Journal journal;
    manager->addDownload(server.url("/silent"), journal.perDownload());
    manager->addDownload(server.url("/ok"), journal.perDownload());
    journal.start(*manager);
    ASSERT_TRUE(journal.waitForEnd());
    ASSERT_EQ(journal.downloads.size(), 2u);
    EXPECT_EQ(journal.downloads[0].status, Manager::DownloadFailed);
    // The reason after the word Timeout is empty here, which leaves a space in front of the
    // newline. The comparison is exact, so that space counts.
    EXPECT_EQ(journal.downloads[0].message, "Failed: " + server.url("/silent") + " Timeout \n");
    // The second request proves that the timeout released the queue and didn't just end the run.
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].path, "/ok");
}

TEST_F(DownloadManager, DestinationNames)
{
    // Nothing is queued or started in this test: destinationPath() can be called by itself, and
    // the hosts in the table are never contacted.
    Manager manager(std::make_unique<platform::NetworkManagerQt>());
    struct Case
    {
        std::string folder;
        std::string url;
        std::string path;
    };
    // The file name is whatever follows the last slash, including a query; an address without a
    // slash is used whole. If that leaves nothing, a single dot or two dots, the name becomes
    // download, because those would point at a folder. A slash is added to the folder only where
    // it lacks one, and an empty folder gives a relative path.
    const Case cases[] = {
        {"/tmp/x", "http://host/a/", "/tmp/x/download"},
        {"/tmp/x", "http://host/a.png?x=1", "/tmp/x/a.png?x=1"},
        {"/tmp/x", "http://host/a/..", "/tmp/x/download"},
        {"/tmp/x", "http://host/a/.", "/tmp/x/download"},
        {"/tmp/x/", "http://host/a/b.obj", "/tmp/x/b.obj"},
        {"/tmp/x", "http://host/a/b.obj", "/tmp/x/b.obj"},
        {"", "http://host/a/b.obj", "b.obj"},
        {"/tmp/x", "no-slash", "/tmp/x/no-slash"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        manager.mDestinationFolder = c.folder;
        EXPECT_EQ(manager.destinationPath(c.url), c.path);
    }

    // Without overwrite, the first free numbered name.
    manager.mDestinationFolder = folderPath();
    const std::string url = "http://host/model.obj";
    const std::string base = folderPath() + "/model.obj";
    manager.mOverwrite = false;
    EXPECT_EQ(manager.destinationPath(url), base);
    // Takes the plain name and then number 0, so the first free name is model.obj.1: numbering
    // starts at 0, and existing numbers are skipped.
    for (const char* name : {"model.obj", "model.obj.0"})
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(manager.destinationPath(url), base + ".1");
    manager.mOverwrite = true;
    EXPECT_EQ(manager.destinationPath(url), base);
}

TEST_F(DownloadManager, AFailureCallbackThatAddsAUrlLengthensTheRun)
{
    gAnswers["/fallback"] = TestHttpServer::response("200 OK", "fallback body");
    gAnswers["/ok"] = TestHttpServer::response("200 OK", "fine");
    auto manager = managerIntoFolder();
    manager->mProgressMax = 90.0f;
    Journal journal;
    const std::string fallback = server.url("/fallback");
    manager->addDownload(server.url("/missing"),
                         [&](const std::string& url, Manager::DownloadEndStatusCode status,
                             const std::string& message) {
                             journal.perDownload()(url, status, message);
                             // The fallback is queued before the callback returns, while the run
                             // is still open, so it becomes part of the same run. From then on
                             // progress is measured against three downloads, and the first failure
                             // counts as one of them ended: 90 * 1/3 = 30.
                             if (status == Manager::DownloadFailed)
                                 manager->addDownload(fallback, journal.perDownload());
                         });
    manager->addDownload(server.url("/ok"), journal.perDownload());
    journal.start(*manager);
    ASSERT_TRUE(journal.waitForEnd());

    // 0 of 2, then 1 of 3 and 2 of 3 once the fallback joined.
    ASSERT_EQ(journal.progress.size(), 3u);
    EXPECT_FLOAT_EQ(journal.progress[1], 30.0f);
    EXPECT_FLOAT_EQ(journal.progress[2], 60.0f);
    EXPECT_EQ(journal.events.back(), "all done");
    // The added address goes to the end of the queue, behind /ok, which makes it the third event.
    EXPECT_EQ(journal.events[2], "download " + fallback);
    EXPECT_EQ(readAll(folder.filePath("fallback")), "fallback body");
}

TEST_F(DownloadManager, DestroyingTheManagerWithARequestOutDropsItsCompletion)
{
    gAnswers["/slow"] = QByteArray();
    auto manager = managerIntoFolder();
    Journal journal;
    manager->addDownload(server.url("/slow"), journal.perDownload());
    journal.start(*manager);
    // Waits until the server has the request, so the manager is destroyed with a download really
    // under way. The empty answer keeps that request open.
    ASSERT_TRUE(runEventLoopUntil([this] { return !server.requests().empty(); }, kWaitMs));
    manager.reset();
    // Let the aborted reply finish and any stray completion run.
    runEventLoopUntil([] { return false; }, 200);
    // Neither the per-download callback nor the final one may run once the manager is gone.
    // Callers rely on this when their callbacks hold pointers to objects that go away with it.
    EXPECT_TRUE(journal.events.empty());
}

TEST_F(DownloadManager, ABodyThatCannotBeWrittenFailsItsDownload)
{
    gAnswers["/ok.txt"] = TestHttpServer::response("200 OK", "fine");
    // The destination folder is a file, so nothing can be created inside it
    // (whatever the user's permissions).
    const QString inTheWay = folder.filePath("not-a-folder");
    {
        QFile file(inTheWay);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // Takes the plain helper because the destination is set by hand to the file in the way.
    auto manager = makeManager();
    manager->mDestinationFolder = inTheWay.toStdString();
    Journal journal;
    const std::string url = server.url("/ok.txt");
    manager->addDownload(url, journal.perDownload());
    testing_support::LogCapture log;
    journal.start(*manager);
    ASSERT_TRUE(journal.waitForEnd());

    // The server answers 200, so the failure comes from saving alone. The message names both the
    // path and the address, and as the only failure it is also the whole final message.
    const std::string message =
        "Error saving file '" + inTheWay.toStdString() + "/ok.txt' for download '" + url + "'\n";
    ASSERT_EQ(journal.downloads.size(), 1u);
    EXPECT_EQ(journal.downloads[0].status, Manager::DownloadFailed);
    EXPECT_EQ(journal.downloads[0].message, message);
    EXPECT_EQ(journal.allDoneStatus, Manager::SomeDownloadsFailed);
    EXPECT_EQ(journal.allDoneMessage, message);
    EXPECT_GE(log.count(eLogLevelError, message), 1);
    // The failed save must leave the file in the way as it was.
    EXPECT_EQ(readAll(inTheWay), "keep me");
}

TEST_F(DownloadManager, ASecondStartDuringARunIsRefused)
{
    gAnswers["/one"] = TestHttpServer::response("200 OK", "1");
    gAnswers["/two"] = TestHttpServer::response("200 OK", "2");
    auto manager = managerIntoFolder();
    Journal journal;
    manager->addDownload(server.url("/one"), journal.perDownload());
    journal.start(*manager);
    // The test hasn't turned the event loop since the start, so the answer for /one is still to be
    // handled and the run is open when /two is added.
    ASSERT_TRUE(manager->isRunning());

    testing_support::LogCapture log;
    // A Journal of its own separates the callbacks of the refused start from those of the first.
    // They must never be called, neither in place of the first ones nor in addition to them.
    Journal refused;
    manager->addDownload(server.url("/two"), journal.perDownload()); // joins the run under way
    refused.start(*manager);
    EXPECT_EQ(log.count(eLogLevelWarning, "startDownloads"), 1);
    ASSERT_TRUE(journal.waitForEnd());
    // waitForEnd() returns at the first final callback, so the loop turns a little longer to give
    // a wrong second one the chance to show.
    runEventLoopUntil([] { return false; }, 100);

    EXPECT_EQ(journal.allDoneCalls, 1);
    EXPECT_EQ(refused.allDoneCalls, 0);
    EXPECT_TRUE(refused.progress.empty());
    // Both downloads belong to the first run: the address added while it was under way is fetched
    // without a start of its own.
    EXPECT_EQ(journal.downloads.size(), 2u);
    EXPECT_EQ(journal.allDoneStatus, Manager::AllDownloadsSucceeded);
    EXPECT_EQ(readAll(folder.filePath("two")), "2");
}
} // namespace download_manager_test
