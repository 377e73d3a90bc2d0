// The 3D surfaces of a room:
// - a whole rebuild of a 10 m square room seen in first person under 30 floor
//   cuts: the union of the 30 footprints, the floor, ceiling and slab faces and
//   the sides of the openings, uploaded into the parts' vertex data (two sets
//   of cuts alternate, so that every step rebuilds);
// - the outline check of a 1,000-edge room standing on the slab (every pair of
//   edges is compared);
// - the floor of a print of about 500 triangles, split where a floor vertex
//   lies inside a triangle side.
// The vertex data sits on the recording GL table; no GL context is needed.

#include "Architecture/Architecture.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/RoomEntitySurfaces.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "FakeSceneManager.h"
#include "PlanBuilder.h"
#include "RecordingGL.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;

constexpr int kCutCount = 30;
constexpr float kRoomSize = 10.0f;

// A fresh HOME for the application, which keeps its files there; removed
// with everything in it at the end.
struct SurfacesHome
{
    SurfacesHome()
    {
        ok = mkdtemp(path) != nullptr;
        if (!ok)
            return;
        setenv("HOME", path, 1);
        setenv("TMPDIR", path, 1);
    }
    ~SurfacesHome()
    {
        std::error_code ignored;
        if (ok)
            std::filesystem::remove_all(path, ignored);
    }
    char path[31] = "/tmp/hd-bench-surfaces-XXXXXX";
    bool ok = false;
};

math::MultiPolygon2 squareAt(float x, float y, float h)
{
    math::Polygon2 square;
    square.outer = math::Ring2<float>{{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}};
    return math::MultiPolygon2{square};
}

// Two sets of 30 random square footprints, 0.6 to 2.4 m wide, over the room.
std::vector<std::vector<math::MultiPolygon2>> cutSets()
{
    std::mt19937 random(2024u);
    std::uniform_real_distribution<float> where(0.0f, kRoomSize);
    std::uniform_real_distribution<float> half(0.3f, 1.2f);
    std::vector<std::vector<math::MultiPolygon2>> sets(2);
    for (std::vector<math::MultiPolygon2>& set : sets)
        for (int cut = 0; cut < kCutCount; ++cut)
            set.push_back(squareAt(where(random), where(random), half(random)));
    return sets;
}

uint32_t vertexCount(core::RoomEntity& entity, core::RoomEntity::Part which)
{
    engine3D::DynamicStorage mesh;
    const engine3D::Renderable* renderable = entity.part(which)->renderable(0);
    if (renderable && renderable->getVertexData())
        mesh.copyFromIndexed(*renderable->getVertexData());
    return mesh.getVertexCount();
}

