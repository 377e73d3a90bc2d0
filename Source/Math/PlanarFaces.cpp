#include "Math/PlanarFaces.h"

#include "Math/Constants.h"
#include "Math/PolygonBooleans.h"
#include "Math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace math
{
namespace
{
// Below this area a loop has no orientation to speak of.
constexpr float kAreaThreshold = 1.0000001e-6f;

// A point as the bits of its coordinates, for exact look-ups; -0 and +0 are
// the same point.
uint64_t pointKey(const Vector2<float>& p)
{
    const float x = p.x + 0.0f;
    const float y = p.y + 0.0f;
    uint32_t bx = 0;
    uint32_t by = 0;
    std::memcpy(&bx, &x, sizeof(bx));
    std::memcpy(&by, &y, sizeof(by));
    return (static_cast<uint64_t>(bx) << 32) | by;
}

struct Edge
{
    Vector2<float> a; // the smaller end point (by x, then y)
    Vector2<float> b;
    int count;
};

struct EdgeKeyHash
{
    size_t operator()(const std::pair<uint64_t, uint64_t>& k) const
    {
        return std::hash<uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
    }
};

// The edges of the triangles with the number of triangles using each, in
// the order they are first met.
std::vector<Edge> edgeTable(const std::vector<Triangle2>& triangles)
{
    std::vector<Edge> edges;
    std::unordered_map<std::pair<uint64_t, uint64_t>, size_t, EdgeKeyHash> index;
    edges.reserve(triangles.size() * 3);
    index.reserve(triangles.size() * 3);
    for (const Triangle2& t : triangles)
    {
        for (int k = 0; k < 3; ++k)
        {
            Vector2<float> a = t[static_cast<size_t>(k)];
            Vector2<float> b = t[static_cast<size_t>((k + 1) % 3)];
            if (b < a)
                std::swap(a, b);
            const auto inserted = index.emplace(std::make_pair(pointKey(a), pointKey(b)), edges.size());
            if (inserted.second)
                edges.push_back({a, b, 1});
            else
                ++edges[inserted.first->second].count;
        }
    }
    return edges;
}

// Joins the edges into loops. Each loop starts at the first edge not used
// yet and goes on by the first unused edge that has an end point equal to
// the loop's last point, until it returns to its first point or cannot go on.
std::vector<Ring2<float>> traceLoops(const std::vector<Edge>& edges)
{
    std::unordered_map<uint64_t, std::vector<size_t>> edgesAt;
    for (size_t i = 0; i < edges.size(); ++i)
    {
        edgesAt[pointKey(edges[i].a)].push_back(i);
        if (!(edges[i].b == edges[i].a))
            edgesAt[pointKey(edges[i].b)].push_back(i);
    }
    std::vector<bool> used(edges.size(), false);
    std::vector<Ring2<float>> loops;
    size_t next = 0;
    while (true)
    {
        while (next < edges.size() && used[next])
            ++next;
        if (next == edges.size())
            break;
        used[next] = true;
        Ring2<float> ring;
        ring.reserve(edges.size() - next + 1);
        ring.push_back(edges[next].a);
        ring.push_back(edges[next].b);
        while (true)
        {
            const Vector2<float> last = ring.back();
            size_t found = edges.size();
            for (const size_t e : edgesAt[pointKey(last)])
            {
                if (!used[e])
                {
                    found = e;
                    break;
                }
            }
            if (found == edges.size())
                break;
            used[found] = true;
            ring.push_back(edges[found].a == last ? edges[found].b : edges[found].a);
            if (ring.front() == ring.back())
            {
                ring.pop_back();
                break;
            }
        }
        loops.push_back(std::move(ring));
    }
    return loops;
}
} // namespace

void removeDuplicateTriangles(std::vector<Triangle2>& triangles)
{
    // Triangles compare by their sorted corners. Counting equal corners
    // instead would take a degenerate triangle (a, a, a) for a repeat of
    // every triangle that has the corner a, and remove those.
    std::vector<Triangle2> sorted(triangles);
    for (Triangle2& t : sorted)
        std::sort(std::begin(t.corners), std::end(t.corners));
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        size_t k = i + 1;
        while (k < triangles.size())
        {
            if (sorted[k] == sorted[i])
            {
                triangles[k] = triangles.back();
                triangles.pop_back();
                sorted[k] = sorted.back();
                sorted.pop_back();
            }
            else
            {
                ++k;
            }
        }
    }
}

