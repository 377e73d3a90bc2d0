/*
 * Drives Logger against a temporary folder and a fixed clock, then reads back the files it leaves.
 * The lock file links one run to the next: creating a logger writes the current day into it,
 * release() removes it, and a lock found at start means the earlier run crashed, so that day's
 * text log is kept under a .crash name. The tests also cover trimming of old day files, the layout
 * and numbering of entries, messages arriving from the utilities sink and from Qt, concurrent
 * writers and fatal entries.
 */
#include "Platform/Logger.h"

#include "PlatformTestSupport.h"

#include <QtGlobal>

// GCC 12 reports false maybe-uninitialized warnings inside <regex> with sanitizers.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#include <set>
#include <thread>

using namespace testsupport;

namespace
{
// 2024-03-05 09:15:00, local time.
std::tm fixedTime()
{
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024. A clock that
    // stands still makes file names and entry prefixes exact, which lets the tests compare whole
    // lines.
    std::tm time{};
    time.tm_year = 2024 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 9;
    time.tm_min = 15;
    return time;
}

std::vector<std::string> lines(const std::string& text)
{
    // Text that ends in a newline splits into one last empty piece. Dropping it makes size() the
    // number of lines; only that piece goes, so blank lines elsewhere still show up in a
    // comparison.
    std::vector<std::string> result = utilities::split(text, "\n");
    if (!result.empty() && result.back().empty())
        result.pop_back();
    return result;
}

// Gives each test its own base folder and spells out the paths expected below it. The lock sits
// beside the logs folder, not inside it, so the directory listings in the tests never contain it.
class LoggerTest : public testing::Test
{
protected:
    // Every call works on the same base folder, so a second logger made in one test plays the next
    // start of the program and sees what the first one left.
    std::unique_ptr<Logger> makeLogger()
    {
        return std::make_unique<Logger>("Alder", mBase.path(), &fixedTime);
    }
    std::string folder() const { return mBase / "Casabloc_Alder/logs/"; }
    std::string lockPath() const { return mBase / "Casabloc_Alder/.crash_lock"; }
    std::string dayLog(const std::string& day) const { return folder() + day + ".txt"; }
    std::string crashLog(const std::string& day) const { return folder() + day + ".crash"; }
    std::vector<std::string> logLines() const { return lines(readText(dayLog("2024-03-05"))); }

    TemporaryFolder mBase;
};
} // namespace

TEST_F(LoggerTest, FreshLoggerWritesTheDayFileAndHoldsTheLock)
{
    auto logger = makeLogger();
    EXPECT_EQ(Logger::instance(), logger.get());
    EXPECT_EQ(logger->logFolderPath(), folder());
    EXPECT_FALSE(logger->previousRunCrashed());
    EXPECT_EQ(readText(lockPath()), "2024-03-05");
    // The mask leaves only the nine access bits, so a set-group or sticky bit doesn't disturb the
    // comparison. The folder must be open to its owner and to nobody else.
    const auto perms = fs::status(mBase / "Casabloc_Alder").permissions() & fs::perms::all;
    EXPECT_EQ(perms, fs::perms::owner_all);

    const std::vector<std::string> entries = logLines();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        entries[0], std::regex("^2024/03/05 09:15:00 - 0 - INFO - file:///.+/Logger\\.cpp:\\d+: "
                               "LOGGER created$")))
        << entries[0];

    // Released while the object still exists, so the test can watch the instance pointer and the
    // lock go. The closing entry has number 1 because LOGGER created took 0.
    logger->release();
    EXPECT_EQ(Logger::instance(), nullptr);
    EXPECT_FALSE(fs::exists(lockPath()));
    EXPECT_TRUE(std::regex_search(logLines().back(), std::regex(" - 1 - INFO - .*LOGGER released$")));
    logger.reset();

    // A clean run leaves nothing that looks like a crash.
    EXPECT_FALSE(makeLogger()->previousRunCrashed());
}

