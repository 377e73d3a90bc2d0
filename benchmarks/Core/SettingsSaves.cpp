// The settings file is rewritten whole by every changed setting: the writes
// caused by 60 field-of-view changes (a slider dragged across), and the time
// of one save with the catalogue's new-item marks (none, or 10,000 objects and
// 500 categories).

#include "Core/Settings/Settings.h"
#include "Engine3D/ShadowMapPool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
// Gives each benchmark call real settings on a file in a temporary folder of its own, and counts
// the repaint requests they make as writes. That callback captures this, so the fixture has to
// stay at one address while settings lives.
struct SettingsInFolder
{
    SettingsInFolder()
    {
        char pattern[] = "/tmp/hd-settings-bench-XXXXXX";
        // mkdtemp replaces the X characters in place, so pattern has to be a writable array.
        folder = mkdtemp(pattern) ? pattern : "";
        core::SettingsServices services;
        services.isApplicationInitialized = [] { return true; };
        services.requestRepaint = [this] { ++writes; };
        engine3D::ShadowMapPool::instance().setMaxShadowMaps(8);
        settings = std::make_unique<core::Settings>(std::move(services));
        settings->loadFile(folder + "/settings.proto");
    }
    ~SettingsInFolder()
    {
        // Settings is destroyed first, so it does not outlive the folder that holds its file.
        settings.reset();
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    long writes = 0;
    std::unique_ptr<core::Settings> settings;
};

void SetFov60(benchmark::State& state)
{
    SettingsInFolder fixture;
    long calls = 0;
    for (auto _ : state)
    {
        // calls carries over between iterations, so consecutive values differ: the first drag runs
        // from 30 to 89, the second from 90 to 119 and then from 30 to 59.
        for (int i = 0; i < 60; ++i)
            fixture.settings->setFov(30.0f + static_cast<float>((calls + i) % 90));
        calls += 60;
    }
    state.counters["file_writes"] =
        benchmark::Counter(static_cast<double>(fixture.writes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(SetFov60)->Unit(benchmark::kMillisecond);

void SaveOnce(benchmark::State& state)
{
    SettingsInFolder fixture;
    core::Settings::NewStatusMap objects;
    core::Settings::NewStatusMap categories;
    // Argument 10000 marks 3,334 objects true, and 250 of the 500 categories; argument 0 leaves
    // both maps empty.
    for (int i = 0; i < state.range(0); ++i)
        objects["object_" + std::to_string(i)] = i % 3 == 0;
    for (int i = 0; i < state.range(0) / 20; ++i)
        categories["category_" + std::to_string(i)] = i % 2 == 0;
    fixture.settings->setObjectsNewStatus(objects);
    fixture.settings->setCategoriesNewStatus(categories);
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.settings->save());
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(fixture.folder + "/settings.proto"));
}
BENCHMARK(SaveOnce)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
