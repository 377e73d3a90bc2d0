// Time to triangulate polygons with holes through math::triangulatePolygon,
// next to GLU's tessellator on the same input (positive winding rule).
//
// triangulatePolygon runs the tessellator in its static pool when the polygon
// fits (here 100 and 1,000 points) and on the heap otherwise (10,000 points).
// On the heap glibc gives the freed record buckets back to the system after
// every run (its default trim threshold is 128 KiB), so each run pays the page
// faults for them again. The "trim raised" runs, registered last because the
// setting holds for the rest of the process, show the cost without that; GLU,
// which allocates from the heap throughout, is measured both ways too.
//
// The Delaunay runs time the tessellator's refinement on a regular polygon,
// where every in-circle value is rounding noise, against the plain run.

#include "GluTessellation.h"
#include "Math/Tessellation/Tessellator.h"
#include "Math/Triangulation.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <vector>

namespace
{
using testsupport::GluContour;

// An outline of about 90 % of `vertexCount` vertices with a wavy edge, and
// five holes (wound the other way) sharing the rest.
std::vector<GluContour> polygonWithHoles(int vertexCount)
{
    std::vector<GluContour> contours;
    const int holeVertices = vertexCount / 50 < 3 ? 3 : vertexCount / 50;
    const int outerVertices = vertexCount - 5 * holeVertices;
    GluContour outer;
    for (int i = 0; i < outerVertices; ++i)
    {
        const double a = 2 * M_PI * i / outerVertices;
        const double r = 10 + 0.8 * std::sin(23.0 * a) + 0.3 * std::cos(71.0 * a);
        outer.push_back(static_cast<float>(r * std::cos(a)));
        outer.push_back(static_cast<float>(r * std::sin(a)));
    }
    contours.push_back(outer);
    for (int h = 0; h < 5; ++h)
    {
        const double cx = 4.5 * std::cos(2 * M_PI * h / 5);
        const double cy = 4.5 * std::sin(2 * M_PI * h / 5);
        GluContour hole;
        for (int i = 0; i < holeVertices; ++i)
        {
            const double a = -2 * M_PI * i / holeVertices;
            const double r = 1.5 + 0.2 * std::sin(7.0 * a);
            hole.push_back(static_cast<float>(cx + r * std::cos(a)));
            hole.push_back(static_cast<float>(cy + r * std::sin(a)));
        }
        contours.push_back(hole);
    }
    return contours;
}

math::Ring2<float> ring(const GluContour& contour)
{
    math::Ring2<float> r;
    for (size_t i = 0; i + 1 < contour.size(); i += 2)
        r.emplace_back(contour[i], contour[i + 1]);
    return r;
}

math::Polygon2 polygon(const std::vector<GluContour>& contours)
{
    math::Polygon2 p;
    p.outer = ring(contours.front());
    for (size_t i = 1; i < contours.size(); ++i)
        p.inners.push_back(ring(contours[i]));
    return p;
}

void raiseTrimThreshold()
{
    // Freed memory stays with the process instead of going back after every run.
    static const bool raised = mallopt(M_TRIM_THRESHOLD, 512 << 20) != 0;
    benchmark::DoNotOptimize(raised);
}

void ours(benchmark::State& state)
{
    const math::Polygon2 shape = polygon(polygonWithHoles(static_cast<int>(state.range(0))));
    const bool pooled = math::fitsTessellatorPool(static_cast<size_t>(state.range(0)));
    std::vector<math::Triangle2> triangles;
    for (auto _ : state)
    {
        triangles.clear();
        const math::ETriangulationStatus status = math::triangulatePolygon(shape, triangles);
        if (status == math::eTriangulationStatusFailed)
            state.SkipWithError("triangulation failed");
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles.size());
    state.counters["pool"] = pooled ? 1 : 0;
}

void oursTrimRaised(benchmark::State& state)
{
    raiseTrimThreshold();
    ours(state);
}

void glu(benchmark::State& state)
{
    const std::vector<GluContour> contours = polygonWithHoles(static_cast<int>(state.range(0)));
    size_t triangles = 0;
    for (auto _ : state)
    {
        const testsupport::GluTriangles result = testsupport::gluTriangulate(contours, GLU_TESS_WINDING_POSITIVE);
        triangles = result.triangleCount();
        benchmark::DoNotOptimize(result.corners.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

void gluTrimRaised(benchmark::State& state)
{
    raiseTrimThreshold();
    glu(state);
}

// A regular polygon of range(0) points, with the Delaunay refinement when
// range(1) is 1.
void delaunay(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> points;
    for (int i = 0; i < n; ++i)
    {
        const double a = 2 * M_PI * i / n;
        points.push_back(static_cast<float>(100 * std::cos(a)));
        points.push_back(static_cast<float>(100 * std::sin(a)));
    }
    long long flips = 0;
    for (auto _ : state)
    {
        math::Tessellator* tess = math::Tessellator::create(nullptr);
        tess->setOption(math::eTessOptionConstrainedDelaunay, static_cast<int>(state.range(1)));
        tess->addContour(2, points.data(), 2 * sizeof(float), n);
        if (!tess->tessellate(math::eTessWindingRulePositive, math::eTessElementTypePolygons, 3, 2, nullptr))
            state.SkipWithError("tessellation failed");
        flips = tess->delaunayFlipCount();
        benchmark::DoNotOptimize(tess->elements());
        math::Tessellator::destroy(tess);
    }
    state.counters["flips"] = static_cast<double>(flips);
}
} // namespace

BENCHMARK(ours)->Name("TriangulatePolygon/polygonWithHoles")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(glu)->Name("GLU/polygonWithHoles")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(delaunay)
    ->Name("Tessellator/regularPolygon/delaunay")
    ->Args({4000, 0})
    ->Args({4000, 1})
    ->Args({12800, 0})
    ->Args({12800, 1})
    ->Unit(benchmark::kMillisecond);
// Last: the raised trim threshold holds for the rest of the process.
BENCHMARK(oursTrimRaised)
    ->Name("TriangulatePolygon/polygonWithHoles/trimRaised")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(gluTrimRaised)->Name("GLU/polygonWithHoles/trimRaised")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
