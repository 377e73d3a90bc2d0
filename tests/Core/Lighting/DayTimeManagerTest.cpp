// The sun's owner: its state after construction, what it saves and loads, its
// speed levels and season control, and the frame step on a fake clock.

#include "EntityTestSupport.h"
#include "PlatformTestSupport.h"
#include "RecordingGL.h"

#include "Core/Application/Application.h"
#include "Core/Application/ApplicationListener.h"
#include "Core/Lighting/DayTimeManager.h"
#include "Core/Settings/Settings.h"
#include "Core/core.pb.h"
#include "Engine3D/ArchitectureScene.h"
#include "Engine3D/DayTimeSimulation.h"
#include "Engine3D/OffscreenBuffers.h"
#include "Engine3D/PostEffectCELShading.h"
#include "Engine3D/PostEffectLightScattering.h"
#include "Engine3D/PostEffectSAO.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/ShadowMapPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace daytimetest
{
core::SettingsServices quietSettings()
{
    core::SettingsServices services;
    services.isApplicationInitialized = [] { return false; };
    services.isCELShadingAvailable = [](int) { return true; };
    return services;
}

} // namespace daytimetest


namespace daytimetest
{
// What the application tells its listeners about the sun.
class SunListener : public core::ApplicationListener
{
public:
    void onRepaintRequested(int) override { ++repaints; }
    void onCompassPlanOrientationChanged(core::Application*, float degrees) override { compass.push_back(degrees); }
    void onDayTimeChanged(core::Application*, float seconds) override { dayTimes.push_back(seconds); }

    int repaints = 0;
    std::vector<float> compass;
    std::vector<float> dayTimes;
};

// A manager on the recording GL table, installed on an application whose
// listener records what it hears, with settings of its own and a clock the
// test advances by hand.
class DayTimeApplicationFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        app.application.addListener(&listener);
        manager = std::make_unique<core::DayTimeManager>([this] { return nowNs; });
        app.application.setDayTimeManager(manager.get());
        listener = SunListener();
    }
    void advanceMs(int64_t ms) { nowNs += ms * 1000000; }
    void TearDown() override
    {
        app.application.setDayTimeManager(nullptr);
        manager.reset();
        app.application.removeListener(&listener);
    }

    rendertest::RecordingGL gl;
    entitytest::ApplicationWithSceneManager app;
    core::Settings settings{quietSettings()};
    SunListener listener;
    int64_t nowNs = 0;
    std::unique_ptr<core::DayTimeManager> manager;
};
} // namespace daytimetest


using DayTimeManager = daytimetest::DayTimeApplicationFixture;

TEST_F(DayTimeManager, ConstructionGivesPausedNoonOfDay183AtLevel1)
{
    engine3D::DayTimeSimulation* simulation = manager->simulation();
    EXPECT_EQ(core::DayTimeManager::instance(), manager.get());
    EXPECT_TRUE(simulation->isPaused());
    EXPECT_FLOAT_EQ(simulation->mTimeOfDay.get(), 43200.0f);
    EXPECT_EQ(simulation->mDayOfYear.get(), 183);
    EXPECT_EQ(manager->getTimeSimulationSpeed(), 1);
    EXPECT_FLOAT_EQ(manager->getSpeed(), 240.0f);
    EXPECT_EQ(simulation->mSpeed, std::nextafter(240.0f, 1000.0f));
    EXPECT_FLOAT_EQ(simulation->mLatitude, 48.85197f);
    EXPECT_FLOAT_EQ(simulation->mLongitude, 2.425938f);
    EXPECT_FALSE(manager->isLightingEnabled());
    manager.reset();
    EXPECT_EQ(core::DayTimeManager::instance(), nullptr);
}

// Saved right after construction and read back by protoc, the outside reader.
TEST_F(DayTimeManager, SaveRightAfterConstruction)
{
    proto::core::DayTimeManager message;
    manager->save(message);
    ASSERT_TRUE(message.IsInitialized());
    EXPECT_FLOAT_EQ(message.year_time_factor(), 183.0f / 365.25f);

    testsupport::TemporaryFolder folder;
    const std::string binary = folder.path() + "/sun.bin";
    const std::string text = folder.path() + "/sun.txt";
    {
        std::ofstream out(binary, std::ios::binary);
        ASSERT_TRUE(message.SerializeToOstream(&out));
    }
    const std::string command = std::string("'") + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT +
                                "' --decode=proto.core.DayTimeManager Core/core.proto < '" + binary + "' > '" +
                                text + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(testsupport::readText(text), "plan_orientation: 0\n"
                                           "is_time_simulation_running: false\n"
                                           "time_simulation_speed: 1\n"
                                           "day_time_factor: 0.5\n"
                                           "year_time_factor: 0.50102669\n");
}

