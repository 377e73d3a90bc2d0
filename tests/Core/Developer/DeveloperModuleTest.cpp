// The developer tools' module: the catalogue dropped into the plan as one
// undoable step, the switches and whom they notify, the camera lock the
// application answers with, the thin walls thickened one step each, and the
// level dump that accepts only an existing level.

#include "FakeThumbnailManager.h"
#include "LogCapture.h"
#include "RoomEntityFixture.h"

#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManagerHost.h"
#include "Core/Developer/DeveloperModule.h"
#include "Core/Lighting/DayTimeManager.h"
#include "Core/Lighting/LightManager.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace developermoduletest
{
using Switch = core::DeveloperModule::Signals::Switch;

// The module's notifications, in order, while it is installed.
class RecordingSignals : public core::DeveloperModule::Signals
{
public:
    RecordingSignals() { core::DeveloperModule::setSignals(this); }
    ~RecordingSignals() override { core::DeveloperModule::setSignals(nullptr); }
    RecordingSignals(const RecordingSignals&) = delete;
    RecordingSignals& operator=(const RecordingSignals&) = delete;

    void switchChanged(Switch which, bool flag) override { switches.emplace_back(which, flag); }
    void capturingModeChanged(int32_t mode) override { modes.push_back(mode); }

    std::vector<std::pair<Switch, bool>> switches;
    std::vector<int32_t> modes;
};

// A computed value that reads the constraints switch.
class ConstraintsReader
{
public:
    explicit ConstraintsReader(const core::DeveloperModule& module) : mModule(module) {}
    bool valueBinding() { return mModule.deactivateObjectsConstraints(); }
    void emptySlot() {}

    const core::DeveloperModule& mModule;
    utilities::Property<bool, ConstraintsReader, &ConstraintsReader::valueBinding, &ConstraintsReader::emptySlot>
        value{this};
};

// The catalogue ids drop0, drop1, ... each with a small model.
std::vector<std::string> catalogueOf(roomtest::RoomScene& world, int count)
{
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i)
    {
        ids.push_back("drop" + std::to_string(i));
        world.scene.models.add(ids.back(), objecttest::modelMesh("body", {{"clay", objecttest::box(-0.2f, -0.2f, 0.0f,
                                                                                                    0.2f, 0.2f, 0.5f)}}));
    }
    return ids;
}

const arch::Object* objectOfType(arch::Storey& storey, const std::string& type)
{
    for (const arch::Object* object : storey.objects())
        if (object->typeName() == type)
            return object;
    return nullptr;
}
} // namespace developermoduletest

using developermoduletest::RecordingSignals;
using developermoduletest::Switch;

// The catalogue lands on a grid 4 m apart, rows first, from (-half, -half);
// the whole drop is one undo step, and an empty catalogue leaves no group open.
TEST(DeveloperModule, DropObjectsFillsAGridInOneUndoStep)
{
    struct Case
    {
        int count;
        const char* probe;
        math::Vector3<float> position;
    };
    const std::vector<Case> cases = {
        {10, "drop9", {8.0f, -4.0f, 0.0f}}, // the fourth row holds one object
        {10, "drop0", {-4.0f, -4.0f, 0.0f}},
        {10, "drop5", {0.0f, 4.0f, 0.0f}},
        {1, "drop0", {0.0f, 0.0f, 0.0f}},
        {0, nullptr, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " objects");
        roomtest::RoomScene world;
        const std::vector<std::string> ids = developermoduletest::catalogueOf(world, c.count);
        const int stepsBefore = world.undoSteps();

        testing_support::LogCapture log;
        EXPECT_EQ(core::DeveloperModule::dropObjects(ids), c.count);
        char last[32];
        std::snprintf(last, sizeof last, "%04d/%04d object droped.", c.count, c.count);
        EXPECT_EQ(log.count(eLogLevelDebug, last), 1);
        EXPECT_FALSE(world.application().commandGroupController().hasCommandGroup());
        ASSERT_EQ(world.storey().objects().size(), size_t(c.count));
        if (c.probe)
        {
            const arch::Object* probe = developermoduletest::objectOfType(world.storey(), c.probe);
            ASSERT_NE(probe, nullptr);
            const math::Vector3<float> at = probe->transform().position;
            EXPECT_NEAR(at.x, c.position.x, 1e-4f);
            EXPECT_NEAR(at.y, c.position.y, 1e-4f);
            EXPECT_NEAR(at.z, c.position.z, 1e-4f);
            // Attached to the ground: one constraint without element.
            ASSERT_EQ(probe->constraints2().size(), 1u);
            EXPECT_EQ(probe->constraints2().front().element, nullptr);
        }
        if (c.count == 0)
            continue;
        // No two objects closer than the spacing.
        const std::vector<arch::Object*>& objects = world.storey().objects();
        for (size_t i = 0; i < objects.size(); ++i)
            for (size_t j = i + 1; j < objects.size(); ++j)
            {
                const math::Vector3<float> d = objects[i]->transform().position - objects[j]->transform().position;
                EXPECT_GE(std::sqrt(d.x * d.x + d.y * d.y), 4.0f - 1e-4f);
            }
        EXPECT_EQ(world.undoSteps(), stepsBefore + 1);
        world.application().undo();
        EXPECT_TRUE(world.storey().objects().empty());
    }
}

