#pragma once

// Runs a program as a child process and collects what it wrote and how it
// ended, for tests of command-line tools.

#include <functional>
#include <string>
#include <vector>

struct ChildProcess
{
    int exitStatus = -1;  // the exit status, -1 when a signal ended it
    int signal = 0;       // the signal that ended it, else 0
    std::string out;      // standard output
    std::string err;      // standard error
    double seconds = 0;   // from start to end

    // Runs `arguments` (the program's path first) in `directory` with an
    // empty standard input; a program that cannot start ends with status 127.
    static ChildProcess run(const std::vector<std::string>& arguments, const std::string& directory);
    // Runs `body` in a forked copy of this process, which ends with the
    // status `body` returns, without running any exit handlers. The caller
    // must be the only thread of the process.
    static ChildProcess fork(const std::function<int()>& body);

private:
    static ChildProcess start(const std::function<void()>& child);
};