void triangleSetBoundary(const std::vector<Triangle2>& triangles, std::vector<Polygon2>& polygons)
{
    std::vector<Edge> edges = edgeTable(triangles);
    if (edges.empty())
        return;
    edges.erase(std::remove_if(edges.begin(), edges.end(), [](const Edge& e) { return e.count != 1; }),
                edges.end());

    std::vector<Ring2<float>> loops = traceLoops(edges);
    std::vector<float> areas;
    {
        std::vector<Ring2<float>> kept;
        for (Ring2<float>& loop : loops)
        {
            const float area = signedArea(loop);
            if (std::abs(area) > kAreaThreshold)
            {
                kept.push_back(std::move(loop));
                areas.push_back(area);
            }
        }
        loops.swap(kept);
    }

    // Whether a loop is a hole depends on how many loops contain it; a point
    // in the middle of its first edge stands for it.
    const size_t n = loops.size();
    std::vector<int> depth(n, 0);
    std::vector<std::vector<size_t>> containers(n);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2<float> probe = (loops[i][0] + loops[i][1]) * 0.5f;
        for (size_t j = 0; j < n; ++j)
        {
            if (j != i && loops[j].containsPoint(probe))
            {
                ++depth[i];
                containers[i].push_back(j);
            }
        }
    }

    const size_t firstNew = polygons.size();
    std::vector<size_t> polygonOf(n, SIZE_MAX);
    for (size_t i = 0; i < n; ++i)
    {
        if (depth[i] % 2 != 0)
            continue;
        if (areas[i] < 0.0f)
            std::reverse(loops[i].begin(), loops[i].end());
        polygonOf[i] = polygons.size();
        polygons.emplace_back();
        polygons.back().outer = std::move(loops[i]);
    }
    for (size_t i = 0; i < n; ++i)
    {
        if (depth[i] % 2 == 0)
            continue;
        // The hole belongs to the smallest outer loop around it.
        size_t owner = SIZE_MAX;
        for (const size_t j : containers[i])
        {
            if (depth[j] == depth[i] - 1 && (owner == SIZE_MAX || std::abs(areas[j]) < std::abs(areas[owner])))
                owner = j;
        }
        if (owner == SIZE_MAX)
            continue;
        if (areas[i] > 0.0f)
            std::reverse(loops[i].begin(), loops[i].end());
        polygons[polygonOf[owner]].inners.push_back(std::move(loops[i]));
    }
    // Every edge shared, or no loop with an area: an empty outline.
    if (polygons.size() == firstNew)
        polygons.emplace_back();
}

void mergeCoplanarTriangles(const std::vector<Vector3<float>>& points, std::vector<Polygon3>& polygons)
{
    polygons.clear();
    // The plane of the first triangle that has one: a degenerate first
    // triangle would otherwise turn the whole face at random.
    Vector3<float> normal(0.0f, 0.0f, 0.0f);
    size_t base = 0;
    for (; base + 2 < points.size(); base += 3)
    {
        const Vector3<float> u = (points[base + 1] - points[base]).normalized(LENGTH_THRESHOLD);
        const Vector3<float> v = (points[base + 2] - points[base + 1]).normalized(LENGTH_THRESHOLD);
        normal = u.cross(v).normalized(LENGTH_THRESHOLD);
        if (!(normal == Vector3<float>::ZERO))
            break;
    }
    if (base + 2 >= points.size())
        return;

    const Quaternion q = computePlaneBasisRotation(normal);
    // Reused per thread so that repeated merges do not reallocate.
    thread_local std::vector<Vector3<float>> rotated;
    rotated.assign(points.begin(), points.end());
    rotatePoints(rotated, q);
    const float height = rotated[base].z;

    std::vector<Triangle2> triangles;
    triangles.reserve(rotated.size() / 3);
    for (size_t i = 0; i + 2 < rotated.size(); i += 3)
        triangles.emplace_back(rotated[i].xy(), rotated[i + 1].xy(), rotated[i + 2].xy());
    removeDuplicateTriangles(triangles);
    std::vector<Polygon2> outlines;
    triangleSetBoundary(triangles, outlines);

    const Quaternion back = q.inverse();
    polygons.resize(outlines.size());
    for (size_t i = 0; i < outlines.size(); ++i)
    {
        toPolygon3(outlines[i], polygons[i], height);
        rotatePolygon3(polygons[i], back);
    }
}
} // namespace math
