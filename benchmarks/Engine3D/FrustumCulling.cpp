/*
 * Measures culling throughput by running one frustum's box test over the same list of boxes on
 * each turn. The boxes are made and the view matrix is set before the timed loop, so only the
 * tests and the counting are timed. The number of boxes found in view is reported beside the
 * speed, which shows whether two builds still cull alike.
 */
#include "Engine3D/Frustum.h"
#include "Math/Transform3.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// 100,000 boxes of 0.1 to 2 units scattered in a 400-unit cube around a
// perspective camera: about a tenth of them are in view.
std::vector<math::AABB3> scatteredBoxes()
{
    // The fixed seed repeats the same boxes from run to run, so timings stay comparable.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> place(-200.0f, 200.0f);
    std::uniform_real_distribution<float> size(0.1f, 2.0f);
    std::vector<math::AABB3> boxes;
    boxes.reserve(100000);
    for (int i = 0; i < 100000; ++i)
    {
        const math::Vector3<float> corner(place(random), place(random), place(random));
        boxes.emplace_back(corner, corner + math::Vector3<float>(size(random), size(random), size(random)));
    }
    return boxes;
}

void UpdateAndIntersectsAABB(benchmark::State& state)
{
    const std::vector<math::AABB3> boxes = scatteredBoxes();
    engine3D::Frustum frustum(1.2f, 1.6f, 0.1f, 150.0f);
    const math::Transform3 camera(math::Vector3<float>(3, 1.7f, 5),
                                  math::Quaternion::fromAxisAngle(math::Vector3<float>(0, 1, 0), 0.4f),
                                  math::Vector3<float>(1, 1, 1));
    frustum.setViewMatrix(camera.toMatrix().inverse(0.0f));
    size_t visible = 0;
    for (auto _ : state)
    {
        // Restarted each turn, so the counter reports one pass and not the sum of all turns.
        visible = 0;
        for (const math::AABB3& box : boxes)
            visible += frustum.updateAndIntersectsAABB(box) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = static_cast<double>(visible);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(boxes.size()));
}
BENCHMARK(UpdateAndIntersectsAABB)->Unit(benchmark::kMillisecond);
} // namespace