// What a saved message gives when loaded into a manager whose state differs
// from every default: absent fields fall back to paused, level 1, noon and
// day 183; a speed level outside 1..4 is kept and runs at 240; factors that
// are not finite read as 0.5.
TEST_F(DayTimeManager, LoadTable)
{
    struct Case
    {
        const char* name;
        std::function<void(proto::core::DayTimeManager&)> fill;
        bool running;
        int32_t level;
        float speed;
        float timeOfDay;
        int32_t day;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {"orientation only", [](proto::core::DayTimeManager&) {}, false, 1, 240.0f, 43200.0f, 183},
        {"all fields",
         [](proto::core::DayTimeManager& m) {
             m.set_is_time_simulation_running(true);
             m.set_time_simulation_speed(3);
             m.set_day_time_factor(0.25f);
             m.set_year_time_factor(0.1f);
         },
         true, 3, 2880.0f, 21600.0f, 37},
        {"level 7",
         [](proto::core::DayTimeManager& m) { m.set_time_simulation_speed(7); }, false, 7, 240.0f, 43200.0f, 183},
        {"non-finite factors",
         [nan, inf](proto::core::DayTimeManager& m) {
             m.set_day_time_factor(nan);
             m.set_year_time_factor(inf);
         },
         false, 1, 240.0f, 43200.0f, 183},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A state unlike every default, so that each field is seen to load.
        manager->setTimeSimulationRunning(true);
        manager->setTimeSimulationSpeed(4);
        manager->setDayTimeFactor(0.75f);
        manager->setYearTimeFactor(0.9f, false);
        manager->setLatitude(10.0f);
        manager->setLongitude(20.0f);

        proto::core::DayTimeManager message;
        message.set_plan_orientation(33.0f);
        c.fill(message);
        manager->load(message);

        engine3D::DayTimeSimulation* simulation = manager->simulation();
        EXPECT_FLOAT_EQ(manager->getPlanOrientation(), 33.0f);
        EXPECT_EQ(manager->isTimeSimulationRunning(), c.running);
        EXPECT_EQ(manager->getTimeSimulationSpeed(), c.level);
        EXPECT_FLOAT_EQ(manager->getSpeed(), c.speed);
        EXPECT_FLOAT_EQ(simulation->mTimeOfDay.get(), c.timeOfDay);
        EXPECT_TRUE(std::isfinite(simulation->mTimeOfDay.get()));
        EXPECT_EQ(simulation->mDayOfYear.get(), c.day);
        EXPECT_FLOAT_EQ(simulation->mLatitude, core::DayTimeManager::kDefaultLatitude);
        EXPECT_FLOAT_EQ(simulation->mLongitude, core::DayTimeManager::kDefaultLongitude);

        proto::core::DayTimeManager saved;
        manager->save(saved);
        EXPECT_EQ(saved.time_simulation_speed(), c.level);
    }
}

// Speeds by level; the two slowest give the simulation the next float above,
// and the wrapper hears every change of level, never a repeat.
TEST_F(DayTimeManager, SpeedLevels)
{
    std::vector<int32_t> told;
    core::DayTimeManager::setSpeedChangedCallback(
        [&told](core::DayTimeManager*, int32_t level) { told.push_back(level); });
    struct Case
    {
        int32_t level;
        float speed;
        float simulationSpeed;
    };
    for (const Case& c : {Case{2, 960.0f, 960.00006f}, Case{3, 2880.0f, 2880.0f}, Case{4, 5760.0f, 5760.0f},
                          Case{1, 240.0f, 240.00002f}, Case{0, 240.0f, 240.00002f}, Case{-3, 240.0f, 240.00002f}})
    {
        SCOPED_TRACE(c.level);
        manager->setTimeSimulationSpeed(c.level);
        EXPECT_EQ(manager->getTimeSimulationSpeed(), c.level);
        EXPECT_EQ(manager->getSpeed(), c.speed);
        EXPECT_EQ(manager->simulation()->mSpeed, c.simulationSpeed);
    }
    manager->setTimeSimulationSpeed(-3);
    core::DayTimeManager::setSpeedChangedCallback({});
    EXPECT_EQ(told, (std::vector<int32_t>{2, 3, 4, 1, 0, -3}));
    // Without a callback a change tells nobody and does not fail.
    manager->setTimeSimulationSpeed(2);
    EXPECT_EQ(manager->getTimeSimulationSpeed(), 2);
}

// The season control: 0.5 on day 183 differs from 183 / 365.25, so the day is
// worked out again (still 183); halves round up; factors are not clamped.
// Each change repaints the view (the sun stands elsewhere); the factor of
// the current day changes nothing.
TEST_F(DayTimeManager, YearTimeFactor)
{
    struct Case
    {
        float factor;
        int32_t day;
    };
    for (const Case& c : {Case{0.5f, 183}, Case{0.0f, 0}, Case{1.0f, 365}, Case{10.5f / 365.25f, 11},
                          Case{10.49f / 365.25f, 10}, Case{1.5f, 548}})
    {
        SCOPED_TRACE(c.factor);
        manager->setYearTimeFactor(c.factor, false);
        EXPECT_EQ(manager->simulation()->mDayOfYear.get(), c.day);
    }
    EXPECT_EQ(listener.repaints, 6);
    manager->setYearTimeFactor(float(manager->simulation()->mDayOfYear.get()) / core::DayTimeManager::kDaysPerYear,
                               false);
    EXPECT_EQ(listener.repaints, 6);
}

