// 1,000 trophy reports: each rise of a counter rewrites the state file whole
// and recomputes the summary trophies over the table.

#include "Core/Trophies/Trophies.h"
#include "Platform/DesktopSession.h"
#include "Platform/PackageManager.h"
#include "Platform/PlatformSpecificationsQtPlatforms.h"
#include "Platform/ResourceLocator.h"
#include "SilentNetworkClient.h"
#include "TemporaryPackage.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace core
{
// Counting is enabled by the account synchronisation, which is not run here.
class TrophiesTestPeer
{
public:
    static void enable(Trophies& trophies) { trophies.mEnabled = true; }
};
} // namespace core

namespace
{
// Builds a one-file package holding the trophy table: a header, three rows with threshold 100,
// then 44 numbered trophies.
std::vector<packagebuilder::PackageRecord> tableFiles()
{
    std::string table = "id;reward;order;u3;u4;threshold\n";
    const char* const ids[] = {"grand_aventurier", "pluie_de_medailles", "je_suis_une_legende"};
    for (const char* id : ids)
        table += std::string(id) + ";10;0;;;100\n";
    // trophy0 gets threshold 100000 and the others 5, so the 1,000 increments of one pass end far
    // below trophy0's threshold.
    for (int t = 0; t < 44; ++t)
        table += "trophy" + std::to_string(t) + ";25;" + std::to_string(t) + ";;;" + (t ? "5" : "100000") + "\n";
    std::vector<packagebuilder::PackageRecord> files(1);
    files[0].mName = "Database/trophies.csv";
    files[0].mContents = table;
    return files;
}

void IncrementTrophy1000(benchmark::State& state)
{
    // The backup folder lies below a temporary home folder.
    char home[] = "/tmp/hd-trophy-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so the path has to be a writable array; it returns null
    // on failure.
    if (!mkdtemp(home))
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("HOME", home, 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    // QCoreApplication keeps references to argc and argv, so both are locals that outlive it.
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("hd-trophy-bench");
    platform::PlatformSpecificationsQtPlatforms platform;
    TemporaryPackage file(tableFiles());
    platform::PackageManager manager;
    const std::string root = manager.mount(file.path(), false);
    platform::ResourceLocator locator(root, home, platform.backupPath());
    std::filesystem::create_directories(platform.backupPath());

    long writes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Each pass starts without a saved state, so counts from the pass before are not carried
        // over; a missing file is no error here.
        std::filesystem::remove(platform.backupPath() + "/trophies.proto");
        core::Trophies trophies(
            [&writes] {
                ++writes;
                return true;
            },
            std::make_unique<testsupport::SilentNetworkClient>());
        trophies.load("en");
        core::TrophiesTestPeer::enable(trophies);
        // Only the increments and the destruction of the Trophies object at the end of the loop
        // body are timed.
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            trophies.incrementTrophy("trophy0");
    }
    // kAvgIterations divides by the number of passes: 3,000 callback calls over 3 passes would
    // show as 1,000.
    state.counters["file_writes"] = benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(home);
}
BENCHMARK(IncrementTrophy1000)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
