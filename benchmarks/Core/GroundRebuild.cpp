// The ground of a site with 200 room footprints and 50 pool outlines: the
// union of the footprints, its difference from the 1000 m square and the
// triangulation of what remains. The pools stand in as 2 x 4 m outlines on
// the ground level, which is what their floor volumes add to the union.

#include "Architecture/Architecture.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeListSnapshot.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Entities/GroundEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Math/Triangulation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;

void addRoom(arch::Architecture& architecture, const std::vector<V2>& ring)
{
    arch::Storey& storey = *architecture.currentStorey();
    arch::NodeListSnapshot listSnapshot;
    listSnapshot.id = architecture.newId();
    arch::NodeList* list = storey.createNodeListWithoutCommand(listSnapshot);
    for (const V2& point : ring)
    {
        arch::NodeSnapshot node;
        node.id = architecture.newId();
        node.position = point;
        list->appendNodeWithoutCommand(storey.createNodeWithoutCommand(node));
    }
    list->closeWithoutCommand();
    arch::RoomSnapshot room;
    room.id = architecture.newId();
    room.contourId = list->getId();
    storey.createRoomWithoutCommand(room);
}

void GroundWithFootprintsAndPools(benchmark::State& state)
{
    core::ArchitectureSite site(nullptr);
    arch::Architecture& architecture = *site.architecture();
    std::mt19937 random(138u);
    std::uniform_real_distribution<float> where(-45.0f, 45.0f);
    std::uniform_real_distribution<float> size(1.0f, 8.0f);
    for (int k = 0; k < 200; ++k)
    {
        const float x = where(random), y = where(random), w = size(random), h = size(random);
        addRoom(architecture, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    }
    for (int k = 0; k < 50; ++k)
    {
        const float x = where(random), y = where(random);
        addRoom(architecture, {{x - 1, y - 2}, {x + 1, y - 2}, {x + 1, y + 2}, {x - 1, y + 2}});
    }
    const arch::Storey& storey = *architecture.currentStorey();
    size_t triangleCount = 0;
    for (auto _ : state)
    {
        std::vector<math::Polygon2> ground;
        core::GroundEntity::computeGroundPolygons(site, storey, ground);
        std::vector<math::Triangle2> triangles;
        math::triangulatePolygons(ground, triangles);
        triangleCount = triangles.size();
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["triangles"] = double(triangleCount);
}
BENCHMARK(GroundWithFootprintsAndPools)->Unit(benchmark::kMillisecond);
} // namespace