// Lighting on takes the effects from the settings, lighting off clears them;
// the shadow-map count follows max_shadows either way.
TEST_F(DayTimeManager, SetLightingEnabledFollowsSettings)
{
    engine3D::RenderEngine engine;
    engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
    const int32_t maxShadowMaps = pool.getMaxShadowMaps();
    pool.setMaxShadowMaps(8);
    settings.setLightScattering(true);
    settings.setSSAO(false);
    settings.setCELShading(1, false);
    settings.setMaxShadows(3);
    for (bool on : {true, false, true})
    {
        SCOPED_TRACE(on);
        manager->setLightingEnabled(on);
        EXPECT_EQ(manager->lightScattering()->mEnabled, on);
        EXPECT_FALSE(manager->sao()->mEnabled);
        EXPECT_EQ(manager->celShading()->mEnabled, on);
        EXPECT_EQ((engine.getRenderFlags() & 4) != 0, on);
        EXPECT_EQ(engine3D::ShadowMapPool::instance().getShadowMapCount(), 3);
        EXPECT_EQ(manager->isLightingEnabled(), on);
    }
    pool.setShadowMapCount(0);
    pool.setMaxShadowMaps(maxShadowMaps);
}

// Changes within a thousandth of a degree are dropped; a larger one turns
// the plan, repaints once and is reported once.
TEST_F(DayTimeManager, CompassPlanOrientation)
{
    app.application.setCompassPlanOrientation(0.0005f);
    EXPECT_EQ(manager->getPlanOrientation(), 0.0f);
    EXPECT_EQ(listener.repaints, 0);
    EXPECT_TRUE(listener.compass.empty());

    app.application.setCompassPlanOrientation(0.002f);
    EXPECT_FLOAT_EQ(manager->getPlanOrientation(), 0.002f);
    EXPECT_EQ(listener.repaints, 1);
    EXPECT_EQ(listener.compass, std::vector<float>{0.002f});

    // Without a day-time manager there is nothing to turn.
    app.application.setDayTimeManager(nullptr);
    app.application.setCompassPlanOrientation(90.0f);
    EXPECT_EQ(listener.compass.size(), 1u);
}

// The frame step repaints only while the sun runs, and every advance tells
// the application the new time once.
TEST_F(DayTimeManager, UpdateRepaintsAndReportsWhileRunning)
{
    advanceMs(1000);
    manager->update(0.0f);
    EXPECT_EQ(listener.repaints, 0);
    EXPECT_TRUE(listener.dayTimes.empty());

    manager->setTimeSimulationRunning(true);
    for (int frame = 1; frame <= 3; ++frame)
    {
        advanceMs(250);
        manager->update(0.0f);
        EXPECT_EQ(listener.repaints, frame);
        ASSERT_EQ(listener.dayTimes.size(), size_t(frame));
        EXPECT_NEAR(listener.dayTimes.back(), 43200.0f + frame * 0.25f * 240.0f, 0.01f);
    }

    manager->setTimeSimulationRunning(false);
    advanceMs(500);
    manager->update(0.0f);
    EXPECT_EQ(listener.repaints, 3);
    EXPECT_EQ(listener.dayTimes.size(), 3u);
    EXPECT_NEAR(manager->simulation()->mTimeOfDay.get(), 43380.0f, 0.01f);
}

// The CEL-shading setting changed in the 2D plan leaves the effect alone;
// switching lighting on for 3D applies it.
TEST_F(DayTimeManager, CELShadingChangedIn2DWaitsFor3D)
{
    engine3D::RenderEngine engine;
    app.application.setEditionModeState(core::eEditionModeState2D);
    manager->setLightingEnabled(false);
    settings.setCELShading(1, false);
    EXPECT_FALSE(manager->celShading()->mEnabled);
    EXPECT_EQ(engine.getRenderFlags() & 4, 0);

    app.application.setEditionModeState(core::eEditionModeState3D);
    manager->setLightingEnabled(true);
    EXPECT_TRUE(manager->celShading()->mEnabled);
    EXPECT_EQ(engine.getRenderFlags() & 4, 4);

    settings.setCELShading(0, false);
    EXPECT_FALSE(manager->celShading()->mEnabled);
    EXPECT_EQ(engine.getRenderFlags() & 4, 0);
}

// On the architecture scene: the simulation lights it, the scattering effect
// follows its sun, and the effects leave the scene with the manager, so the
// scene never runs an effect that no longer exists.
TEST_F(DayTimeManager, SceneGetsTheEffectsForTheManagersLifetime)
{
    auto scene = std::make_unique<engine3D::ArchitectureScene>();
    manager->setScene(scene.get());
    EXPECT_EQ(manager->simulation()->getScene(), scene.get());
    EXPECT_EQ(manager->lightScattering()->mLight, scene->getSunLight());
    manager->setScene(nullptr);
    EXPECT_EQ(manager->lightScattering()->mLight, nullptr);
    manager->setScene(scene.get());
    manager.reset();
    // Running the chain after the manager is gone reads no freed effect.
    scene->getBuffers().applyPostEffects(0);
}
