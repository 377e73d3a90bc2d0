// Interface-text lookups over a table of 3,000 keys (hits and misses) and the
// reading of typed lengths.

#include "Core/Localizer/Localizer.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"
#include "TemporaryPackage.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Rows read like "KEY_7;Text number 7 !;Texte 7 ?" under the header "key;en;fr", so the key
// numbers run from 0 to 2999 without gaps.
std::vector<packagebuilder::PackageRecord> tableFiles()
{
    std::string table = "key;en;fr\n";
    for (int k = 0; k < 3000; ++k)
        table += "KEY_" + std::to_string(k) + ";Text number " + std::to_string(k) + " !;Texte " +
                 std::to_string(k) + " ?\n";
    std::vector<packagebuilder::PackageRecord> files(1);
    files[0].mName = "localization.csv";
    files[0].mContents = table;
    return files;
}

// Members initialize in declaration order, and each step needs the one before: the package is
// written, its path mounted, and the root that mount returns handed to load.
struct Fixture
{
    TemporaryPackage file{tableFiles()};
    platform::PackageManager manager;
    std::string root = manager.mount(file.path(), false);
    qml::ResourcesEngineHandler handler;
    core::Localizer localizer;
    Fixture() { localizer.load(root, "fr"); }
};

// Built on the first call and shared by both benchmarks, which fetch it before their timed loops
// so that loading the table is not measured.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// 100,000 lookups, one in four a miss.
void Translate(benchmark::State& state)
{
    core::Localizer& localizer = fixture().localizer;
    std::vector<std::string> keys;
    // The stride 7919 shares no factor with 3000, so the numbers jump around the table: i = 1 asks
    // for KEY_1919. Multiples of 4 go only to the MISSING_ names, since 3000 is itself divisible
    // by 4.
    for (int i = 0; i < 100000; ++i)
        keys.push_back((i % 4 ? "KEY_" : "MISSING_") + std::to_string((i * 7919) % 3000));
    size_t bytes = 0;
    for (auto _ : state)
        for (const std::string& key : keys)
            bytes += localizer.translate(key).size();
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(Translate)->Unit(benchmark::kMillisecond);

// 100,000 typed lengths, metric and imperial, valid and not.
void EvaluateDimensions(benchmark::State& state)
{
    core::Localizer& localizer = fixture().localizer;
    const char* const texts[] = {"2.5", " 12,75 m ", "3 cm", "5' 6''", "14\"", "5.5'"};
    float sum = 0.0f;
    for (auto _ : state)
        for (int i = 0; i < 100000; ++i)
        {
            // The first three texts are read with true, the last three with false.
            const float value = localizer.evaluateDimensions(texts[i % 6], i % 6 < 3);
            // NaN is the one value unequal to itself; it counts as 0 here, as a single one would
            // turn the whole sum into NaN.
            sum += value == value ? value : 0.0f;
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(EvaluateDimensions)->Unit(benchmark::kMillisecond);
} // namespace
