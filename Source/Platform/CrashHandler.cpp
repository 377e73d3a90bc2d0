#include "Platform/CrashHandler.h"

#include "Platform/Logger.h"
#include "Platform/ReportLine.h"
#include "Platform/StackWalker.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform
{
namespace
{
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The report file, opened in advance; -1 when none is set.
std::atomic<int> gReportDescriptor{-1};

// Big enough for the walker's frames and for demangling, also under the sanitizers.
alignas(16) char gAlternateStack[512 * 1024];

// Seconds the report may take before the alarm ends the process.
constexpr unsigned kReportTimeLimit = 10;

const char* signalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void writeAll(int fd, const char* text)
{
    std::size_t length = std::strlen(text);
    while (fd >= 0 && length > 0)
    {
        const ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR)
        {
            continue;
        }
        if (written <= 0)
        {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// The walker of the crash report: every line goes to the report file and to
// standard error.
class CrashReportWalker : public StackWalker
{
public:
    explicit CrashReportWalker(int fd) : mFd(fd) {}

    void writeOutput(const char* text) override
    {
        writeAll(mFd, text);
        writeAll(STDERR_FILENO, text);
    }

private:
    int mFd;
};

const void* interruptedAddress(void* context)
{
    const ucontext_t* state = static_cast<const ucontext_t*>(context);
    if (state == nullptr)
    {
        return nullptr;
    }
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(state->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(state->uc_mcontext.pc);
#else
    return nullptr;
#endif
}

void onCrashSignal(int signal, siginfo_t* info, void* context)
{
    static std::atomic<bool> reporting{false};
    if (!reporting.exchange(true))
    {
        // A report that hangs (a lock held by the crashed code) must not keep the
        // process alive: the alarm's default action ends it.
        alarm(kReportTimeLimit);
        int fd = gReportDescriptor.load();
        const bool ownDescriptor = fd < 0;
        if (ownDescriptor)
        {
            fd = open("crash.log", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        }
        CrashReportWalker walker(fd);
        walker.writeOutput("Hardware exception\n\n");
        ReportLine line;
        line << "Signal ";
        line.decimal(signal) << " (" << signalName(signal) << "), address ";
        line.address(reinterpret_cast<uint64_t>(info ? info->si_addr : nullptr)) << "\n";
        walker.writeOutput(line.text());
        walker.walkStack(interruptedAddress(context));
        if (ownDescriptor && fd >= 0)
        {
            close(fd);
        }
    }
    // End with the signal's own default action: for a fault the instruction runs
    // again once the handler returns, any other signal is delivered then.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}
} // namespace

bool CrashHandler::install()
{
    // backtrace() loads its unwinder on first use, which allocates: do it now,
    // not in the handler.
    void* warmUp[2];
    backtrace(warmUp, 2);

    stack_t stack = {};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof(gAlternateStack);
    bool installed = sigaltstack(&stack, nullptr) == 0;

    struct sigaction action = {};
    action.sa_sigaction = onCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
    {
        installed = sigaction(signal, &action, nullptr) == 0 && installed;
    }
    if (Logger* logger = Logger::instance())
    {
        installed = setReportFile(logger->logFilePath()) && installed;
    }
    if (!installed)
    {
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                    "Can't install the crash handler: %s", std::strerror(errno));
    }
    return installed;
}

bool CrashHandler::setReportFile(const std::string& path)
{
    const int fd = path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int previous = gReportDescriptor.exchange(fd);
    if (previous >= 0)
    {
        close(previous);
    }
    if (!path.empty() && fd < 0)
    {
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                    "Can't open the crash report file \"%s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}
} // namespace platform
