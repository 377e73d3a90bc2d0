#pragma once

#include <cstdint>
#include <functional>

namespace utilities
{
// Measures elapsed time on a monotonic clock: the steady clock, or a time
// source given at construction (tests drive the stopwatch with a fake clock).
// A new stopwatch holds the clock's epoch as its start point; call start or
// restart before reading it. A lap returns the time since the start point and
// makes the current time the new start point; the clock is read once for each,
// so the instant between the two readings belongs to neither lap.
class Stopwatch
{
public:
    // Nanoseconds on a monotonic clock.
    using TimeSource = std::function<int64_t()>;

    // An empty source means the steady clock.
    explicit Stopwatch(TimeSource source = {});

    void start();
    void restart();

    // Whole milliseconds since the start point, truncated; the start point stays.
    int64_t elapsedMs() const;
    // The same value as elapsedMs, then a new lap starts.
    int64_t lapMs();
    // Nanoseconds since the start point, then a new lap starts.
    int64_t lapNs();

    // The clock's reading in nanoseconds, without touching the start point.
    int64_t now() const;

private:

    TimeSource mSource;
    int64_t mStart = 0; // nanoseconds of the clock
};
} // namespace utilities
