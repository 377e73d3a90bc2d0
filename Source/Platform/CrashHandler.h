#pragma once

#include <string>

namespace platform
{
// Writes a crash report when the process receives SIGSEGV, SIGBUS, SIGFPE, SIGILL
// or SIGABRT, then lets the signal end the process (a non-zero status).
//
// The report is the text "Hardware exception", an empty line, the signal, and the
// call stack as StackWalker reports it (symbol set-up, modules, frames). It is
// written with async-signal-safe calls to a file opened in advance: the
// logger's day file when a logger exists at install(), a file given to
// setReportFile(), or else "crash.log" in the current folder, replaced at the
// time of the crash. Each line also goes to standard error. The handler runs on
// an alternate stack (a stack overflow is reported too) and a watchdog alarm
// ends the process should the report itself hang.
class CrashHandler
{
public:
    // Installs the handlers and the alternate stack of the calling thread.
    // Called again (after the logger has been created), it moves the report to
    // the logger's day file. Returns false when a handler could not be installed.
    static bool install();

    // Appends future reports to `path`, opened now; an empty path returns to the
    // "crash.log" fallback. Returns false when the file cannot be opened.
    static bool setReportFile(const std::string& path);
};
} // namespace platform
