#pragma once

#include <fstream>
#include <string>

namespace benchsupport
{
// "VmRSS" or "VmHWM" of /proc/self/status in KiB; 0 when not reported.
inline long statusKiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return 0;
}

// Starts the high-water mark ("VmHWM") again from the current resident set.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
} // namespace benchsupport
