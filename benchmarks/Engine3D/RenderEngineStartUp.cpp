// The render engine's GL start-up on Mesa's software renderer: loading the
// entry points, detecting the capabilities and reading the program-binary
// cache, with no cache file and with a cache of about 15 MB written under
// this driver (parsed and kept).

#include "SoftwareGLContext.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/engine3D.pb.h"
#include "Platform/DesktopSession.h"
#include "Platform/PlatformSpecificationsQtPlatforms.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// A platform object whose temporary folder follows TMPDIR.
class BenchPlatform : public platform::PlatformSpecificationsQtPlatforms
{
public:
    int32_t smallestScreenSide() override { return 1080; }

protected:
    void computeDpi() override { mDpi = 96.0; }
};

// A cache of this driver: entries of 150,000-byte binaries up to the size.
std::string cacheBytes(size_t size)
{
    proto::engine3D::ShaderProgramCache cache;
    cache.set_vendor(engine3D::RenderDriver::getVendorName());
    cache.set_renderer(engine3D::RenderDriver::getRendererName());
    cache.set_version(engine3D::RenderDriver::getVersionName());
    while (cache.ByteSizeLong() + 160000 < size)
    {
        proto::engine3D::CompiledProgram* entry = cache.add_binaries();
        entry->set_vertex_source(std::string(4000, 'v') + std::to_string(cache.binaries_size()));
        entry->set_fragment_source(std::string(6000, 'f'));
        entry->set_format(1);
        entry->set_binary(std::string(150000, char(cache.binaries_size())));
    }
    return cache.SerializeAsString();
}

void RenderEngineInit(benchmark::State& state)
{
    if (!benchsupport::softwareContext())
    {
        state.SkipWithError("no GL context");
        return;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "hdbench_XXXXXX").string();
    if (!mkdtemp(folder.data()))
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const char* previous = std::getenv("TMPDIR");
    const std::string previousFolder = previous ? previous : "";
    setenv("TMPDIR", folder.c_str(), 1);
    {
        BenchPlatform platform;
        const size_t size = size_t(state.range(0)) * 1000000;
        if (size > 0)
            std::ofstream(platform.temporaryPath() + "/shader.cache", std::ios::binary) << cacheBytes(size);
        engine3D::RenderEngine engine;
        for (auto _ : state)
            benchmark::DoNotOptimize(engine.init());
        state.counters["cache_MB"] = double(state.range(0));
    }
    if (previous)
        setenv("TMPDIR", previousFolder.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(RenderEngineInit)->Arg(0)->Arg(15)->Unit(benchmark::kMillisecond);
} // namespace