// Without a current site nothing is created and no group is opened.
TEST(DeveloperModule, DropObjectsWithoutASiteDoesNothing)
{
    roomtest::RoomScene world;
    world.application().setArchitectureSiteManager(nullptr);
    const int stepsBefore = world.undoSteps();
    core::DeveloperModule module;
    module.dropAllObjects();
    EXPECT_EQ(core::DeveloperModule::dropObjects({"drop0"}), 0);
    EXPECT_EQ(world.undoSteps(), stepsBefore);
    EXPECT_FALSE(world.application().commandGroupController().hasCommandGroup());
    world.application().setArchitectureSiteManager(&world.sites);
}

// Every setter notifies with the value asked for, each time it is called,
// and the state lands where its owner keeps it.
TEST(DeveloperModule, SwitchesNotifyTheRequestedValueEachTime)
{
    rendertest::RecordingGL gl;
    gl.strings[0x1F02] = "2.1"; // GL_VERSION: depth textures, so shadows can be on
    engine3D::RenderDriver::detectExtensions();
    engine3D::RenderEngine engine;
    core::LightManager lights;
    core::DeveloperModule module;
    RecordingSignals signals;

    struct Case
    {
        Switch which;
        void (core::DeveloperModule::*set)(bool);
        bool (core::DeveloperModule::*get)() const;
    };
    const std::vector<Case> cases = {
        {Switch::CameraUnlocked, &core::DeveloperModule::setCameraUnlocked, &core::DeveloperModule::isCameraUnlocked},
        {Switch::DebugTouchZone, &core::DeveloperModule::setDebugTouchZone, &core::DeveloperModule::debugTouchZone},
        {Switch::DebugFocus, &core::DeveloperModule::setDebugFocus, &core::DeveloperModule::debugFocus},
        {Switch::DebugItem, &core::DeveloperModule::setDebugItem, &core::DeveloperModule::debugItem},
        {Switch::Shadow, &core::DeveloperModule::setShadow, &core::DeveloperModule::shadow},
        {Switch::NormalMaps, &core::DeveloperModule::setNormalMaps, &core::DeveloperModule::normalMaps},
        {Switch::PhongLighting, &core::DeveloperModule::setPhongLighting, &core::DeveloperModule::phongLighting},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.which));
        signals.switches.clear();
        EXPECT_FALSE((module.*c.get)());
        (module.*c.set)(true);
        (module.*c.set)(true);
        EXPECT_TRUE((module.*c.get)());
        (module.*c.set)(false);
        EXPECT_FALSE((module.*c.get)());
        EXPECT_EQ(signals.switches, (std::vector<std::pair<Switch, bool>>{
                                        {c.which, true}, {c.which, true}, {c.which, false}}));
    }
    // The render flags are bits 1, 2 and 8 of the engine's options, and
    // leave the other bits alone.
    engine.setRenderFlags(0x40);
    module.setShadow(true);
    module.setNormalMaps(true);
    module.setPhongLighting(true);
    EXPECT_EQ(engine.getRenderFlags(), 0x40 | 1 | 2 | 8);

    // Nothing to read without their owners; the notification still goes out.
    module.setShadow(false);
    signals.switches.clear();
    EXPECT_FALSE(module.lightScattering());
    EXPECT_FALSE(module.SSAO());
    EXPECT_EQ(module.capturingModeInMainView(), 0);
    module.setSSAO(true);
    EXPECT_EQ(signals.switches, (std::vector<std::pair<Switch, bool>>{{Switch::SSAO, true}}));
    EXPECT_EQ(module.drawCallsDivisor(), 0.0);
    module.setDrawCallsDivisor(2.5);
    EXPECT_EQ(module.drawCallsDivisor(), 0.0);
    EXPECT_EQ(module.nbDrawCalls(), 0);
    EXPECT_FALSE(module.isDeveloperModeActive());
}

