// What the scene manager serves to the rest of the program: the scene's
// edition-mode source and lights update, the lights the entities take, the
// camera host's rendering states, the roof entry points, and a clean
// construction and destruction.
#include "SceneManagerFixture.h"

#include "LogCapture.h"

#include "Architecture/Storey.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Camera/CameraManagerHost.h"
#include "Core/Entities/Background.h"
#include "Core/Entities/Grid.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Lighting/DayTimeManager.h"
#include "Core/Lighting/LightManager.h"
#include "Engine3D/ArchitectureScene.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Light.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/ShadowMapPool.h"

#include <gtest/gtest.h>

#include <memory>

namespace sceneservicestest
{
using V3 = math::Vector3<float>;

const engine3D::ViewportRect kFrameRect{0, 0, scenetest::SceneManagerHarness::kWidth,
                                        scenetest::SceneManagerHarness::kHeight};

// Draws one frame of the scene on the recording table and counts the
// clears of the depth buffer alone (the plan's dimension lines over
// everything).
int depthOnlyClears(scenetest::SceneManagerHarness& harness)
{
    rendertest::RecordingGL& gl = harness.started.gl;
    gl.calls.clear();
    harness.sceneManager().architectureScene()->render(kFrameRect);
    int clears = 0;
    for (const std::string& args : gl.argsOf("glClear"))
        clears += args == "0x0100" ? 1 : 0;
    return clears;
}
} // namespace sceneservicestest

using SceneManagerServices = scenetest::SceneManagerTest;
using namespace sceneservicestest;

// The scene draws the plan's dimension lines over everything only while the
// application is in the plan.
TEST_F(SceneManagerServices, SceneFollowsTheApplicationsMode)
{
    harness().sceneManager().architectureScene()->setMSAASamples(0);
    const struct
    {
        core::EEditionModeState state;
        int clears;
    } cases[] = {{core::eEditionModeState3D, 0}, {core::eEditionModeState2D, 1}, {core::eEditionModeStatePrint3D, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.state));
        harness().application().setEditionModeState(c.state);
        EXPECT_EQ(depthOnlyClears(harness()), c.clears);
    }
}

// A resize of the main render target reaches the background once: its
// quad is rebuilt at the next frame, and a size that does not change asks
// for nothing.
TEST_F(SceneManagerServices, RenderTargetResizeReachesTheBackgroundOnce)
{
    core::Background& background = *harness().sceneManager().background();
    harness().frame();
    harness().frame();
    const uint32_t rebuilds = background.subEntityDirty.cachedValue();
    const struct
    {
        int width;
        int height;
        uint32_t rebuilt;
    } cases[] = {{640, 480, 1}, {640, 480, 0}, {1000, 800, 1}};
    uint32_t expected = rebuilds;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        harness().application().onSizeChanged(c.width, c.height);
        harness().frame();
        harness().frame();
        expected += c.rebuilt;
        EXPECT_EQ(background.subEntityDirty.cachedValue(), expected);
    }
}

// A frame with shadows lets the light manager lend the first map to the
// main light; without shadows nothing is lent.
TEST_F(SceneManagerServices, AFrameWithShadowsRunsTheLightManager)
{
    core::SceneManager& manager = harness().sceneManager();
    harness().createSite();
    harness().frameIn(core::eEditionModeState3D);
    manager.architectureScene()->setMSAASamples(0);
    engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
    engine3D::ShadowMap record;
    record.width = record.height = 16;
    record.framebuffer = 100;
    pool.getShadowMaps().push_back(record);
    pool.setShadowMapCount(1);
    engine3D::RenderEngine& engine = *engine3D::RenderEngine::instance();
    engine3D::Light& sun = *manager.mainLight();

    engine.setRenderFlags(engine.getRenderFlags() & ~core::LightManager::kRenderFlagShadows);
    depthOnlyClears(harness());
    EXPECT_EQ(sun.getShadowMap(), nullptr);

    engine.setRenderFlags(engine.getRenderFlags() | core::LightManager::kRenderFlagShadows);
    depthOnlyClears(harness());
    EXPECT_EQ(sun.getShadowMap(), &pool.getShadowMaps().front());

    sun.setShadowMap(nullptr);
    pool.getShadowMaps().clear();
    pool.setShadowMapCount(0);
    engine.setRenderFlags(engine.getRenderFlags() & ~core::LightManager::kRenderFlagShadows);
}

// The main light is always the day-time sun; the active sun follows the
// impostor switch. The entities reach both through the application.
TEST_F(SceneManagerServices, LightsFollowTheImpostorSwitch)
{
    core::SceneManager& manager = harness().sceneManager();
    engine3D::ArchitectureScene& scene = *manager.architectureScene();
    ASSERT_EQ(harness().application().sceneManager(), &manager);
    for (const bool impostor : {true, false, true})
    {
        SCOPED_TRACE(impostor);
        scene.setUseImpostorSun(impostor);
        EXPECT_EQ(manager.mainLight(), scene.getDayTimeSunLight());
        EXPECT_EQ(manager.mainLight()->getName(), "SunLight");
        EXPECT_EQ(harness().application().sceneManager()->mainLight(), scene.getDayTimeSunLight());
        engine3D::Light* active = impostor ? scene.getImpostorSunLight() : scene.getDayTimeSunLight();
        EXPECT_EQ(manager.sunLight(), active);
        EXPECT_EQ(harness().application().sceneManager()->sunLight(), active);
    }
}

