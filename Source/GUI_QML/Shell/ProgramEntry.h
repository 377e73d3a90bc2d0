#pragma once

#include <functional>
#include <string>

// The steps of the program's entry point, kept apart from main() so that they
// can be tested.
namespace qml
{
// The exit status of a run that an exception ended.
constexpr int kCrashExitStatus = 255;
// The exit status of a start that could not open its display.
constexpr int kNoDisplayExitStatus = 2;

// Scans the arguments after the program name for one that is exactly
// "-console"; at the first, console output is enabled (log entries also go
// to standard output). The arguments are left as they are. True when found.
bool openConsoleIfRequested(int argc, char** argv);

// Replaces "crash.log" in the working folder with the text; nothing when the
// file cannot be written.
void writeCrashLog(const std::string& text);

// Runs the body and returns its result. When a std::exception leaves it, its
// text is logged at ERROR (written as it is, never read as a format), or
// written to "crash.log" when no logger exists; any other exception writes
// nothing. Both return kCrashExitStatus.
int runProtected(const std::function<int()>& body);

// The display a start asks for, as the X platform reads it: the argument
// after "-display" (or "--display"), else the DISPLAY variable; empty when
// neither names one.
std::string displayAskedFor(int argc, char** argv);

// Runs `makeApplication`, which constructs the Qt application object. Qt
// ends a start whose window system can't be reached (no display) with a
// fatal message and an abort: here the process ends instead with the one
// line "Can't start: no display can be opened (<Qt's reason>)" on standard
// error and kNoDisplayExitStatus, leaving no crash report. A reason naming
// no display names `displayAsked` (displayAskedFor) instead, or says that
// none is set. Qt's other messages of the construction are passed on once
// it is over.
void makeApplicationOrEnd(const std::function<void()>& makeApplication, const std::string& displayAsked);
} // namespace qml
