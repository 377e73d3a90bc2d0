// The free edges of a roof of 500 unit square pans (2,000 pan edges) laid
// out as a 25 x 20 grid: side by side (argument 1), where every inner edge
// is shared by two pans and cancels, or 2 m apart (argument 2), where every
// edge stays free.

#include "Core/Entities/Boolean3D.h"
#include "Core/Entities/ObjectEntity.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

namespace
{
using V3 = math::Vector3<float>;

std::deque<core::Boolean3D> gridOfPans(int columns, int rows, float spacing)
{
    std::deque<core::Boolean3D> pans;
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            const float x = float(i) * spacing;
            const float y = float(j) * spacing;
            const V3 a(x, y, 3), b(x + 1, y, 3), c(x + 1, y + 1, 3), d(x, y + 1, 3);
            pans.emplace_back("b_roof", core::Boolean3D::Roof, std::vector<V3>{a, b, c, a, c, d});
        }
    }
    return pans;
}

void BM_RoofOverhangsLocal(benchmark::State& state)
{
    const std::deque<core::Boolean3D> pans = gridOfPans(25, 20, float(state.range(0)));
    core::ObjectEntity::Segments3 edges;
    for (auto _ : state)
    {
        core::ObjectEntity::computeFreeRoofEdges(pans, edges);
        benchmark::DoNotOptimize(edges.data());
    }
    state.counters["panEdges"] = double(pans.size() * 4);
    state.counters["freeEdges"] = double(edges.size());
}
BENCHMARK(BM_RoofOverhangsLocal)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
} // namespace
