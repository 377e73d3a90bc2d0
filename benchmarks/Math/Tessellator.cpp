// Time to triangulate polygons with holes: this system's tessellator next to
// GLU's on the same input (positive winding rule, normal computed by each).
//
// The tessellator runs twice: with the default process heap, and with a
// reusable arena as the triangulation routines use it (a fixed pool, no
// reallocate). With the heap, glibc gives the freed record buckets back to
// the system after every run (its trim threshold is 128 KiB), so each run
// pays page faults for them again; in a virtual machine these dominate from
// about 1,000 vertices on. The arena shows the tessellator's own cost.

#include "Math/Tessellation/Tessellator.h"

#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <deque>
#include <vector>

namespace
{
using Contour = std::vector<float>;

// An outline of about 90 % of `vertexCount` vertices with a wavy edge, and
// five holes (wound the other way) sharing the rest.
std::vector<Contour> polygonWithHoles(int vertexCount)
{
    std::vector<Contour> contours;
    const int holeVertices = vertexCount / 50 < 3 ? 3 : vertexCount / 50;
    const int outerVertices = vertexCount - 5 * holeVertices;
    Contour outer;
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
        Contour hole;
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

// A bump allocator over one block, emptied before every run.
struct Arena
{
    std::vector<unsigned char> block;
    size_t used = 0;

    static void* allocate(void* context, size_t size)
    {
        Arena* arena = static_cast<Arena*>(context);
        size = (size + 15) / 16 * 16;
        if (arena->used + size > arena->block.size())
            return nullptr;
        void* p = arena->block.data() + arena->used;
        arena->used += size;
        return p;
    }

    static void release(void*, void*) {}
};

void runOurs(benchmark::State& state, const math::TessAllocator* allocator, Arena* arena)
{
    const std::vector<Contour> contours = polygonWithHoles(static_cast<int>(state.range(0)));
    int triangles = 0;
    for (auto _ : state)
    {
        if (arena)
            arena->used = 0;
        math::Tessellator* tess = math::Tessellator::create(allocator);
        for (const Contour& c : contours)
            tess->addContour(2, c.data(), 2 * sizeof(float), static_cast<int>(c.size() / 2));
        tess->tessellate(math::eTessWindingRulePositive, math::eTessElementTypePolygons, 3, 2, nullptr);
        triangles = tess->elementCount();
        benchmark::DoNotOptimize(tess->elements());
        math::Tessellator::destroy(tess);
    }
    state.counters["triangles"] = triangles;
}

void oursHeap(benchmark::State& state)
{
    runOurs(state, nullptr, nullptr);
}

void oursArena(benchmark::State& state)
{
    Arena arena;
    arena.block.resize(64u << 20);
    math::TessAllocator allocator{};
    allocator.allocate = &Arena::allocate;
    allocator.release = &Arena::release;
    allocator.context = &arena;
    allocator.extraVertexCount = 256;
    runOurs(state, &allocator, &arena);
}

struct GluSink
{
    int vertices = 0;
    std::deque<std::array<double, 3>> combined;
};

void APIENTRY gluVertex(void*, void* data)
{
    ++static_cast<GluSink*>(data)->vertices;
}

void APIENTRY gluBegin(GLenum, void*)
{
}

void APIENTRY gluEnd(void*)
{
}

void APIENTRY gluEdgeFlag(GLboolean, void*)
{
}

void APIENTRY gluCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data)
{
    GluSink* sink = static_cast<GluSink*>(data);
    sink->combined.push_back({coords[0], coords[1], coords[2]});
    *out = sink->combined.back().data();
}

void glu(benchmark::State& state)
{
    const std::vector<Contour> contours = polygonWithHoles(static_cast<int>(state.range(0)));
    std::vector<std::vector<std::array<double, 3>>> points;
    for (const Contour& c : contours)
    {
        std::vector<std::array<double, 3>> p;
        for (size_t i = 0; i + 1 < c.size(); i += 2)
            p.push_back({c[i], c[i + 1], 0.0});
        points.push_back(p);
    }
    int triangles = 0;
    for (auto _ : state)
    {
        GluSink sink;
        GLUtesselator* tess = gluNewTess();
        gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&gluBegin));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&gluEdgeFlag));
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&gluVertex));
        gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&gluEnd));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&gluCombine));
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
        gluTessBeginPolygon(tess, &sink);
        for (auto& contour : points)
        {
            gluTessBeginContour(tess);
            for (auto& p : contour)
                gluTessVertex(tess, p.data(), p.data());
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
        gluDeleteTess(tess);
        triangles = sink.vertices / 3;
    }
    state.counters["triangles"] = triangles;
}
} // namespace

BENCHMARK(oursHeap)->Name("Tessellator/heap/polygonWithHoles")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(oursArena)->Name("Tessellator/arena/polygonWithHoles")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(glu)->Name("GLU/polygonWithHoles")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
