#include "Utilities/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace utilities
{
namespace
{
std::atomic<LogSink> gSink{nullptr};

std::string formatArgs(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(size));
}
} // namespace

void setLogSink(LogSink sink)
{
    gSink.store(sink);
}

LogSink logSink()
{
    return gSink.load();
}

void log(int32_t level, const char* file, int32_t line, const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = formatArgs(format, args);
    va_end(args);

    if (LogSink sink = gSink.load())
    {
        sink(level, file, line, text);
        return;
    }
    if (level >= eLogLevelWarning)
        std::fprintf(stderr, "%s:%d: %s%s", file ? file : "", line, text.c_str(),
                     (!text.empty() && text.back() == '\n') ? "" : "\n");
}
} // namespace utilities
