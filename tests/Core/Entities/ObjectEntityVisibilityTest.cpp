// Which parts of an object show against the storey, the edition mode, the
// camera and a move under way, and how a hidden object leaves the selection.
#include "FakePrintExporter.h"
#include "FakeThumbnailManager.h"
#include "RoomEntityFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/SceneQuery.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace objectentityvisibilitytest
{
using core::ObjectEntity;
using objecttest::box;
using objecttest::modelMesh;
using V3 = math::Vector3<float>;

// Two free walls 2.5 high: one on the ground storey from (0, 0) to (4, 0),
// one from (10, 0) to (14, 0) standing at altitude 3, above the storey being
// edited. A door model with a body, a top-view symbol and an opening volume,
// a camera manager, a capture manager and a print exporter.
class VisibilityScene
{
public:
    VisibilityScene()
    {
        application().setThumbnailManager(&captures);
        application().setPrintExporter(&exporter);
        models().add("door", modelMesh("body", {{"b", box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 2.0f)}}));
        models().add("door", modelMesh("topview_a", {{"s", box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 0.0f)}}));
        models().add("door", modelMesh("b_o", {{"cut", box(-0.5f, -0.2f, 0.0f, 0.5f, 0.2f, 2.0f)}}));
        models().add("lamp", modelMesh("body", {{"b", box(-0.2f, -0.2f, 0.0f, 0.2f, 0.2f, 0.5f)}}));
        application().beginCommandGroup("ObjectEntityVisibilityTest::draw", false);
        lowWall = lines.draw({{{0.0f, 0.0f}, {4.0f, 0.0f}}, false, 2.5f, 0.2f, 0.0f});
        highWall = lines.draw({{{10.0f, 0.0f}, {14.0f, 0.0f}}, false, 2.5f, 0.2f, 3.0f});
        application().endCommandGroup();
        world.storey().walls();
    }
    ~VisibilityScene()
    {
        while (!world.storey().objects().empty())
            world.storey().destroyObjectWithoutCommand(world.storey().objects().back());
        application().setPrintExporter(nullptr);
        application().setThumbnailManager(nullptr);
    }
    core::Application& application() { return world.application(); }
    objecttest::InMemoryModels& models() { return world.scene.models; }

    // A door hung on the wall of the list, `height` above the list.
    arch::Object* hangDoor(arch::NodeList* list, float height)
    {
        arch::Object* door = world.scene.place("door", arch::ConstraintTypeWall);
        math::Transform3 relative;
        relative.position = V3(2.0f, 0.0f, height);
        door->setConstraints2WithoutCommand(
            {arch::ObjectConstraint2(list->firstNode(), "eNodeAnchorSideLeft_center", relative)});
        door->transform();
        return door;
    }
    // Brings the walls and then the object up to date in the mode.
    void update(core::EEditionModeState mode, const arch::Object* object)
    {
        application().setEditionModeState(mode);
        for (core::WallEntity* entity : world.scene.node().wallEntities())
            entity->updateApplicationEditionModeState(mode, 0.0f, 0);
        entityOf(object).updateApplicationEditionModeState(mode, 0.0f, 0);
    }
    static ObjectEntity& entityOf(const arch::Object* object) { return *objecttest::ObjectScene::entityOf(object); }

    roomtest::RoomScene world;
    arch_test::PlanBuilder lines{world.storey()};
    core::CameraManager cameras;
    core_test::FakeThumbnailManager captures;
    core_test::FakePrintExporter exporter;
    arch::NodeList* lowWall = nullptr;
    arch::NodeList* highWall = nullptr;
};

// What an object shows: its top-view symbol, its 3D body and its volume.
struct Shown
{
    bool topView, body, volume;
    bool operator==(const Shown& o) const { return topView == o.topView && body == o.body && volume == o.volume; }
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "topView " << s.topView << " body " << s.body << " volume " << s.volume;
}

Shown shownOf(const ObjectEntity& entity)
{
    return {entity.topViewSubEntities().at(0)->isVisible(), entity.subEntities3D().at(0)->isVisible(),
            entity.booleanSubEntities().at(0)->isVisible()};
}
} // namespace objectentityvisibilitytest

