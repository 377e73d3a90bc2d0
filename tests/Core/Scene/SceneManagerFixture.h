#pragma once

#include "ApplicationFixture.h"

#include "Core/Application/Application.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Entities/StoreyNode.h"
#include "PlanBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace scenetest
{
// The scene side as the program builds it: a started application in an
// empty temporary home (96 dots per inch, pixel ratio 1) whose engine set-up
// made the scene manager over a 1000 x 800 render target, on the recording
// GL table.
class SceneManagerHarness
{
public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 800;

    // beforeStart fills the empty home before the application starts.
    explicit SceneManagerHarness(const std::function<void(apptest::ApplicationEnvironment&)>& beforeStart = {})
        : started(HD_PROGRAM_PACKAGE, beforeStart)
    {
        started.environment.platform.pixelRatio = 1.0;
        started.buildEngine(kWidth, kHeight);
    }

    core::Application& application() { return *started.application; }
    apptest::ApplicationEnvironment& environment() { return started.environment; }
    // The application's scene manager; the set-up must have made one.
    core::SceneManager& sceneManager()
    {
        core::SceneManager* manager = core::SceneManager::instance();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    // Makes a new empty site current and returns it.
    core::ArchitectureSite& createSite() { return *sceneManager().architectureSiteManager()->createArchitectureSite(); }
    // One frame of the application.
    void frame(float dt = 0.016f) { application().update(dt); }
    // Puts the application in the mode and runs a frame.
    void frameIn(core::EEditionModeState state)
    {
        application().setEditionModeState(state);
        frame();
    }

    apptest::StartedApplication started;
};

// A wall of the current storey from (0, 0) to (4, 0), 2.5 m high and 0.2 m
// thick, drawn in a command group of the given name.
inline arch::Wall* drawWallAlongX(core::Application& application, core::ArchitectureSite& site, const char* group)
{
    application.beginCommandGroup(group, false);
    arch_test::PlanBuilder builder(*site.currentStoreyNode()->storey());
    arch_test::PlanBuilder::Line line;
    line.points = {{0.0f, 0.0f}, {4.0f, 0.0f}};
    builder.draw(line);
    application.endCommandGroup();
    const std::vector<arch::Wall*>& walls = site.currentStoreyNode()->storey()->walls();
    return walls.empty() ? nullptr : walls.front();
}

// The harness as a test fixture, built at its first use so that a test may
// start an application of its own instead.
class SceneManagerTest : public ::testing::Test
{
protected:
    SceneManagerHarness& harness()
    {
        if (!mHarness)
            mHarness = std::make_unique<SceneManagerHarness>();
        return *mHarness;
    }

private:
    std::unique_ptr<SceneManagerHarness> mHarness;
};
} // namespace scenetest
