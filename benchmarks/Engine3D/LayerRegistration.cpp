// Registering renderables in one render layer: 50,000 renderables appended
// to the same layer's list, which grows by exactly one slot per append.

#include "Engine3D/ArchitectureLayers.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
void registerInOneLayer(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    engine3D::RenderEngine engine;
    std::vector<std::unique_ptr<engine3D::Renderable>> renderables(count);
    for (auto& renderable : renderables)
        renderable = std::make_unique<engine3D::Renderable>();
    for (auto _ : state)
    {
        engine3D::ArchitectureLayers layers;
        for (auto& renderable : renderables)
            layers.addRenderable(renderable.get(), 0x8010);
        benchmark::DoNotOptimize(layers.mLayerRenderables[4].items);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
BENCHMARK(registerInOneLayer)->Arg(50000)->Unit(benchmark::kMillisecond);
} // namespace
