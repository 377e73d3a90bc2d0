#include "Utilities/Stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using utilities::Stopwatch;

TEST(Stopwatch, ElapsedKeepsTheStartAndLapRestartsIt)
{
    Stopwatch watch;
    watch.start();
    const int64_t first = watch.elapsedMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const int64_t second = watch.elapsedMs();
    EXPECT_LE(first, second);
    EXPECT_GE(second, 30);

    const int64_t lap = watch.lapMs();
    EXPECT_GE(lap, second);
    // The lap started anew: what follows is measured from it, not from the start.
    EXPECT_LT(watch.elapsedMs(), 30);
    EXPECT_LT(watch.lapMs(), 30);
}

TEST(Stopwatch, LapNanosecondsAndRestart)
{
    Stopwatch watch;
    watch.restart();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(watch.lapNs(), 2000000);
    EXPECT_LT(watch.lapNs(), 2000000);
}

TEST(Stopwatch, NeverStartedMeasuresFromTheClockEpoch)
{
    Stopwatch watch;
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    EXPECT_GE(watch.elapsedMs(), sinceEpoch);
}
