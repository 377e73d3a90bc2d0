#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// Levels of the process-wide logger; the values index its table of level names.
enum ELogLevel : int32_t
{
    eLogLevelDebug = 0,
    eLogLevelTrace = 1,
    eLogLevelInfo = 2,
    eLogLevelDump = 3,
    eLogLevelWarning = 4,
    eLogLevelAssert = 5,
    eLogLevelError = 6,
    eLogLevelFatal = 7,
};

namespace utilities
{
// The layers below the platform (utilities, math, compression) cannot reach the
// platform's logger directly. They log through this entry point; the logger
// installs itself as the sink when it is created and removes itself when it is
// released. Without a sink, WARNING and worse go to standard error and the rest
// is dropped, so a call before the logger exists never crashes.
using LogSink = void (*)(int32_t level, const char* file, int32_t line, const std::string& text);

void setLogSink(LogSink sink);
LogSink logSink();

// Formats the message printf-style and hands it to the sink. A null format does nothing.
void log(int32_t level, const char* file, int32_t line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The same with an argument list.
void vlog(int32_t level, const char* file, int32_t line, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));
} // namespace utilities
