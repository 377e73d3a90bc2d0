// The rendering state of each edition mode, what a frame does outside the
// plan and not in it, the manager without a scene, and the constraint
// surfaces' notifications.
#include "SceneManagerFixture.h"

#include "PlanBuilder.h"

#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/core.pb.h"
#include "Core/Entities/Grid.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Lighting/DayTimeManager.h"
#include "Engine3D/ArchitectureScene.h"
#include "Engine3D/DayTimeSimulation.h"
#include "Engine3D/Light.h"
#include "Engine3D/SkyDome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace scenemodestest
{
using V3 = math::Vector3<float>;

// What the rendering state of a mode shows.
struct RenderingState
{
    bool impostor;
    bool shadows;
    bool sky;
    bool lighting;
    bool gridShown;
};

RenderingState renderingStateOf(core::SceneManager& manager)
{
    const engine3D::ArchitectureScene& scene = *manager.architectureScene();
    const auto* sky = dynamic_cast<const engine3D::SkyDome*>(manager.dayTimeManager()->getSkyDome());
    EXPECT_NE(sky, nullptr);
    return {scene.getUseImpostorSun(), manager.sunLight()->getCastShadows(), sky && sky->isVisible(),
            manager.dayTimeManager()->isLightingEnabled(), manager.grid()->hasVisibleSubEntity()};
}

// Reads a constraint-surface question in a binding and counts how often the
// binding ran.
class SurfaceWatcher
{
public:
    SurfaceWatcher(const core::ISceneManager& manager, const arch::Element* element)
        : mManager(manager), mElement(element)
    {
    }
    bool shownBinding()
    {
        ++evaluations;
        return mManager.hasConstraintSurfaceOf(mElement);
    }
    void emptySlot() {}

    int evaluations = 0;
    utilities::Property<bool, SurfaceWatcher, &SurfaceWatcher::shownBinding, &SurfaceWatcher::emptySlot> shown{this};

private:
    const core::ISceneManager& mManager;
    const arch::Element* mElement;
};

// A wall of the current storey from (0, 0) to (4, 0), drawn in a command group.
arch::Wall* drawWall(core::Application& application, core::ArchitectureSite& site)
{
    return scenetest::drawWallAlongX(application, site, "SceneManagerModes::drawWall");
}

// Runs frames until the real clock has moved on by at least the time.
void framesFor(scenetest::SceneManagerHarness& harness, std::chrono::milliseconds time)
{
    const auto start = std::chrono::steady_clock::now();
    do
    {
        harness.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() - start < time);
}
} // namespace scenemodestest

using SceneManagerModes = scenetest::SceneManagerTest;
using namespace scenemodestest;

// Each mode's reaction, taken from the application's mode by the
// manager's mode property: the plan lights with the impostor sun and its
// ambient colour, without shadows, sky or lighting; the 3D view and the
// passages between plan and 3D use the casting day-time sun with sky and
// lighting; the print preview and the passages into and out of it hide the
// grid as well.
TEST_F(SceneManagerModes, EditionModeTable)
{
    core::SceneManager& manager = harness().sceneManager();
    struct Case
    {
        core::EEditionModeState state;
        RenderingState expected;
    };
    const RenderingState plan{true, false, false, false, true};
    const RenderingState view{false, true, true, true, true};
    const RenderingState print{false, true, true, true, false};
    const Case cases[] = {
        {core::eEditionModeState2D, plan},
        {core::eEditionModeState3D, view},
        {core::eEditionModeStatePrint3D, print},
        {core::eEditionModeStateTransition2DTo3D, view},
        {core::eEditionModeStateTransition3DTo2D, view},
        {core::eEditionModeStateTransition2DToPrint3D, print},
        {core::eEditionModeStateTransition3DToPrint3D, print},
        {core::eEditionModeStateTransitionPrint3DTo2D, print},
        {core::eEditionModeState2D, plan},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.state));
        manager.grid()->setSubEntitiesVisible(true);
        harness().application().setEditionModeState(c.state);
        EXPECT_EQ(manager.editionModeState.get(), c.state);
        const RenderingState state = renderingStateOf(manager);
        EXPECT_EQ(state.impostor, c.expected.impostor);
        EXPECT_EQ(state.shadows, c.expected.shadows);
        EXPECT_EQ(state.sky, c.expected.sky);
        EXPECT_EQ(state.lighting, c.expected.lighting);
        EXPECT_EQ(state.gridShown, c.expected.gridShown);
        const engine3D::ArchitectureScene& scene = *manager.architectureScene();
        if (c.expected.impostor)
        {
            EXPECT_EQ(manager.sunLight(), scene.getImpostorSunLight());
            const V3 ambient = scene.getAmbientColor();
            EXPECT_FLOAT_EQ(ambient.x, 0.768235f);
            EXPECT_FLOAT_EQ(ambient.y, 0.805882f);
            EXPECT_FLOAT_EQ(ambient.z, 0.840392f);
            EXPECT_FLOAT_EQ(manager.sunLight()->mIntensity, 1.0f);
        }
        else
        {
            EXPECT_EQ(manager.sunLight(), scene.getDayTimeSunLight());
            EXPECT_EQ(scene.getImpostorSunLight()->sceneNode.value(), scene.getSunNode());
        }
    }
}

