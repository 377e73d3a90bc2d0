/*
 * Routes the protocol-buffer library's diagnostics into the program's log: once installed, the
 * library calls libraryHandler, which hands over to protobufLogHandler, where the level is
 * translated and the text built.
 */
#include "Utilities/ProtobufLogHandler.h"

#include "Utilities/Log.h"

#include <google/protobuf/stubs/logging.h>

namespace utilities
{
namespace
{
int32_t logLevelOf(int32_t libraryLevel)
{
    switch (libraryLevel)
    {
    case google::protobuf::LOGLEVEL_INFO:
        return eLogLevelInfo;
    case google::protobuf::LOGLEVEL_WARNING:
        return eLogLevelWarning;
    case google::protobuf::LOGLEVEL_ERROR:
        return eLogLevelError;
    case google::protobuf::LOGLEVEL_FATAL:
        return eLogLevelFatal;
    // The level arrives as a plain integer, so values outside the enumeration can reach this
    // switch.
    default:
        return eLogLevelError;
    }
}

void libraryHandler(google::protobuf::LogLevel level, const char* file, int line, const std::string& message)
{
    protobufLogHandler(static_cast<int32_t>(level), file, line, message);
}
} // namespace

void protobufLogHandler(int32_t level, const char* file, int32_t line, const std::string& message)
{
    // The library's own position goes into the text, because the file and line arguments name this
    // call.
    log(logLevelOf(level), __FILE__, __LINE__, "Protobuf error: %s:%d: %s", file ? file : "", line,
        message.c_str());
}

void installProtobufLogHandler()
{
    google::protobuf::SetLogHandler(&libraryHandler);
}
} // namespace utilities
