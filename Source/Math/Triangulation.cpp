#include "Math/Triangulation.h"

#include "Math/GeometryQueries.h"
#include "Math/PolygonBooleans.h"
#include "Math/Tessellation/TessAllocator.h"
#include "Math/Tessellation/Tessellator.h"
#include "Utilities/Log.h"
#include "Utilities/VectorGrowth.h"

#include <mutex>

namespace math
{
namespace
{
// The block every pooled tessellation works in. It is never freed and
// never grows; the mutex keeps two threads from sharing it at once.
alignas(16) char gPoolBlock[kTessellatorPoolSize];
std::mutex gPoolMutex;

size_t pointCount(const Polygon2& polygon)
{
    size_t n = polygon.outer.size();
    for (const Ring2<float>& hole : polygon.inners)
        n += hole.size();
    return n;
}

bool coordinatesAccepted(const Polygon2& polygon)
{
    auto accepted = [](const Ring2<float>& ring) {
        for (const Vector2<float>& p : ring)
        {
            if (!Tessellator::acceptsCoordinate(p.x) || !Tessellator::acceptsCoordinate(p.y))
                return false;
        }
        return true;
    };
    if (!accepted(polygon.outer))
        return false;
    for (const Ring2<float>& hole : polygon.inners)
    {
        if (!accepted(hole))
            return false;
    }
    return true;
}

void addRing(Tessellator* tess, const Ring2<float>& ring)
{
    if (ring.empty())
        return;
    tess->addContour(2, ring.data()->data(), static_cast<int>(sizeof(Vector2<float>)), static_cast<int>(ring.size()));
}

TessAllocator poolAllocator(TessellatorPool& pool)
{
    TessAllocator allocator{};
    allocator.allocate = poolAllocate;
    allocator.reallocate = nullptr;
    allocator.release = poolFree;
    allocator.context = &pool;
    allocator.extraVertexCount = kTessellatorPoolExtraVertices;
    return allocator;
}

// Runs the tessellator with the given memory (the heap when null) and appends
// its triangles. False when the tessellator cannot be created or fails; the
// output is then unchanged.
bool tessellate(const Polygon2& polygon, const TessAllocator* allocator, std::vector<Triangle2>& triangles)
{
    Tessellator* tess = Tessellator::create(allocator);
    if (!tess)
        return false;
    // Outer ring first, then the holes: with the outer ring counter-clockwise
    // and the holes clockwise, the positive rule leaves the holes empty
    // whichever way the whole polygon is wound.
    addRing(tess, polygon.outer);
    for (const Ring2<float>& hole : polygon.inners)
        addRing(tess, hole);
    const int ok = tess->tessellate(eTessWindingRulePositive, eTessElementTypePolygons, 3, 2, nullptr);
    if (ok)
    {
        const float* vertices = tess->vertices();
        const int* elements = tess->elements();
        const int vertexCount = tess->vertexCount();
        const int n = tess->elementCount();
        utilities::reserveForAppend(triangles, static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
        {
            const int* e = elements + 3 * k;
            if (e[0] < 0 || e[1] < 0 || e[2] < 0 || e[0] >= vertexCount || e[1] >= vertexCount || e[2] >= vertexCount)
                continue;
            triangles.emplace_back(Vector2<float>(vertices + 2 * e[0]), Vector2<float>(vertices + 2 * e[1]),
                                   Vector2<float>(vertices + 2 * e[2]));
        }
    }
    Tessellator::destroy(tess);
    return ok != 0;
}
} // namespace

bool fitsTessellatorPool(size_t pointCount)
{
    if (pointCount > static_cast<size_t>(INT32_MAX))
        return false;
    TessellatorPool probe{nullptr, kTessellatorPoolSize, 0, false};
    // The pool hands out a request only while it leaves at least one byte over.
    return Tessellator::memoryBound(static_cast<int>(pointCount), poolAllocator(probe)) < kTessellatorPoolSize;
}

void* poolAllocate(void* context, size_t size)
{
    TessellatorPool* pool = static_cast<TessellatorPool*>(context);
    size = (size + 7) & ~static_cast<size_t>(7);
    if (size < pool->capacity - pool->used)
    {
        void* memory = pool->buffer + pool->used;
        pool->used += size;
        return memory;
    }
    pool->exhausted = true;
    return nullptr;
}

void poolFree(void*, void*)
{
}

ETriangulationStatus triangulatePolygon(const Polygon2& polygon, std::vector<Triangle2>& triangles)
{
    if (isEmpty(polygon))
        return eTriangulationStatusOk;

    const size_t points = pointCount(polygon);
    if (!coordinatesAccepted(polygon))
    {
        // Such a polygon used to crash the sweep or give no triangle with
        // status Ok; it is refused before the pool or the heap is tried.
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Triangulation: a polygon of %zu points has a coordinate that is not finite or beyond %g; "
                       "it gives no triangle",
                       points, static_cast<double>(Tessellator::kMaxCoordinate));
        return eTriangulationStatusFailed;
    }
    if (fitsTessellatorPool(points))
    {
        std::lock_guard<std::mutex> lock(gPoolMutex);
        TessellatorPool pool{gPoolBlock, kTessellatorPoolSize, 0, false};
        const TessAllocator allocator = poolAllocator(pool);
        if (tessellate(polygon, &allocator, triangles))
            return eTriangulationStatusOk;
        // Only crossings beyond the reserved room can end a run that fits;
        // the tessellator has said so at WARNING.
        if (pool.exhausted)
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "Triangulation: a polygon of %zu points ran out of the tessellation pool; "
                           "triangulating it with heap memory",
                           points);
    }
    else
    {
        // Large floors and terrains are normal input: they go straight to the heap.
        utilities::log(eLogLevelDebug, __FILE__, __LINE__,
                       "Triangulation: a polygon of %zu points does not fit the tessellation pool; "
                       "triangulating it with heap memory",
                       points);
    }

