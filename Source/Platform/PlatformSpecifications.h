#pragma once

#include <cstdint>
#include <string>

// Set once by the start-up after it has opened a console for the "-console"
// option; while it is set, console output also goes to standard output.
// Nothing clears it.
extern bool consoleOutputEnabled;

namespace platform
{
// The one object through which the system asks the operating system about
// itself. It is created once at start-up, as the platform's derived class, and
// reached everywhere through instance().
class PlatformSpecifications
{
public:
    virtual ~PlatformSpecifications();

    PlatformSpecifications(const PlatformSpecifications&) = delete;
    PlatformSpecifications& operator=(const PlatformSpecifications&) = delete;

    // The process-wide object, or null before its construction and after its destruction.
    static PlatformSpecifications* instance();

    // Hooks that receive WARNING and worse from the logger; they do nothing here.
    virtual void forwardLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void forwardTaggedLog(const std::string& tag, int32_t line, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // Echoes a log entry (already ending in a line feed) to standard output
    // while consoleOutputEnabled is set, coloured by level when standard output
    // is a terminal. There is no debugger channel on this platform.
    virtual void consoleOutput(int32_t level, const char* text);

    // The user's own temporary folder, with "/" separators and no trailing "/":
    // a folder only this user can enter, below the system temporary directory
    // ($TMPDIR or /tmp). Looked up on every call.
    std::string temporaryPath() const;

protected:
    // Makes this object the process-wide instance.
    PlatformSpecifications();
};
} // namespace platform
