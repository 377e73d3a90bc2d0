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
#include "Core/CameraManager.h"
#include "Core/Entities/ObjectEntity.h"
#include "Engine3D/Camera.h"
#include "Engine3D/GUIMouseEvent.h"
#include "Engine3D/SceneNode.h"
#include "FakeSceneManager.h"
#include "FakeSceneQuery.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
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

void ObjectDragStep(benchmark::State& state)
{
    // The application keeps its files under HOME.
    char home[] = "/tmp/hd-bench-drag-XXXXXX";
    if (!mkdtemp(home))
    {
        state.SkipWithError("no temporary home");
        return;
    }
    setenv("HOME", home, 1);
    setenv("TMPDIR", home, 1);

    core::Application application;
    // Its rays start at a fixed camera; the surfaces it is told to show pile
    // up in it, one list per step.
    core_test::FakeSceneManager scene;
    application.setSceneManager(&scene);
    application.setEditionModeState(core::eEditionModeState3D);
    core::CameraManager cameras;

    arch::Architecture architecture(9);
    architecture.createDefaultEnvironment();
    arch::Storey& storey = *architecture.createStorey();
    arch_test::FakeSceneQuery shown;
    architecture.setSceneQuery(&shown);
    utilities::UndoStack history;
    auto* group = new utilities::UndoCommandGroup();
    history.push(group);
    architecture.setCurrentCommandGroup(group);
    buildRooms(storey);

    // A shelf in the room at (0, 0), half a metre from its wall at y = 4.
    arch::ObjectSnapshot snapshot;
    snapshot.typeName = "shelf";
    snapshot.constraintType = arch::ConstraintTypeWallAttached;
    snapshot.localBox = math::AABB3(V3(-0.3f, -0.1f, 0.0f), V3(0.3f, 0.1f, 0.4f));
    snapshot.transform.position = V3(2.0f, 3.3f, 1.2f);
    arch::Object* shelf = storey.createObjectWithoutCommand(snapshot);
    core::ObjectEntity entity(shelf, nullptr);

    // Standing in the first room, looking at its wall at y = 4.
    scene.eye = V3(2.0f, 1.0f, 1.5f);
    scene.target = V3(2.0f, 4.0f, 1.2f);
    cameras.currentCamera()->sceneNode.get()->setPosition(scene.eye);
    std::vector<arch::ConstraintSurface> offered;
    const core::ObjectEntity::SurfaceQuery q = core::ObjectEntity::surfaceQuery(shelf->constraintType(), true);
    storey.collectConstraintSurfaces(q.wallSides, q.wallCenters, q.ceilingSidesOnly, q.roofEdges, q.gables,
                                     q.objectSidesOut, q.objectCentersOut, q.objectSidesIn, q.objectBooleans,
                                     q.roofTops, q.roofs, q.otherObjects, q.floors, q.ceilings, q.facingWallsOnly,
                                     scene.eye, true, shelf, offered);
    state.counters["candidates"] = static_cast<double>(offered.size());

    entity.pressed(nullptr, shelf->transform().position, nullptr);
    // Two points of the wall, a metre apart.
    const engine3D::GUIMouseEvent moves[2] = {
        engine3D::GUIMouseEvent(engine3D::eGUIEventTypeMouseMoved, 0, engine3D::eGUIMouseButtonLeft, 0, {100, 0}),
        engine3D::GUIMouseEvent(engine3D::eGUIEventTypeMouseMoved, 0, engine3D::eGUIMouseButtonLeft, 0, {0, 0})};
    int step = 0;
    for (auto _ : state)
    {
        engine3D::GUIMouseEvent event = moves[step++ % 2];
        benchmark::DoNotOptimize(entity.dragged(nullptr, V3(0.0f), &event));
    }
    state.counters["projections per step"] = static_cast<double>(scene.projections) / std::max<int>(step, 1);
    state.counters["valid"] = shelf->isValid() ? 1.0 : 0.0;
    entity.released(nullptr, V3(0.0f), nullptr);

    architecture.setCurrentCommandGroup(nullptr);
    history.clear();
    application.setSceneManager(nullptr);
    architecture.setSceneQuery(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}
BENCHMARK(ObjectDragStep)->Unit(benchmark::kMicrosecond);
} // namespace
