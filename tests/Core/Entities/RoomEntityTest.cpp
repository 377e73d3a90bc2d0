// Room entities made by the storey node's creator: their parts, label and
// light at construction, what they give back when destroyed, an unbound
// entity, the callbacks of their spatial queries, renaming, leaving the
// scene, the light colour and the default room names.

#include "RoomEntityFixture.h"

#include "Architecture/architecture.pb.h"
#include "Architecture/Object.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Core/AutoRoomCreation/AutoRoomCreation.h"
#include "Core/AutoRoomCreation/Context.h"
#include "Core/Localizer/Localizer.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Architecture/Wall.h"
#include "Engine3D/Light.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "FakeMergeService.h"
#include "Utilities/UndoCommandGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

namespace roomentitytest
{
using roomtest::RoomScene;

// The program's own texts, read from its resource package.
class ProgramTexts
{
public:
    ProgramTexts() { texts.load(root, "en"); }

private:
    platform::PackageManager packages;
    std::string root = packages.mount(HD_PROGRAM_PACKAGE, false);
    qml::ResourcesEngineHandler files;

public:
    core::Localizer texts;
};

size_t rootChildren(RoomScene& rooms)
{
    return rooms.scene.root().children.value().size();
}

std::vector<std::string> partNames(const core::RoomEntity& entity)
{
    std::vector<std::string> names;
    for (const core::SubEntity* part : entity.parts())
        names.push_back(part->name());
    return names;
}

// A room of the given storey named by hand, without a command.
arch::Room* namedRoom(RoomScene& rooms, float x0, const std::string& name, bool terrain)
{
    arch::Room* room = rooms.drawRoom(x0, 2.0f);
    room->setNameWithoutCommand(name);
    room->setIsTerrainWithoutCommand(terrain);
    return room;
}
} // namespace roomentitytest

using roomentitytest::RoomScene;
using Part = core::RoomEntity::Part;

