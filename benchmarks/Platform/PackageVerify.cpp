// Mounting a 200 MB package with and without the digest check.

#include "Platform/PackageManager.h"
#include "TemporaryPackage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// One package file, written before timing starts, is mounted by a new PackageManager in each
// iteration, so no mount carries over to the next.
const size_t kContentBytes = 200u * 1000u * 1000u;

// Writes the package once per run; removed when the program ends.
const std::string& packagePath()
{
    static const TemporaryPackage package({[] {
        packagebuilder::PackageRecord record;
        record.mName = "big.bin";
        record.mContents.resize(kContentBytes);
        // The product is shifted before the cast keeps its low 8 bits: i = 1 gives 158, and i = 2
        // gives 316, cut to 60.
        for (size_t i = 0; i < kContentBytes; ++i)
            record.mContents[i] = static_cast<char>(i * 2654435761u >> 24);
        return record;
    }()});
    return package.path();
}

void MountPackage(benchmark::State& state)
{
    const std::string& path = packagePath();
    if (path.empty())
    {
        state.SkipWithError("cannot write the package");
        return;
    }
    const bool verify = state.range(0) != 0;
    for (auto _ : state)
    {
        platform::PackageManager manager;
        // An empty mount name signals failure.
        if (manager.mount(path, verify).empty())
        {
            state.SkipWithError("mount failed");
            break;
        }
    }
    // A byte rate is reported only for the run that checks the contents.
    if (verify)
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kContentBytes));
}
BENCHMARK(MountPackage)->ArgName("verify")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
