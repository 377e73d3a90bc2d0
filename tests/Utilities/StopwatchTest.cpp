#include "Utilities/Stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using utilities::Stopwatch;

namespace
{
int64_t msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST(Stopwatch, ElapsedKeepsTheStartAndLapRestartsIt)
{
    Stopwatch watch;
    watch.start();
    const int64_t first = watch.elapsedMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const int64_t second = watch.elapsedMs();
    EXPECT_LE(first, second);
    EXPECT_GE(second, 30);

    const auto beforeLap = std::chrono::steady_clock::now();
    const int64_t lap = watch.lapMs();
    EXPECT_GE(lap, second);
    // The lap started anew: what follows is measured from it, not from the
    // start, so it cannot exceed the time since just before the lap (however
    // long the thread waited for a core meanwhile).
    const int64_t sinceLap = watch.elapsedMs();
    const int64_t nextLap = watch.lapMs();
    const int64_t bound = msSince(beforeLap);
    EXPECT_LE(sinceLap, bound);
    EXPECT_LE(nextLap, bound);
}

TEST(Stopwatch, LapNanosecondsAndRestart)
{
    Stopwatch watch;
    watch.restart();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto beforeLap = std::chrono::steady_clock::now();
    EXPECT_GE(watch.lapNs(), 2000000);
    const int64_t nextLap = watch.lapNs();
    EXPECT_LE(nextLap, std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - beforeLap)
                           .count());
}

TEST(Stopwatch, NeverStartedMeasuresFromTheClockEpoch)
{
    Stopwatch watch;
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    EXPECT_GE(watch.elapsedMs(), sinceEpoch);
}

// A fake clock makes every reading exact: each row advances the clock and
// checks what the stopwatch reports, including the truncation to whole
// milliseconds and the restart of the lap.
TEST(Stopwatch, GivenTimeSourceDrivesEveryReading)
{
    int64_t clockNs = 5000000000;
    int reads = 0;
    Stopwatch watch([&] {
        ++reads;
        return clockNs;
    });
    EXPECT_EQ(reads, 0); // construction reads nothing
    EXPECT_EQ(watch.elapsedMs(), 5000); // never started: from the source's epoch
    watch.start();

    struct Step
    {
        int64_t advanceNs;
        int64_t elapsedMs;
    };
    const Step steps[] = {{0, 0}, {999999, 0}, {1, 1}, {2500000, 3}, {499999, 3}};
    for (const Step& step : steps)
    {
        clockNs += step.advanceNs;
        EXPECT_EQ(watch.elapsedMs(), step.elapsedMs) << "after " << step.advanceNs << " ns";
    }

    clockNs += 7;
    EXPECT_EQ(watch.lapNs(), 4000006);
    EXPECT_EQ(watch.lapNs(), 0);
    clockNs += 42000000;
    EXPECT_EQ(watch.lapMs(), 42);
    EXPECT_EQ(watch.elapsedMs(), 0);
    clockNs += 1000000;
    watch.restart();
    EXPECT_EQ(watch.elapsedMs(), 0);
}
