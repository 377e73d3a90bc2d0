// Which lights the light manager lends the shadow maps to, on real rooms of an
// entity scene, and how it switches the shadows and the room lights.

#include "RoomEntityFixture.h"

#include "Architecture/Wall.h"
#include "Core/Lighting/LightManager.h"
#include "Core/Camera/PerspectiveCameraState.h"
#include "Engine3D/Light.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/ShadowMapPool.h"
#include "Math/AABB3.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lightmanagertest
{
constexpr engine3D::GLenum kGLVersion = 0x1F02;

// Rooms of an entity scene with a light manager, a main light, a render
// engine whose shadows flag is set and a pool of shadow-map records.
class LightingScene
{
public:
    LightingScene()
    {
        world.scene.gl.strings[kGLVersion] = "2.1";
        engine3D::RenderDriver::detectExtensions();
        if (!engine3D::RenderEngine::instance())
            ownEngine = std::make_unique<engine3D::RenderEngine>();
        engine3D::RenderEngine::instance()->setRenderFlags(engine3D::RenderEngine::instance()->getRenderFlags() |
                                                           core::LightManager::kRenderFlagShadows);
        pool().setMaxShadowMaps(8);
    }
    ~LightingScene()
    {
        for (engine3D::ShadowMap& record : pool().getShadowMaps())
            if (record.light)
                record.light->setShadowMap(nullptr);
        pool().getShadowMaps().clear();
        pool().setShadowMapCount(0);
    }
    static engine3D::ShadowMapPool& pool() { return engine3D::ShadowMapPool::instance(); }
    // records maps of decreasing size, count of them lent at most.
    static void makeRecords(int records, int count)
    {
        for (int i = 0; i < records; ++i)
        {
            engine3D::ShadowMap record;
            record.width = record.height = 1024 - i;
            pool().getShadowMaps().push_back(record);
        }
        pool().setShadowMapCount(uint32_t(count));
    }
    core::LightManager::View view(core::PerspectiveCameraState state, float x, float y) const
    {
        core::LightManager::View v;
        v.cameraPosition = math::Vector3<float>(x, y, 1.6f);
        v.perspectiveState = int32_t(state);
        v.isInView = [](const math::AABB3&) { return true; };
        return v;
    }
    // The lights holding maps, in record order.
    static std::vector<const engine3D::Light*> holders()
    {
        std::vector<const engine3D::Light*> lights;
        for (const engine3D::ShadowMap& record : pool().getShadowMaps())
            if (record.light)
            {
                EXPECT_EQ(record.light->getShadowMap(), &record);
                lights.push_back(record.light);
            }
        return lights;
    }

    roomtest::RoomScene world;
    std::unique_ptr<engine3D::RenderEngine> ownEngine;
    core::LightManager manager;
    engine3D::Light mainLight;
};
} // namespace lightmanagertest

using lightmanagertest::LightingScene;

