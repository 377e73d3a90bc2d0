// The structure base of wall and room entities: where it hangs, what it asks
// the scene manager about roofs, how it places a structure against the
// current storey, and which object entities stand on it.

#include "EntityTestSupport.h"
#include "PlanBuilder.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/StructureEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/SceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A site of its own (one storey, its node) in an application holding the
// recording scene manager. Entities made by a test go before the site.
class StructureEntity : public testing::Test
{
protected:
    ~StructureEntity() override { entities.clear(); }

    // A command group of the application that the model records into.
    void begin(const char* label)
    {
        site.architecture()->setCurrentCommandGroup(app.application.beginCommandGroup(label, false));
    }
    void end()
    {
        site.architecture()->setCurrentCommandGroup(nullptr);
        app.application.endCommandGroup();
    }
    // Draws the line in a command group of its own; returns its first wall.
    arch::Wall* drawWall(std::vector<math::Vector2<float>> points, float altitude = 0.0f, float height = 2.5f,
                         bool closed = false)
    {
        const size_t before = storey.walls().size();
        begin("StructureEntityTest::drawWall");
        arch_test::PlanBuilder builder(storey);
        contour = builder.draw({std::move(points), closed, height, 0.2f, altitude});
        end();
        const std::vector<arch::Wall*>& walls = storey.walls();
        return walls.size() > before ? walls[before] : nullptr;
    }
    // A chunk of the type between two new control points.
    arch::Wall* bareWall(arch::EWallType type, float altitude, float height)
    {
        arch::ControlPoint* a = controlPointAt(0.0f, 10.0f);
        arch::ControlPoint* b = controlPointAt(4.0f, 10.0f);
        return storey.createWall(a, 0, b, 0, altitude, height, type);
    }
    arch::ControlPoint* controlPointAt(float x, float y)
    {
        arch::ControlPointSnapshot snapshot;
        snapshot.id = site.architecture()->newId();
        arch::ControlPoint* point = storey.createControlPointWithoutCommand(snapshot);
        point->setPosition(math::Vector2<float>(x, y));
        return point;
    }
    core::StructureEntity* entityFor(arch::Structure* structure)
    {
        entities.push_back(std::make_unique<core::StructureEntity>(structure, node));
        return static_cast<core::StructureEntity*>(entities.back().get());
    }
    const core_test::FakeSceneManager::RoofQuery& lastQuery() const
    {
        return app.sceneManager.roofQueries.back();
    }

    entitytest::ApplicationWithSceneManager app;
    core::ArchitectureSite site{nullptr};
    arch::Storey& storey = *site.architecture()->currentStorey();
    core::StoreyNode* node = site.storeyNodeOf(&storey);
    arch::NodeList* contour = nullptr;
    std::vector<std::unique_ptr<core::ElementEntity>> entities;
};

namespace
{
// A one-plane volume, told apart by its offset.
math::ConvexVolume roofVolumeAt(float d)
{
    return math::ConvexVolume{math::Plane(math::Vector3<float>(0.0f, 0.0f, 1.0f), d)};
}
} // namespace

