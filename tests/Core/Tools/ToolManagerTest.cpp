// The tool manager's two machines as the application drives them, the
// entities it hands to its tools on a storey switch, and the selection tool
// it gives to the application, the settings and the camera.
#include "EngineHarness.h"
#include "Scene/SelectionSceneFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/ApplicationListener.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Settings/Settings.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Lighting/LightManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/CommentTracer.h"
#include "Core/Tools/InactiveTool.h"
#include "Core/Tools/PipetteTool.h"
#include "Core/Tools/RoomTracer.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "Core/Tools/WallTracer.h"
#include "Core/Tools/WireTracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace toolmanagertest
{
using Journal = std::vector<std::string>;

std::string entityName(const core::ElementEntity* entity)
{
    return std::to_string(reinterpret_cast<uintptr_t>(entity));
}

// A tool of the given state that writes its finish and the entities it is
// handed into the shared journal.
class RecordingTool : public core::Tool
{
public:
    RecordingTool(int state, Journal& journal) : mState(state), mJournal(journal) {}
    void finish() override { mJournal.push_back("finish" + std::to_string(mState)); }
    void entityAdded(core::ElementEntity* entity) override
    {
        mJournal.push_back("added" + std::to_string(mState) + ":" + entityName(entity));
    }
    void entityRemoved(core::ElementEntity* entity) override
    {
        mJournal.push_back("removed" + std::to_string(mState) + ":" + entityName(entity));
    }

private:
    int mState;
    Journal& mJournal;
};

// The real selection tool, journaling the same way.
class RecordingSelectionTool : public core::SelectionTool
{
public:
    explicit RecordingSelectionTool(Journal& journal) : mJournal(journal) {}
    void finish() override
    {
        mJournal.push_back("finish1");
        core::SelectionTool::finish();
    }
    void entityAdded(core::ElementEntity* entity) override { mJournal.push_back("added1:" + entityName(entity)); }
    void entityRemoved(core::ElementEntity* entity) override
    {
        mJournal.push_back("removed1:" + entityName(entity));
        core::SelectionTool::entityRemoved(entity);
    }

private:
    Journal& mJournal;
};

// What the application tells its listeners about tools and browsers.
class ToolChangeListener : public core::ApplicationListener
{
public:
    void onSelectedToolChanged(core::Application*, int tool) override { changes.push_back("tool" + std::to_string(tool)); }
    void onSelectedBrowserChanged(core::Application*, int state) override
    {
        changes.push_back("browser" + std::to_string(state));
    }
    Journal changes;
};

// A started application (which has a tool manager of its own) and a second
// manager over recording tools, the instance while it lives.
class ToolScene
{
public:
    ToolScene()
    {
        application().addListener(&listener);
        manager = std::make_unique<core::ToolManager>([this] {
            core::ToolManager::Tools tools;
            for (int state = 0; state < core::ToolManager::kToolCount; ++state)
                tools[size_t(state)] = std::make_unique<RecordingTool>(state, journal);
            tools[1] = std::make_unique<RecordingSelectionTool>(journal);
            return tools;
        });
    }
    ~ToolScene()
    {
        manager.reset();
        application().removeListener(&listener);
    }

    core::Application& application() { return scene.application(); }
    // Brings the manager to the state without recording how.
    void reach(int state)
    {
        manager->setToolState(state);
        journal.clear();
        listener.changes.clear();
    }

    selectiontest::SelectionScene scene;
    Journal journal;
    ToolChangeListener listener;
    std::unique_ptr<core::ToolManager> manager;
};

std::string joined(const Journal& journal)
{
    std::string text;
    for (const std::string& entry : journal)
        text += (text.empty() ? "" : " ") + entry;
    return text;
}
} // namespace toolmanagertest

using namespace toolmanagertest;

