#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace testsupport
{
// A child process forked from the test: it runs a function with the writing
// end of a report pipe and ends with _exit, so that nothing of the parent's
// shutdown (test runner, leak check) runs twice. The parent reads the reports,
// may signal the child and waits for its end; a child still running when the
// object goes is killed and reaped. Free of GoogleTest.
class ForkedProcess
{
public:
    explicit ForkedProcess(const std::function<int(int reportFd)>& body);
    ~ForkedProcess();
    ForkedProcess(const ForkedProcess&) = delete;
    ForkedProcess& operator=(const ForkedProcess&) = delete;

    bool started() const { return mPid > 0; }
    pid_t pid() const { return mPid; }

    // Writes the whole text to the report pipe (from the child).
    static void report(int reportFd, const std::string& text);

    // Reads reports until the text occurs in what was read, the child closes
    // the pipe or the timeout passes; true when the text was found.
    bool waitForReport(const std::string& text, std::chrono::milliseconds timeout);
    // Everything the child reported so far.
    const std::string& reports() const { return mReports; }

    bool kill(int signal);
    // Waits for the child's end and reads what it reported before; the
    // status as waitpid gives it.
    int wait();
    bool exitedNormally() const;
    int exitCode() const;
    // The signal that ended the child, 0 when none did.
    int termSignal() const;

private:
    // Reads what is available within the timeout; false at the end of the pipe.
    bool readReports(std::chrono::milliseconds timeout);

    pid_t mPid = -1;
    int mReportFd = -1;
    bool mReaped = false;
    int mStatus = 0;
    std::string mReports;
};
} // namespace testsupport
