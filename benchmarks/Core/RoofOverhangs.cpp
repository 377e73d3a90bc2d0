// The free edges of a roof of 500 square pans (2,000 pan edges) laid out as
// a 25 x 20 grid, where every inner edge is shared by two pans and cancels.

#include "Core/Entities/Boolean3D.h"
#include "Core/Entities/ObjectEntity.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

namespace
{
using V3 = math::Vector3<float>;

std::deque<core::Boolean3D> gridOfPans(int columns, int rows)
{
    std::deque<core::Boolean3D> pans;
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            const float x = float(i);
            const float y = float(j);
            const V3 a(x, y, 3), b(x + 1, y, 3), c(x + 1, y + 1, 3), d(x, y + 1, 3);
            pans.emplace_back("b_roof", core::Boolean3D::Roof, std::vector<V3>{a, b, c, a, c, d});
        }
    }
    return pans;
}

void BM_RoofOverhangsLocal(benchmark::State& state)
{
    const std::deque<core::Boolean3D> pans = gridOfPans(25, 20);
    core::ObjectEntity::Segments3 edges;
    for (auto _ : state)
    {
        core::ObjectEntity::computeFreeRoofEdges(pans, edges);
        benchmark::DoNotOptimize(edges.data());
    }
    state.counters["panEdges"] = double(pans.size() * 4);
    state.counters["freeEdges"] = double(edges.size());
}
BENCHMARK(BM_RoofOverhangsLocal)->Unit(benchmark::kMillisecond);
} // namespace
