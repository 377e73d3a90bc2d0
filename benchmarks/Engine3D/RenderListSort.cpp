// Sorting render lists: nanoseconds per element for 1,000, 10,000 and
// 100,000 renderable pointers under the Elements order (random keys, eight
// materials, a quarter transparent), with the engine's sort next to
// std::sort and Boost's branchless pattern-defeating quicksort.

#include "Engine3D/Material.h"
#include "Engine3D/RenderOrders.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SortRenderables.h"

#include <benchmark/benchmark.h>
#include <boost/sort/pdqsort/pdqsort.hpp>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Owns everything one run sorts. The raw pointers in list point into renderables, so they are
// valid only as long as the Scene lives.
struct Scene
{
    explicit Scene(size_t count)
    {
        // The fixed seed gives the three sorts the same keys for a given count, so their times can
        // be compared.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> distance(0.0f, 1000.0f);
        for (int i = 0; i < 8; ++i)
        {
            materials.push_back(std::make_shared<engine3D::Material>());
            materials.back()->setShadowCosTheta(float(i));
            // Holds for i = 3 and i = 7, two of the eight materials.
            if (i % 4 == 3)
                materials.back()->setOpacity(0.5f);
        }
        for (size_t i = 0; i < count; ++i)
        {
            renderables.push_back(std::make_unique<engine3D::Renderable>());
            // Materials are dealt in turn: renderable 10 gets material 10 % 8 = 2, so neighbours
            // in the unsorted list never share one.
            renderables.back()->setMaterial(materials[i % materials.size()]);
            renderables.back()->sortDistance = distance(random);
            // Growing the vector moves the owning pointers, not the renderables, so the addresses
            // taken here stay good.
            list.push_back(renderables.back().get());
        }
    }

    std::vector<std::shared_ptr<engine3D::Material>> materials;
    std::vector<std::unique_ptr<engine3D::Renderable>> renderables;
    std::vector<engine3D::Renderable*> list;
};

template <typename Sort>
void run(benchmark::State& state, Sort sort)
{
    const Scene scene(size_t(state.range(0)));
    std::vector<engine3D::Renderable*> work;
    for (auto _ : state)
    {
        // The sorts work in place. Without a fresh copy, every iteration after the first would
        // time an already sorted list; the copy itself is kept off the clock.
        state.PauseTiming();
        work = scene.list;
        state.ResumeTiming();
        sort(work);
        benchmark::DoNotOptimize(work.data());
    }
    // Elements over all iterations, reported as a rate; its inverse is the time per element.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void engineSort(benchmark::State& state)
{
    run(state, [](std::vector<engine3D::Renderable*>& v) {
        engine3D::sortRenderables(v.data(), v.data() + v.size(), &engine3D::lessForElements);
    });
}

void standardSort(benchmark::State& state)
{
    run(state, [](std::vector<engine3D::Renderable*>& v) { std::sort(v.begin(), v.end(), &engine3D::lessForElements); });
}

void boostPdqsortBranchless(benchmark::State& state)
{
    run(state, [](std::vector<engine3D::Renderable*>& v) {
        // The branchless partition is named explicitly because pdqsort picks it by itself only for
        // arithmetic types under standard comparisons, not for a custom order like this one.
        boost::sort::pdqsort_branchless(v.begin(), v.end(), &engine3D::lessForElements);
    });
}

BENCHMARK(engineSort)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(standardSort)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(boostPdqsortBranchless)->Arg(1000)->Arg(10000)->Arg(100000);
} // namespace