// Requests of the 2D tool from a starting state: the state reached, what the
// application is told and which tools are finished.
TEST(ToolManager, ToolRequests)
{
    const struct
    {
        const char* name;
        int from;
        std::vector<int> requests;
        int state;
        const char* changes;
        const char* finishes;
    } cases[] = {
        {"a tracer requested twice returns to selection", 1, {4, 4}, 1, "tool4 tool1", "finish1 finish4"},
        {"the selection tool again changes nothing", 1, {1}, 1, "", "finish1"},
        {"from inactive, the drawing tools stay out of reach", 0, {2, 3, 4, 5, 6, 7}, 0, "",
         "finish0 finish0 finish0 finish0 finish0 finish0"},
        {"from inactive, inactive again selects", 0, {0}, 1, "tool1", "finish0"},
        {"from inactive, selection", 0, {1}, 1, "tool1", "finish0"},
        {"between tracers", 4, {6, 2}, 2, "tool6 tool2", "finish4 finish6"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ToolScene tools;
        EXPECT_EQ(core::ToolManager::instance(), tools.manager.get());
        tools.reach(c.from);
        ASSERT_EQ(tools.manager->toolState(), c.from);
        for (int request : c.requests)
            tools.manager->setToolState(request);
        EXPECT_EQ(tools.manager->toolState(), c.state);
        EXPECT_EQ(joined(tools.listener.changes), c.changes);
        EXPECT_EQ(joined(tools.journal), c.finishes);
    }
}

// Requests of the browser, with the tool they leave current.
TEST(ToolManager, BrowserRequests)
{
    const struct
    {
        const char* name;
        int tool;
        std::vector<int> requests;
        int browser;
        int state;
        const char* changes;
    } cases[] = {
        {"the open browser requested again closes", 1, {3, 3}, 0, 1, "browser3 browser0"},
        {"no browser requested while none is open", 1, {0}, 0, 1, ""},
        {"a browser over a tracer: the tool first", 4, {1}, 1, 1, "tool1 browser1"},
        {"from one browser to another", 1, {1, 4}, 4, 1, "browser1 browser4"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ToolScene tools;
        tools.reach(c.tool);
        for (int request : c.requests)
            tools.manager->setToolState3D(request);
        EXPECT_EQ(tools.manager->toolState3D(), c.browser);
        EXPECT_EQ(tools.manager->toolState(), c.state);
        EXPECT_EQ(joined(tools.listener.changes), c.changes);
    }
}

// Resetting the browser clears the selection whether or not a browser was
// open.
TEST(ToolManager, ResetClearsTheSelection)
{
    for (int browser : {0, 2})
    {
        SCOPED_TRACE(browser);
        ToolScene tools;
        tools.manager->setToolState3D(browser);
        tools.listener.changes.clear();
        core::SelectionModel& model = tools.manager->selectionTool()->selectionModel();
        model.setSelections({selectiontest::SelectionScene::elementSelection(tools.scene.room)});
        tools.manager->resetToolState3D();
        EXPECT_TRUE(model.selections().empty());
        EXPECT_EQ(tools.manager->toolState3D(), 0);
        EXPECT_EQ(joined(tools.listener.changes), browser ? "browser0" : "");
    }
}

// A storey switch hands every entity of the old node as removed, then every
// entity of the new one as added, to all eight tools in state order.
TEST(ToolManager, StoreySwitchReachesAllTools)
{
    ToolScene tools;
    core::ArchitectureSite& site = tools.scene.site();
    core::StoreyNode* first = site.currentStoreyNode();
    site.addListener(tools.manager.get());
    tools.manager->setStoreyNode(first);
    site.architecture()->createStorey();
    core::StoreyNode* second = site.currentStoreyNode();
    ASSERT_NE(second, first);
    tools.scene.drawLine({{0.0f, 0.0f}, {3.0f, 0.0f}}, false);
    ASSERT_FALSE(second->entities().empty());
    const std::vector<core::ElementEntity*> old = second->entities();
    const std::vector<core::ElementEntity*> fresh = first->entities();
    tools.journal.clear();

    site.setCurrentStoreyNode(first);
    Journal expected;
    for (const char* what : {"removed", "added"})
        for (core::ElementEntity* entity : std::string(what) == "removed" ? old : fresh)
            for (int state = 0; state < core::ToolManager::kToolCount; ++state)
                expected.push_back(what + std::to_string(state) + ":" + entityName(entity));
    EXPECT_EQ(tools.journal, expected);
    site.removeListener(tools.manager.get());
}

// The application's own selection tool is what the settings' multi-selection
// pair and the camera's host reach.
TEST(ToolManager, ApplicationSelectionToolIsReached)
{
    selectiontest::SelectionScene scene;
    core::Application& application = scene.application();
    core::ToolManager* manager = core::ToolManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(application.toolManager(), manager);
    core::SelectionTool* tool = manager->selectionTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(application.selectionTool(), tool);
    core::SelectionModel& model = tool->selectionModel();
    EXPECT_EQ(application.selectionModel(), &model);
    const core::SelectionModel::Selections one = {selectiontest::SelectionScene::elementSelection(scene.room)};

    model.setSelections(one);
    application.settings()->setMultiSelection(true);
    EXPECT_TRUE(tool->isMultiSelectionActive());
    EXPECT_TRUE(application.settings()->getMultiSelection());
    EXPECT_TRUE(model.selections().empty()) << "a change of the setting clears the selection";
    application.settings()->setMultiSelection(false);
    EXPECT_FALSE(application.settings()->getMultiSelection());

    // Walking into the 3D view enters the visitor mode, which clears the
    // selection through the camera's host.
    model.setSelections(one);
    core::CameraManager* camera = core::CameraManager::instance();
    ASSERT_NE(camera, nullptr);
    camera->cameraState.set(core::CameraState3D);
    camera->setPerspectiveCameraState(core::FPSCamera);
    EXPECT_TRUE(model.selections().empty());
}

// In a started application the tool manager follows the current storey node
// of the site, and of a site made later: an entity leaving the storey
// reaches the current tool, which lets go of it.
TEST(ToolManager, EntitiesLeavingTheSiteReachTheCurrentTool)
{
    enginetest::EngineHarness engine;
    core::ToolManager& manager = engine.toolManager();
    core::SelectionTool& tool = engine.selectionTool();
    ASSERT_EQ(manager.currentTool(), &tool);
    for (const char* site : {"the first site", "a site made later"})
    {
        SCOPED_TRACE(site);
        if (std::string(site) != "the first site")
        {
            engine.scene.createSite();
            engine.frame();
        }
        EXPECT_EQ(manager.storeyNode(), engine.site().currentStoreyNode());

        engine.application().beginCommandGroup("object", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "held";
        snapshot.localBox = math::AABB3(math::Vector3<float>(-0.5f), math::Vector3<float>(0.5f));
        arch::Object* object = engine.storey().createObject(snapshot);
        engine.application().endCommandGroup();
        engine.frame();
        auto* entity = object ? static_cast<core::ElementEntity*>(object->getEntity()) : nullptr;
        ASSERT_NE(entity, nullptr);
        tool.pressedSubEntity.set(entity->createSubEntity("held"));
        ASSERT_EQ(tool.pressedEntity(), entity);
        // The lights follow the same storey's objects.
        const core::LightManager* lights = core::LightManager::instance();
        ASSERT_NE(lights, nullptr);
        const auto lit = [lights, entity] {
            const std::vector<core::ObjectEntity*>& objects = lights->objectEntities();
            return std::find(objects.begin(), objects.end(), entity) != objects.end();
        };
        EXPECT_TRUE(lit());

        engine.application().beginCommandGroup("gone", false);
        engine.storey().destroyObject(object);
        engine.application().endCommandGroup();
        engine.frame();
        EXPECT_EQ(tool.pressedEntity(), nullptr);
        EXPECT_FALSE(lit());
    }
}

// The application's engine set-up builds the eight tools in state order and
// starts on the selection tool.
TEST(ToolManager, ApplicationBuildsTheEightToolsInStateOrder)
{
    selectiontest::SelectionScene scene;
    core::ToolManager* manager = core::ToolManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(dynamic_cast<core::InactiveTool*>(manager->tool(0)), nullptr);
    EXPECT_NE(dynamic_cast<core::SelectionTool*>(manager->tool(1)), nullptr);
    const auto* terrains = dynamic_cast<core::RoomTracer*>(manager->tool(2));
    ASSERT_NE(terrains, nullptr);
    EXPECT_TRUE(terrains->isTerrainTracer());
    const auto* rooms = dynamic_cast<core::RoomTracer*>(manager->tool(3));
    ASSERT_NE(rooms, nullptr);
    EXPECT_FALSE(rooms->isTerrainTracer());
    EXPECT_NE(dynamic_cast<core::WallTracer*>(manager->tool(4)), nullptr);
    EXPECT_NE(dynamic_cast<core::WireTracer*>(manager->tool(5)), nullptr);
    EXPECT_NE(dynamic_cast<core::CommentTracer*>(manager->tool(6)), nullptr);
    EXPECT_NE(dynamic_cast<core::PipetteTool*>(manager->tool(7)), nullptr);
    EXPECT_EQ(manager->pipetteTool(), manager->tool(7));
    EXPECT_EQ(manager->toolState(), 1);
    EXPECT_EQ(manager->toolState3D(), 0);
}
