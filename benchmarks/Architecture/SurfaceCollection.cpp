// One step of dragging a cupboard through a storey of 250 rooms (1,000
// walls) holding 300 objects: the candidate surfaces its type may use are
// collected, then the cupboard is placed against them, as the drag does on
// every step.
#include "BenchmarkModel.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/RoomSnapshot.h"
#include "Math/Transform3.h"

#include <benchmark/benchmark.h>

#include <vector>

using V3 = math::Vector3<float>;

namespace
{
constexpr float ROOM = 4.0f;
constexpr int ROOMS = 250;
// Counts the tables alone; the cupboard is created on top of them, which makes 301 objects.
constexpr int OBJECTS = 300;
// 250 rooms fill 15 rows of 16 and leave 10 rooms in the last row.
constexpr int ROOMS_PER_ROW = 16;

// With no rotation and unit scale, an object's world box is its local box shifted by (x, y).
math::Transform3 at(float x, float y)
{
    return math::Transform3(V3(x, y, 0.0f), math::Quaternion::IDENTITY, V3(1, 1, 1));
}

struct Storey : arch_benchmark::BenchmarkModel
{
    Storey()
    {
        open();
        for (int room = 0; room < ROOMS; ++room)
        {
            // Rooms 0.5 apart, each with its own four walls.
            const float x0 = (room % ROOMS_PER_ROW) * (ROOM + 0.5f);
            // The integer division picks the row before the float spacing is applied: room 119 has
            // column 119 % 16 = 7 and row 119 / 16 = 7, so its corner is (31.5, 31.5).
            const float y0 = (room / ROOMS_PER_ROW) * (ROOM + 0.5f);
            arch::NodeList* list =
                draw({{x0, y0}, {x0 + ROOM, y0}, {x0 + ROOM, y0 + ROOM}, {x0, y0 + ROOM}}, true);
            arch::RoomSnapshot snapshot;
            snapshot.contourId = list->getId();
            storey.createRoom(snapshot);
        }
        close();
        for (int i = 0; i < OBJECTS; ++i)
        {
            const int room = i % ROOMS;
            const float x0 = (room % ROOMS_PER_ROW) * (ROOM + 0.5f);
            const float y0 = (room / ROOMS_PER_ROW) * (ROOM + 0.5f);
            arch::ObjectSnapshot snapshot;
            snapshot.typeName = "table";
            snapshot.constraintType = arch::ConstraintTypeWallCollision;
            snapshot.localBox = math::AABB3(V3(-0.5f, -0.4f, 0.0f), V3(0.5f, 0.4f, 0.75f));
            // i / ROOMS is 0 for the first 250 tables and 1 for the last 50, so rooms 0 to 49 get
            // a second table 1.5 further along x. The boxes are 1 wide, which leaves 0.5 between
            // the two.
            snapshot.transform = at(x0 + 1.0f + (i / ROOMS) * 1.5f, y0 + 2.0f);
            storey.createObjectWithoutCommand(snapshot);
        }
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "cupboard";
        snapshot.constraintType = arch::ConstraintTypeWallCollision;
        snapshot.localBox = math::AABB3(V3(-0.5f, -0.3f, 0.0f), V3(0.5f, 0.3f, 2.0f));
        // In a room in the middle of the storey, 0.2 from its south wall.
        const float x0 = 7 * (ROOM + 0.5f);
        const float y0 = 7 * (ROOM + 0.5f);
        // The box reaches 0.3 behind its origin, so its back lies at y0 + 0.3. This is room 119,
        // whose single table spans x0 + 0.5 to x0 + 1.5, clear of the cupboard's x0 + 2.5 to x0 +
        // 3.5.
        snapshot.transform = at(x0 + 3.0f, y0 + 0.1f + 0.3f + 0.2f);
        cupboard = storey.createObjectWithoutCommand(snapshot);
    }
    arch::Object* cupboard = nullptr;
};

void BM_CollectAndPlaceDragStep(benchmark::State& state)
{
    Storey model;
    if (model.storey.walls().size() < 1000 || model.storey.objects().size() != OBJECTS + 1)
        state.SkipWithError("the storey should hold 1,000 walls and 301 objects");
    // A copy taken once, so every iteration is given the same start and repeats the same step.
    const math::Transform3 start = model.cupboard->transform();
    std::vector<arch::ConstraintSurface> contacts;
    std::vector<arch::ObjectConstraint2> records;
    math::Transform3 placed;
    for (auto _ : state)
    {
        // Emptied on each pass but keeping their capacity, so after the loop the records are those
        // of the last step alone.
        contacts.clear();
        records.clear();
        model.cupboard->computeConstraints2ForTransform(placed, start, start, arch::ConstraintSurface(), {}, 0.5f,
                                                        false, false, true, false, start.position, false, true,
                                                        false, contacts, records);
        benchmark::DoNotOptimize(placed);
    }
    // Without a record the step found nothing to place against, and its time would not stand for a
    // real drag.
    if (records.empty())
        state.SkipWithError("the cupboard should rest against the wall behind it");
}
BENCHMARK(BM_CollectAndPlaceDragStep)->Unit(benchmark::kMillisecond);
} // namespace
