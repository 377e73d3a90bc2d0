// Where an object entity puts its scene nodes and plan symbols, and how a
// project of the older format puts objects saved a hair off the ground back
// on it.
#include "ObjectEntityFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Wall.h"
#include "Engine3D/Renderable.h"
#include "PlanBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace objectscenetransformtest
{
using core::ObjectEntity;
using objecttest::box;
using objecttest::modelMesh;
using objecttest::ObjectScene;
using V3 = math::Vector3<float>;

// Models: a flat "rug" 0.01 high, and a "door" 2 high with a top-view
// symbol and a bay top-view symbol whose largest y is 0.8.
class TransformScene : public ObjectScene
{
public:
    TransformScene()
    {
        models.add("rug", modelMesh("body", {{"b", box(-1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.01f)}}));
        models.add("door", modelMesh("body", {{"b", box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 2.0f)}}));
        models.add("door", modelMesh("topview_a", {{"s", box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 0.0f)}}));
        models.add("door", modelMesh("baytopview_x", {{"arc", box(-0.4f, 0.0f, 0.0f, 0.4f, 0.8f, 0.0f)}}));
    }
    ~TransformScene()
    {
        while (!storey().objects().empty())
            storey().destroyObjectWithoutCommand(storey().objects().back());
    }

    // A closed square contour at the altitude, with a room on it when asked.
    arch::NodeList* contour(float altitude, bool withRoom)
    {
        arch::NodeList* list = nullptr;
        edit([&] {
            arch_test::PlanBuilder::Line line;
            line.points = {{-5.0f, -5.0f}, {5.0f, -5.0f}, {5.0f, 5.0f}, {-5.0f, 5.0f}};
            line.closed = true;
            line.altitude = altitude;
            list = arch_test::PlanBuilder(storey()).draw(line);
            if (withRoom)
            {
                arch::RoomSnapshot snapshot;
                snapshot.contourId = list->getId();
                storey().createRoom(snapshot);
            }
        });
        return list;
    }
    // The object of the model and type at the position, its older record
    // naming the node list (none when null).
    arch::Object* placeOn(const std::string& id, arch::EConstraintType type, const V3& position,
                          arch::NodeList* list)
    {
        arch::Object* object = place(id, type, position);
        arch::ObjectConstraint record;
        record.nodeList = list;
        object->setConstraintWithoutCommand(record);
        return object;
    }
    // A wall 2.5 high along x, and a door hung on it 0.5 above the ground.
    arch::Object* doorInWall()
    {
        arch::NodeList* wallList = nullptr;
        edit([&] {
            arch_test::PlanBuilder::Line line;
            line.points = {{0.0f, 0.0f}, {4.0f, 0.0f}};
            wallList = arch_test::PlanBuilder(storey()).draw(line);
        });
        storey().walls();
        arch::Object* door = place("door", arch::ConstraintTypeWall);
        math::Transform3 relative;
        relative.position = V3(2.0f, 0.0f, 0.5f);
        door->setConstraints2WithoutCommand({arch::ObjectConstraint2(wallList->firstNode(), "eNodeAnchorSideLeft_center",
                                                                     relative)});
        door->transform();
        return door;
    }
};

const math::Transform3& symbolTransform(const core::SubEntity* part)
{
    return part->renderable(0)->transform.get();
}
} // namespace objectscenetransformtest

using namespace objectscenetransformtest;

