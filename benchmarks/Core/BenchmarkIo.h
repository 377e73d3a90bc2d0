#pragma once

#include <fstream>
#include <string>

namespace benchsupport
{
// Bytes written by this process so far ("wchar" of /proc/self/io); 0 where
// the kernel does not report it.
inline double bytesWritten()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0.0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return 0.0;
}
} // namespace benchsupport
