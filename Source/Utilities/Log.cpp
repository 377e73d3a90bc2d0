/*
 * Formats printf-style messages and hands them to one process-wide sink, or to standard error when
 * none is installed. The variadic log only packs its arguments for vlog, which does the work.
 */
#include "Utilities/Log.h"

#include "Utilities/StringUtils.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace utilities
{
namespace
{
std::atomic<LogSink> gSink{nullptr};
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
    va_list args;
    va_start(args, format);
    vlog(level, file, line, format, args);
    va_end(args);
}

void vlog(int32_t level, const char* file, int32_t line, const char* format, va_list args)
{
    if (!format)
        return;
    std::string text;
    vformat(format, args, text);

    // Loaded once into a local, so a sink removed by another thread after the test cannot become a
    // call through null.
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
