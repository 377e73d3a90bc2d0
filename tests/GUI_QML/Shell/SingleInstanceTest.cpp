// One running instance per user: later starts hand their argument over and
// end, across real processes (this test program started as a probe).
#include "GUI_QML/Shell/SingleGuiApplication.h"
#include "ProgramHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace single_instance_test
{
using namespace std::chrono_literals;

std::vector<std::string> probe(const std::vector<std::string>& arguments = {})
{
    std::vector<std::string> command = {QCoreApplication::applicationFilePath().toStdString(), "--instance-probe"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

struct HandOverCase
{
    std::vector<std::string> arguments;
    // What the running instance receives; "<folder>" stands for the later
    // start's working folder.
    std::string received;
    // The running instance's listener of the scheme "fabzat" hears it.
    bool schemeEvent = false;
};
} // namespace single_instance_test

TEST(SingleGuiApplication, LaterStartsHandTheirArgumentOverAndEnd)
{
    using namespace single_instance_test;
    testsupport::ProgramHarness harness;
    std::unique_ptr<testsupport::ChildProcess> first = harness.start(probe());
    ASSERT_TRUE(first->waitForOutput("first\n", 60s)) << first->output();

    const std::string folder = harness.home() + "/elsewhere";
    std::filesystem::create_directories(folder);
    const std::vector<HandOverCase> cases = {
        // A file named relative to the later start's folder arrives absolute,
        // whatever its name holds: a colon makes no address.
        {{"rel/house.cblk"}, "<folder>/rel/house.cblk"},
        {{"House:v2.cblk"}, "<folder>/House:v2.cblk"},
        {{"random.bin"}, "<folder>/random.bin"},
        {{}, "Casabloc"},
        // An option alone hands no file over; with a file, the file goes.
        {{"-console"}, "Casabloc"},
        {{"-console", "/somewhere/house.cblk"}, "/somewhere/house.cblk"},
        {{"/somewhere/house.CBLK"}, "/somewhere/house.CBLK"},
        // The desktop entry passes addresses: a file comes as a "file:" one.
        {{"file:///home/u/a%20b/house.cblk"}, "/home/u/a b/house.cblk"},
        {{"fabzat://paymentdone?authResult=AUTHORISED"}, "fabzat://paymentdone?authResult=AUTHORISED", true},
    };
    int schemeEvents = 0;
    int received = 0;
    for (const HandOverCase& test : cases)
    {
        std::string expected = test.received;
        if (expected.rfind("<folder>", 0) == 0)
            expected = folder + expected.substr(8);
        std::unique_ptr<testsupport::ChildProcess> later = harness.start(probe(test.arguments), folder);
        EXPECT_EQ(later->waitForExit(60s), 0) << later->output();
        EXPECT_NE(later->output().find("acknowledged"), std::string::npos) << later->output();
        EXPECT_EQ(later->output().find("not acknowledged"), std::string::npos) << later->output();
        ++received;
        EXPECT_TRUE(first->waitForOutput("received: ", 30s, received)) << first->output();
        EXPECT_NE(first->output().find("received: " + expected + "\n"), std::string::npos) << first->output();
        if (test.schemeEvent)
        {
            ++schemeEvents;
            EXPECT_TRUE(first->waitForOutput("scheme event: " + expected + "\n", 30s)) << first->output();
        }
        EXPECT_EQ(first->countInOutput("scheme event: "), schemeEvents) << first->output();
    }
    EXPECT_TRUE(first->running());
}

TEST(SingleGuiApplication, AKilledInstanceLeavesNoLockBehind)
{
    using namespace single_instance_test;
    testsupport::ProgramHarness harness;
    std::unique_ptr<testsupport::ChildProcess> first = harness.start(probe());
    ASSERT_TRUE(first->waitForOutput("first\n", 60s)) << first->output();
    first->signal(SIGKILL);
    EXPECT_EQ(first->waitForExit(30s), 128 + SIGKILL);

    // The lock file and the socket file are still there, but their owner is gone.
    std::unique_ptr<testsupport::ChildProcess> next = harness.start(probe());
    ASSERT_TRUE(next->waitForOutput("first\n", 60s)) << next->output();
    std::unique_ptr<testsupport::ChildProcess> later = harness.start(probe({"x.cblk"}));
    EXPECT_EQ(later->waitForExit(60s), 0) << later->output();
    EXPECT_TRUE(next->waitForOutput("received: ", 30s)) << next->output();
}

TEST(SingleGuiApplication, OfFiveStartedTogetherOneStays)
{
    using namespace single_instance_test;
    testsupport::ProgramHarness harness;
    std::vector<std::unique_ptr<testsupport::ChildProcess>> starts;
    for (int index = 0; index < 5; ++index)
        starts.push_back(harness.start(probe({"p" + std::to_string(index) + ".cblk"})));

    // Each either ends (a later start) or stays and says it is the first.
    int firsts = 0;
    int ended = 0;
    testsupport::ChildProcess* running = nullptr;
    std::vector<bool> decided(starts.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (firsts + ended < int(starts.size()) && std::chrono::steady_clock::now() < deadline)
    {
        for (size_t index = 0; index < starts.size(); ++index)
        {
            testsupport::ChildProcess& start = *starts[index];
            if (decided[index])
                continue;
            if (start.waitForOutput("first\n", 100ms))
            {
                decided[index] = true;
                ++firsts;
                running = &start;
            }
            else if (!start.running())
            {
                decided[index] = true;
                EXPECT_EQ(start.waitForExit(1s), 0) << start.output();
                EXPECT_NE(start.output().find("acknowledged"), std::string::npos) << start.output();
                ++ended;
            }
        }
    }
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(ended, 4);
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(running->waitForOutput("received: ", 30s, 4)) << running->output();
}

TEST(SingleGuiApplication, OnlyItsUserReachesItAndABogusMessageIsDropped)
{
    using namespace single_instance_test;
    testsupport::ProgramHarness harness;
    std::unique_ptr<testsupport::ChildProcess> first = harness.start(probe());
    ASSERT_TRUE(first->waitForOutput("first\n", 60s)) << first->output();

    const std::string socketPath = harness.home() + "/runtime/Casabloc-" + std::to_string(::getuid()) + ".socket";
    struct stat status = {};
    ASSERT_EQ(::stat(socketPath.c_str(), &status), 0) << socketPath;
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 077, 0u) << "the socket is open to other users";

    // A length no message can have ends the connection without an answer.
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    ASSERT_TRUE(socket.waitForConnected(30000));
    socket.write(QByteArray("\xff\xff\xff\xff", 4));
    ASSERT_TRUE(socket.waitForBytesWritten(30000));
    EXPECT_TRUE(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(30000));
    EXPECT_EQ(socket.readAll(), QByteArray());
    EXPECT_EQ(first->countInOutput("received: "), 0);

    // The instance goes on taking messages.
    std::unique_ptr<testsupport::ChildProcess> later = harness.start(probe({"/p/house.cblk"}));
    EXPECT_EQ(later->waitForExit(60s), 0) << later->output();
    EXPECT_TRUE(first->waitForOutput("received: /p/house.cblk\n", 30s)) << first->output();
}

TEST(SingleGuiApplication, MessageForRunningInstance)
{
    const std::string folder = QDir::currentPath().toStdString();
    const struct
    {
        QStringList arguments;
        std::string message;
    } rows[] = {
        {{"casabloc"}, QCoreApplication::applicationName().toStdString()},
        // An option alone hands no file over: the instance is only raised.
        {{"casabloc", "-console"}, QCoreApplication::applicationName().toStdString()},
        {{"casabloc", "-console", "/p/house.cblk"}, "/p/house.cblk"},
        {{"casabloc", "/p/house.cblk", "-console"}, "/p/house.cblk"},
        {{"casabloc", "--console", "rel/house.cblk"}, folder + "/rel/house.cblk"},
        {{"casabloc", "/p/house.cblk", "more"}, "/p/house.cblk"},
        {{"casabloc", "rel/house.cblk"}, folder + "/rel/house.cblk"},
        // Every file is made absolute, not only a project's: the running
        // instance says why it refuses one.
        {{"casabloc", "random.bin"}, folder + "/random.bin"},
        {{"casabloc", "House.CBLK"}, folder + "/House.CBLK"},
        {{"casabloc", "House:v2.cblk"}, folder + "/House:v2.cblk"},
        {{"casabloc", "file:///home/u/a%20b/house.cblk"}, "/home/u/a b/house.cblk"},
        {{"casabloc", "FILE:///home/u/plan.png"}, "/home/u/plan.png"},
        {{"casabloc", "fabzat://paymentdone?authResult=AUTHORISED&x=%20"},
         "fabzat://paymentdone?authResult=AUTHORISED&x=%20"},
        {{"casabloc", "https://example.org/house.cblk"}, "https://example.org/house.cblk"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SingleGuiApplication::messageForRunningInstance(row.arguments).toStdString(), row.message)
            << row.arguments.join(' ').toStdString();
}

// A file argument becomes an absolute local path, whatever its name holds;
// only a scheme followed by "//" makes an address, kept as it is. A "file:"
// address whose host is "localhost" names this machine, as one without a
// host does.
TEST(SingleGuiApplication, LocalFilePath)
{
    const std::string folder = QDir::currentPath().toStdString();
    const struct
    {
        const char* argument;
        std::string path;
    } rows[] = {
        {"", ""},
        {"/home/u/My House.cblk", "/home/u/My House.cblk"},
        {"House.CBLK", folder + "/House.CBLK"},
        {"House:v2.cblk", folder + "/House:v2.cblk"},
        {"plans/random.bin", folder + "/plans/random.bin"},
        {"file:///home/u/a%20b/house.cblk", "/home/u/a b/house.cblk"},
        {"file://localhost/home/u/a%20b/house.cblk", "/home/u/a b/house.cblk"},
        {"file://LocalHost/home/u/plan.png", "/home/u/plan.png"},
        {"FILE://localhost/home/u/House:v2.cblk", "/home/u/House:v2.cblk"},
        {"fabzat://paymentdone?authResult=AUTHORISED", "fabzat://paymentdone?authResult=AUTHORISED"},
        {"https://example.org/house.cblk", "https://example.org/house.cblk"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SingleGuiApplication::localFilePath(QString::fromUtf8(row.argument)).toStdString(), row.path)
            << row.argument;
}
