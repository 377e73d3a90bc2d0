// Time to clip triangles by convex volumes: the dynamic storage's clip next
// to a per-triangle polygon clipper (each volume splits a polygon into the
// pieces in front of its planes and the inside part it drops) on the same
// data: 100,000 triangles of a terrain-like sheet against 50 boxes.

#include "Engine3D/DynamicStorage.h"
#include "Engine3D/VertexFormat.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using engine3D::DynamicStorage;
using V3 = math::Vector3<float>;

// The input shared by both benchmarks, so that their times and output counts refer to the same
// triangles and boxes.
struct Scene
{
    std::vector<V3> triangles;
    std::vector<math::ConvexVolume> boxes;

    Scene()
    {
        // The fixed seed makes each run of the same build use the same sheet and boxes.
        std::mt19937 random(50);
        std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
        // 224 x 224 cells of two triangles each, about 100,000 triangles.
        const int cells = 224;
        for (int i = 0; i < cells; ++i)
            for (int j = 0; j < cells; ++j)
            {
                const V3 a(float(i), float(j), jitter(random)), b(float(i + 1), float(j), jitter(random)),
                    c(float(i + 1), float(j + 1), jitter(random)), d(float(i), float(j + 1), jitter(random));
                // Both triangles share the diagonal from a to c and turn the same way. The total
                // is 224 * 224 * 2 = 100,352 triangles.
                triangles.insert(triangles.end(), {a, b, c, c, d, a});
            }
        std::uniform_real_distribution<float> place(0.0f, float(cells));
        std::uniform_real_distribution<float> size(1.0f, 12.0f);
        for (int k = 0; k < 50; ++k)
        {
            // Boxes reach from z = -1 to z = 1 while the sheet stays within 0.2 of zero, so only
            // the four side planes can cut a triangle.
            const V3 low(place(random), place(random), -1.0f);
            const V3 high = low + V3(size(random), size(random), 2.0f);
            // The normals point out of the box, so a point inside has a negative distance to all
            // six planes. For low.x = 10 and high.x = 15, x = 16 is at +1 from the first plane and
            // x = 9 at +1 from the second.
            boxes.push_back({math::Plane(V3(1, 0, 0), -high.x), math::Plane(V3(-1, 0, 0), low.x),
                             math::Plane(V3(0, 1, 0), -high.y), math::Plane(V3(0, -1, 0), low.y),
                             math::Plane(V3(0, 0, 1), -high.z), math::Plane(V3(0, 0, -1), low.z)});
        }
    }
};

// Built on the first call, which both benchmarks make before their timed loop, so the construction
// is not measured.
const Scene& scene()
{
    static const Scene s;
    return s;
}

void clipStorage(benchmark::State& state)
{
    DynamicStorage input;
    input.begin(engine3D::kPrimitiveModeTriangles, 0, true, true, false);
    input.addGeometry(scene().triangles, {}, {}, {});
    DynamicStorage output;
    DynamicStorage::CutRecord cuts;
    for (auto _ : state)
    {
        // Emptied before each pass, so the count read after the loop belongs to one pass.
        output.setVertexCount(0);
        input.clip(scene().boxes, {}, output, &cuts);
        benchmark::DoNotOptimize(output.getVertices());
    }
    state.counters["triangles_out"] = double(output.getVertexCount() / 3);
    state.SetItemsProcessed(int64_t(scene().triangles.size() / 3) * state.iterations());
}
BENCHMARK(clipStorage)->Unit(benchmark::kMillisecond);

using Polygon = std::vector<V3>;

// The part of a convex polygon on one side of a plane (front: distance > 0).
void clipPolygon(const Polygon& polygon, const math::Plane& plane, bool front, Polygon& out)
{
    // The output is cleared before the input is read, so the two must be different vectors.
    out.clear();
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const V3& a = polygon[i];
        const V3& b = polygon[(i + 1) % polygon.size()];
        // The sign flip turns the wanted side into the non-negative one, so one test serves both
        // sides. A corner exactly on the plane is kept for either side.
        const float da = plane.distance(a) * (front ? 1.0f : -1.0f);
        const float db = plane.distance(b) * (front ? 1.0f : -1.0f);
        if (da >= 0)
            out.push_back(a);
        // An edge with ends on different sides adds its crossing point. With da = 3 and db = -1
        // the point lies 3 / 4 of the way from a to b; the signs differ, so the divisor cannot be
        // zero.
        if ((da < 0) != (db < 0))
            out.push_back(a + (b - a) * (da / (da - db)));
    }
    // Fewer than three points enclose no area. Callers take an empty result to mean that nothing
    // lies on that side.
    if (out.size() < 3)
        out.clear();
}

// For each triangle, pieces holds what is still outside the boxes handled so far; every box
// replaces that list with the parts it leaves.
void clipPolygons(benchmark::State& state)
{
    const std::vector<V3>& triangles = scene().triangles;
    size_t kept = 0;
    for (auto _ : state)
    {
        kept = 0;
        std::vector<Polygon> pieces, next;
        Polygon rest, part, outside;
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            pieces.assign(1, Polygon{triangles[t], triangles[t + 1], triangles[t + 2]});
            for (const math::ConvexVolume& box : scene().boxes)
            {
                next.clear();
                for (const Polygon& piece : pieces)
                {
                    // Each plane cuts off the part in front of it, which is final for this box,
                    // and passes the remainder to the next plane. What is left after all six
                    // planes lies inside the box and is dropped when rest is overwritten.
                    rest = piece;
                    for (const math::Plane& plane : box)
                    {
                        clipPolygon(rest, plane, true, outside);
                        if (!outside.empty())
                            next.push_back(outside);
                        clipPolygon(rest, plane, false, part);
                        rest.swap(part);
                        // Nothing of the piece is inside the box, and its parts are already in
                        // next.
                        if (rest.empty())
                            break;
                    }
                }
                pieces.swap(next);
            }
            // A convex polygon of n corners splits into n - 2 triangles, so a pentagon counts as
            // 3. Stored pieces have at least three corners, which keeps the unsigned subtraction
            // from wrapping.
            for (const Polygon& piece : pieces)
                kept += piece.size() - 2;
        }
        benchmark::DoNotOptimize(kept);
    }
    state.counters["triangles_out"] = double(kept);
    // Counts input triangles, as the other benchmark does, so the two rates can be compared
    // directly.
    state.SetItemsProcessed(int64_t(triangles.size() / 3) * state.iterations());
}
BENCHMARK(clipPolygons)->Unit(benchmark::kMillisecond);
} // namespace
