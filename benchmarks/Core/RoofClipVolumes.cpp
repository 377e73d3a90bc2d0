// One evaluation of a roof's clip volumes on a storey of 100 objects (with
// argument 1, after every roof's pans were split by its rooms again): five
// zigzag roofs of 40 pans each (every roof overlapping its neighbours by 2 m),
// two rooms under every roof, ten roof windows set in the pans and 85 pieces
// of furniture. The roof's own rooms, the neighbouring roofs' pans and its
// windows all give volumes. The vertex data sits on the recording GL table;
// no GL context is needed.

#include "Architecture/Architecture.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/ObjectBooleanManager.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/IModelBooleanRegistry.h"
#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Entities/InMemoryModels.h"
#include "FakeSceneManager.h"
#include "Math/Quaternion.h"
#include "PlanBuilder.h"
#include "RecordingGL.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include "BenchmarkHome.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using V3 = math::Vector3<float>;
using Triangles = std::vector<V3>;

constexpr int kRoofs = 5;
constexpr int kPansPerRoof = 40;
constexpr int kWindows = 10;
constexpr int kFurniture = 85;
constexpr float kPanWidth = 0.4f;
constexpr float kPanRise = 0.2f;
constexpr float kRoofDepth = 8.0f;
// Roofs 16 m wide, 14 m apart.
constexpr float kRoofSpacing = 14.0f;
constexpr float kFirstRoof = -36.0f;

// A mesh of the name, one sub-mesh per triangle list, positions only.
std::unique_ptr<engine3D::Mesh> meshOf(const std::string& name, const std::vector<Triangles>& parts)
{
    auto mesh = std::make_unique<engine3D::Mesh>();
    const engine3D::MaterialsLibrary library;
    return mesh->load(objecttest::triangleMeshRecord(name, parts, true), "bench", library) ? std::move(mesh)
                                                                                             : nullptr;
}

Triangles quad(const V3& a, const V3& b, const V3& c, const V3& d)
{
    return {a, b, c, a, c, d};
}

// The storey: roofs, rooms, windows and furniture, each with its entity.
class RoofedStorey
{
public:
    RoofedStorey()
    {
        engine3D::IModelBooleanRegistry::install(&booleans);
        meshManager.addFileHandler(&models);
        application.setSceneManager(&sceneManager);
        addModels();

        arch::Architecture& architecture = *site->architecture();
        arch::Storey& storey = *architecture.currentStorey();
        auto* group = new utilities::UndoCommandGroup();
        history.push(group);
        architecture.setCurrentCommandGroup(group);
        arch_test::PlanBuilder builder(storey);
        for (int roof = 0; roof < kRoofs; ++roof)
            for (const float x : {1.0f, 8.5f})
            {
                const float x0 = kFirstRoof + float(roof) * kRoofSpacing + x;
                arch::NodeList* contour =
                    builder.draw({{{x0, 1.0f}, {x0 + 5.0f, 1.0f}, {x0 + 5.0f, 6.0f}, {x0, 6.0f}}, true});
                arch::RoomSnapshot snapshot;
                snapshot.contourId = contour->getId();
                storey.createRoom(snapshot);
            }
        architecture.setCurrentCommandGroup(nullptr);

        for (int roof = 0; roof < kRoofs; ++roof)
            roofs.push_back(place("roof", arch::ConstraintTypeRoof,
                                  math::Transform3(V3(kFirstRoof + float(roof) * kRoofSpacing, 0, 0),
                                                   math::Quaternion::IDENTITY, V3(1, 1, 1))));
        // Windows in the rising pans of the first roofs, tilted as they are.
        const float tilt = -std::atan2(kPanRise, kPanWidth);
        for (int window = 0; window < kWindows; ++window)
        {
            const float x = kFirstRoof + float(window % 2) * kRoofSpacing + (float(window) * 2.0f + 0.5f) * kPanWidth;
            place("window", arch::ConstraintTypeHole,
                  math::Transform3(V3(x, 3.0f, 0.5f * kPanRise),
                                   math::Quaternion::fromAxisAngle(V3(0, 1, 0), tilt), V3(0.3f, 0.3f, 1)));
        }
        for (int piece = 0; piece < kFurniture; ++piece)
            place("table", arch::ConstraintTypeWallCollision,
                  math::Transform3(V3(-40.0f + float(piece % 17) * 4.7f, -20.0f - float(piece / 17) * 3.0f, 0),
                                   math::Quaternion::IDENTITY, V3(1, 1, 1)));
    }
    ~RoofedStorey()
    {
        history.clear();
        site.reset();
        application.setSceneManager(nullptr);
        engine3D::IModelBooleanRegistry::install(nullptr);
    }

