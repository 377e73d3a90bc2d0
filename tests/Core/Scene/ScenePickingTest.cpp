// What lies under the pointer: the application's three picks over a
// scripted scene, grouped by entity or by sub-entity, and the scene
// manager's sub-entity picks on top of them.
#include "SceneManagerFixture.h"

#include "RecordingPickScene.h"

#include "Architecture/NodeList.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/Entity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Engine3D/ArchitectureScene.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/SceneNode.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/Renderable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace scenepickingtest
{
using V3 = math::Vector3<float>;
using Results = core::Application::AreaPickResults;

// Entities with named parts of one renderable each, and renderables of no
// part, for scripting the scene's hits.
struct PickableThings
{
    // A new part of the entity, drawn by one renderable.
    engine3D::Renderable* part(core::Entity& entity, const std::string& name)
    {
        core::SubEntity* subEntity = entity.createSubEntity(name);
        auto* renderable = new engine3D::Renderable(name);
        subEntity->addRenderable(renderable);
        return renderable;
    }
    // A renderable that belongs to no part.
    engine3D::Renderable* loose(const std::string& name)
    {
        loose_.push_back(std::make_unique<engine3D::Renderable>(name));
        return loose_.back().get();
    }
    static core::SubEntity* owner(engine3D::Renderable* renderable) { return renderable->owner.get<core::SubEntity>(); }

    core::Entity wall{core::Entity::eKindElement};
    core::Entity room{core::Entity::eKindElement};
    std::vector<std::unique_ptr<engine3D::Renderable>> loose_;
};

// The renderables of each result, result by result.
std::vector<std::vector<engine3D::Renderable*>> grouped(const Results& results)
{
    std::vector<std::vector<engine3D::Renderable*>> groups;
    for (const auto& result : results)
    {
        groups.emplace_back();
        for (const engine3D::PickRecord& record : result->records)
            groups.back().push_back(record.renderable);
    }
    return groups;
}

const engine3D::ViewportRect kRect{0, 0, scenetest::SceneManagerHarness::kWidth,
                                   scenetest::SceneManagerHarness::kHeight};
} // namespace scenepickingtest

using ScenePicking = scenetest::SceneManagerTest;
using namespace scenepickingtest;
using Groups = std::vector<std::vector<engine3D::Renderable*>>;

// The two area picks group the same hits differently: by entity, leaving
// the listed entities out, or by sub-entity over everything; a renderable of
// no part is grouped under null in both.
TEST_F(ScenePicking, AreaPicksGroupByEntityOrBySubEntity)
{
    core::Application& application = harness().application();
    picktest::RecordingPickScene scene;
    application.setPickScene(&scene);
    PickableThings things;
    engine3D::Renderable* wallLeft = things.part(things.wall, "wall_left");
    engine3D::Renderable* wallRight = things.part(things.wall, "wall_right");
    engine3D::Renderable* floor = things.part(things.room, "room_floor");
    engine3D::Renderable* ceiling = things.part(things.room, "room_ceiling");
    engine3D::Renderable* grid = things.loose("grid");
    scene.hits = {{wallLeft, V3(1.0f, 0.0f, 1.0f)},
                  {floor, V3(1.0f, 1.0f, 0.0f)},
                  {wallRight, V3(1.0f, 0.2f, 1.0f)},
                  {grid, V3(1.0f, 1.0f, -0.01f)},
                  {ceiling, V3(1.0f, 1.0f, 2.5f)}};

    struct
    {
        const char* name;
        std::vector<core::Entity*> leftOut;
        Groups expected;
    } const entityCases[] = {
        {"nothing left out", {}, {{wallLeft, wallRight}, {floor, ceiling}, {grid}}},
        {"the selected wall left out", {&things.wall}, {{floor, ceiling}, {grid}}},
        {"both left out", {&things.wall, &things.room}, {{grid}}},
    };
    for (const auto& c : entityCases)
    {
        Results results;
        application.pickEntities(12, 34, kRect, c.leftOut, nullptr, results);
        EXPECT_EQ(grouped(results), c.expected) << c.name;
        ASSERT_FALSE(scene.areaCalls.empty());
        EXPECT_EQ(scene.areaCalls.back().x, 12);
        EXPECT_EQ(scene.areaCalls.back().y, 34);
        EXPECT_EQ(scene.areaCalls.back().viewport.height, kRect.height);
    }
    // Every renderable of a left-out entity is handed to the scene.
    EXPECT_EQ(scene.areaCalls.back().excluded.size(), 4u);

    // The caller's filter leaves renderables out too.
    Results filtered;
    application.pickEntities(12, 34, kRect, {}, [floor](engine3D::Renderable* r) { return r == floor; }, filtered);
    EXPECT_EQ(grouped(filtered), (Groups{{wallLeft, wallRight}, {grid}, {ceiling}}));

    // By sub-entity: two parts of one entity are two results.
    Results bySubEntity;
    application.pickFiltered(5, 6, kRect, bySubEntity);
    EXPECT_EQ(grouped(bySubEntity), (Groups{{wallLeft}, {floor}, {wallRight}, {grid}, {ceiling}}));
    EXPECT_TRUE(scene.areaCalls.back().excluded.empty());
    application.setPickScene(nullptr);
}

