#include "Utilities/Stopwatch.h"

#include <chrono>

namespace utilities
{
namespace
{
int64_t now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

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