    core::ObjectEntity* entityOf(const arch::Object* object) const
    {
        auto* entity = static_cast<core::ElementEntity*>(object->getEntity());
        return entity ? entity->asObjectEntity() : nullptr;
    }

    benchsupport::BenchmarkHome home;
    rendertest::RecordingGL gl;
    objecttest::InMemoryModels models;
    core::Application application;
    core_test::FakeSceneManager sceneManager;
    core::ObjectBooleanManager booleans;
    engine3D::MeshManager meshManager;
    utilities::UndoStack history;
    std::unique_ptr<core::ArchitectureSite> site = std::make_unique<core::ArchitectureSite>(nullptr);
    std::vector<arch::Object*> roofs;

private:
    // A zigzag roof: 40 strips along y, rising and falling in turn.
    void addModels()
    {
        std::vector<Triangles> pans;
        Triangles drawn;
        for (int pan = 0; pan < kPansPerRoof; ++pan)
        {
            const float x0 = float(pan) * kPanWidth;
            const float x1 = x0 + kPanWidth;
            const float z0 = pan % 2 == 0 ? 0.0f : kPanRise;
            const float z1 = kPanRise - z0;
            pans.push_back(quad(V3(x0, 0, z0), V3(x1, 0, z1), V3(x1, kRoofDepth, z1), V3(x0, kRoofDepth, z0)));
            drawn.insert(drawn.end(), pans.back().begin(), pans.back().end());
        }
        models.add("roof", meshOf("b_roof", pans));
        models.add("roof", meshOf("toiture", {drawn}));
        models.add("window", meshOf("b_window", {quad(V3(-1, -1, 0), V3(1, -1, 0), V3(1, 1, 0),
                                                                   V3(-1, 1, 0))}));
        models.add("window", meshOf("frame", {{V3(-1, -1, -0.05f), V3(1, -1, 0), V3(1, 1, 0.05f)}}));
        models.add(
            "table", meshOf("body", {{V3(-0.5f, -0.4f, 0), V3(0.5f, -0.4f, 0), V3(0.5f, 0.4f, 0.75f)}}));
    }
    arch::Object* place(const std::string& id, arch::EConstraintType type, const math::Transform3& world)
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = id;
        snapshot.constraintType = type;
        arch::Object* object = site->currentStoreyNode()->createObject(snapshot, false);
        if (object)
            object->setTransformValue(world);
        return object;
    }
};

void RoofClipVolumesOf5RoofsOf40Pans(benchmark::State& state)
{
    RoofedStorey storey;
    if (!storey.home.ok)
        return state.SkipWithError("no temporary home");
    core::ObjectEntity* roof = storey.roofs.size() > 1 ? storey.entityOf(storey.roofs[1]) : nullptr;
    if (!roof)
        return state.SkipWithError("no roof entity");
    // The other entities' values, read once as the program's frames would.
    core::ObjectEntity::RoofClipVolumes result = roof->roofClipVolumes();
    // With argument 1 every roof's pans are also split by its rooms again,
    // as after a change of a room under the roofs.
    const bool splitAgain = state.range(0) == 1;
    std::vector<core::ObjectEntity*> roofEntities;
    for (const arch::Object* object : storey.roofs)
        roofEntities.push_back(storey.entityOf(object));
    for (auto _ : state)
    {
        if (splitAgain)
            for (core::ObjectEntity* entity : roofEntities)
                benchmark::DoNotOptimize(entity->roofBooleansByRoomBinding().data());
        result = roof->roofClipVolumesBinding();
        benchmark::DoNotOptimize(result.data());
    }
    // Where the volumes come from: the roof's own rooms, the other roofs,
    // the windows.
    double own = 0.0;
    double roofs = 0.0;
    for (const core::ObjectEntity::RoofClipVolume& volume : result)
    {
        if (volume.object == storey.roofs[1])
            own += 1.0;
        else if (volume.object->constraintType() == arch::ConstraintTypeRoof)
            roofs += 1.0;
    }
    state.counters["objects"] = double(storey.site->currentStoreyNode()->storey()->objects().size());
    state.counters["own"] = own;
    state.counters["otherRoofs"] = roofs;
    state.counters["windows"] = double(result.size()) - own - roofs;
}
BENCHMARK(RoofClipVolumesOf5RoofsOf40Pans)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