// The creator builds the nine parts in order, the three construction
// renderables, the grey floor thickness, the label one unit above its anchor
// and the named point light, both under the site's root node.
TEST(RoomEntity, Construction)
{
    RoomScene rooms;
    arch::Room* room = rooms.drawRoom(0.0f, 4.0f);
    core::RoomEntity* entity = RoomScene::entityOf(room);
    ASSERT_NE(entity, nullptr);

    EXPECT_EQ(roomentitytest::partNames(*entity),
              (std::vector<std::string>{"room_fill", "room_fillOpeningsStrokes", "room_topSlabTop",
                                        "room_topSlabOpenings", "room_ceiling", "room_floor",
                                        "room_bottomSlabOpenings", "room_bottomSlabBottom", "room_floorThickness"}));
    struct Expected
    {
        Part part;
        const char* renderable;
        bool flag3;
        bool pickable;
    };
    const Expected table[] = {
        {core::RoomEntity::ePartFill, "RoomFill", true, true},
        {core::RoomEntity::ePartFillOpeningsStrokes, nullptr, false, false},
        {core::RoomEntity::ePartTopSlabTop, nullptr, false, true},
        {core::RoomEntity::ePartTopSlabOpenings, nullptr, false, true},
        {core::RoomEntity::ePartCeiling, nullptr, false, true},
        {core::RoomEntity::ePartFloor, "RoomFloorTop", true, true},
        {core::RoomEntity::ePartBottomSlabOpenings, nullptr, false, true},
        {core::RoomEntity::ePartBottomSlabBottom, nullptr, false, true},
    };
    for (const Expected& e : table)
    {
        const core::SubEntity& part = *entity->part(e.part);
        SCOPED_TRACE(part.name());
        ASSERT_EQ(part.renderableCount(), e.renderable ? 1u : 0u);
        if (e.renderable)
        {
            EXPECT_EQ(part.renderable(0)->getName(), e.renderable);
        }
        EXPECT_EQ(part.testFlags(core::SubEntity::ePropertyFlag3), e.flag3);
        EXPECT_EQ(part.testFlags(core::SubEntity::ePropertyPickable), e.pickable);
    }
    EXPECT_EQ(entity->part(core::RoomEntity::ePartFill)->renderable(0)->getRenderFlags() & 0x3FF, 8);
    EXPECT_EQ(entity->part(core::RoomEntity::ePartFloor)->renderable(0)->getRenderFlags() & 0x3FF, 32);
    const core::SubEntity& thickness = *entity->part(core::RoomEntity::ePartFloorThickness);
    ASSERT_EQ(thickness.renderableCount(), 1u);
    EXPECT_EQ(thickness.renderable(0)->getName(), "RoomThickness");
    EXPECT_EQ(roomtest::materialName(thickness), "gris_001");
    EXPECT_EQ(entity->subEntityList(),
              (std::vector<core::SubEntity*>{entity->part(core::RoomEntity::ePartFloor), &const_cast<core::SubEntity&>(thickness)}));
    for (const Part surface : {core::RoomEntity::ePartTopSlabTop, core::RoomEntity::ePartTopSlabOpenings,
                               core::RoomEntity::ePartCeiling, core::RoomEntity::ePartBottomSlabOpenings})
        EXPECT_FLOAT_EQ(entity->part(surface)->shadowCosTheta(), -0.1f);
    EXPECT_TRUE(entity->flags() & core::Entity::eFlagSelectable);

    engine3D::SceneNode* root = rooms.scene.site->sceneNode();
    EXPECT_EQ(entity->labelAnchorNode()->parent.value(), root);
    EXPECT_EQ(entity->labelNode()->parent.value(), entity->labelAnchorNode());
    EXPECT_EQ(entity->label()->sceneNode.get(), entity->labelNode());
    EXPECT_FLOAT_EQ(entity->labelNode()->transform.get().position.z, 1.0f);

    const engine3D::Light& light = *entity->roomLight();
    EXPECT_EQ(light.getName(), "RoomEntity - " + room->getDebugName() + " - 0.000000");
    EXPECT_EQ(light.getType(), engine3D::eLightTypePoint);
    EXPECT_FALSE(light.isActive());
    EXPECT_FALSE(light.getCastShadows());
    EXPECT_EQ(light.sceneNode.get(), entity->lightNode());
    EXPECT_EQ(entity->lightNode()->parent.value(), root);
}

// The contour's four walls give their entities, those the storey node made;
// an object standing outside the room's lists gives none.
TEST(RoomEntity, WallAndObjectEntities)
{
    RoomScene rooms;
    arch::Room* room = rooms.drawRoom(0.0f, 4.0f);
    const std::vector<core::WallEntity*>& made = rooms.scene.node().wallEntities();
    std::vector<core::WallEntity*> walls;
    RoomScene::entityOf(room)->wallEntities(walls);
    ASSERT_EQ(walls.size(), 4u);
    for (core::WallEntity* wall : walls)
        EXPECT_NE(std::find(made.begin(), made.end(), wall), made.end());
    std::vector<arch::Wall*> modelWalls;
    room->getWalls(modelWalls, false);
    for (size_t i = 0; i < walls.size(); ++i)
        EXPECT_EQ(walls[i]->wall(), modelWalls[i]);
    std::vector<core::ObjectEntity*> objects;
    RoomScene::entityOf(room)->objectEntities(objects);
    EXPECT_TRUE(objects.empty());
}

// A room on a raised level names its light with the level's altitude.
TEST(RoomEntity, LightNamedWithTheAltitude)
{
    RoomScene rooms;
    arch::Room* room = rooms.drawRoom(0.0f, 4.0f, 2.75f);
    EXPECT_EQ(RoomScene::entityOf(room)->roomLight()->getName(),
              "RoomEntity - " + room->getDebugName() + " - 2.750000");
}

