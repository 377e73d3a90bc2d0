#pragma once

#include "Math/Polygon.h"
#include "Math/Triangle2.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace math
{
// Planar polygons with holes turned into triangles by the polygon tessellator.
// Triangles are appended to the caller's list, which is never cleared.

// The memory handed to the tessellator: records are taken from one static
// block of kTessellatorPoolSize bytes by bumping `used`, and nothing is given
// back until the next tessellation starts over from the beginning.
struct TessellatorPool
{
    char* buffer;
    size_t capacity;
    size_t used;
    // Set by the first request that did not fit; that request is logged.
    bool exhausted;
};

constexpr size_t kTessellatorPoolSize = 1048576;
// Vertices the tessellator may create at crossing edges when it runs in the
// pool (the pool cannot grow the tessellator's event queue).
constexpr int kTessellatorPoolExtraVertices = 256;

// Allocation functions of the pool, in the form the tessellator takes them
// (`pool` is the TessellatorPool). poolAllocate rounds the size up to a
// multiple of 8 and returns null when the block cannot hold it; poolFree does
// nothing.
void* poolAllocate(void* pool, size_t size);
void poolFree(void* pool, void* memory);
// Whether the tessellator's records for a polygon of `pointCount` points (and
// the crossing vertices the pool reserves room for) are sure to fit the pool.
// Decided before a run from the record sizes, so that a polygon too large for
// the pool never costs a failed attempt.
bool fitsTessellatorPool(size_t pointCount);

enum ETriangulationStatus : int32_t
{
    eTriangulationStatusOk = 0,
    // The polygon did not fit the pool (size or crossing vertices) and was
    // triangulated with heap memory instead; its triangles are complete.
    eTriangulationStatusHeapFallback = 1,
    // The tessellator failed even on the heap: the polygon gave no triangle.
    eTriangulationStatusFailed = 2,
};

// Appends the triangles of one polygon: outer ring counter-clockwise, holes
// clockwise, rings open. An empty polygon gives nothing. Each triangle's
// corners are the tessellator's output vertices, in its order.
//
// Polygons that fit the pool are triangulated in it; the pool is shared by
// every caller and concurrent calls from several threads are serialised.
// Larger polygons, and those with more crossings than the pool has room for,
// are triangulated on the heap (status HeapFallback): a large polygon logs
// only at DEBUG, a pool run cut short by crossings at WARNING. A polygon the
// tessellator cannot triangulate at all logs an ERROR and returns Failed.
ETriangulationStatus triangulatePolygon(const Polygon2& polygon, std::vector<Triangle2>& triangles);
// The same operation under a second name, for callers that share one list.
ETriangulationStatus triangulatePolygonShared(const Polygon2& polygon, std::vector<Triangle2>& triangles);
// Every polygon in list order. The result is the worst status of any polygon;
// a polygon that fails does not stop the others.
ETriangulationStatus triangulatePolygons(const std::vector<Polygon2>& polygons, std::vector<Triangle2>& triangles);

// Splits triangles in place so that every point of the polygon (outer ring,
// then holes) lying inside a triangle edge becomes a corner. Points within
// 1e-5 of a corner on both axes leave the triangle alone; the test for lying
// inside an edge is segmentContainsPoint with tolerance 2^-23. A split keeps
// the triangle's orientation: the current triangle keeps one part and the
// other part is appended, to be visited in turn.
void splitTrianglesAtPolygonVertices(std::vector<Triangle2>& triangles, const Polygon2& polygon);
} // namespace math