    if (tessellate(polygon, nullptr, triangles))
        return eTriangulationStatusHeapFallback;
    utilities::log(eLogLevelError, __FILE__, __LINE__,
                   "Triangulation: the tessellator failed on a polygon of %zu points; it gives no triangle", points);
    return eTriangulationStatusFailed;
}

ETriangulationStatus triangulatePolygonShared(const Polygon2& polygon, std::vector<Triangle2>& triangles)
{
    return triangulatePolygon(polygon, triangles);
}

ETriangulationStatus triangulatePolygons(const std::vector<Polygon2>& polygons, std::vector<Triangle2>& triangles)
{
    ETriangulationStatus worst = eTriangulationStatusOk;
    for (const Polygon2& polygon : polygons)
    {
        const ETriangulationStatus status = triangulatePolygon(polygon, triangles);
        if (status > worst)
            worst = status;
    }
    return worst;
}

void splitTrianglesAtPolygonVertices(std::vector<Triangle2>& triangles, const Polygon2& polygon)
{
    std::vector<Vector2<float>> points(polygon.outer.begin(), polygon.outer.end());
    for (const Ring2<float>& hole : polygon.inners)
        points.insert(points.end(), hole.begin(), hole.end());
    if (points.empty())
        return;

    const float cornerTolerance = 1e-5f;
    const float edgeTolerance = LENGTH_THRESHOLD;
    // A point splits a triangle only where it lies inside an edge, after which
    // it is a corner of both parts; a sane input therefore needs at most one
    // split per point and original triangle. The bound stops a pathological
    // input (points near interior edges within the angle tolerance) from
    // growing the list without end.
    const size_t maxTriangles = triangles.size() * (points.size() + 1);
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        for (const Vector2<float>& x : points)
        {
            // Copies: the list may reallocate when a part is appended.
            const Vector2<float> p = triangles[i][0];
            const Vector2<float> q = triangles[i][1];
            const Vector2<float> r = triangles[i][2];
            if (p.equals(x, cornerTolerance) || q.equals(x, cornerTolerance) || r.equals(x, cornerTolerance))
                continue;
            Triangle2 kept;
            Triangle2 appended;
            if (segmentContainsPoint(Segment2<float>(p, q), x, edgeTolerance))
            {
                kept = Triangle2(p, x, r);
                appended = Triangle2(x, q, r);
            }
            else if (segmentContainsPoint(Segment2<float>(q, r), x, edgeTolerance))
            {
                kept = Triangle2(p, q, x);
                appended = Triangle2(p, x, r);
            }
            else if (segmentContainsPoint(Segment2<float>(r, p), x, edgeTolerance))
            {
                kept = Triangle2(p, q, x);
                appended = Triangle2(q, r, x);
            }
            else
            {
                continue;
            }
            if (triangles.size() >= maxTriangles)
            {
                utilities::log(eLogLevelError, __FILE__, __LINE__,
                               "Triangulation: splitting triangles at %zu polygon points stopped at %zu triangles",
                               points.size(), triangles.size());
                return;
            }
            triangles[i] = kept;
            triangles.push_back(appended);
        }
    }
}
} // namespace math