// Destroying the room hands the site's root node back its children, and no
// renderable outside the entity keeps the deleted light in its list.
TEST(RoomEntity, DestructionReleasesNodesAndLight)
{
    RoomScene rooms;
    const size_t before = roomentitytest::rootChildren(rooms);
    arch::Room* room = rooms.drawRoom(0.0f, 4.0f);
    core::RoomEntity* entity = RoomScene::entityOf(room);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(roomentitytest::rootChildren(rooms), before + 2);

    // A neighbour lit by the room, the way walls take its light.
    entitytest::RecordingScene scene;
    entitytest::RecordingEntity neighbour;
    engine3D::SceneNode* holder = new engine3D::SceneNode();
    rooms.scene.root().addChild(holder);
    holder->attachObject(&neighbour);
    core::SubEntity* lit = entitytest::partInScene(neighbour, "lit", scene);
    neighbour.addSecondaryLight(entity->roomLight());
    ASSERT_EQ(lit->renderable(0)->getPointLights().size(), 1u);

    rooms.storey().destroyRoomWithoutCommand(room);
    EXPECT_TRUE(lit->renderable(0)->getPointLights().empty());
    EXPECT_TRUE(lit->pointLights().empty());
    holder->detachObject(&neighbour);
    delete holder;
    EXPECT_EQ(roomentitytest::rootChildren(rooms), before);
}

// Without a room, constructed so or cleared later, the entity gives the empty
// box and zero altitudes, and its update leaves the plan, label, material and
// 3D steps alone.
TEST(RoomEntity, UnboundRoom)
{
    RoomScene rooms;
    core::RoomEntity bare(nullptr, &rooms.scene.node());
    core::RoomEntity* cleared = RoomScene::entityOf(rooms.drawRoom(0.0f, 4.0f));
    ASSERT_NE(cleared, nullptr);
    cleared->setElement(nullptr);
    for (core::RoomEntity* entity : {&bare, cleared})
    {
        SCOPED_TRACE(entity == &bare ? "never bound" : "cleared");
        const math::AABB3 box = entity->aabb();
        EXPECT_EQ(box.minimum.x, FLT_MAX);
        EXPECT_EQ(box.minimum.z, FLT_MAX);
        EXPECT_EQ(box.maximum.y, -FLT_MAX);
        EXPECT_EQ(entity->lowestAltitude(), 0.0f);
        EXPECT_EQ(entity->verticalExtent(), 0.0f);
        EXPECT_TRUE(entity->collidingObjectsQuery.getCollidingElements().empty());
        EXPECT_TRUE(entity->collidingNodeListsQuery.getCollidingElements().empty());
        EXPECT_EQ(entity->roomName(), "");
        entity->updateApplicationEditionModeState(core::eEditionModeState3D, 0.0f, 0);
        EXPECT_TRUE(entity->floorMaterial.isNeverEvaluated());
        EXPECT_TRUE(entity->textDirty.isNeverEvaluated());
        EXPECT_TRUE(entity->fillSubEntityDirty.isNeverEvaluated());
        EXPECT_EQ(entity->part(core::RoomEntity::ePartCeiling)->renderableCount(), 0u);
        EXPECT_EQ(entity->assignedLight.get(), nullptr);
    }
}