// The box the scene manager is asked about: a wall that is not a gable
// reaches from its stack's lowest chunk to its top, or is only its top
// without such a chunk; a gable wall asks with its whole box.
TEST_F(StructureEntity, RoofQueryBoxFollowsTheWallsStack)
{
    struct Case
    {
        const char* name;
        arch::Wall* wall;
        float bottom;
        float top;
        bool isGable;
    };
    arch::Wall* drawn = drawWall({{0.0f, 0.0f}, {4.0f, 0.0f}});
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(drawn->getBottomMostWallChunk(false), nullptr);
    arch::Wall* slab = bareWall(arch::eWallTypeSlab, 0.0f, 2.5f);
    ASSERT_EQ(slab->getBottomMostWallChunk(false), nullptr);
    arch::Wall* gable = bareWall(arch::eWallTypeGable, 0.0f, 2.5f);
    const Case cases[] = {
        {"bottom chunk at 0", drawn, 0.0f, 2.5f, false},
        {"no bottom chunk", slab, 2.5f, 2.5f, false},
        {"gable", gable, gable->aabb().minimum.z, gable->aabb().maximum.z, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t asked = app.sceneManager.roofQueries.size();
        entityFor(c.wall)->roofClipVolumes();
        ASSERT_EQ(app.sceneManager.roofQueries.size(), asked + 1);
        EXPECT_FLOAT_EQ(lastQuery().box.minimum.z, c.bottom);
        EXPECT_FLOAT_EQ(lastQuery().box.maximum.z, c.top);
        EXPECT_EQ(lastQuery().box.minimum.x, c.wall->aabb().minimum.x);
        EXPECT_EQ(lastQuery().box.maximum.y, c.wall->aabb().maximum.y);
        EXPECT_EQ(lastQuery().isGable, c.isGable);
    }
}

// The flags reach the scene manager in their order: gable, free (no room on
// the wall's lists), open command group (read from the application, and
// followed when it changes); the volumes come back in their two lists.
TEST_F(StructureEntity, RoofQueryFlagsAndVolumes)
{
    arch::Wall* freeWall = drawWall({{0.0f, 0.0f}, {4.0f, 0.0f}});
    arch::Wall* roomWall = drawWall({{0.0f, 5.0f}, {4.0f, 5.0f}, {4.0f, 9.0f}, {0.0f, 9.0f}}, 0.0f, 2.5f, true);
    ASSERT_TRUE(freeWall && roomWall);
    arch::RoomSnapshot snapshot;
    snapshot.contourId = contour->getId();
    begin("StructureEntityTest::room");
    ASSERT_NE(storey.createRoom(snapshot), nullptr);
    end();

    app.sceneManager.roofRemove = {roofVolumeAt(1.0f), roofVolumeAt(2.0f)};
    app.sceneManager.roofKeep = {roofVolumeAt(3.0f)};
    core::StructureEntity* free = entityFor(freeWall);
    const core::StructureEntity::RoofClipVolumes& volumes = free->roofClipVolumes();
    EXPECT_EQ(volumes.first, app.sceneManager.roofRemove);
    EXPECT_EQ(volumes.second, app.sceneManager.roofKeep);
    EXPECT_FALSE(lastQuery().isGable);
    EXPECT_TRUE(lastQuery().isFree);
    EXPECT_FALSE(lastQuery().hasCommandGroup);

    entityFor(roomWall)->roofClipVolumes();
    EXPECT_FALSE(lastQuery().isFree);

    app.application.beginCommandGroup("StructureEntityTest::edit", false);
    free->roofClipVolumes();
    EXPECT_TRUE(lastQuery().hasCommandGroup);
    app.application.endCommandGroup();
}

// Re-evaluating to equal volumes keeps the value: readers are not
// re-evaluated. Different volumes reach them.
TEST_F(StructureEntity, EqualRoofVolumesDoNotNotify)
{
    arch::Wall* wall = drawWall({{0.0f, 0.0f}, {4.0f, 0.0f}});
    ASSERT_NE(wall, nullptr);
    app.sceneManager.roofRemove = {roofVolumeAt(1.0f)};
    core::StructureEntity* entity = entityFor(wall);
    entitytest::Watcher watcher([entity] { return static_cast<int>(entity->roofClipVolumes().first.size()); });
    ASSERT_EQ(watcher.evaluations, 1);

    // Opening a group makes the binding run again with the same roofs.
    const size_t asked = app.sceneManager.roofQueries.size();
    app.application.beginCommandGroup("StructureEntityTest::same", false);
    EXPECT_EQ(watcher.value.get(), 1);
    EXPECT_EQ(app.sceneManager.roofQueries.size(), asked + 1);
    EXPECT_EQ(watcher.evaluations, 1);

    app.sceneManager.roofRemove = {roofVolumeAt(1.0f), roofVolumeAt(2.0f)};
    app.application.endCommandGroup();
    EXPECT_EQ(watcher.value.get(), 2);
    EXPECT_EQ(watcher.evaluations, 2);
}

// Without an installed scene manager, or for a room, both lists are empty.
TEST_F(StructureEntity, NoRoofVolumesWithoutSceneManagerOrWall)
{
    arch::Wall* wall = drawWall({{0.0f, 0.0f}, {4.0f, 0.0f}});
    ASSERT_NE(wall, nullptr);
    app.sceneManager.roofRemove = {roofVolumeAt(1.0f)};
    app.application.setSceneManager(nullptr);
    core::StructureEntity* entity = entityFor(wall);
    EXPECT_TRUE(entity->roofClipVolumes().first.empty());
    EXPECT_TRUE(entity->roofClipVolumes().second.empty());
    app.application.setSceneManager(&app.sceneManager);

    core::StructureEntity* unbound = entityFor(nullptr);
    EXPECT_TRUE(unbound->roofClipVolumes().first.empty());
    EXPECT_TRUE(app.sceneManager.roofQueries.empty());
}

// The storey altitude against the structure's bottom and top, with the
// 0.001 tolerance on each boundary.
TEST_F(StructureEntity, ClassificationAgainstTheStoreyAltitude)
{
    struct Case
    {
        float bottom;
        float top;
        core::StructureEntity::VisibilityByCurrentStoreyAltitude expected;
    };
    const float storeyAltitude = 3.0f;
    const Case cases[] = {
        {0.0f, 2.9995f, core::StructureEntity::eStructureEndsAtStorey},
        {0.0f, 3.0f, core::StructureEntity::eStructureEndsAtStorey},
        {0.0f, 3.0009f, core::StructureEntity::eStructureEndsAtStorey},
        {0.0f, 2.998f, core::StructureEntity::eStructureBelowStorey},
        {0.0f, 5.0f, core::StructureEntity::eStructureCrossesStorey},
        {2.998f, 5.0f, core::StructureEntity::eStructureCrossesStorey},
        {3.0f, 5.0f, core::StructureEntity::eStructureCrossesStorey},
        {3.0009f, 5.0f, core::StructureEntity::eStructureCrossesStorey},
        {3.002f, 5.0f, core::StructureEntity::eStructureAboveStorey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::StructureEntity::classifyByCurrentStoreyAltitude(storeyAltitude, c.bottom, c.top), c.expected)
            << "bottom " << c.bottom << ", top " << c.top;
}

// The entity hangs on the site's root node from construction, stays there
// unbound, and leaves with its destruction.
TEST_F(StructureEntity, HangsOnTheSiteRootNode)
{
    arch::Wall* wall = drawWall({{0.0f, 0.0f}, {4.0f, 0.0f}});
    const auto attached = [this](const engine3D::MovableObject* object) {
        const std::vector<engine3D::MovableObject*>& objects = site.sceneNode()->movableObjects.value();
        return std::count(objects.begin(), objects.end(), object);
    };
    auto entity = std::make_unique<core::StructureEntity>(wall, node);
    EXPECT_EQ(entity->sceneNode.value(), site.sceneNode());
    EXPECT_EQ(attached(entity.get()), 1);
    EXPECT_EQ(entity->asStructureEntity(), entity.get());
    entity->setStructure(nullptr);
    EXPECT_EQ(entity->element(), nullptr);
    EXPECT_EQ(attached(entity.get()), 1);
    const engine3D::MovableObject* gone = entity.get();
    entity.reset();
    EXPECT_EQ(attached(gone), 0);
}

// Unbound, nothing is appended; a room lists the entities of the objects
// held by its own contour, in the model's order, after what out held.
TEST_F(StructureEntity, ConstrainedObjectEntitiesOfARoom)
{
    drawWall({{0.0f, 0.0f}, {6.0f, 0.0f}, {6.0f, 6.0f}, {0.0f, 6.0f}}, 0.0f, 2.5f, true);
    arch::RoomSnapshot snapshot;
    snapshot.contourId = contour->getId();
    begin("StructureEntityTest::room");
    arch::Room* room = storey.createRoom(snapshot);
    end();
    ASSERT_NE(room, nullptr);

    const auto objectOn = [this](arch::Node* prevNode, float x, float y) {
        arch::ObjectSnapshot object;
        object.typeName = "thing";
        object.localBox = math::AABB3(math::Vector3<float>(-0.5f, -0.1f, 0.0f), math::Vector3<float>(0.5f, 0.1f, 1.0f));
        object.transform.position = math::Vector3<float>(x, y, 0.0f);
        arch::Object* made = storey.createObjectWithoutCommand(object);
        arch::ObjectConstraint record;
        record.nodeList = contour;
        record.prevNode = prevNode;
        made->setConstraintWithoutCommand(record);
        // The storey node gives the object its entity when a creator is
        // registered for objects; one of the test's own stands in otherwise.
        if (!made->getEntity())
            entities.push_back(std::make_unique<core::ElementEntity>(made, node));
        return static_cast<core::ElementEntity*>(made->getEntity());
    };
    core::ElementEntity* table = objectOn(nullptr, 1.0f, 1.0f);
    objectOn(contour->firstNode(), 3.0f, -0.05f);
    core::ElementEntity* lamp = objectOn(nullptr, 4.0f, 4.0f);

    core::ElementEntity* earlier = entityFor(nullptr);
    std::vector<core::ElementEntity*> out{earlier};
    entityFor(nullptr)->collectConstrainedObjectEntities(out);
    EXPECT_EQ(out, std::vector<core::ElementEntity*>{earlier});

    entityFor(room)->collectConstrainedObjectEntities(out);
    EXPECT_EQ(out, (std::vector<core::ElementEntity*>{earlier, table, lamp}));
}