// The ray pick hands the filter to the scene: refusing everything finds
// nothing and leaves the hit point alone.
TEST_F(ScenePicking, RayPickFollowsTheFilter)
{
    core::Application& application = harness().application();
    picktest::RecordingPickScene scene;
    application.setPickScene(&scene);
    PickableThings things;
    engine3D::Renderable* floor = things.part(things.room, "room_floor");
    engine3D::Renderable* wall = things.part(things.wall, "wall_left");
    scene.hits = {{floor, V3(1.0f, 2.0f, 0.0f)}, {wall, V3(1.0f, 0.1f, 1.0f)}};

    V3 hit(7.0f, 7.0f, 7.0f);
    EXPECT_EQ(application.pickObject(3, 4, kRect, [](engine3D::Renderable*) { return false; }, &hit), nullptr);
    EXPECT_EQ(hit, V3(7.0f, 7.0f, 7.0f));
    EXPECT_EQ(application.pickObject(3, 4, kRect, [wall](engine3D::Renderable* r) { return r == wall; }, &hit), wall);
    EXPECT_EQ(hit, V3(1.0f, 0.1f, 1.0f));
    application.setPickScene(nullptr);
    EXPECT_EQ(application.pickObject(3, 4, kRect, nullptr, &hit), nullptr);
}

// The scene manager's sub-entity picks: the first hit decides for
// pickSubEntity, even when it is no part and parts lie behind it; the
// filtered pick walks on to the first candidate its filter keeps.
TEST_F(ScenePicking, SubEntityUnderThePixel)
{
    core::SceneManager& manager = harness().sceneManager();
    picktest::RecordingPickScene scene;
    harness().application().setPickScene(&scene);
    PickableThings things;
    engine3D::Renderable* grid = things.loose("grid");
    engine3D::Renderable* floor = things.part(things.room, "room_floor");
    engine3D::Renderable* wall = things.part(things.wall, "wall_left");

    struct
    {
        const char* name;
        std::vector<picktest::RecordingPickScene::Hit> hits;
        core::SceneManager::SubEntitySkip skip;
        engine3D::Renderable* expected;
        V3 point;
    } const cases[] = {
        {"nothing hit", {}, nullptr, nullptr, V3(9.0f, 9.0f, 9.0f)},
        {"a loose renderable in front", {{grid, V3(0.0f, 0.0f, 0.0f)}, {floor, V3(1.0f, 1.0f, 0.0f)}}, nullptr,
         nullptr, V3(9.0f, 9.0f, 9.0f)},
        {"a part in front", {{floor, V3(1.0f, 1.0f, 0.0f)}, {wall, V3(2.0f, 0.0f, 1.0f)}}, nullptr, floor,
         V3(1.0f, 1.0f, 0.0f)},
        {"null skipped", {{grid, V3(0.0f, 0.0f, 0.0f)}, {floor, V3(1.0f, 1.0f, 0.0f)}},
         [](core::SubEntity* s) { return s == nullptr; }, floor, V3(1.0f, 1.0f, 0.0f)},
        {"floor skipped",
         {{floor, V3(1.0f, 1.0f, 0.0f)}, {grid, V3(0.0f, 0.0f, 0.0f)}, {wall, V3(2.0f, 0.0f, 1.0f)}},
         [floor](core::SubEntity* s) { return !s || s == PickableThings::owner(floor); }, wall, V3(2.0f, 0.0f, 1.0f)},
        {"everything skipped", {{floor, V3(1.0f, 1.0f, 0.0f)}}, [](core::SubEntity*) { return true; }, nullptr,
         V3(9.0f, 9.0f, 9.0f)},
    };
    for (const auto& c : cases)
    {
        scene.hits = c.hits;
        V3 point(9.0f, 9.0f, 9.0f);
        core::SubEntity* found = c.skip ? manager.pickSubEntityWithFilter({10, 20}, c.skip, &point)
                                        : manager.pickSubEntity({10, 20}, &point);
        EXPECT_EQ(found, c.expected ? PickableThings::owner(c.expected) : nullptr) << c.name;
        EXPECT_EQ(point, c.point) << c.name;
    }
    harness().application().setPickScene(nullptr);
}