using namespace objectentityvisibilitytest;

// A door shows in the plan only on a wall crossing the storey being edited,
// and in 3D on any wall not above it; in first person every door shows,
// whatever its level; a door being moved shows wherever it passes. The print
// preview shows none of its parts.
TEST(ObjectEntityVisibility, WallObjectsByLevelModeCameraAndMove)
{
    using namespace core;
    struct Row
    {
        const char* name;
        bool high;
        EEditionModeState mode;
        PerspectiveCameraState camera;
        bool moving;
        Shown shown;
    };
    const Shown none{false, false, false};
    const Shown plan{true, false, false};
    const Shown in3D{false, true, true};
    const Row rows[] = {
        {"plan, on the storey", false, eEditionModeState2D, OrbitalCamera, false, plan},
        {"plan, above", true, eEditionModeState2D, OrbitalCamera, false, none},
        {"plan, above, first person", true, eEditionModeState2D, FPSCamera, false, none},
        {"3D, on the storey", false, eEditionModeState3D, OrbitalCamera, false, in3D},
        {"3D, above", true, eEditionModeState3D, OrbitalCamera, false, none},
        {"first person, above", true, eEditionModeState3D, FPSCamera, false, in3D},
        {"gliding to a first-person target, above", true, eEditionModeState3D, TransitionToFPSTarget, false, in3D},
        {"3D, above, moving", true, eEditionModeState3D, OrbitalCamera, true, in3D},
        {"plan, above, moving", true, eEditionModeState2D, OrbitalCamera, true, plan},
        {"back from the print preview, above", true, eEditionModeStateTransitionPrint3DTo2D, OrbitalCamera, false,
         none},
        {"print preview", false, eEditionModeStatePrint3D, OrbitalCamera, false, none},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VisibilityScene scene;
        const arch::Object* door = scene.hangDoor(row.high ? scene.highWall : scene.lowWall, 1.0f);
        const arch::Wall* wall = door->getAttachedWall();
        ASSERT_NE(wall, nullptr);
        ASSERT_NEAR(wall->getAltitude(), row.high ? 3.0f : 0.0f, 1e-4f);
        scene.cameras.setPerspectiveCameraState(row.camera);
        ObjectEntity& entity = VisibilityScene::entityOf(door);
        if (row.moving)
            entity.dragOffset.set(V3(0.0f));
        scene.update(row.mode, door);
        EXPECT_EQ(shownOf(entity), row.shown);
    }
}

// A selected object that goes out of view while it is not being moved leaves
// the selection, once; one being moved stays selected.
TEST(ObjectEntityVisibility, HiddenSelectedObjectLeavesTheSelectionOnce)
{
    for (const bool moving : {false, true})
    {
        SCOPED_TRACE(moving ? "moving" : "still");
        VisibilityScene scene;
        const arch::Object* door = scene.hangDoor(scene.highWall, 1.0f);
        ObjectEntity& entity = VisibilityScene::entityOf(door);
        scene.world.selection.select(&entity);
        if (moving)
            entity.dragOffset.set(V3(0.0f));
        scene.update(core::eEditionModeState3D, door);
        scene.update(core::eEditionModeState2D, door);
        EXPECT_EQ(scene.world.selection.toggles, moving ? 0 : 1);
        EXPECT_EQ(scene.world.selection.isEntitySelected(&entity), moving);
    }
}

// The model asks the scene whether an object shows: a door hidden in the
// plan by the level it stands on is not, one on the storey is.
TEST(ObjectEntityVisibility, SceneQueryAnswersWithTheEntity)
{
    VisibilityScene scene;
    const arch::Object* low = scene.hangDoor(scene.lowWall, 1.0f);
    const arch::Object* high = scene.hangDoor(scene.highWall, 1.0f);
    scene.update(core::eEditionModeState2D, low);
    scene.update(core::eEditionModeState2D, high);
    const arch::SceneQuery* query = scene.world.storey().architecture()->sceneQuery();
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(query->isObjectVisible(*low));
    EXPECT_FALSE(query->isObjectVisible(*high));
}