// Who holds the maps by view, count and the camera room's ceiling.
TEST(LightManager, LendingTable)
{
    struct Case
    {
        const char* name;
        core::PerspectiveCameraState state;
        float x;
        int records;
        int count;
        bool ceilingShown;
        bool mainHolds;
        bool roomHolds;
    };
    using S = core::PerspectiveCameraState;
    const std::vector<Case> cases = {
        {"orbit view: the main light only", S::OrbitalCamera, 2.0f, 3, 3, true, true, false},
        {"first person in the room", S::FPSCamera, 2.0f, 3, 3, true, true, true},
        {"gliding to a point in first person", S::TransitionToFPSTarget, 2.0f, 3, 3, true, true, true},
        {"first person outside every room", S::FPSCamera, 9.0f, 3, 3, true, true, false},
        {"a count of 1 keeps the main light", S::FPSCamera, 2.0f, 3, 1, true, true, false},
        {"a hidden ceiling lends nothing", S::FPSCamera, 2.0f, 3, 3, false, true, false},
        {"a count above the records", S::FPSCamera, 2.0f, 1, 8, true, true, false},
        {"no map at all", S::FPSCamera, 2.0f, 0, 0, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightingScene scene;
        arch::Room* room = scene.world.drawRoom(0.0f, 4.0f);
        core::RoomEntity* entity = roomtest::RoomScene::entityOf(room);
        ASSERT_NE(entity, nullptr);
        ASSERT_NE(entity->roomLight(), nullptr);
        room->setIsCeilingVisibleWithoutCommand(c.ceilingShown);
        LightingScene::makeRecords(c.records, c.count);

        scene.manager.updateLights(scene.view(c.state, c.x, 2.0f), &scene.mainLight);
        std::vector<const engine3D::Light*> expected;
        if (c.mainHolds)
            expected.push_back(&scene.mainLight);
        if (c.roomHolds)
            expected.push_back(entity->roomLight());
        EXPECT_EQ(LightingScene::holders(), expected);

        // The next frame takes every map back before lending again.
        scene.manager.updateLights(scene.view(S::OrbitalCamera, c.x, 2.0f), &scene.mainLight);
        EXPECT_EQ(entity->roomLight()->getShadowMap(), nullptr);
    }
}

// Without the shadows flag nothing is taken back or lent.
TEST(LightManager, ShadowsOffLendsNothing)
{
    LightingScene scene;
    scene.world.drawRoom(0.0f, 4.0f);
    LightingScene::makeRecords(2, 2);
    engine3D::RenderEngine* engine = engine3D::RenderEngine::instance();
    engine->setRenderFlags(engine->getRenderFlags() & ~core::LightManager::kRenderFlagShadows);
    scene.manager.updateLights(scene.view(core::PerspectiveCameraState::FPSCamera, 2.0f, 2.0f), &scene.mainLight);
    EXPECT_TRUE(LightingScene::holders().empty());
}

// The shadow switch: the flag and the room lights' colour follow it; asking
// for shadows without depth textures changes nothing.
TEST(LightManager, SetShadowsEnabled)
{
    LightingScene scene;
    core::RoomEntity* entity = roomtest::RoomScene::entityOf(scene.world.drawRoom(0.0f, 4.0f));
    scene.manager.setStoreyNode(&scene.world.scene.node());
    engine3D::RenderEngine* engine = engine3D::RenderEngine::instance();
    const auto shadows = [engine] { return (engine->getRenderFlags() & core::LightManager::kRenderFlagShadows) != 0; };

    scene.manager.setShadowsEnabled(false);
    EXPECT_FALSE(shadows());
    EXPECT_EQ(entity->roomLight()->mColor, math::Vector3<float>(1.0f, 1.0f, 1.0f));
    scene.manager.setShadowsEnabled(true);
    EXPECT_TRUE(shadows());
    EXPECT_EQ(entity->roomLight()->mColor, math::Vector3<float>(1.3f, 1.3f, 1.3f));

    scene.manager.setShadowsEnabled(false);
    scene.world.scene.gl.strings[lightmanagertest::kGLVersion] = "1.1";
    engine3D::RenderDriver::detectExtensions();
    scene.manager.setShadowsEnabled(true);
    EXPECT_FALSE(shadows());
    EXPECT_EQ(entity->roomLight()->mColor, math::Vector3<float>(1.0f, 1.0f, 1.0f));
}

// Past the camera's room the free maps go to the nearest furnished rooms in
// view, one per room; an empty room or one out of view is passed over.
TEST(LightManager, NearestFurnishedRoomsInView)
{
    LightingScene scene;
    roomtest::RoomScene& world = scene.world;
    core::RoomEntity* here = roomtest::RoomScene::entityOf(world.drawRoom(0.0f, 4.0f));
    arch::Room* nearRoom = world.drawRoom(10.0f, 4.0f);
    arch::Room* farRoom = world.drawRoom(20.0f, 4.0f);
    arch::Room* emptyRoom = world.drawRoom(5.0f, 4.0f);
    world.scene.models.add("vase", objecttest::modelMesh("body", {{"clay", objecttest::box(-0.1f, -0.1f, 0.0f, 0.1f, 0.1f, 0.3f)}}));
    // One vase standing on each furnished room's contour.
    for (arch::Room* room : {nearRoom, farRoom})
    {
        const float x = room->contour()->aabb().center().x;
        arch::Object* vase =
            world.scene.place("vase", arch::ConstraintTypeWallCollision, math::Vector3<float>(x, 2.0f, 0.0f));
        ASSERT_NE(vase, nullptr);
        room->contour()->addObject(vase);
    }
    ASSERT_TRUE(emptyRoom->contour()->objects().empty());
    const core::RoomEntity* nearEntity = roomtest::RoomScene::entityOf(nearRoom);
    const core::RoomEntity* farEntity = roomtest::RoomScene::entityOf(farRoom);

    // Each ceiling light hangs above its room's centre.
    for (const core::RoomEntity* entity :
         std::vector<const core::RoomEntity*>{here, nearEntity, farEntity, roomtest::RoomScene::entityOf(emptyRoom)})
    {
        const math::Vector3<float> centre = entity->room()->contour()->aabb().center();
        entity->lightNode()->setPosition(math::Vector3<float>(centre.x, centre.y, 2.4f));
    }
    LightingScene::makeRecords(4, 4);
    core::LightManager::View view = scene.view(core::PerspectiveCameraState::FPSCamera, 2.0f, 2.0f);
    scene.manager.updateLights(view, &scene.mainLight);
    EXPECT_EQ(LightingScene::holders(), (std::vector<const engine3D::Light*>{&scene.mainLight, here->roomLight(),
                                                                           nearEntity->roomLight(),
                                                                           farEntity->roomLight()}));

    // The near room out of view: the far one takes its place.
    const math::AABB3 nearBox = nearRoom->aabb();
    view.isInView = [nearBox](const math::AABB3& box) { return !(box == nearBox); };
    scene.manager.updateLights(view, &scene.mainLight);
    EXPECT_EQ(LightingScene::holders(),
              (std::vector<const engine3D::Light*>{&scene.mainLight, here->roomLight(), farEntity->roomLight()}));

    // Two rooms at the same distance: only the first listed is a candidate.
    view.isInView = [](const math::AABB3&) { return true; };
    farEntity->lightNode()->setPosition(math::Vector3<float>(-8.0f, 2.0f, 2.4f));
    scene.manager.updateLights(view, &scene.mainLight);
    EXPECT_EQ(LightingScene::holders(),
              (std::vector<const engine3D::Light*>{&scene.mainLight, here->roomLight(), nearEntity->roomLight()}));
}

// A furnished room 2 mm above the storey is no candidate for the rooms
// around the camera.
TEST(LightManager, RoomJustAboveTheStoreyIsPassedOver)
{
    LightingScene scene;
    roomtest::RoomScene& world = scene.world;
    arch::Room* raised = world.drawRoom(10.0f, 4.0f, 0.002f);
    core::RoomEntity* raisedEntity = roomtest::RoomScene::entityOf(raised);
    core::RoomEntity* ground = roomtest::RoomScene::entityOf(world.drawRoom(0.0f, 4.0f));
    ASSERT_TRUE(raisedEntity && ground);
    world.scene.models.add("vase", objecttest::modelMesh("body", {{"clay", objecttest::box(-0.1f, -0.1f, 0.0f, 0.1f, 0.1f, 0.3f)}}));
    arch::Object* vase =
        world.scene.place("vase", arch::ConstraintTypeWallCollision, math::Vector3<float>(12.0f, 2.0f, 0.0f));
    ASSERT_NE(vase, nullptr);
    raised->contour()->addObject(vase);
    raisedEntity->lightNode()->setPosition(math::Vector3<float>(12.0f, 2.0f, 2.4f));
    LightingScene::makeRecords(4, 4);

    // From the ground room the raised one is no candidate.
    scene.manager.updateLights(scene.view(core::PerspectiveCameraState::FPSCamera, 2.0f, 2.0f), &scene.mainLight);
    EXPECT_EQ(LightingScene::holders(), (std::vector<const engine3D::Light*>{&scene.mainLight, ground->roomLight()}));
}

namespace lightmanagertest
{
// Rooms drawn on shared control points, so that rooms side by side share the
// wall between them, each in its own command group.
class SharedWallPlan
{
public:
    explicit SharedWallPlan(roomtest::RoomScene& world) : mWorld(world), mBuilder(world.storey())
    {
        mBuilder.shareControlPoints = true;
        world.scene.models.add("vase", objecttest::modelMesh("body", {{"clay", objecttest::box(-0.1f, -0.1f, 0.0f,
                                                                                                0.1f, 0.1f, 0.3f)}}));
    }
    arch::Room* room(float x0, float y0, float x1, float y1)
    {
        mWorld.application().beginCommandGroup("LightManagerTest::room", false);
        arch::NodeList* contour = mBuilder.draw({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, 2.5f, 0.2f, 0.0f});
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        arch::Room* created = mWorld.storey().createRoom(snapshot);
        mWorld.application().endCommandGroup();
        return created;
    }
    // A vase on the room's contour, at the room's centre.
    bool furnish(arch::Room* room)
    {
        const math::Vector3<float> centre = room->contour()->aabb().center();
        arch::Object* vase = mWorld.scene.place("vase", arch::ConstraintTypeWallCollision,
                                                math::Vector3<float>(centre.x, centre.y, 0.0f));
        if (!vase)
            return false;
        room->contour()->addObject(vase);
        return true;
    }
    static void hangLight(const arch::Room* room, float x, float y)
    {
        roomtest::RoomScene::entityOf(room)->lightNode()->setPosition(math::Vector3<float>(x, y, 2.4f));
    }

private:
    roomtest::RoomScene& mWorld;
    arch_test::PlanBuilder mBuilder;
};
} // namespace lightmanagertest

// The rooms across the camera room's walls come before the nearest rooms: on
// each wall an empty neighbour is passed over, and the first furnished one
// ends the search on that wall, whether it is in view or not.
TEST(LightManager, NeighboursAcrossSharedWalls)
{
    struct Case
    {
        const char* name;
        bool firstFurnished;
        bool firstInView;
        bool secondFurnished;
        // Who takes the third map: 1 the first neighbour, 2 the second, 0 the
        // far room that is no neighbour but nearer than both.
        int third;
    };
    const std::vector<Case> cases = {
        {"a furnished neighbour in view comes before a nearer room", true, true, true, 1},
        {"an empty neighbour is passed over", false, true, true, 2},
        {"a neighbour out of view ends the search on its wall", true, false, true, 0},
        {"no furnished neighbour leaves the map to the nearest room", false, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightingScene scene;
        lightmanagertest::SharedWallPlan plan(scene.world);
        // The camera room, two rooms beyond its east wall (the wider one and a
        // narrower one on the same wall) and a furnished room far west that
        // shares no wall with it.
        arch::Room* here = plan.room(0.0f, 0.0f, 4.0f, 4.0f);
        arch::Room* wide = plan.room(4.0f, 0.0f, 8.0f, 4.0f);
        arch::Room* narrow = plan.room(4.0f, 0.0f, 6.0f, 4.0f);
        arch::Room* far = plan.room(-14.0f, 0.0f, -10.0f, 4.0f);
        ASSERT_TRUE(here && wide && narrow && far);
        ASSERT_TRUE(plan.furnish(far));

        // The neighbours in the order the shared wall lists them.
        std::vector<arch::Wall*> walls;
        here->getWalls(walls, false);
        std::vector<arch::Room*> neighbours;
        for (const arch::Wall* wall : walls)
            for (arch::Room* room : wall->getRooms())
                if (room != here)
                    neighbours.push_back(room);
        ASSERT_EQ(neighbours.size(), 2u);
        arch::Room* first = neighbours[0];
        arch::Room* second = neighbours[1];
        if (c.firstFurnished)
        {
            ASSERT_TRUE(plan.furnish(first));
        }
        if (c.secondFurnished)
        {
            ASSERT_TRUE(plan.furnish(second));
        }

        // The neighbours' lights hang far east, so that the nearest-rooms step
        // alone would choose the far west room first.
        lightmanagertest::SharedWallPlan::hangLight(here, 2.0f, 2.0f);
        lightmanagertest::SharedWallPlan::hangLight(first, 40.0f, 2.0f);
        lightmanagertest::SharedWallPlan::hangLight(second, 50.0f, 2.0f);
        lightmanagertest::SharedWallPlan::hangLight(far, -12.0f, 2.0f);

        // Three maps: the main light, the camera room and one more.
        LightingScene::makeRecords(3, 3);
        core::LightManager::View view = scene.view(core::PerspectiveCameraState::FPSCamera, 1.0f, 2.0f);
        const math::AABB3 firstBox = first->aabb();
        if (!c.firstInView)
            view.isInView = [firstBox](const math::AABB3& box) { return !(box == firstBox); };
        scene.manager.updateLights(view, &scene.mainLight);

        const arch::Room* expected = c.third == 1 ? first : c.third == 2 ? second : far;
        EXPECT_EQ(LightingScene::holders(),
                  (std::vector<const engine3D::Light*>{&scene.mainLight,
                                                       roomtest::RoomScene::entityOf(here)->roomLight(),
                                                       roomtest::RoomScene::entityOf(expected)->roomLight()}));
    }
}
