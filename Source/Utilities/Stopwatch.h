#pragma once

#include <cstdint>

namespace utilities
{
// Measures elapsed time on the monotonic clock. A new stopwatch holds the
// clock's epoch as its start point; call start or restart before reading it.
// A lap returns the time since the start point and makes the current time the
// new start point; the clock is read once for each, so the instant between the
// two readings belongs to neither lap.
class Stopwatch
{
public:
    Stopwatch() = default;

    void start();
    void restart();

    // Whole milliseconds since the start point, truncated; the start point stays.
    int64_t elapsedMs() const;
    // The same value as elapsedMs, then a new lap starts.
    int64_t lapMs();
    // Nanoseconds since the start point, then a new lap starts.
    int64_t lapNs();

private:
    int64_t mStart = 0; // nanoseconds of the steady clock
};
} // namespace utilities