void RoomRebuildWith30FloorCuts(benchmark::State& state)
{
    SurfacesHome home;
    rendertest::RecordingGL gl;
    std::vector<std::shared_ptr<engine3D::Material>> materials;
    for (const char* name : {"parquet_022", "ground_herbe_2", "blanc_001", "enduit_004", "gris_001", "tomette_007"})
    {
        auto material = std::make_shared<engine3D::Material>();
        material->setName(name);
        engine3D::MaterialManager::getInstance()->registerMaterial(material);
        materials.push_back(material);
    }
    {
        core::Application application;
        core_test::FakeSceneManager sceneManager;
        application.setSceneManager(&sceneManager);
        application.setEditionModeState(core::eEditionModeState3D);
        core::CameraManager cameras;
        cameras.setPerspectiveCameraState(core::FPSCamera);
        utilities::UndoStack history;
        auto site = std::make_unique<core::ArchitectureSite>(nullptr);
        arch::Architecture& architecture = *site->architecture();
        arch::Storey& storey = *architecture.currentStorey();

        auto* group = new utilities::UndoCommandGroup();
        history.push(group);
        architecture.setCurrentCommandGroup(group);
        arch_test::PlanBuilder builder(storey);
        arch::NodeList* contour =
            builder.draw({{{0.0f, 0.0f}, {kRoomSize, 0.0f}, {kRoomSize, kRoomSize}, {0.0f, kRoomSize}}, true});
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        arch::Room* room = storey.createRoom(snapshot);
        architecture.setCurrentCommandGroup(nullptr);
        auto* element = room ? static_cast<core::ElementEntity*>(room->getEntity()) : nullptr;
        core::RoomEntity* entity = element ? element->asRoomEntity() : nullptr;
        if (!entity)
        {
            state.SkipWithError("no room entity");
            return;
        }
        entity->updateApplicationEditionModeState(core::eEditionModeState3D, 0.016f, 0);

        const std::vector<std::vector<math::MultiPolygon2>> sets = cutSets();
        size_t which = 0;
        const unsigned int rebuildsBefore = entity->threeDSubEntitiesDirty.get();
        for (auto _ : state)
        {
            // The union of the footprints, as the floor cuts collect them.
            math::MultiPolygon2 cuts;
            for (const math::MultiPolygon2& footprint : sets[which])
                cuts = core::roomsurfaces::unionOf(cuts, footprint);
            which = 1 - which;
            entity->floorObjectsBooleans.assign(cuts);
            entity->updateApplicationEditionModeState(core::eEditionModeState3D, 0.016f, 0);
        }
        // 1 when every step rebuilt the surfaces.
        state.counters["rebuilds_per_step"] =
            double(entity->threeDSubEntitiesDirty.get() - rebuildsBefore) / double(state.iterations());
        state.counters["floor_triangles"] = double(vertexCount(*entity, core::RoomEntity::ePartFloor) / 3);
        state.counters["opening_quads"] = double(vertexCount(*entity, core::RoomEntity::ePartBottomSlabOpenings) / 6);
        site.reset();
        history.clear();
        application.setSceneManager(nullptr);
    }
    for (const std::shared_ptr<engine3D::Material>& material : materials)
        engine3D::MaterialManager::getInstance()->unregisterMaterial(material);
}
BENCHMARK(RoomRebuildWith30FloorCuts)->Unit(benchmark::kMillisecond);

// A counter-clockwise outline of 1,000 points on a wavy circle: sound, so the
// check runs through every pair of edges.
void OutlineCheckOf1000Edges(benchmark::State& state)
{
    constexpr int kEdges = 1000;
    math::Ring2<float> ring;
    for (int index = 0; index < kEdges; ++index)
    {
        const float angle = 2.0f * float(M_PI) * float(index) / float(kEdges);
        const float radius = 5.0f + 0.5f * std::sin(12.0f * angle);
        ring.push_back(V2(radius * std::cos(angle), radius * std::sin(angle)));
    }
    bool valid = false;
    for (auto _ : state)
    {
        valid = core::roomsurfaces::isValidOuterRing(ring);
        benchmark::DoNotOptimize(valid);
    }
    if (!valid)
        state.SkipWithError("the outline was refused");
}
BENCHMARK(OutlineCheckOf1000Edges)->Unit(benchmark::kMillisecond);

// A floor with a saw-toothed side facing a straight one that carries a point
// every 20 cm (503 points, 501 triangles): the print split tries every point
// against every triangle side.
void PrintFloorOf500Triangles(benchmark::State& state)
{
    constexpr int kTeeth = 167;
    constexpr float kTooth = 0.2f;
    math::Polygon2 floor;
    for (int index = 0; index <= kTeeth; ++index)
        floor.outer.push_back(V2(float(index) * kTooth, 0.0f));
    for (int index = kTeeth; index > 0; --index)
    {
        floor.outer.push_back(V2(float(index) * kTooth, 3.0f));
        floor.outer.push_back(V2((float(index) - 0.5f) * kTooth, 2.8f));
    }
    floor.outer.push_back(V2(0.0f, 3.0f));
    const math::MultiPolygon2 floors{floor};
    size_t triangles = 0;
    for (auto _ : state)
    {
        const std::vector<math::Triangle2> result = core::roomsurfaces::floorTriangles(floors, true);
        triangles = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(PrintFloorOf500Triangles)->Unit(benchmark::kMicrosecond);
} // namespace
