/*
 * Runs a function in a forked child whose text reports come back through a pipe. The parent
 * gathers them in mReports, can signal the child, and reaps it with wait(), after which the exit
 * queries have an answer. The destructor kills and reaps a child not yet waited for.
 */
#include "ForkedProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{
ForkedProcess::ForkedProcess(const std::function<int(int reportFd)>& body)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(fds[0]);
        // _exit ends the child without running the exit handlers or flushing the stdio buffers it
        // copied from the parent.
        _exit(body(fds[1]));
    }
    ::close(fds[1]);
    if (pid < 0)
    {
        ::close(fds[0]);
        return;
    }
    mPid = pid;
    mReportFd = fds[0];
}

ForkedProcess::~ForkedProcess()
{
    if (mPid > 0 && !mReaped)
    {
        ::kill(mPid, SIGKILL);
        // Must follow the kill: wait() has no time limit and would otherwise last as long as the
        // child.
        wait();
    }
    if (mReportFd >= 0)
        ::close(mReportFd);
}

void ForkedProcess::report(int reportFd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        const ssize_t n = ::write(reportFd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += static_cast<size_t>(n);
    }
}

// The result tells whether the pipe is still open, not whether text came: a timeout or an
// interrupted call also gives true.
bool ForkedProcess::readReports(std::chrono::milliseconds timeout)
{
    if (mReportFd < 0)
        return false;
    pollfd fd{mReportFd, POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(timeout.count()));
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;
    char buffer[4096];
    const ssize_t n = ::read(mReportFd, buffer, sizeof buffer);
    if (n > 0)
    {
        mReports.append(buffer, static_cast<size_t>(n));
        return true;
    }
    if (n < 0 && errno == EINTR)
        return true;
    ::close(mReportFd);
    mReportFd = -1;
    return false;
}

bool ForkedProcess::waitForReport(const std::string& text, std::chrono::milliseconds timeout)
{
    // One fixed deadline covers all the reads, so a stream of other reports cannot stretch the
    // wait.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (mReports.find(text) == std::string::npos)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readReports(left))
            return mReports.find(text) != std::string::npos;
    }
    return true;
}

bool ForkedProcess::kill(int signal)
{
    // Once the child is reaped, the system may give its number to another process, so no signal is
    // sent.
    return mPid > 0 && !mReaped && ::kill(mPid, signal) == 0;
}

int ForkedProcess::wait()
{
    if (mPid <= 0 || mReaped)
        return mStatus;
    // The pipe is read to its end first: a child blocked on a full pipe
    // would otherwise never end.
    while (readReports(std::chrono::milliseconds(-1)))
    {
    }
    while (::waitpid(mPid, &mStatus, 0) < 0 && errno == EINTR)
    {
    }
    mReaped = true;
    return mStatus;
}

bool ForkedProcess::exitedNormally() const
{
    return mReaped && WIFEXITED(mStatus);
}

// A child ended by SIGKILL gives -1 here and 9 from termSignal().
int ForkedProcess::exitCode() const
{
    return exitedNormally() ? WEXITSTATUS(mStatus) : -1;
}

int ForkedProcess::termSignal() const
{
    return mReaped && WIFSIGNALED(mStatus) ? WTERMSIG(mStatus) : 0;
}
} // namespace testsupport
