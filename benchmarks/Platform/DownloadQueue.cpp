// The download queue over loopback: 100 bodies of 1 MB one after the other,
// and the memory one 200 MB body costs the client. The server runs in a
// child process so that the peak resident size measured is the client's alone.

#include "Platform/DownloadManager.h"
#include "Platform/NetworkManagerQt.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <csignal>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Fixture forks a child that serves the bodies and sends its port back through a pipe, then
// creates the Qt application in the parent. Each benchmark fetches the fixture first, builds a
// DownloadManager that writes to a temporary folder, and lets runQueue drive the event loop until
// the queue's end callback has fired. The fixture is a function-local static, so both benchmarks
// share one server process.
constexpr int kSmallBytes = 1000 * 1000;
constexpr int kLargeBytes = 200 * 1000 * 1000;

// QCoreApplication keeps references to argc and argv, so they live at namespace scope and outlast
// the application objects in both processes.
int gArgc = 1;
char gName[] = "bench_DownloadQueue";
char* gArgv[] = {gName, nullptr};

// Must not return: the child would otherwise carry on inside Fixture's constructor and run the
// benchmarks too. Leaving by _exit also skips the static destructors and output buffers copied
// from the parent.
[[noreturn]] void serve(int portPipe)
{
    QCoreApplication app(gArgc, gArgv);
    const QByteArray small(kSmallBytes, 's');
    testsupport::TestHttpServer server([&small](const testsupport::HttpRequest& request) {
        if (request.path == "/large")
            return testsupport::TestHttpServer::response("200 OK", QByteArray(kLargeBytes, 'l'));
        return testsupport::TestHttpServer::response("200 OK", small);
    });
    // The port travels as raw bytes of a quint16, and the parent's blocking read waits for them,
    // so no request is made before the server has its port.
    const quint16 port = server.serverPort();
    if (write(portPipe, &port, sizeof(port)) != static_cast<ssize_t>(sizeof(port)))
        _exit(1);
    close(portPipe);
    // Ends with the benchmark program.
    QTimer watch;
    // When the parent dies without stopping the child, process 1 adopts the child and getppid()
    // returns 1; the check runs every 200 ms.
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (getppid() == 1)
            QCoreApplication::quit();
    });
    watch.start(200);
    app.exec();
    _exit(0);
}

// The server's port; the child is started on first use, before the client's
// application object exists.
struct Fixture
{
    Fixture()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        child = fork();
        if (child == 0)
        {
            close(fds[0]);
            serve(fds[1]);
        }
        // The parent must drop its copy of the write end before reading. If the child dies or fork
        // fails, the read then meets end of file and port becomes 0 instead of blocking for good.
        close(fds[1]);
        if (read(fds[0], &port, sizeof(port)) != static_cast<ssize_t>(sizeof(port)))
            port = 0;
        close(fds[0]);
        app = std::make_unique<QCoreApplication>(gArgc, gArgv);
    }
    ~Fixture()
    {
        // The guard matters because kill(-1, ...) would signal every process the user may signal,
        // and child is -1 when no child was started. waitpid then reaps the child so that no
        // zombie remains.
        if (child > 0)
        {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    pid_t child = -1;
    quint16 port = 0;
    std::unique_ptr<QCoreApplication> app;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// Runs one queue to its end; false when a download failed.
bool runQueue(DownloadManager& manager, const std::vector<std::string>& urls)
{
    // Both flags are set from the end callback, which runs inside the event loop below. ok starts
    // false, so the result is true only once the queue has reported AllDownloadsSucceeded.
    bool done = false;
    bool ok = false;
    for (const std::string& url : urls)
        manager.addDownload(url, [](const std::string&, DownloadManager::DownloadEndStatusCode, const std::string&) {});
    manager.startDownloads(
        [&](DownloadManager::DownloadsEndStatusCode status, const std::string&) {
            done = true;
            ok = status == DownloadManager::AllDownloadsSucceeded;
        },
        nullptr);
    testsupport::runEventLoopUntil([&done] { return done; }, 600000);
    return ok;
}

// On Linux ru_maxrss is in KiB and is a high-water mark: it never falls, even after memory is
// freed.
long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void HundredDownloadsOf1MB(benchmark::State& state)
{
    Fixture& server = fixture();
    QTemporaryDir folder;
    DownloadManager manager(std::make_unique<platform::NetworkManagerQt>());
    manager.mDestinationFolder = folder.path().toStdString();
    std::vector<std::string> urls;
    for (int i = 0; i < 100; ++i)
        urls.push_back(server.url("/small/" + std::to_string(i)));
    for (auto _ : state)
    {
        if (!runQueue(manager, urls))
            state.SkipWithError("a download failed");
    }
    // Widened before multiplying: one iteration is 100,000,000 bytes, so 22 iterations would
    // already exceed a 32-bit int.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100 * kSmallBytes);
}
// Wall time is the measure, since the client mostly waits for the other process and its own CPU
// time would leave that out.
BENCHMARK(HundredDownloadsOf1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void OneBodyOf200MB(benchmark::State& state)
{
    Fixture& server = fixture();
    QTemporaryDir folder;
    DownloadManager manager(std::make_unique<platform::NetworkManagerQt>());
    manager.mDestinationFolder = folder.path().toStdString();
    // Taken after the manager is built, so the growth below covers the download alone. It counts
    // only what rises above any peak reached earlier in this process.
    const long before = peakResidentKiB();
    for (auto _ : state)
    {
        if (!runQueue(manager, {server.url("/large")}))
            state.SkipWithError("the download failed");
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
    state.counters["peak_growth_MiB"] = static_cast<double>(peakResidentKiB() - before) / 1024.0;
}
// A single iteration, because the peak cannot fall back between repeats.
BENCHMARK(OneBodyOf200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace
