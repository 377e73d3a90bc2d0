#pragma once

#include <cstdint>
#include <string>

namespace utilities
{
// Turns one diagnostic of the protocol-buffer library into a log entry
// "Protobuf error: <library file>:<library line>: <text>". The library's levels
// INFO (0), WARNING (1), ERROR (2) and FATAL (3) map to the logger's INFO,
// WARNING, ERROR and FATAL; any other value logs at ERROR.
void protobufLogHandler(int32_t level, const char* file, int32_t line, const std::string& message);

// Makes protobufLogHandler the library's log handler. Parse failures caused by
// missing required fields are reported by the library through this handler.
void installProtobufLogHandler();
} // namespace utilities
