#include "Platform/PlatformSpecifications.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
class TestPlatform : public platform::PlatformSpecifications
{
};

// Runs the action with standard output on a pseudo-terminal and returns what
// reached the terminal.
template <typename Action>
std::string onTerminal(Action action)
{
    int master = -1;
    int slave = -1;
    termios raw;
    cfmakeraw(&raw);
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0)
        return "openpty failed";
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(slave, STDOUT_FILENO);
    action();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(slave);
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = read(master, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(master);
    return text;
}

struct ConsoleFlag
{
    explicit ConsoleFlag(bool on) { consoleOutputEnabled = on; }
    ~ConsoleFlag() { consoleOutputEnabled = false; }
};
} // namespace

TEST(PlatformSpecifications, InstanceLivesWithTheObject)
{
    EXPECT_EQ(platform::PlatformSpecifications::instance(), nullptr);
    {
        TestPlatform platform;
        EXPECT_EQ(platform::PlatformSpecifications::instance(), &platform);
        // The default hooks accept anything and do nothing.
        platform.forwardLog("%s:%s:%d: %s", "WARNING", "file:///a", 3, "text");
        platform.forwardTaggedLog("WARNING: file:///a", 3, "%s", "text");
    }
    EXPECT_EQ(platform::PlatformSpecifications::instance(), nullptr);
}

TEST(PlatformSpecifications, ConsoleOutputNeedsTheConsoleFlag)
{
    TestPlatform platform;
    {
        ConsoleFlag flag(false);
        testing::internal::CaptureStdout();
        platform.consoleOutput(6, "quiet\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(onTerminal([&] { platform.consoleOutput(6, "quiet\n"); }), "");
    }
    ConsoleFlag flag(true);
    // Not a terminal: the bare text, no colour codes.
    testing::internal::CaptureStdout();
    platform.consoleOutput(6, "plain\n");
    platform.consoleOutput(2, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain\n");
}

TEST(PlatformSpecifications, ConsoleColoursOnATerminal)
{
    TestPlatform platform;
    ConsoleFlag flag(true);
    struct Case
    {
        int32_t level;
        const char* expected;
    };
    const Case cases[] = {
        {0, "\033[34;107mx\n\033[0m"},
        {2, "\033[36mx\n\033[0m"},
        {4, "\033[33mx\n\033[0m"},
        {6, "\033[31mx\n\033[0m"},
        // FATAL and unknown levels keep the current colour; the reset still follows.
        {7, "x\n\033[0m"},
        {-1, "x\n\033[0m"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(onTerminal([&] { platform.consoleOutput(c.level, "x\n"); }), c.expected);
    }
}

class TemporaryPath : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("TMPDIR");
        mPrevious = previous ? previous : "";
        mHadPrevious = previous != nullptr;
        char pattern[] = "/tmp/tmppath_XXXXXX";
        mRoot = mkdtemp(pattern);
        setenv("TMPDIR", (mRoot + "/").c_str(), 1);
        mExpected = mRoot + "/Casabloc_" + std::to_string(geteuid());
    }
    void TearDown() override
    {
        if (mHadPrevious)
            setenv("TMPDIR", mPrevious.c_str(), 1);
        else
            unsetenv("TMPDIR");
        fs::remove_all(mRoot);
    }
    static fs::perms permissions(const std::string& path)
    {
        return fs::symlink_status(path).permissions() & fs::perms::all;
    }

    TestPlatform mPlatform;
    std::string mRoot, mExpected, mPrevious;
    bool mHadPrevious = false;
};

TEST_F(TemporaryPath, IsAPrivateFolderOfTheUser)
{
    const std::string first = mPlatform.temporaryPath();
    EXPECT_EQ(first, mExpected);
    EXPECT_EQ(mPlatform.temporaryPath(), first);
    EXPECT_EQ(first.find('\\'), std::string::npos);
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_EQ(permissions(first), fs::perms::owner_all);

    // A folder of ours that others may enter is closed before use.
    fs::permissions(first, fs::perms::all);
    EXPECT_EQ(mPlatform.temporaryPath(), first);
    EXPECT_EQ(permissions(first), fs::perms::owner_all);
}

TEST_F(TemporaryPath, ATakenNameIsNotUsed)
{
    // Someone else's link in the shared folder must not redirect our files.
    fs::create_directory(mRoot + "/elsewhere");
    fs::create_directory_symlink(mRoot + "/elsewhere", mExpected);
    const std::string path = mPlatform.temporaryPath();
    EXPECT_NE(path, mExpected);
    EXPECT_EQ(path.rfind(mExpected + "_", 0), 0u) << path;
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(permissions(path), fs::perms::owner_all);
    EXPECT_EQ(mPlatform.temporaryPath(), path);
}
