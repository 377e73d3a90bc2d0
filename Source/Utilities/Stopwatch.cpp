/*
 * Measures time as the difference between two readings of one nanosecond clock, with mStart
 * holding the earlier reading.
 */
#include "Utilities/Stopwatch.h"

#include <chrono>
#include <utility>

namespace utilities
{
Stopwatch::Stopwatch(TimeSource source) : mSource(std::move(source)) {}

int64_t Stopwatch::now() const
{
    if (mSource)
        return mSource();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Stopwatch::start()
{
    mStart = now();
}

void Stopwatch::restart()
{
    start();
}

int64_t Stopwatch::elapsedMs() const
{
    return (now() - mStart) / 1000000;
}

int64_t Stopwatch::lapMs()
{
    const int64_t result = elapsedMs();
    // Moved only after the result is taken. The division has already dropped the part below a
    // millisecond: 2999999 ns gives 2.
    mStart = now();
    return result;
}

int64_t Stopwatch::lapNs()
{
    const int64_t result = now() - mStart;
    mStart = now();
    return result;
}
} // namespace utilities