// Each change of the rendering state asks for a new picture: the view is
// drawn only when asked, and a mode reached while nothing else changes (the
// plan at the end of the passage of a project opened before its view
// shows) would otherwise keep the picture drawn in the state before, lit by
// the day's sun instead of the plan's.
TEST_F(SceneManagerModes, EachRenderingStateAsksForANewPicture)
{
    struct RepaintCounter : core::ApplicationListener
    {
        void onRepaintRequested(int) override { ++repaints; }
        int repaints = 0;
    } counter;
    core::Application& application = harness().application();
    core::SceneManager& manager = harness().sceneManager();
    harness().frame();
    application.addListener(&counter);
    for (const core::EEditionModeState state :
         {core::eEditionModeStateTransition3DTo2D, core::eEditionModeState2D, core::eEditionModeState3D,
          core::eEditionModeStatePrint3D, core::eEditionModeState2D})
    {
        SCOPED_TRACE(int(state));
        const int before = counter.repaints;
        application.setEditionModeState(state);
        EXPECT_EQ(manager.editionModeState.get(), state);
        EXPECT_GT(counter.repaints, before);
    }
    const int settled = counter.repaints;
    EXPECT_EQ(manager.editionModeState.get(), core::eEditionModeState2D);
    EXPECT_EQ(counter.repaints, settled) << "no change, no new picture";
    application.removeListener(&counter);
}

// In the plan a frame neither advances the sun's time nor fits the shadow
// box; in 3D it does both, and an empty storey puts the scene centre at the
// origin. A wall then fits the box and the centre around it.
TEST_F(SceneManagerModes, OnlyFramesOutsideThePlanMoveTheSunAndItsBox)
{
    core::SceneManager& manager = harness().sceneManager();
    harness().createSite();
    engine3D::DayTimeSimulation& simulation = *manager.dayTimeManager()->simulation();
    engine3D::Light& sun = *manager.mainLight();
    manager.dayTimeManager()->setTimeSimulationSpeed(4);
    manager.dayTimeManager()->setTimeSimulationRunning(true);
    const math::AABB3 marker(V3(1.0f, 1.0f, 1.0f), V3(2.0f, 2.0f, 2.0f));
    sun.mLitBox = marker;
    manager.dayTimeManager()->setSceneCenter(V3(5.0f, 5.0f, 5.0f));

    harness().application().setEditionModeState(core::eEditionModeState2D);
    const float planTime = simulation.mTimeOfDay.get();
    framesFor(harness(), std::chrono::milliseconds(30));
    EXPECT_EQ(simulation.mTimeOfDay.get(), planTime);
    EXPECT_EQ(sun.mLitBox, marker);
    EXPECT_EQ(simulation.mSceneCenter, V3(5.0f, 5.0f, 5.0f));

    harness().application().setEditionModeState(core::eEditionModeState3D);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (simulation.mTimeOfDay.get() == planTime && std::chrono::steady_clock::now() < deadline)
        framesFor(harness(), std::chrono::milliseconds(2));
    EXPECT_NE(simulation.mTimeOfDay.get(), planTime);
    EXPECT_TRUE(sun.mLitBox.isEmpty());
    EXPECT_EQ(simulation.mSceneCenter, V3(0.0f, 0.0f, 0.0f));

    const arch::Wall* wall = drawWall(harness().application(), *manager.architectureSiteManager()->architectureSite());
    ASSERT_NE(wall, nullptr);
    ASSERT_TRUE(wall->isVisible());
    harness().frame();
    EXPECT_EQ(sun.mLitBox, wall->aabb());
    EXPECT_EQ(simulation.mSceneCenter, wall->aabb().center());
}

