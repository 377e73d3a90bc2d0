// One drag step of a wall shelf along a wall, seen from inside a room, in a
// storey of 32 rooms (128 walls): the storey offers it about 300 candidate
// surfaces (the ground, per room its floor and the top of its slab, and the
// wall sides that face the camera), each cast against the pointer ray, then
// the object's snapping placement and the undoable attachment. The pointer
// alternates between two points of the wall, so every step moves the shelf.

#include "Architecture/Architecture.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/ObjectEntity.h"
#include "Engine3D/Camera.h"
#include "Engine3D/GUIMouseEvent.h"
#include "Engine3D/SceneNode.h"
#include "FakeSceneManager.h"
#include "FakeSceneQuery.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include "BenchmarkHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <algorithm>
#include <vector>

namespace
{
using V3 = math::Vector3<float>;

constexpr int kRoomCount = 32;
constexpr int kRoomsPerRow = 8;
constexpr float kRoom = 4.0f;

// A storey of separate square rooms, each a closed list of four walls.
void buildRooms(arch::Storey& storey)
{
    for (int index = 0; index < kRoomCount; ++index)
    {
        const float x0 = (index % kRoomsPerRow) * (kRoom + 1.0f);
        const float y0 = (index / kRoomsPerRow) * (kRoom + 1.0f);
        arch::NodeList* list = storey.createNodeList();
        for (const math::Vector2<float>& point : {math::Vector2<float>(x0, y0), math::Vector2<float>(x0 + kRoom, y0),
                                                  math::Vector2<float>(x0 + kRoom, y0 + kRoom),
                                                  math::Vector2<float>(x0, y0 + kRoom)})
        {
            arch::Node* node = storey.createNodeAt(point, util::Flags<arch::ENodeFlag>());
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            {
                node->anchor(anchor)->setHeight(2.5f);
                node->anchor(anchor)->setThickness(0.2f);
            }
            list->appendNode(node);
        }
        list->close();
        arch::RoomSnapshot snapshot;
        snapshot.contourId = list->getId();
        storey.createRoom(snapshot);
    }
}

// The application, camera, scene stand-ins and model of the benchmark: the
// storey of rooms and the shelf half a metre from the wall at y = 4 of the
// room at (0, 0), pressed, with the camera standing in that room.
class ShelfScene
{
public:
    ShelfScene()
    {
        application.setSceneManager(&scene);
        application.setEditionModeState(core::eEditionModeState3D);
        architecture.createDefaultEnvironment();
        storey = architecture.createStorey();
        architecture.setSceneQuery(&shown);
        auto* group = new utilities::UndoCommandGroup();
        history.push(group);
        architecture.setCurrentCommandGroup(group);
        buildRooms(*storey);

        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "shelf";
        snapshot.constraintType = arch::ConstraintTypeWallAttached;
        snapshot.localBox = math::AABB3(V3(-0.3f, -0.1f, 0.0f), V3(0.3f, 0.1f, 0.4f));
        snapshot.transform.position = V3(2.0f, 3.3f, 1.2f);
        shelf = storey->createObjectWithoutCommand(snapshot);
        entity = std::make_unique<core::ObjectEntity>(shelf, nullptr);

        scene.eye = V3(2.0f, 1.0f, 1.5f);
        scene.target = V3(2.0f, 4.0f, 1.2f);
        cameras.currentCamera()->sceneNode.get()->setPosition(scene.eye);
        const core::ObjectEntity::SurfaceQuery q = core::ObjectEntity::surfaceQuery(shelf->constraintType(), true);
        storey->collectConstraintSurfaces(q.wallSides, q.wallCenters, q.ceilingSidesOnly, q.roofEdges, q.gables,
                                          q.objectSidesOut, q.objectCentersOut, q.objectSidesIn, q.objectBooleans,
                                          q.roofTops, q.roofs, q.otherObjects, q.floors, q.ceilings,
                                          q.facingWallsOnly, scene.eye, true, shelf, offered);
        entity->pressed(nullptr, shelf->transform().position, nullptr);
    }
    ~ShelfScene()
    {
        entity->released(nullptr, V3(0.0f), nullptr);
        entity.reset();
        architecture.setCurrentCommandGroup(nullptr);
        history.clear();
        application.setSceneManager(nullptr);
        architecture.setSceneQuery(nullptr);
    }

    benchsupport::BenchmarkHome home;
    core::Application application;
    // Its rays start at a fixed camera; the surfaces it is told to show pile
    // up in it, one list per step.
    core_test::FakeSceneManager scene;
    core::CameraManager cameras;
    arch::Architecture architecture{9};
    arch::Storey* storey = nullptr;
    arch_test::FakeSceneQuery shown;
    utilities::UndoStack history;
    arch::Object* shelf = nullptr;
    std::unique_ptr<core::ObjectEntity> entity;
    std::vector<arch::ConstraintSurface> offered;
};

// Two points of the wall, a metre apart.
engine3D::GUIMouseEvent pointerAt(int step)
{
    return engine3D::GUIMouseEvent(engine3D::eGUIEventTypeMouseMoved, 0, engine3D::eGUIMouseButtonLeft, 0,
                                   {step % 2 == 0 ? 100 : 0, 0});
}

void ObjectDragStep(benchmark::State& state)
{
    ShelfScene shelfScene;
    if (!shelfScene.home.ok)
        return state.SkipWithError("no temporary home");
    int step = 0;
    for (auto _ : state)
    {
        engine3D::GUIMouseEvent event = pointerAt(step++);
        benchmark::DoNotOptimize(shelfScene.entity->dragged(nullptr, V3(0.0f), &event));
    }
    state.counters["candidates"] = static_cast<double>(shelfScene.offered.size());
    state.counters["projections per step"] =
        static_cast<double>(shelfScene.scene.projections) / std::max<int>(step, 1);
    state.counters["valid"] = shelfScene.shelf->isValid() ? 1.0 : 0.0;
}
BENCHMARK(ObjectDragStep)->Unit(benchmark::kMicrosecond);

// The pointer pass of the step alone: the candidates cast against the ray.
void ObjectDragPointerPass(benchmark::State& state)
{
    ShelfScene shelfScene;
    if (!shelfScene.home.ok)
        return state.SkipWithError("no temporary home");
    int step = 0;
    for (auto _ : state)
    {
        const math::Vector2<int32_t> pixel(step++ % 2 == 0 ? 100 : 0, 0);
        benchmark::DoNotOptimize(
            shelfScene.entity->placeAlongPointer(shelfScene.offered, pixel, shelfScene.scene.eye, true));
    }
    state.counters["candidates"] = static_cast<double>(shelfScene.offered.size());
}
BENCHMARK(ObjectDragPointerPass)->Unit(benchmark::kMicrosecond);
} // namespace