// The day-time manager reports the effect's resulting state, then the
// module the requested value; without a module the manager reports nothing.
TEST(DeveloperModule, PostEffectsNotifyTheirStateThenTheRequest)
{
    rendertest::RecordingGL gl;
    entitytest::ApplicationWithSceneManager app;
    auto sun = std::make_unique<core::DayTimeManager>();
    app.application.setDayTimeManager(sun.get());
    RecordingSignals signals;
    sun->enableLightScattering(true);
    EXPECT_TRUE(signals.switches.empty());

    {
        core::DeveloperModule module;
        module.setLightScattering(false);
        module.setSSAO(true);
        EXPECT_EQ(signals.switches,
                  (std::vector<std::pair<Switch, bool>>{{Switch::LightScattering, false},
                                                        {Switch::LightScattering, false},
                                                        {Switch::SSAO, sun->isSSAOEnabled()},
                                                        {Switch::SSAO, true}}));
        EXPECT_EQ(module.SSAO(), sun->isSSAOEnabled());
        EXPECT_FALSE(module.lightScattering());
    }
    app.application.setDayTimeManager(nullptr);
}

// The application's camera host answers the module's lock, locked without one.
TEST(DeveloperModule, CameraHostAnswersTheModuleLock)
{
    entitytest::ApplicationWithSceneManager app;
    const core::CameraManagerHost* host = app.application.cameraManagerHost();
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->isCameraUnlocked());
    {
        core::DeveloperModule module;
        EXPECT_TRUE(core::DeveloperModule::exists());
        EXPECT_FALSE(host->isCameraUnlocked());
        module.setCameraUnlocked(true);
        EXPECT_TRUE(host->isCameraUnlocked());
    }
    EXPECT_FALSE(core::DeveloperModule::exists());
    EXPECT_FALSE(host->isCameraUnlocked());
}

// The capture mode is the thumbnail manager's.
TEST(DeveloperModule, CapturingModeGoesToTheThumbnailManager)
{
    entitytest::ApplicationWithSceneManager app;
    core_test::FakeThumbnailManager thumbnails;
    app.application.setThumbnailManager(&thumbnails);
    core::DeveloperModule module;
    RecordingSignals signals;
    module.setCapturingModeInMainView(2);
    EXPECT_EQ(thumbnails.capturingMode.get(), 2);
    EXPECT_EQ(module.capturingModeInMainView(), 2);
    EXPECT_EQ(signals.modes, std::vector<int32_t>{2});
    app.application.setThumbnailManager(nullptr);
}

// The constraints switch notifies nobody, but the values computed from it
// follow it.
TEST(DeveloperModule, ConstraintsSwitchMakesItsReadersDirty)
{
    core::DeveloperModule module;
    RecordingSignals signals;
    developermoduletest::ConstraintsReader reader(module);
    EXPECT_FALSE(reader.value.get());
    EXPECT_EQ(reader.value.state(), utilities::ePropertyStateClean);
    module.setDeactivateObjectsConstraints(true);
    EXPECT_EQ(reader.value.state(), utilities::ePropertyStateDirty);
    EXPECT_TRUE(reader.value.get());
    module.setReorderInBrowsers(true);
    EXPECT_TRUE(module.reorderInBrowsers());
    EXPECT_TRUE(signals.switches.empty());
}