// A room at altitude 3, 2.5 high, between slabs 0.2 (below) and 0.3 (above):
// its band starts at 2.8 and spans 3.0; only objects whose model cuts (has
// boolean volumes) pass the filter and are found; the node list query finds
// the room's own contour and not a list beside it.
TEST(RoomEntity, QueryCallbacks)
{
    RoomScene rooms;
    arch::Room* room = rooms.drawRoom(0.0f, 4.0f, 3.0f, 2.5f);
    proto::arch::Room message;
    room->save(message);
    message.set_bottom_slab_thickness(0.2f);
    message.set_top_slab_thickness(0.3f);
    ASSERT_TRUE(room->load(message));
    core::RoomEntity& entity = *RoomScene::entityOf(room);
    ASSERT_FLOAT_EQ(room->getHeight(), 2.5f);
    EXPECT_FLOAT_EQ(entity.lowestAltitude(), 2.8f);
    EXPECT_FLOAT_EQ(entity.verticalExtent(), 3.0f);

    rooms.scene.models.add("cutter", objecttest::modelMesh("body", {{"frame", objecttest::box(-0.2f, -0.2f, 0.0f, 0.2f, 0.2f, 1.0f)}}));
    rooms.scene.models.add("cutter", objecttest::modelMesh("b_o", {{"cut", objecttest::box(-0.2f, -0.2f, 0.0f, 0.2f, 0.2f, 1.0f)}}));
    rooms.scene.models.add("vase", objecttest::modelMesh("body", {{"clay", objecttest::box(-0.1f, -0.1f, 0.0f, 0.1f, 0.1f, 0.3f)}}));
    arch::Object* cutter = rooms.scene.place("cutter", arch::ConstraintTypeWallCollision, math::Vector3<float>(2.0f, 2.0f, 3.5f));
    arch::Object* vase = rooms.scene.place("vase", arch::ConstraintTypeWallCollision, math::Vector3<float>(1.0f, 1.0f, 3.5f));
    ASSERT_TRUE(cutter && vase);
    EXPECT_TRUE(entity.objectHasBooleans(cutter));
    EXPECT_FALSE(entity.objectHasBooleans(vase));
    EXPECT_FALSE(entity.objectHasBooleans(nullptr));
    EXPECT_EQ(entity.collidingObjectsQuery.getCollidingElements(), std::vector<arch::Object*>{cutter});

    arch::Room* beside = rooms.drawRoom(10.0f, 2.0f, 3.0f);
    const std::vector<arch::NodeList*>& lists = entity.collidingNodeListsQuery.getCollidingElements();
    EXPECT_NE(std::find(lists.begin(), lists.end(), room->contour()), lists.end());
    EXPECT_EQ(std::find(lists.begin(), lists.end(), beside->contour()), lists.end());
}

// Renaming to the current name records nothing; a new name one command.
TEST(RoomEntity, RenameSkipsTheCurrentName)
{
    RoomScene rooms;
    arch::Room* room = rooms.drawRoom(0.0f, 4.0f);
    room->setNameWithoutCommand("Kitchen");
    core::RoomEntity& entity = *RoomScene::entityOf(room);
    const int steps = rooms.undoSteps();
    utilities::UndoCommandGroup* group = rooms.application().beginCommandGroup("RoomEntityTest::rename", false);
    entity.setRoomName("Kitchen");
    EXPECT_TRUE(group->commands().empty());
    entity.setRoomName("Study");
    EXPECT_EQ(group->commands().size(), 1u);
    rooms.application().endCommandGroup();
    EXPECT_EQ(entity.roomName(), "Study");
    EXPECT_EQ(rooms.undoSteps(), steps + 1);
}

// Leaving the scene detaches the label anchor for good: coming back does not
// attach it again. A shown ceiling draws both faces, other surfaces only
// their front.
TEST(RoomEntity, SceneExitAndSurfaceRenderables)
{
    RoomScene rooms;
    core::RoomEntity& entity = *RoomScene::entityOf(rooms.drawRoom(0.0f, 4.0f));
    entity.removedFromScene();
    EXPECT_EQ(entity.labelAnchorNode()->parent.value(), nullptr);
    entity.addedToScene();
    EXPECT_EQ(entity.labelAnchorNode()->parent.value(), nullptr);

    entity.ensureRenderable(core::RoomEntity::ePartCeiling, "RoomCeiling");
    entity.ensureRenderable(core::RoomEntity::ePartTopSlabTop, "RoomTopSlabTop");
    entity.ensureRenderable(core::RoomEntity::ePartCeiling, "RoomCeiling");
    ASSERT_EQ(entity.part(core::RoomEntity::ePartCeiling)->renderableCount(), 1u);
    EXPECT_FALSE(entity.part(core::RoomEntity::ePartCeiling)->renderable(0)->cullFaceEnabled);
    EXPECT_TRUE(entity.part(core::RoomEntity::ePartTopSlabTop)->renderable(0)->cullFaceEnabled);
    EXPECT_EQ(entity.part(core::RoomEntity::ePartCeiling)->renderable(0)->getName(), "RoomCeiling");
}

