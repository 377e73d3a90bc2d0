/*
 * Forks a child whose output and error go into pipes, drains both, then reaps the child and
 * records its exit status or signal and the elapsed time. The two public calls differ only in the
 * closure they hand to start, which runs in the child once its streams are redirected. The caller
 * blocks until both pipes close and the child has ended.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

ChildProcess ChildProcess::run(const std::vector<std::string>& arguments, const std::string& directory)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return start([&]() {
        if (chdir(directory.c_str()) == 0)
            execv(argv[0], argv.data());
        _exit(127);
    });
}

ChildProcess ChildProcess::fork(const std::function<int()>& body)
{
    // _exit flushes no stdio buffers, so text that body leaves in them never reaches the pipes.
    return start([&]() { _exit(body()); });
}

ChildProcess ChildProcess::start(const std::function<void()>& child)
{
    ChildProcess result;
    int outPipe[2], errPipe[2];
    // A failed pipe or fork returns the defaults, exitStatus -1 with signal 0, a pair that no
    // ended child produces.
    if (pipe(outPipe) != 0)
        return result;
    if (pipe(errPipe) != 0)
    {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        child();
        _exit(127);
    }
    // The parent must drop its own write ends, or the pipes would never reach end of file and the
    // loop below would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0)
    {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    // Both pipes are polled together: a child blocked on one full pipe would never get to close
    // the other.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0)
    {
        if (poll(fds, 2, -1) < 0)
            continue;
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            else
            {
                close(fds[i].fd);
                // poll ignores negative descriptors, so a finished pipe can keep its place in the
                // array.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}
