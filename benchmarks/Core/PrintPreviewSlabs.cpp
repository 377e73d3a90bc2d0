// The floor slab's inner side faces removed from floors of 100, 1,000 and
// 5,000 triangles (a grid of squares cut on a diagonal, so that every inner
// edge is shared), the vertex merge included; beside it, the same removal by
// comparing every side quad with every other.

#include "Core/Print/PrintableObjExporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
using engine3D::PrintableObjExporter;
using Mesh = PrintableObjExporter::PrintableMesh;
using Triangle = PrintableObjExporter::Triangle;

// The slab of a grid floor of about the given number of triangles.
Mesh gridSlab(int triangles)
{
    const int cells = triangles / 2;
    int columns = 1;
    while (columns * columns < cells)
        ++columns;
    const int rows = (cells + columns - 1) / columns;
    Mesh floor;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
        {
            floor.mPositions.push_back({{float(x) * 0.5f, float(y) * 0.5f, 0.0f}});
            floor.mTexcoords.push_back({{float(x), float(y)}});
        }
    const auto at = [columns](int x, int y) { return uint32_t(y * (columns + 1) + x); };
    for (int cell = 0; cell < cells; ++cell)
    {
        const int x = cell % columns;
        const int y = cell / columns;
        floor.mTriangles.push_back({{at(x, y), at(x + 1, y), at(x + 1, y + 1)}});
        floor.mTriangles.push_back({{at(x, y), at(x + 1, y + 1), at(x, y + 1)}});
    }
    Mesh slab;
    PrintableObjExporter::buildSlabMesh(floor, slab);
    return slab;
}

// Every side quad against every other, after the same merge.
void pairwiseRemoval(Mesh& slab)
{
    std::vector<Triangle> welded;
    PrintableObjExporter::weldVertices(slab, welded, true);
    const size_t count = welded.size() / 8;
    std::vector<std::array<uint32_t, 6>> quads;
    for (size_t group = 2; group < 8; group += 2)
        for (size_t t = 0; t < count; ++t)
        {
            const Triangle& a = welded[group * count + t];
            const Triangle& b = welded[(group + 1) * count + t];
            std::array<uint32_t, 6> corners{{a[0], a[1], a[2], b[0], b[1], b[2]}};
            std::sort(corners.begin(), corners.end());
            // The quad's distinct corners: its two triangles may be cut on
            // either diagonal.
            std::fill(std::unique(corners.begin(), corners.end()), corners.end(), ~0u);
            quads.push_back(corners);
        }
    std::vector<bool> inner(quads.size(), false);
    for (size_t i = 0; i < quads.size(); ++i)
        for (size_t j = 0; j < quads.size(); ++j)
            if (i != j && quads[i] == quads[j])
                inner[i] = true;
    std::vector<Triangle> kept(welded.begin(), welded.begin() + std::ptrdiff_t(2 * count));
    for (size_t group = 2; group < 8; ++group)
        for (size_t t = 0; t < count; ++t)
            if (!inner[(group / 2 - 1) * count + t])
                kept.push_back(welded[group * count + t]);
    slab.mTriangles.swap(kept);
}

void RemoveDuplicateSideFaces(benchmark::State& state, void (*remove)(Mesh&))
{
    const Mesh source = gridSlab(int(state.range(0)));
    size_t kept = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Mesh slab = source;
        state.ResumeTiming();
        remove(slab);
        kept = slab.mTriangles.size();
        benchmark::DoNotOptimize(slab.mTriangles.data());
    }
    state.counters["triangles kept"] = double(kept);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(RemoveDuplicateSideFaces, keyed, &PrintableObjExporter::removeDuplicateSideFaces)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RemoveDuplicateSideFaces, pairwise, &pairwiseRemoval)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
} // namespace