// The light is brighter while the render engine draws shadows.
TEST(RoomEntity, LightColourFollowsTheShadowOption)
{
    core::RoomEntity entity(nullptr, nullptr);
    engine3D::RenderEngine engine;
    for (const bool shadows : {true, false})
    {
        engine.setRenderFlags(shadows ? int32_t(engine3D::kRenderOptionShadows) : 0);
        entity.updateLightColour();
        const float expected = shadows ? 1.3f : 1.0f;
        EXPECT_EQ(entity.roomLight()->mColor, math::Vector3<float>(expected)) << shadows;
    }
}

namespace roomentitytest
{
// Default names: the first free counter among the rooms with the same
// terrain flag, two digits at least.
TEST(RoomEntity, DefaultRoomNames)
{
    RoomScene rooms;
    roomentitytest::ProgramTexts texts;
    namedRoom(rooms, 0.0f, "Room 01", false);
    namedRoom(rooms, 5.0f, "Room 03", false);
    namedRoom(rooms, 10.0f, "Room 02", true);
    namedRoom(rooms, 15.0f, "Terrain 01", true);
    EXPECT_EQ(core::RoomEntity::defaultRoomName(false), "Room 02") << "a terrain of that name does not block it";
    EXPECT_EQ(core::RoomEntity::defaultRoomName(true), "Terrain 02");

    struct Case
    {
        const char* what;
        std::vector<std::string> taken;
        std::string expected;
    };
    const Case cases[] = {
        {"none taken", {}, "Room 01"},
        {"a gap", {"Room 01", "Room 03"}, "Room 02"},
        {"ninety-nine taken", {}, "Room 100"},
        {"a name of another title", {"Room 1", "Salle 01"}, "Room 01"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> taken = c.taken;
        if (c.expected == "Room 100")
            for (int n = 1; n <= 99; ++n)
                taken.push_back(n < 10 ? "Room 0" + std::to_string(n) : "Room " + std::to_string(n));
        std::vector<std::unique_ptr<arch::Room>> list;
        std::vector<arch::Room*> pointers;
        for (const std::string& name : taken)
        {
            list.push_back(std::make_unique<arch::Room>(nullptr));
            list.back()->setNameWithoutCommand(name);
            pointers.push_back(list.back().get());
        }
        EXPECT_EQ(core::RoomEntity::firstFreeRoomName("Room", false, pointers), c.expected) << c.what;
    }
}

} // namespace roomentitytest

// Four free walls closed by the automatic room creation on the real
// application: the room is named through the context the application
// installed, in the program's own texts.
TEST(RoomEntity, ApplicationNamesAutomaticRooms)
{
    RoomScene rooms;
    roomentitytest::ProgramTexts texts;
    ASSERT_NE(AutoRoomCreation::context(), nullptr);
    EXPECT_EQ(AutoRoomCreation::context()->currentStorey(), &rooms.storey());
    EXPECT_EQ(AutoRoomCreation::context()->createRoomLabel(true), "Terrain 01");

    arch::Architecture& model = *rooms.scene.site->architecture();
    arch_test::FakeMergeService merge{model};
    model.setMergeService(&merge);
    arch_test::PlanBuilder builder(rooms.storey());
    builder.shareControlPoints = true;
    const std::vector<math::Vector2<float>> corners{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    std::vector<arch::NodeList*> walls;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        rooms.application().beginCommandGroup("RoomEntityTest::wall", false);
        walls.push_back(builder.draw({{corners[i], corners[(i + 1) % corners.size()]}, false, 2.7f, 0.2f, 0.0f}));
        rooms.application().endCommandGroup();
    }
    std::vector<arch::Node*> nodes;
    walls.back()->nodes(nodes);
    std::vector<arch::Id> ids;
    for (const arch::Node* node : nodes)
        ids.push_back(node->controlPoint()->getId());
    rooms.application().beginCommandGroup("RoomEntityTest::close", false);
    AutoRoomCreation::createRoomsFromControlPoints(ids, true, "", "", false, true);
    rooms.application().endCommandGroup();
    model.setMergeService(nullptr);

    ASSERT_EQ(rooms.storey().rooms().size(), 1u);
    const arch::Room* room = rooms.storey().rooms().front();
    EXPECT_EQ(room->name(), "Room 01");
    EXPECT_NE(RoomScene::entityOf(room), nullptr);
}
