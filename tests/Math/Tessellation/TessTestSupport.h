/*
 * Takes contours through one whole tessellator run and hands back plain vectors that outlive it.
 * run creates the tessellator, sets the options, adds the contours, tessellates, collects and
 * destroys; a test that needs the tessellator itself can call addContours and collect on its own.
 * The area functions then work on the collected triangles. CountingAllocator plugs in through the
 * record it fills, whose context leads the static callbacks back to the counters.
 */
#pragma once

#include "Math/Tessellation/Tessellator.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

// Helpers shared by the tessellator tests: running the tessellator on a list
// of two-dimensional contours, and an allocator that counts and fails on demand.
namespace tesstest
{
using Contour = std::vector<float>; // x0, y0, x1, y1, ...

// The defaults describe a failed run. After a failure reported by tessellate the counts are still
// filled in but the vectors stay empty, so check ok before indexing.
struct Result
{
    int ok = 0;
    int vertexCount = 0;
    int elementCount = 0;
    std::vector<float> vertices;
    std::vector<int> vertexIndices;
    std::vector<int> elements;
};

struct RunOptions
{
    int windingRule = math::eTessWindingRulePositive;
    int elementType = math::eTessElementTypePolygons;
    int polySize = 3;
    int vertexSize = 2;
    const float* normal = nullptr;
    bool delaunay = false;
    bool reverse = false;
};

inline Result collect(const math::Tessellator* tess, int ok, const RunOptions& options)
{
    Result r;
    r.ok = ok;
    r.vertexCount = tess->vertexCount();
    r.elementCount = tess->elementCount();
    if (!ok)
        return r;
    // Limits the size to 2 or 3 floats per vertex, since it sets how far the copy below reads: a
    // request for 5 copies 3 per vertex.
    const int vertexSize = options.vertexSize < 2 ? 2 : (options.vertexSize > 3 ? 3 : options.vertexSize);
    r.vertices.assign(tess->vertices(), tess->vertices() + r.vertexCount * vertexSize);
    r.vertexIndices.assign(tess->vertexIndices(), tess->vertexIndices() + r.vertexCount);
    // Integers per element: 2 for boundary contours, polySize for polygons and twice that for
    // connected polygons, so 6 with a polySize of 3.
    int perElement = 2;
    if (options.elementType != math::eTessElementTypeBoundaryContours)
        perElement = options.polySize * (options.elementType == math::eTessElementTypeConnectedPolygons ? 2 : 1);
    r.elements.assign(tess->elements(), tess->elements() + r.elementCount * perElement);
    return r;
}

inline void addContours(math::Tessellator* tess, const std::vector<Contour>& contours)
{
    for (const Contour& c : contours)
        tess->addContour(2, c.data(), 2 * sizeof(float), static_cast<int>(c.size() / 2));
}

inline Result run(const std::vector<Contour>& contours, const RunOptions& options = RunOptions(),
                  const math::TessAllocator* allocator = nullptr)
{
    math::Tessellator* tess = math::Tessellator::create(allocator);
    // A failed creation looks to the caller like a failed run, with ok at 0.
    if (!tess)
        return Result();
    tess->setOption(math::eTessOptionConstrainedDelaunay, options.delaunay ? 1 : 0);
    tess->setOption(math::eTessOptionReverseContours, options.reverse ? 1 : 0);
    addContours(tess, contours);
    const int ok = tess->tessellate(options.windingRule, options.elementType, options.polySize, options.vertexSize,
                                    options.normal);
    // Copies before destroying, because the arrays are reached through the tessellator.
    Result r = collect(tess, ok, options);
    math::Tessellator::destroy(tess);
    return r;
}

// Twice the signed area of triangle i of a polygon-size-3 result.
inline double triangleArea2(const Result& r, int i)
{
    // Reads two floats per vertex, so it needs a vertexSize of 2 as well as triangles.
    // Counter-clockwise is positive: (0, 0), (1, 0), (0, 1) gives 1.
    const int a = r.elements[3 * i];
    const int b = r.elements[3 * i + 1];
    const int c = r.elements[3 * i + 2];
    const double ax = r.vertices[2 * a], ay = r.vertices[2 * a + 1];
    const double bx = r.vertices[2 * b], by = r.vertices[2 * b + 1];
    const double cx = r.vertices[2 * c], cy = r.vertices[2 * c + 1];
    return (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
}

inline double totalArea(const Result& r)
{
    // The areas are signed, so a clockwise triangle lowers the sum instead of hiding in it.
    double sum = 0;
    for (int i = 0; i < r.elementCount; ++i)
        sum += triangleArea2(r, i) / 2;
    return sum;
}

// Allocator that counts its calls and live blocks; with failEvery = k every
// k-th call (allocate or reallocate) fails.
struct CountingAllocator
{
    int allocations = 0;
    int reallocations = 0;
    int failEvery = 0; // 0: never fail
    int failures = 0;
    long live = 0;

    // Call it after raising a counter: with failEvery = 3 calls 3, 6 and 9 fail, but asked before
    // the first count it would fail at once, as 0 % 3 is 0.
    bool failsNow()
    {
        if (failEvery > 0 && (allocations + reallocations) % failEvery == 0)
        {
            ++failures;
            return true;
        }
        return false;
    }

    static void* allocate(void* context, size_t size)
    {
        auto* self = static_cast<CountingAllocator*>(context);
        ++self->allocations;
        if (self->failsNow())
            return nullptr;
        void* p = std::malloc(size);
        if (p)
            ++self->live;
        return p;
    }

    static void* reallocate(void* context, void* memory, size_t size)
    {
        auto* self = static_cast<CountingAllocator*>(context);
        ++self->reallocations;
        // The old block is left untouched on failure, as with std::realloc, and still has to be
        // released. A resized block remains one block, so live does not change.
        if (self->failsNow())
            return nullptr;
        return std::realloc(memory, size);
    }

    static void release(void* context, void* memory)
    {
        auto* self = static_cast<CountingAllocator*>(context);
        if (memory)
            --self->live;
        std::free(memory);
    }

    // The record points to this object, which must therefore stay in place until the tessellator
    // is destroyed.
    math::TessAllocator record(bool withReallocate = true, int extraVertexCount = 0)
    {
        math::TessAllocator a{};
        a.allocate = &CountingAllocator::allocate;
        a.reallocate = withReallocate ? &CountingAllocator::reallocate : nullptr;
        a.release = &CountingAllocator::release;
        a.context = this;
        a.extraVertexCount = extraVertexCount;
        return a;
    }
};
} // namespace tesstest
