// Dragging a wardrobe across a storey of 250 rooms (1,000 walls) holding 500
// objects: each step computes the object's legacy record for the new
// transform with the wall search on. Reports the 99th percentile of the
// time per call.
#include "BenchmarkModel.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/RoomSnapshot.h"
#include "Math/Transform3.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using V3 = math::Vector3<float>;

namespace
{
constexpr float ROOM = 4.0f;
constexpr int ROOMS = 250;
constexpr int ROWS = 16;

struct DragModel
{
    DragModel()
    {
        // Rooms apart from each other, 0.5 between neighbours, so each has
        // its own four walls.
        model.open();
        for (int room = 0; room < ROOMS; ++room)
        {
            const float x0 = (room % ROWS) * (ROOM + 0.5f);
            const float y0 = (room / ROWS) * (ROOM + 0.5f);
            arch::NodeList* contour =
                model.draw({{x0, y0}, {x0 + ROOM, y0}, {x0 + ROOM, y0 + ROOM}, {x0, y0 + ROOM}}, true);
            arch::RoomSnapshot snapshot;
            snapshot.contourId = contour->getId();
            model.storey.createRoom(snapshot);
        }
        model.close();
        // Two tables per room, away from its walls.
        for (int room = 0; room < ROOMS; ++room)
        {
            const float x0 = (room % ROWS) * (ROOM + 0.5f);
            const float y0 = (room / ROWS) * (ROOM + 0.5f);
            for (float dx : {1.2f, 2.8f})
                create(arch::ConstraintTypeWallCollision, V3(x0 + dx, y0 + 2.0f, 0.0f), "table");
        }
        wardrobe = create(arch::ConstraintTypeWallCollision, V3(0.6f, 0.4f, 0.0f), "wardrobe");
    }
    ~DragModel()
    {
        while (!model.storey.objects().empty())
            model.storey.destroyObjectWithoutCommand(model.storey.objects().back());
    }
    arch::Object* create(arch::EConstraintType type, const V3& position, const char* name)
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = name;
        snapshot.constraintType = type;
        snapshot.localBox = math::AABB3(V3(-0.5f, -0.3f, 0.0f), V3(0.5f, 0.3f, 1.8f));
        snapshot.transform = math::Transform3(position, math::Quaternion::IDENTITY, V3(1, 1, 1));
        return model.storey.createObjectWithoutCommand(snapshot);
    }

    arch_benchmark::BenchmarkModel model;
    arch::Object* wardrobe = nullptr;
};

void BM_WallAttachmentDrag(benchmark::State& state)
{
    DragModel drag;
    // Along the south walls of the first row of rooms and back through the
    // middle of the second row: against walls, in corners, by tables.
    std::vector<math::Transform3> path;
    const float length = ROWS * (ROOM + 0.5f);
    for (float x = 0.0f; x < length; x += 0.05f)
        path.emplace_back(V3(x, 0.4f, 0.0f), math::Quaternion::IDENTITY, V3(1, 1, 1));
    for (float x = length; x > 0.0f; x -= 0.05f)
        path.emplace_back(V3(x, ROOM + 0.5f + 2.3f, 0.0f), math::Quaternion::IDENTITY, V3(1, 1, 1));
    // Warm the lazy indexes and cached outlines.
    for (const math::Transform3& t : path)
        benchmark::DoNotOptimize(drag.wardrobe->computeConstraintFromTransform(true, false, t));

    std::vector<double> micros;
    size_t step = 0;
    for (auto _ : state)
    {
        const math::Transform3& t = path[step++ % path.size()];
        const auto start = std::chrono::steady_clock::now();
        const arch::ObjectConstraint record = drag.wardrobe->computeConstraintFromTransform(true, false, t);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(record);
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["walls"] = static_cast<double>(drag.model.storey.walls().size());
    state.counters["objects"] = static_cast<double>(drag.model.storey.objects().size());
}
BENCHMARK(BM_WallAttachmentDrag)->Unit(benchmark::kMicrosecond);
} // namespace