// The scene's own area pick over what the real entities build: a wall and
// a room; the pixel at the wall's middle finds one of the wall's faces, at
// the wall's middle. The pick samples triangles on the CPU, so no GL
// context is needed.
TEST_F(ScenePicking, RealSceneFindsTheWallAtItsMiddle)
{
    core::SceneManager& manager = harness().sceneManager();
    core::Application& application = harness().application();
    core::ArchitectureSite& site = harness().createSite();
    arch::Wall* wall = scenetest::drawWallAlongX(application, site, "ScenePicking::wall");
    ASSERT_NE(wall, nullptr);
    application.beginCommandGroup("ScenePicking::room", false);
    arch_test::PlanBuilder builder(*site.currentStoreyNode()->storey());
    arch_test::PlanBuilder::Line square;
    square.points = {{0.0f, 3.0f}, {4.0f, 3.0f}, {4.0f, 7.0f}, {0.0f, 7.0f}};
    square.closed = true;
    arch::NodeList* contour = builder.draw(square);
    ASSERT_NE(contour, nullptr);
    arch::RoomSnapshot snapshot;
    snapshot.contourId = contour->getId();
    ASSERT_NE(site.currentStoreyNode()->storey()->createRoom(snapshot), nullptr);
    application.endCommandGroup();
    harness().frameIn(core::eEditionModeState3D);
    for (int i = 0; i < 3; ++i)
        harness().frame();
    ASSERT_EQ(application.pickScene(), manager.architectureScene());
    // From 6 m in front of the wall, its middle at the centre pixel.
    engine3D::Camera* camera = manager.cameraManager()->currentCamera();
    ASSERT_NE(camera, nullptr);
    camera->setFrustum(engine3D::Frustum(1.0f, 1.25f, 0.1f, 200.0f));
    camera->sceneNode.get()->lookAt(V3(2.0f, -6.0f, 1.25f), V3(2.0f, 0.0f, 1.25f), V3(0.0f, 0.0f, 1.0f));
    const core::WallEntity* wallEntity = nullptr;
    for (const core::WallEntity* entity : site.currentStoreyNode()->wallEntities())
        if (entity->wall() == wall)
            wallEntity = entity;
    ASSERT_NE(wallEntity, nullptr);
    V3 point(0.0f, 0.0f, 0.0f);
    const core::SubEntity* picked = manager.pickSubEntity(
        {scenetest::SceneManagerHarness::kWidth / 2, scenetest::SceneManagerHarness::kHeight / 2}, &point);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->entity(), wallEntity) << picked->name();
    EXPECT_NEAR(point.x, 2.0f, 0.05f);
    EXPECT_NEAR(point.z, 1.25f, 0.05f);
}
