#include "LogCapture.h"

#include "Utilities/Profiler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using testing_support::LogCapture;
using utilities::ProfileScope;
using utilities::Profiler;

namespace
{
void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct ParsedLine
{
    char name[64] = {};
    int samples = -1;
    double min = -1, max = -1, average = -1, total = -1, share = -1;
    bool ok = false;
};

ParsedLine parse(const std::string& line)
{
    ParsedLine p;
    p.ok = std::sscanf(line.c_str(), "%63s : samples=%d min=%lfms max=%lfms average=%lfms total=%lfms/%lf%%", p.name,
                       &p.samples, &p.min, &p.max, &p.average, &p.total, &p.share) == 7;
    return p;
}
} // namespace

TEST(Profiler, SectionsWithoutAProfilerDoNothing)
{
    ASSERT_EQ(Profiler::instance(), nullptr);
    Profiler::begin("early");
    Profiler::end("early");
    {
        ProfileScope scope("early scope");
    }
    Profiler profiler;
    EXPECT_EQ(Profiler::instance(), &profiler);
    EXPECT_TRUE(profiler.report().empty());
}

TEST(Profiler, ReportLines)
{
    Profiler profiler;
    for (int i = 0; i < 2; ++i)
    {
        ProfileScope scope("slow");
        sleepMs(3);
    }
    Profiler::begin("fast");
    Profiler::end("fast");
    Profiler::end("never begun");
    Profiler::begin("unfinished");

    const auto lines = profiler.report();
    ASSERT_EQ(lines.size(), 3u);
    // Largest total first.
    const ParsedLine slow = parse(lines[0].text);
    ASSERT_TRUE(slow.ok) << lines[0].text;
    EXPECT_STREQ(slow.name, "slow");
    EXPECT_EQ(slow.samples, 2);
    EXPECT_GE(slow.min, 3.0);
    // The line rounds min and max to 3 decimals and the average to 5, so two
    // samples a fraction of a microsecond apart can print an average past
    // the rounded max (3.10026 for 3.100): the order holds within the
    // rounding of the shorter figures.
    constexpr double kMinMaxRounding = 0.0005;
    EXPECT_LE(slow.min, slow.average + kMinMaxRounding);
    EXPECT_LE(slow.average, slow.max + kMinMaxRounding);
    EXPECT_NEAR(slow.total, lines[0].totalMs, 1e-5);
    EXPECT_GT(slow.share, 0.0);
    EXPECT_LE(slow.share, 100.0);
    EXPECT_EQ(parse(lines[1].text).samples, 1);

    // A section that began but never ended reports zeros, not DBL_MAX and NaN.
    EXPECT_EQ(lines[2].text,
              "unfinished : samples=0 min=0.000ms max=0.000ms average=0.00000ms total=0.00000ms/0.0%");

    profiler.reset();
    EXPECT_TRUE(profiler.report().empty());
}

TEST(Profiler, LongNamesAreCut)
{
    Profiler profiler;
    const std::string name(2000, 'n');
    Profiler::begin(name.c_str());
    const auto lines = profiler.report();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, name.substr(0, 1023));
}

TEST(Profiler, PeriodicReports)
{
    Profiler profiler;
    profiler.setPeriod(1000);
    EXPECT_EQ(profiler.periodNs(), 1000000000);
    profiler.setPeriod(INT32_MAX);
    EXPECT_EQ(profiler.periodNs(), INT64_C(2147483647000000));

    // Period 0: never due, nothing cleared.
    profiler.setPeriod(0);
    Profiler::begin("kept");
    Profiler::end("kept");
    sleepMs(2);
    EXPECT_FALSE(profiler.flushIfDue());
    EXPECT_EQ(profiler.report().size(), 1u);

    // A 30 ms period checked every 8 ms frame falls due about every fourth
    // frame; counted from the previous check it would never fall due.
    LogCapture log;
    profiler.setPeriod(30);
    profiler.reset();
    int reports = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 25; ++frame)
    {
        ProfileScope scope("frame");
        sleepMs(8);
        reports += profiler.flushIfDue() ? 1 : 0;
    }
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(reports, 2);
    EXPECT_LE(static_cast<double>(reports), elapsedMs / 30.0 + 1.0);
    EXPECT_EQ(log.count(eLogLevelInfo, "frame : samples="), reports);
}