// Only walls thinner than 9 cm are thickened, each in an undo step of its own.
TEST(DeveloperModule, ThickenWallsChangesOnlyTheThinOnes)
{
    roomtest::RoomScene world;
    arch_test::PlanBuilder builder(world.storey());
    std::vector<arch::Wall*> walls;
    for (const float thickness : {0.05f, 0.09f, 0.20f})
    {
        const float y = float(walls.size()) * 3.0f;
        const std::vector<arch::Wall*> before = world.storey().walls();
        world.application().beginCommandGroup("DeveloperModuleTest::wall", false);
        builder.draw({{{0.0f, y}, {4.0f, y}}, false, 2.5f, thickness, 0.0f});
        world.application().endCommandGroup();
        for (arch::Wall* wall : world.storey().walls())
            if (std::find(before.begin(), before.end(), wall) == before.end())
                walls.push_back(wall);
    }
    ASSERT_EQ(walls.size(), 3u);
    const int stepsBefore = world.undoSteps();

    EXPECT_EQ(core::DeveloperModule::thickenWalls(), 1);
    EXPECT_EQ(world.undoSteps(), stepsBefore + 1);
    const std::vector<arch::Wall*> after = world.storey().walls();
    ASSERT_EQ(after.size(), 3u);
    std::vector<float> thicknesses;
    for (const arch::Wall* wall : after)
        thicknesses.push_back(wall->getThickness());
    std::sort(thicknesses.begin(), thicknesses.end());
    EXPECT_NEAR(thicknesses[0], 0.09f, 1e-5f);
    EXPECT_NEAR(thicknesses[1], 0.09f, 1e-5f);
    EXPECT_NEAR(thicknesses[2], 0.20f, 1e-5f);

    world.application().undo();
    thicknesses.clear();
    for (const arch::Wall* wall : world.storey().walls())
        thicknesses.push_back(wall->getThickness());
    std::sort(thicknesses.begin(), thicknesses.end());
    EXPECT_NEAR(thicknesses[0], 0.05f, 1e-5f);
}

// The level dump asks for an index and dumps only for the index of an
// existing level; other answers and a cancelled question dump nothing.
TEST(DeveloperModule, LevelDumpAcceptsOnlyAnExistingLevel)
{
    roomtest::RoomScene world;
    world.drawRoom(0.0f, 4.0f);
    core::DeveloperModule module;
    struct Case
    {
        const char* answer;
        bool answered;
        bool dumps;
    };
    const std::vector<Case> cases = {
        {"0", true, true}, {"99", true, false}, {"-1", true, false}, {"abc", true, false},
        {"0abc", true, false}, {"", true, false}, {"99999999999999999999", true, false}, {"0", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.answer + (c.answered ? "\"" : "\" cancelled"));
        std::vector<std::string> questions;
        core::DeveloperModule::setTextQuery(
            [&c, &questions](const std::string& title, const std::string& label, std::string& answer) {
                questions.push_back(title + "|" + label);
                answer = c.answer;
                return c.answered;
            });
        testing_support::LogCapture log;
        module.dumpGeogebraAtStoreyIndex();
        EXPECT_EQ(questions,
                  std::vector<std::string>{"Dump nodes and nodelists|Plese enter the index of the storey :"});
        EXPECT_EQ(log.count(eLogLevelDump, "") > 0, c.dumps);
        EXPECT_EQ(log.count(eLogLevelError, ""), 0);
    }
    core::DeveloperModule::setTextQuery(nullptr);
    // No question at all without a site.
    world.application().setArchitectureSiteManager(nullptr);
    bool asked = false;
    core::DeveloperModule::setTextQuery([&asked](const std::string&, const std::string&, std::string&) {
        asked = true;
        return true;
    });
    module.dumpGeogebraAtStoreyIndex();
    EXPECT_FALSE(asked);
    core::DeveloperModule::setTextQuery(nullptr);
    world.application().setArchitectureSiteManager(&world.sites);
}

// The crash report can be exercised on demand: the module raises SIGSEGV.
TEST(DeveloperModule, GoToSegfaultRaisesTheSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto crash = [] {
        struct sigaction action = {};
        action.sa_handler = [](int) { _exit(42); };
        sigaction(SIGSEGV, &action, nullptr);
        core::DeveloperModule module;
        module.goToSegfault();
    };
    EXPECT_EXIT(crash(), testing::ExitedWithCode(42), "");
}