TEST_F(LoggerTest, DefaultsToTheUserStateFolderAndTheLocalClock)
{
    // The text behind getenv's pointer may change once setenv runs, so it is copied first.
    // Afterwards the pointer only tells whether the variable was set, since an empty value and an
    // unset one must be restored differently.
    const char* previous = std::getenv("XDG_STATE_HOME");
    const std::string saved = previous ? previous : "";
    setenv("XDG_STATE_HOME", mBase.path().c_str(), 1);
    {
        // With no base folder or clock passed in, the folder comes from XDG_STATE_HOME and the day
        // from the real date. The test can't know that day beforehand, so it takes it from the
        // lock and uses it to find the log file. The inner scope ends the logger before the
        // variable is put back.
        Logger logger("Alder");
        EXPECT_EQ(logger.logFolderPath(), folder());
        const std::string day = readText(lockPath());
        EXPECT_TRUE(std::regex_match(day, std::regex("^\\d{4}-\\d\\d-\\d\\d$"))) << day;
        const std::string first = lines(readText(dayLog(day))).at(0);
        EXPECT_TRUE(std::regex_match(
            first, std::regex("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d - 0 - INFO - file:///.+:\\d+: "
                              "LOGGER created$")))
            << first;
    }
    if (previous)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

TEST_F(LoggerTest, TrimKeepsTheFolderBelowTheBudget)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, uintmax_t>> files;
        std::set<std::string> kept;
    };
    // The .txt files together must stay under 8192000 bytes: two files of 4096000 reach that and
    // the older one goes, one byte less and both stay. In the first row 12000000 falls to 7000000
    // after one removal; in the second 14000000 falls to 9000000, still too much, so another file
    // goes.
    const Case cases[] = {
        {"oldest only",
         {{"2024-03-03.txt", 5000000}, {"2024-03-04.txt", 3000000}, {"2024-03-05.txt", 4000000}},
         {"2024-03-04.txt", "2024-03-05.txt"}},
        {"two oldest",
         {{"2024-03-03.txt", 5000000}, {"2024-03-04.txt", 5000000}, {"2024-03-05.txt", 4000000}},
         {"2024-03-05.txt"}},
        {"exactly the budget",
         {{"2024-03-03.txt", 4096000}, {"2024-03-04.txt", 4096000}},
         {"2024-03-04.txt", "2024-03-05.txt"}},
        {"below the budget",
         {{"2024-03-03.txt", 4096000}, {"2024-03-04.txt", 4095999}},
         {"2024-03-03.txt", "2024-03-04.txt", "2024-03-05.txt"}},
        {"crash files neither count nor go",
         {{"2024-03-01.crash", 20000000}, {"2024-03-03.txt", 1000000}, {"notes.md", 9000000}},
         {"2024-03-01.crash", "2024-03-03.txt", "notes.md", "2024-03-05.txt"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(mBase / "Casabloc_Alder");
        for (const auto& [name, size] : c.files)
            makeSparseFile(folder() + name, size);
        // Creating the logger does the trimming. It also opens the day's file, which is why
        // 2024-03-05.txt is expected in rows that don't list it among their files.
        auto logger = makeLogger();
        std::set<std::string> present;
        for (const auto& entry : fs::directory_iterator(folder()))
            present.insert(entry.path().filename().string());
        EXPECT_EQ(present, c.kept);
    }
}

TEST_F(LoggerTest, CrashLockKeepsTheCrashedRunsLog)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // name and content
        std::vector<std::pair<std::string, uintmax_t>> sparse;
        std::string lock;
        std::set<std::string> expected;
        // Left empty where the content is not compared, as for the row with large files.
        std::string crashContent;
    };
    // The row over the budget fixes the order of steps: its files add up to 10000000 bytes, but
    // once 2024-03-04.txt has its .crash name only 1000000 still count, so 2024-03-03.txt stays as
    // well. Trimming before the rename would remove both.
    const Case cases[] = {
        {"earlier day", {{"2024-03-04.txt", "crashed run\n"}}, {}, "2024-03-04",
         {"2024-03-04.crash", "2024-03-05.txt"}, "crashed run\n"},
        {"nothing to move", {}, {}, "2024-03-01", {"2024-03-05.txt"}, ""},
        {"same day", {{"2024-03-05.txt", "morning run\n"}}, {}, "2024-03-05",
         {"2024-03-05.crash", "2024-03-05.txt"}, "morning run\n"},
        // The second crash of a day joins the first instead of being trimmed later.
        {"second crash of the day",
         {{"2024-03-05.crash", "first\n"}, {"2024-03-05.txt", "second\n"}}, {}, "2024-03-05",
         {"2024-03-05.crash", "2024-03-05.txt"}, "first\nsecond\n"},
        // The crashed day is the oldest file over the budget: it is still kept.
        {"crashed oldest over budget", {}, {{"2024-03-03.txt", 1000000}, {"2024-03-04.txt", 9000000}},
         "2024-03-04", {"2024-03-03.txt", "2024-03-04.crash", "2024-03-05.txt"}, ""},
        // A lock that is not a day name must not move anything outside the folder.
        {"foreign lock", {{"../victim.txt", "keep\n"}}, {}, "../victim",
         {"2024-03-05.txt"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(mBase / "Casabloc_Alder");
        fs::create_directories(folder());
        for (const auto& [name, content] : c.files)
            writeText(folder() + name, content);
        for (const auto& [name, size] : c.sparse)
            makeSparseFile(folder() + name, size);
        // Plays a run that ended without release(). It has to be in place before the logger is
        // made, because the constructor reads the old day and then replaces it with the current
        // one.
        writeText(lockPath(), c.lock);

        auto logger = makeLogger();
        EXPECT_TRUE(logger->previousRunCrashed());
        EXPECT_EQ(readText(lockPath()), "2024-03-05");
        std::set<std::string> present;
        for (const auto& entry : fs::directory_iterator(folder()))
            present.insert(entry.path().filename().string());
        EXPECT_EQ(present, c.expected);
        for (const std::string& name : present)
        {
            if (utilities::endsWith(name, ".crash") && !c.crashContent.empty())
            {
                EXPECT_EQ(readText(folder() + name), c.crashContent);
            }
        }
        // The new run's file starts fresh.
        EXPECT_EQ(logLines().size(), 1u);

        // Releasing also takes back the crash flag, so previousRunCrashed() is only meaningful
        // while the logger is active.
        logger->release();
        EXPECT_FALSE(logger->previousRunCrashed());
    }
    // Joined to the logs folder, the lock text ../victim with .txt added would point at exactly
    // this file, one level up. The check can stand after the loop only because the foreign lock
    // row is the last; a further row would wipe the folder first.
    EXPECT_EQ(readText(mBase / "Casabloc_Alder/victim.txt"), "keep\n");
}

TEST_F(LoggerTest, EntryRules)
{
    // Has to exist before the logger, so that the LOGGER created entry reaches it as console[0].
    RecordingPlatform platform;
    auto logger = makeLogger();
    const std::regex created("^0 - INFO - file:///.+: LOGGER created\n$");
    ASSERT_EQ(platform.console.size(), 1u);
    EXPECT_TRUE(std::regex_match(platform.console[0].text, created)) << platform.console[0].text;

    // Hidden entries use up numbers too: LOGGER created has 0, this debug call takes 1 without
    // being written, and the next entry shows 2. The dump takes 3 but doesn't print it. The call
    // with a null format takes none, so the warning after it is number 6.
    Logger::log(logger.get(), eLogLevelDebug, "/src/Core/Project.cpp", 10, "hidden %d", 1);
    Logger::log(logger.get(), eLogLevelInfo, "/src/Core/Project.cpp", 11, "after %s", "debug");
    Logger::log(logger.get(), eLogLevelDump, "/src/Core/Project.cpp", 12, "raw\ndump");
    Logger::log(logger.get(), eLogLevelInfo, "/src/Core/Project.cpp", 13, "a\n");
    Logger::log(logger.get(), eLogLevelInfo, "/src/Core/Project.cpp", 14, "%s", "");
    Logger::log(logger.get(), eLogLevelError, "/src/Core/Project.cpp", 15, nullptr);
    Logger::log(logger.get(), eLogLevelWarning, "D:\\Build\\Source\\Core\\Project", 16, "odd %d", 5);

    const std::vector<std::string> expectedFile = {
        "2024/03/05 09:15:00 - 2 - INFO - file:///src/Core/Project.cpp:11: after debug",
        "raw",
        "dump",
        "2024/03/05 09:15:00 - 4 - INFO - file:///src/Core/Project.cpp:13: a",
        "2024/03/05 09:15:00 - 5 - INFO - file:///src/Core/Project.cpp:14: ",
        "2024/03/05 09:15:00 - 6 - WARNING - file:///D:/Build/Source/Core/Project:16: odd 5",
    };
    std::vector<std::string> written = logLines();
    written.erase(written.begin()); // LOGGER created
    EXPECT_EQ(written, expectedFile);

    ASSERT_EQ(platform.console.size(), 6u);
    // The console text is the file's entry without the date.
    EXPECT_EQ(platform.console[1].text, "2 - INFO - file:///src/Core/Project.cpp:11: after debug\n");
    EXPECT_EQ(platform.console[2].text, "raw\ndump\n");
    EXPECT_EQ(platform.console[2].level, eLogLevelDump);
    EXPECT_EQ(platform.console[3].text, "4 - INFO - file:///src/Core/Project.cpp:13: a\n");
    EXPECT_EQ(platform.console[5].level, eLogLevelWarning);

    // Only the WARNING reached the hooks.
    EXPECT_EQ(platform.forwarded,
              std::vector<std::string>{"WARNING:file:///D:/Build/Source/Core/Project:16: odd 5"});
    EXPECT_EQ(platform.tagged,
              std::vector<std::string>{"WARNING: file:///D:/Build/Source/Core/Project|16|odd 5"});
}

TEST_F(LoggerTest, LowerLayersAndQtLogThroughTheLogger)
{
    {
        auto logger = makeLogger();
        EXPECT_EQ(utilities::logSink() != nullptr, true);
        // No logger is passed here; the entry travels through the sink the logger installed. It
        // shares one sequence with the Qt messages, hence the numbers 1, 2 and 3.
        utilities::log(eLogLevelError, "/src/Math/Ring.cpp", 42, "ring has %d points", 2);
        qDebug("qt says %s", "hello");
        qWarning("qt warns");
        const std::vector<std::string> entries = logLines();
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_TRUE(utilities::endsWith(entries[1], " - 1 - ERROR - file:///src/Math/Ring.cpp:42: ring has 2 points"));
        // qDebug output arrives as INFO, so it is written, whereas an entry logged with
        // eLogLevelDebug is held back.
        EXPECT_TRUE(std::regex_match(entries[2], std::regex(".* - 2 - INFO - file:///.+/Logger\\.cpp:\\d+: qt says hello$")));
        EXPECT_TRUE(std::regex_match(entries[3], std::regex(".* - 3 - WARNING - .+: qt warns$")));
    }
    // Released: the sink is gone and a log call without a logger does not crash.
    EXPECT_EQ(utilities::logSink(), nullptr);
    testing::internal::CaptureStderr();
    // The logger is destroyed by now, so instance() is null. The error still reaches stderr in a
    // short form without number or level, while the info entry below leaves no trace.
    Logger::log(Logger::instance(), eLogLevelError, "/src/Core/App.cpp", 7, "too late %d", 1);
    Logger::log(nullptr, eLogLevelInfo, "/src/Core/App.cpp", 8, "dropped");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "/src/Core/App.cpp:7: too late 1\n");
}