// The figures a report shows come from running totals, whatever the number of
// samples: on a clock the test moves, each case's line is exact, a million
// samples included, and a section begun again before it ended restarts.
TEST(Profiler, FiguresStayRightOverManySamples)
{
    struct Case
    {
        const char* name;
        std::vector<int64_t> durationsNs; // repeated `times` times
        int times;
        const char* line;
    };
    const Case cases[] = {
        {"one", {2000000}, 1, "one : samples=1 min=2.000ms max=2.000ms average=2.00000ms total=2.00000ms/100.0%"},
        {"spread", {3000000, 1000000, 2000000}, 1,
         "spread : samples=3 min=1.000ms max=3.000ms average=2.00000ms total=6.00000ms/100.0%"},
        {"zero length", {0, 5000000}, 2,
         "zero length : samples=4 min=0.000ms max=5.000ms average=2.50000ms total=10.00000ms/100.0%"},
        {"a million", {1000, 3000}, 500000,
         "a million : samples=1000000 min=0.001ms max=0.003ms average=0.00200ms total=2000.00000ms/100.0%"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int64_t clock = 0;
        Profiler profiler([&clock] { return clock; });
        for (int i = 0; i < c.times; ++i)
            for (int64_t duration : c.durationsNs)
            {
                ProfileScope scope(c.name);
                clock += duration;
            }
        const auto lines = profiler.report();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.line);
    }

    int64_t clock = 0;
    Profiler profiler([&clock] { return clock; });
    Profiler::begin("restarted");
    clock += 7000000;
    Profiler::begin("restarted");
    clock += 1000000;
    Profiler::end("restarted");
    Profiler::end("restarted");
    const auto lines = profiler.report();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text,
              "restarted : samples=1 min=1.000ms max=1.000ms average=1.00000ms total=1.00000ms/12.5%");
}

// Names are told apart by their text, not by the address they are given at:
// a name built anew each time adds to the same figures, and an address
// reused for another text starts that text's own.
TEST(Profiler, NamesAreTheirText)
{
    int64_t clock = 0;
    Profiler profiler([&clock] { return clock; });
    char buffer[16];
    for (const char* text : {"first", "second", "first"})
    {
        std::snprintf(buffer, sizeof(buffer), "%s", text);
        ProfileScope scope(buffer);
        clock += 1000000;
    }
    const std::string built(std::string("fir") + "st");
    {
        ProfileScope scope(built.c_str());
        clock += 1000000;
    }
    const auto lines = profiler.report();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "first : samples=3 min=1.000ms max=1.000ms average=1.00000ms total=3.00000ms/75.0%");
    EXPECT_EQ(lines[1].text, "second : samples=1 min=1.000ms max=1.000ms average=1.00000ms total=1.00000ms/25.0%");
}

// While not recording, sections leave nothing; switching either way forgets
// the figures and starts a new period, so the share counts recorded time.
TEST(Profiler, RecordsOnlyWhileRecording)
{
    int64_t clock = 0;
    Profiler profiler([&clock] { return clock; });
    EXPECT_TRUE(profiler.isRecording());
    Profiler::begin("before");
    clock += 1000000;
    Profiler::end("before");

    profiler.setRecording(false);
    EXPECT_FALSE(profiler.isRecording());
    {
        ProfileScope scope("while off");
        clock += 1000000;
    }
    EXPECT_TRUE(profiler.report().empty());

    clock += 3000000;
    profiler.setRecording(true);
    {
        ProfileScope scope("on again");
        clock += 1000000;
    }
    clock += 1000000;
    const auto lines = profiler.report();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text,
              "on again : samples=1 min=1.000ms max=1.000ms average=1.00000ms total=1.00000ms/50.0%");
}