// The camera manager's two lighting requests are the 3D and the print states.
TEST_F(SceneManagerServices, CameraHostAppliesTheRenderingStates)
{
    core::SceneManager& manager = harness().sceneManager();
    core::CameraManagerHost& host = *harness().application().cameraManagerHost();
    manager.apply2DRenderingState();
    host.restoreSceneLighting();
    EXPECT_FALSE(manager.architectureScene()->getUseImpostorSun());
    EXPECT_TRUE(manager.dayTimeManager()->isLightingEnabled());
    EXPECT_TRUE(manager.grid()->hasVisibleSubEntity());

    manager.apply2DRenderingState();
    host.hideGridAndRestoreLighting();
    EXPECT_FALSE(manager.architectureScene()->getUseImpostorSun());
    EXPECT_TRUE(manager.dayTimeManager()->isLightingEnabled());
    EXPECT_FALSE(manager.grid()->hasVisibleSubEntity());
}

// Over a storey without roofs both roof entry points leave the caller's lists
// as they were, whatever the flags; every site's model has a clipper, which
// keeps a room top whole.
TEST_F(SceneManagerServices, RoofEntryPointsAddNothingWithoutRoofs)
{
    core::SceneManager& manager = harness().sceneManager();
    core::ArchitectureSite& site = harness().createSite();
    const math::AABB3 box(V3(-5.0f, -5.0f, 0.0f), V3(5.0f, 5.0f, 3.0f));
    const math::ConvexVolume caller = {math::Plane(V3(0.0f, 0.0f, 1.0f), -1.0f)};
    for (int flags = 0; flags < 8; ++flags)
    {
        SCOPED_TRACE(flags);
        std::vector<math::ConvexVolume> cuts = {caller};
        std::vector<math::ConvexVolume> sides = {caller, caller};
        manager.computeRoofClipVolumes(box, flags & 1, flags & 2, [flags] { return (flags & 4) != 0; }, cuts, sides);
        manager.computeRoofClipVolumesForObjects(site.currentStoreyNode()->storey()->objects(), box, flags & 1,
                                                 flags & 2, [flags] { return (flags & 4) != 0; }, cuts, sides);
        EXPECT_EQ(cuts.size(), 1u);
        EXPECT_EQ(sides.size(), 2u);
    }

    testing_support::LogCapture log;
    const std::vector<V3> top = {V3(0.0f, 0.0f, 3.0f), V3(1.0f, 0.0f, 3.0f), V3(0.0f, 1.0f, 3.0f)};
    std::vector<V3> triangles = top;
    site.architecture()->clipRoofTriangles({}, box, triangles);
    EXPECT_EQ(triangles, top);
    EXPECT_EQ(log.count(eLogLevelError, "no roof clipper"), 0);
}

// Ten managers in a row on one application: each takes the application's
// slots and hangs the camera's node under its root, and leaves nothing
// behind (the sanitizers see a node deleted twice or leaked).
TEST_F(SceneManagerServices, ConstructedAndDestroyedTenTimes)
{
    apptest::StartedApplication started;
    core::Application& application = *started.application;
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        auto manager = std::make_unique<core::SceneManager>();
        EXPECT_EQ(core::SceneManager::instance(), manager.get());
        EXPECT_EQ(application.sceneManager(), manager.get());
        EXPECT_EQ(application.dayTimeManager(), manager->dayTimeManager());
        EXPECT_EQ(application.architectureScene(), manager->architectureScene());
        EXPECT_EQ(application.scenes().size(), 1u);
        const engine3D::SceneNode* cameraNode = manager->cameraManager()->currentCamera()->sceneNode.value();
        ASSERT_NE(cameraNode, nullptr);
        EXPECT_EQ(cameraNode->parent.value(), manager->rootNode());
        EXPECT_EQ(manager->architectureScene()->getCamera(), manager->cameraManager()->currentCamera());
        EXPECT_FLOAT_EQ(manager->cameraManager()->getOrthoZoom(), 20.0f);
        manager->architectureSiteManager()->createArchitectureSite();
        application.setEditionModeState(round % 2 ? core::eEditionModeState3D : core::eEditionModeState2D);
        application.update(0.016f);
        manager.reset();
        EXPECT_EQ(core::SceneManager::instance(), nullptr);
        EXPECT_EQ(core::CameraManager::instance(), nullptr);
        EXPECT_EQ(application.sceneManager(), nullptr);
        EXPECT_EQ(application.dayTimeManager(), nullptr);
        EXPECT_EQ(application.architectureScene(), nullptr);
        EXPECT_TRUE(application.scenes().empty());
    }
}