// Without a scene every mode and frame runs: the lights are null and the
// sky and lighting still follow the mode.
TEST_F(SceneManagerModes, WithoutASceneNothingCrashes)
{
    apptest::StartedApplication started;
    core::Application& application = *started.application;
    core::SceneManager manager(false);
    EXPECT_EQ(manager.architectureScene(), nullptr);
    EXPECT_EQ(manager.mainLight(), nullptr);
    EXPECT_EQ(manager.sunLight(), nullptr);
    EXPECT_EQ(manager.rootNode(), nullptr);
    EXPECT_EQ(application.sceneManager(), &manager);
    manager.architectureSiteManager()->createArchitectureSite();
    for (int state = 0; state <= 7; ++state)
    {
        application.setEditionModeState(core::EEditionModeState(state));
        application.update(0.016f);
        EXPECT_EQ(manager.dayTimeManager()->isLightingEnabled(), state != 0) << state;
    }
    manager.applyPrint3DRenderingState();
    manager.apply2DRenderingState();
    EXPECT_FALSE(manager.dayTimeManager()->isLightingEnabled());
    proto::core::SceneManager saved;
    manager.saveProject(&saved);
    EXPECT_TRUE(manager.loadProject(saved));
    std::vector<math::ConvexVolume> cuts;
    std::vector<math::ConvexVolume> sides;
    manager.computeRoofClipVolumes(math::AABB3(V3(-1.0f, -1.0f, 0.0f), V3(1.0f, 1.0f, 3.0f)), false, false,
                                   [] { return false; }, cuts, sides);
    EXPECT_TRUE(cuts.empty());
}

// Setting the same list again tells no reader; another list tells them once
// and answers for its elements.
TEST_F(SceneManagerModes, ConstraintSurfacesNotifyOnlyChanges)
{
    core::SceneManager& manager = harness().sceneManager();
    core::ArchitectureSite& site = harness().createSite();
    arch::Wall* wall = drawWall(harness().application(), site);
    ASSERT_NE(wall, nullptr);
    // Asked as the entities ask, through the application's slot.
    SurfaceWatcher watcher(*harness().application().sceneManager(), wall);
    EXPECT_FALSE(watcher.shown.get());
    EXPECT_EQ(watcher.evaluations, 1);

    arch::ConstraintSurface side;
    side.element = wall;
    side.id = "side";
    manager.setConstraintSurfaces({side});
    EXPECT_TRUE(watcher.shown.get());
    EXPECT_EQ(watcher.evaluations, 2);
    manager.setConstraintSurfaces({side});
    EXPECT_TRUE(watcher.shown.get());
    EXPECT_EQ(watcher.evaluations, 2);

    arch::ConstraintSurface ground;
    ground.id = "ground";
    manager.setConstraintSurfaces({ground});
    EXPECT_FALSE(watcher.shown.get());
    EXPECT_EQ(watcher.evaluations, 3);
    manager.setConstraintSurfaces({});
    EXPECT_FALSE(watcher.shown.get());
    EXPECT_EQ(watcher.evaluations, 4);
    EXPECT_TRUE(manager.constraintSurfaces().empty());
}