TEST_F(LoggerTest, EntriesFromSeveralThreadsStayWholeAndNumbered)
{
    auto logger = makeLogger();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &logger] {
            // The thread index doubles as the line number, so the layout expects a single digit
            // there.
            for (int i = 0; i < 100; ++i)
                Logger::log(logger.get(), eLogLevelInfo, "/src/Net.cpp", t, "thread %d entry %d", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> entries = logLines();
    ASSERT_EQ(entries.size(), 401u);
    const std::regex layout("^2024/03/05 09:15:00 - (\\d+) - INFO - file:///src/Net\\.cpp:\\d: thread \\d entry \\d+$");
    std::set<int> numbers;
    // Starts at 1 to pass over LOGGER created. With 400 distinct numbers from 1 to 400 there can
    // be no gap and no repeat; the order in which the threads' entries reach the file is left
    // open.
    for (size_t i = 1; i < entries.size(); ++i)
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(entries[i], match, layout)) << entries[i];
        numbers.insert(std::stoi(match[1]));
    }
    EXPECT_EQ(numbers.size(), 400u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 400);
}

TEST_F(LoggerTest, FatalEndsTheProcessAfterTheEntryIsWritten)
{
    // Forked without a new start, so the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The block runs only in the child process, which dies inside it, so the logger's destructor
    // never gets to remove the lock. The empty pattern accepts whatever the child prints to
    // stderr.
    EXPECT_DEATH(
        {
            Logger logger("Alder", mBase.path(), &fixedTime);
            Logger::log(&logger, eLogLevelFatal, "/src/Core/App.cpp", 9, "cannot go on");
        },
        "");
    const std::vector<std::string> entries = logLines();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], "2024/03/05 09:15:00 - 1 - FATAL - file:///src/Core/App.cpp:9: cannot go on");
    // The lock stayed, so the next start sees the crash.
    EXPECT_TRUE(makeLogger()->previousRunCrashed());
}
