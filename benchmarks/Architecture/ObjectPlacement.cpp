// One step of dragging an object through a storey of 250 rooms (1,000 wall
// faces): the placement among all of them, as a drag with a short snapping
// reach does it and with every wall within reach.
#include "Architecture/ConstraintSurface.h"
#include "Architecture/Storey.h"
#include "Math/Transform3.h"

#include <benchmark/benchmark.h>

#include <vector>

using V3 = math::Vector3<float>;

namespace
{
constexpr float ROOM = 4.0f;
constexpr float HEIGHT = 2.5f;

// The inner face of one wall of a room: its ring runs along the wall at floor
// and ceiling height, counter-clockwise seen from inside the room.
arch::ConstraintSurface face(const V3& from, const V3& to, const V3& normal)
{
    arch::ConstraintSurface surface;
    surface.id = "eNodeAnchorSideLeft_side";
    surface.plane = math::Plane(normal, -normal.dot(from));
    surface.center = (from + to) * 0.5f;
    math::Polygon3 polygon;
    polygon.outer = {from, to, to + V3(0, 0, HEIGHT), from + V3(0, 0, HEIGHT)};
    if (math::Vector3<float>(to - from).cross(V3(0, 0, 1)).dot(normal) < 0.0f)
        polygon.outer = {to, from, from + V3(0, 0, HEIGHT), to + V3(0, 0, HEIGHT)};
    surface.polygons.push_back(polygon);
    return surface;
}

std::vector<arch::ConstraintSurface> storeyWalls()
{
    std::vector<arch::ConstraintSurface> walls;
    for (int room = 0; room < 250; ++room)
    {
        const float x0 = (room % 16) * ROOM;
        const float y0 = (room / 16) * ROOM;
        const float x1 = x0 + ROOM;
        const float y1 = y0 + ROOM;
        walls.push_back(face(V3(x0, y0, 0), V3(x1, y0, 0), V3(0, 1, 0)));
        walls.push_back(face(V3(x1, y0, 0), V3(x1, y1, 0), V3(-1, 0, 0)));
        walls.push_back(face(V3(x1, y1, 0), V3(x0, y1, 0), V3(0, -1, 0)));
        walls.push_back(face(V3(x0, y1, 0), V3(x0, y0, 0), V3(1, 0, 0)));
    }
    return walls;
}

void placeAmongWalls(benchmark::State& state, float snapDistance)
{
    const std::vector<arch::ConstraintSurface> walls = storeyWalls();
    const arch::Storey::ObjectBoxFunction box = [](const arch::ConstraintSurface&, const math::Transform3&) {
        return math::AABB3(V3(-0.5f, -0.5f, 0.0f), V3(0.5f, 0.5f, 1.0f));
    };
    // In the middle room of the storey, 0.2 from its west and 0.3 from its
    // south wall.
    const V3 roomCorner(7 * ROOM, 7 * ROOM, 0.0f);
    const math::Transform3 start(roomCorner + V3(0.7f, 0.8f, 0.0f), math::Quaternion::IDENTITY, V3(1, 1, 1));
    const arch::ConstraintSurface none;
    std::vector<arch::ConstraintSurface> attached;
    for (auto _ : state)
    {
        const math::Transform3 placed =
            arch::Storey::placeObjectOnSurfaces(box, box, &start, &start, none, {}, snapDistance, false, false, true,
                                                arch::ConstraintTypeWallCollision, false, false, walls, attached);
        benchmark::DoNotOptimize(placed);
    }
    if (attached.size() != 2)
        state.SkipWithError("the object should rest against two walls");
}

void BM_PlaceObjectDragStep(benchmark::State& state)
{
    placeAmongWalls(state, 1.0f);
}
BENCHMARK(BM_PlaceObjectDragStep)->Unit(benchmark::kMicrosecond);

void BM_PlaceObjectEveryWallInReach(benchmark::State& state)
{
    placeAmongWalls(state, 9999999.0f);
}
BENCHMARK(BM_PlaceObjectEveryWallInReach)->Unit(benchmark::kMicrosecond);
} // namespace