// A flat object is lifted 0.02 over the node list it lies on, unless its type
// hangs it (walls, ceilings, roofs) or lets it fly; a flat roof window sinks
// by half the slab of the room under it.
TEST(ObjectSceneTransform, FlatObjectsAreLiftedOverTheirFloor)
{
    struct Case
    {
        const char* name;
        const char* model;
        arch::EConstraintType type;
        float z;
        float listAltitude; // NaN: no node list
        bool room;
        float expected;
    };
    const float none = std::nanf("");
    const float halfSlab = 0.25f * 0.5f; // a room's default slab
    const Case cases[] = {
        {"rug on the ground list", "rug", arch::ConstraintTypeCarpet, 0.0f, 0.0f, false, 0.02f},
        {"rug without list", "rug", arch::ConstraintTypeCarpet, 0.0f, none, false, 0.02f},
        {"rug on a raised list", "rug", arch::ConstraintTypeCarpet, 0.0f, 1.0f, false, 1.02f},
        {"rug already above the lift", "rug", arch::ConstraintTypeCarpet, 0.5f, 0.0f, false, 0.5f},
        {"flat wall object", "rug", arch::ConstraintTypeWall, 0.0f, 0.0f, false, 0.0f},
        {"flat ceiling object", "rug", arch::ConstraintTypeRoomCeiling, 0.0f, 0.0f, false, 0.0f},
        {"flat flying object", "rug", arch::ConstraintTypeFlyingAllowed, 0.0f, 0.0f, false, 0.0f},
        {"flat hole over a room", "rug", arch::ConstraintTypeHole, 0.0f, 0.0f, true, 0.02f - halfSlab},
        {"flat hole without room", "rug", arch::ConstraintTypeHole, 0.0f, 0.0f, false, 0.02f},
        {"tall object", "door", arch::ConstraintTypeCarpet, 0.0f, 0.0f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        TransformScene scene;
        arch::NodeList* list = std::isnan(c.listAltitude) ? nullptr : scene.contour(c.listAltitude, c.room);
        arch::Object* object = scene.placeOn(c.model, c.type, V3(1.0f, 2.0f, c.z), list);
        ASSERT_NEAR(object->transform().position.z, c.z, 1e-6f) << c.name;
        ObjectEntity& entity = *ObjectScene::entityOf(object);
        const math::Transform3 t = entity.transformBinding();
        EXPECT_NEAR(t.position.z, c.expected, 1e-6f) << c.name;
        EXPECT_EQ(entity.sceneNode.get()->transform.get(), t) << c.name;
        EXPECT_EQ(entity.positionNode()->transform.get().position, t.position) << c.name;
        // The model keeps its own altitude.
        EXPECT_NEAR(object->transform().position.z, c.z, 1e-6f) << c.name;
    }
}

// In the plan a door's symbol floats 0.01 over the top of its wall, so that
// the wall's fill does not cover it; in 3D it lies at the door's bottom.
TEST(ObjectSceneTransform, TopViewHeightFollowsTheWallInThePlan)
{
    TransformScene scene;
    arch::Object* door = scene.doorInWall();
    const arch::Wall* wall = door->getAttachedWall();
    ASSERT_NE(wall, nullptr);
    const arch::Wall* top = wall->getTopMostWallChunk(true);
    ASSERT_NE(top, nullptr);
    ObjectEntity& entity = *ObjectScene::entityOf(door);
    const core::SubEntity* symbol = entity.topViewSubEntities().at(0);
    const core::SubEntity* baySymbol = entity.bayTopViewSubEntities().at(0);

    scene.app.application.setEditionModeState(core::eEditionModeState2D);
    entity.transformBinding();
    const float planZ = top->getAltitude() + top->getHeight() + 0.01f;
    EXPECT_NEAR(symbolTransform(symbol).position.z, planZ, 1e-5f);
    EXPECT_NEAR(symbolTransform(baySymbol).position.z, planZ, 1e-5f);

    scene.app.application.setEditionModeState(core::eEditionModeState3D);
    entity.transformBinding();
    EXPECT_NEAR(symbolTransform(symbol).position.z, door->getWorldBottom(), 1e-5f);
    EXPECT_NEAR(symbolTransform(symbol).position.z, 0.5f, 1e-4f);
}

// A door stretched along x keeps a round bay symbol: its y scale follows the
// x scale's size and it moves along its local y so that its far edge stays
// where the door's own scale puts it.
TEST(ObjectSceneTransform, BayTopViewKeepsItsProportions)
{
    struct Case
    {
        V3 scale;
        float bayScaleY;
    };
    const float edge = 0.8f;
    const Case cases[] = {{V3(2.0f, 1.0f, 1.0f), 2.0f}, {V3(2.0f, -1.0f, 1.0f), -2.0f}, {V3(1.0f, 1.0f, 1.0f), 1.0f}};
    for (const Case& c : cases)
    {
        TransformScene scene;
        scene.app.application.setEditionModeState(core::eEditionModeState3D);
        arch::Object* door = scene.place("door", arch::ConstraintTypeWallCollision, V3(1.0f, 2.0f, 0.0f));
        math::Transform3 scaled = door->transform();
        scaled.scale = c.scale;
        door->setTransformValue(scaled);
        ObjectEntity& entity = *ObjectScene::entityOf(door);
        const math::Transform3 t = entity.transformBinding();
        ASSERT_EQ(t.scale, c.scale);
        const math::Transform3& top = symbolTransform(entity.topViewSubEntities().at(0));
        EXPECT_EQ(top.scale, V3(c.scale.x, c.scale.y, 1.0f));
        const math::Transform3& bay = symbolTransform(entity.bayTopViewSubEntities().at(0));
        EXPECT_EQ(bay.scale, V3(c.scale.x, c.bayScaleY, 1.0f)) << c.scale.y;
        const float shift = edge * c.scale.y - edge * c.bayScaleY;
        EXPECT_NEAR(bay.position.x, t.position.x, 1e-5f);
        EXPECT_NEAR(bay.position.y, t.position.y + shift, 1e-5f) << c.scale.y;
    }
}

// The symbols' transforms are written only when they change: their readers
// are not disturbed by a transform computed again with the same result.
TEST(ObjectSceneTransform, SymbolsAreWrittenOnlyWhenTheyChange)
{
    TransformScene scene;
    arch::Object* door = scene.place("door", arch::ConstraintTypeWallCollision, V3(1.0f, 2.0f, 0.0f));
    ObjectEntity& entity = *ObjectScene::entityOf(door);
    entity.transformBinding();
    const core::SubEntity* symbol = entity.topViewSubEntities().at(0);
    const core::SubEntity* baySymbol = entity.bayTopViewSubEntities().at(0);
    entitytest::Watcher top([symbol] { return int(symbolTransform(symbol).position.x * 1000.0f); });
    entitytest::Watcher bay([baySymbol] { return int(symbolTransform(baySymbol).position.x * 1000.0f); });

    entity.transformBinding();
    entity.transformBinding();
    EXPECT_EQ(top.notifications, 0);
    EXPECT_EQ(bay.notifications, 0);

    math::Transform3 moved = door->transform();
    moved.position.x = 3.0f;
    door->setTransformValue(moved);
    entity.transformBinding();
    EXPECT_EQ(top.notifications, 1);
    EXPECT_EQ(bay.notifications, 1);
}

// Projects of the older format saved objects standing on the ground a hair
// off it: those are put back at 0 without an undo step, while an object sunk
// or raised on purpose keeps its altitude.
TEST(ObjectSceneTransform, FixAltitudeSnapsOnlyNearTheGround)
{
    struct Case
    {
        float z;
        float expected;
    };
    // The model keeps every object at or above the ground, so only heights
    // over it can be set up here.
    const Case cases[] = {{0.02f, 0.0f}, {0.029f, 0.0f}, {0.03f, 0.03f}, {0.05f, 0.05f}, {1.2f, 1.2f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
        for (const bool onRecord : {false, true})
        {
            TransformScene scene;
            arch::Object* object = scene.place("door", arch::ConstraintTypeWallCollision, V3(1.0f, 2.0f, 0.0f));
            // As a project load leaves it: held by a ground record, or by its
            // transform alone.
            math::Transform3 saved = object->transform();
            saved.position.z = c.z;
            if (onRecord)
                object->setConstraints2WithoutCommand({arch::ObjectConstraint2(nullptr, "Ground", saved)});
            object->setTransformValue(saved);
            ASSERT_NEAR(object->transform().position.z, c.z, 1e-6f);
            const int steps = scene.undoStack->count();
            ObjectScene::entityOf(object)->fixAltitude();
            EXPECT_NEAR(object->transform().position.z, c.expected, 1e-6f) << c.z << " record " << onRecord;
            EXPECT_EQ(object->transform().position.x, 1.0f) << c.z;
            EXPECT_EQ(scene.undoStack->count(), steps) << c.z;
        }
}
