#pragma once

#include <ctime>

namespace testsupport
{
// CPU time of the calling thread in seconds: unlike the wall clock it does not
// grow while the thread waits for a core on a loaded machine, so it bounds
// the work of seeded loops fairly.
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
} // namespace testsupport
