/*
 * Drives an application through opening, saving, suspending and leaving projects, and compares the
 * zip archives on disk, the edition mode and what the recording platform heard with what each case
 * expects. A ProjectEngine ties together the application, the project manager and the environment:
 * addProject() gives a project with an archive, makeCurrent() selects it, loadProject() reads its
 * scene, and frame() or settle() lets the effects run. The order matters, since a frame may itself
 * save a modified project, so archive bytes are taken before the step under test. The wall
 * dimension case uses its own fixture and runs its frames by hand.
 */
#include "FakeThumbnailManager.h"
#include "ProjectEngine.h"
#include "WallCotationEditFixture.h"

#include "Core/Application/IToolManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Localizer/Localizer.h"
#include "Engine3D/RenderDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace project_loading_test
{
namespace
{
using projecttest::entryBytes;
using projecttest::entryNames;
using projecttest::zipEntries;
using projectloading::ProjectEngine;

// Changes the version and keeps the rest of the message as it was saved. The partial calls of
// protobuf skip the check for required fields, so neither the parse nor the write refuses an
// incomplete scene.
std::string sceneWithVersion(const std::string& saved, uint32_t version)
{
    proto::core::SceneManager message;
    message.ParsePartialFromString(saved);
    message.set_protoversion(version);
    std::string bytes;
    message.SerializePartialToString(&bytes);
    return bytes;
}

// The saved scene with a plan entry on the first storey written before the
// plan's opacity existed: a field the schema now marks required is missing.
std::string sceneWithOlderPlan(const std::string& saved)
{
    proto::core::SceneManager message;
    message.ParsePartialFromString(saved);
    // Index 0 needs a saved scene with at least one site and, below, one storey; the repeated
    // fields are not grown here.
    proto::arch::Architecture* architecture =
        message.mutable_architecture_site_manager()->mutable_architecture_sites(0)->mutable_architecture();
    proto::arch::Plan* plan = architecture->mutable_storeys(0)->add_plans();
    // Calling the mutable accessors is enough to mark the two nested messages as present, though
    // nothing is set in them. The opacity is the field deliberately left out, which is why the
    // scene has to be written with the partial call.
    plan->mutable_super()->mutable_super();
    plan->mutable_echelle()->set_x(1.0f);
    plan->mutable_echelle()->set_y(1.0f);
    plan->set_imageratio(1.0f);
    std::string bytes;
    message.SerializePartialToString(&bytes);
    return bytes;
}

// Each row prepares the scene entry of a fresh archive, loads it and checks the result, the view
// after one frame and at rest, the analytics, the log and the popups.
TEST(ProjectLoading, LoadTable)
{
    HD_REQUIRE_ZIPINFO();
    enum class Scene
    {
        Saved,
        Missing,
        Garbage,
        Newer,
        OlderPlan
    };
    struct Case
    {
        const char* name;
        // Handed to addProject() as the mode stored with the project. The rows with "" and "xyz"
        // both expect the 3D view, so the plan opens for "2D" and other text falls back to 3D.
        const char* cameraMode;
        Scene scene;
        bool loads;
        // The view at rest, expected of refused loads too: the garbage and newer rows name "3D"
        // and must end in 3D although loadProject() returns false. The mode therefore has to be
        // applied without a usable scene.
        core::EEditionModeState view;
        // A view of another project on screen before: the camera passes from
        // it; without one the first frame shows the view at rest.
        bool viewShown = false;
    };
    const Case cases[] = {
        {"2D opens in the plan", "2D", Scene::Saved, true, core::eEditionModeState2D},
        {"3D opens in the 3D view", "3D", Scene::Saved, true, core::eEditionModeState3D},
        {"no mode opens in the 3D view", "", Scene::Saved, true, core::eEditionModeState3D},
        {"another text opens in the 3D view", "xyz", Scene::Saved, true, core::eEditionModeState3D},
        {"no scene entry", "2D", Scene::Missing, false, core::eEditionModeState2D},
        {"bytes that are no message", "3D", Scene::Garbage, false, core::eEditionModeState3D},
        {"a newer format", "3D", Scene::Newer, false, core::eEditionModeState3D},
        {"an older plan entry", "3D", Scene::OlderPlan, true, core::eEditionModeState3D},
        {"2D after a shown view passes into the plan", "2D", Scene::Saved, true, core::eEditionModeState2D, true},
        {"3D after a shown view passes into the 3D view", "3D", Scene::Saved, true, core::eEditionModeState3D, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProjectEngine engine;
        core::Project& project = engine.addProject("house", c.cameraMode);
        const std::string path = project.getFilePath();
        const std::string saved = entryBytes(path, core::Project::kSceneEntry);
        ASSERT_FALSE(saved.empty());
        // Stays empty for Saved and Missing. Saved then leaves the archive untouched, while
        // Missing takes the branch that removes the entry. The assertion above matters here, since
        // an empty scene passed through would look like "nothing to replace".
        std::string replaced;
        if (c.scene == Scene::Garbage)
            replaced = std::string("\xff\xff\xff\xff");
        else if (c.scene == Scene::Newer)
            replaced = sceneWithVersion(saved, 10);
        else if (c.scene == Scene::OlderPlan)
            replaced = sceneWithOlderPlan(saved);
        if (c.scene == Scene::Missing)
        {
            ASSERT_TRUE(platform::FileHelper::removeFileFromArchive(path, core::Project::kSceneEntry));
        }
        else if (!replaced.empty())
        {
            ASSERT_TRUE(
                platform::FileHelper::addStringToArchive(path, core::Project::kSceneEntry, replaced, true, true));
        }
        engine.makeCurrent(&project);
        apptest::ApplicationPlatform& platform = engine.environment().platform;
        // Drops what the set-up may have recorded, so that the exact counts and popup lists below
        // belong to this load alone.
        platform.popups.clear();
        platform.analytics.clear();

        EXPECT_EQ(c.loads, engine.app().loadProject(&project, c.viewShown));
        engine.engine.frame();
        // The transition is chosen by its target only: a row that ends in 2D with a view shown
        // expects Transition3DTo2D after one frame and 2D once settled. Without a shown view the
        // first frame already has the resting mode.
        const core::EEditionModeState passing = c.view == core::eEditionModeState2D
                                                    ? core::eEditionModeStateTransition3DTo2D
                                                    : core::eEditionModeStateTransition2DTo3D;
        EXPECT_EQ(c.viewShown ? passing : c.view, engine.app().getEditionModeState()) << "after the first frame";
        EXPECT_EQ(c.view, engine.settle());
        // Whatever the load and its frames pushed on the render driver's stack must have been
        // popped again, after a refused load as well.
        EXPECT_EQ(0u, engine3D::RenderDriver::getStackDepth());
        EXPECT_EQ(1, engine.count(platform.analytics, "Load_project_Start"));
        // Start is counted for every attempt, Complete for a successful one only, so a refused
        // load gives 1 and 0.
        EXPECT_EQ(c.loads ? 1 : 0, engine.count(platform.analytics, "Load_project_Complete"));
        // A refused load is expected to leave the application in its loading state; a successful
        // one must have left it by the time the view is at rest.
        EXPECT_EQ(!c.loads, engine.app().isProjectLoading());

        const apptest::ApplicationEnvironment& environment = engine.environment();
        if (c.scene == Scene::Missing)
        {
            const core::Localizer& localizer = *engine.app().localizer();
            const std::string title = localizer.translate("TEXT_ERROR");
            const std::string text = localizer.translate("LOADING_PROJECT_ERROR");
            // Makes sure the key was really translated. Otherwise the popup comparison could pass
            // with the bare key on both sides.
            EXPECT_NE("TEXT_ERROR", title);
            EXPECT_EQ(std::vector<std::string>{title + "|" + text}, platform.popups);
            EXPECT_EQ(1, environment.countLogged(eLogLevelError, "Can't open project."));
            // Saving stays off: the archive is not touched.
            const std::string before = engine.archiveBytes(project);
            // Tries both ways to save, the direct call and a frame, with the project marked as
            // modified. SaveTable shows that such a frame does write when the project has loaded
            // normally.
            engine.app().setProjectModified(true);
            engine.app().saveCurrentProject();
            engine.engine.frame();
            EXPECT_EQ(before, engine.archiveBytes(project));
        }
        else if (c.scene == Scene::Garbage)
        {
            EXPECT_EQ(std::vector<std::string>{"Error|Can't parse project."}, platform.popups);
            EXPECT_EQ(1, environment.countLogged(eLogLevelError, "Can't parse project."));
        }
        else if (c.scene == Scene::Newer)
        {
            // Only the number of popups is fixed here, not their text. The refusal is logged as
            // information, unlike the two error cases above.
            EXPECT_EQ(1u, platform.popups.size());
            EXPECT_EQ(1, environment.countLogged(eLogLevelInfo, "Can't load project, created with a newer version"));
        }
        else
        {
            EXPECT_TRUE(platform.popups.empty());
        }
        if (c.scene == Scene::OlderPlan)
        {
            // Shows that the incomplete entry became a plan on the storey, and was not merely
            // skipped while the rest loaded.
            EXPECT_NE(nullptr, engine.engine.storey().plan());
        }
    }
}

// The project manager opens a project over the view of the current one,
// which the camera passes from; with no project current (at start-up, from
// the projects) the first frame shows the opened view at rest.
TEST(ProjectLoading, AnOpeningPassesOnlyFromAShownView)
{
    ProjectEngine engine;
    core::Project& first = engine.addProject("first", "2D");
    core::Project& second = engine.addProject("second", "3D");
    core::Project& third = engine.addProject("third", "2D");
    struct Step
    {
        const char* name;
        core::Project* opened;
        core::EEditionModeState afterOneFrame;
    };
    // The steps share one engine and depend on their order: the second needs the first still
    // current, and the third needs the close that precedes it in the loop.
    const Step steps[] = {
        {"first, nothing shown", &first, core::eEditionModeState2D},
        {"second, over the first", &second, core::eEditionModeStateTransition2DTo3D},
        {"third, from the projects", &third, core::eEditionModeState2D},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // After the close no project is current, as at start-up. The third project therefore shows
        // 2D in its first frame, where a passage from the second one's 3D view would show a
        // transition.
        if (step.opened == &third)
            engine.manager().closeCurrentProject();
        ASSERT_TRUE(engine.manager().setCurrentProject(step.opened));
        engine.engine.frame();
        EXPECT_EQ(step.afterOneFrame, engine.app().getEditionModeState());
        // Finishes the passage, so that the next step starts from a view at rest and its first
        // frame tells only about its own opening.
        engine.settle();
    }
}

// One frame saves a modified current project once, unless the application
// is suspended; the next frame has nothing left to save.
TEST(ProjectLoading, SaveTable)
{
    struct Case
    {
        // -1 means the state is never set, so the row runs with the one the application starts in.
        // Of the states set, 0 is the one in which the frame must not save.
        int deviceState;
        bool saves;
    };
    const Case cases[] = {{-1, true}, {1, true}, {2, true}, {3, true}, {0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.deviceState);
        ProjectEngine engine;
        core::Project& project = engine.addProject("house");
        engine.makeCurrent(&project);
        if (c.deviceState >= 0)
            engine.app().setApplicationDeviceState(c.deviceState);
        engine.drawWire(0.0f);
        ASSERT_TRUE(engine.app().isProjectModified());
        // Read after the edit but before a frame, so it is still the scene without the wire; a
        // save in the next frame has to change these bytes.
        const std::string saved = entryBytes(project.getFilePath(), core::Project::kSceneEntry);

        engine.engine.frame();
        const std::string afterFirst = entryBytes(project.getFilePath(), core::Project::kSceneEntry);
        EXPECT_EQ(c.saves, afterFirst != saved);
        // The flag must stay set when nothing was written, or the edit would no longer be known as
        // unsaved. In state 0 the bytes stay equal and the project stays modified; in the others
        // both turn round.
        EXPECT_EQ(!c.saves, engine.app().isProjectModified());

        engine.engine.frame();
        EXPECT_EQ(afterFirst, entryBytes(project.getFilePath(), core::Project::kSceneEntry));
    }
}

// Leaving the program saves the current project when the view moved since
// it was saved (a camera move is no edit, so no frame saves it) or when an
// edit waits for its frame; with neither, the archive is left as it is.
TEST(ProjectLoading, LeavingKeepsTheViewTheUserLeft)
{
    using V3 = math::Vector3<float>;
    using Camera = proto::core::CameraManager;
    struct Case
    {
        const char* name;
        // Null in the last row, which changes nothing and has its own check on the whole archive.
        // The saved function is then never called.
        std::function<void(core::CameraManager&, ProjectEngine&)> change;
        // Whether the saved camera shows the change.
        std::function<bool(const Camera&)> saved;
    };
    // The numbers are ones a float holds exactly, so comparing the values read back with == is
    // fair.
    const Case cases[] = {
        {"plan zoom", [](core::CameraManager& c, ProjectEngine&) { c.setOrthoZoom(37.0f); },
         [](const Camera& m) { return m.ortho_zoom() == 37.0f; }},
        {"centre", [](core::CameraManager& c, ProjectEngine&) { c.setPosition(V3(3.0f, -2.0f, 0.0f)); },
         [](const Camera& m) { return m.position().x() == 3.0f && m.position().y() == -2.0f; }},
        {"turn", [](core::CameraManager& c, ProjectEngine&) { c.setPerspectiveYaw(1.25f); },
         [](const Camera& m) { return m.perspective_yaw() == 1.25f; }},
        {"distance", [](core::CameraManager& c, ProjectEngine&) { c.setOrbitDistance(7.5f); },
         [](const Camera& m) { return m.orbit_distance() == 7.5f; }},
        {"an edit without its frame", [](core::CameraManager&, ProjectEngine& e) { e.drawWire(0.0f); },
         [](const Camera&) { return true; }},
        {"nothing", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProjectEngine engine;
        core::Project& project = engine.addProject("house", "2D");
        engine.makeCurrent(&project);
        // The project is loaded and brought to rest first, so that the row's change is the only
        // thing unsaved. The last row relies on this: if the load itself left an unsaved view, the
        // archive would be rewritten.
        ASSERT_TRUE(engine.app().loadProject(&project));
        engine.settle();
        const std::string before = engine.archiveBytes(project);
        // The reference is used again after killApp(), so the camera manager has to outlive that
        // call.
        core::CameraManager& cameras = *core::CameraManager::instance();
        if (c.change)
            c.change(cameras, engine);

        // No frame runs between the change and this call, so a save found afterwards can only come
        // from leaving.
        engine.app().killApp();
        if (!c.change)
        {
            EXPECT_EQ(before, engine.archiveBytes(project));
            continue;
        }
        proto::core::SceneManager scene;
        ASSERT_TRUE(scene.ParsePartialFromString(entryBytes(project.getFilePath(), core::Project::kSceneEntry)));
        EXPECT_TRUE(c.saved(scene.camera_manager())) << scene.camera_manager().DebugString();
        // For the edit row the saved function accepts any camera, so the two flags carry the check
        // that the edit was written.
        EXPECT_FALSE(cameras.hasUnsavedView());
        EXPECT_FALSE(engine.app().isProjectModified());
    }
}

// The project manager makes the next project current before it loads it:
// the reset must not save the previous scene into either archive.
TEST(ProjectLoading, TheResetBeforeALoadDoesNotSaveThePreviousProject)
{
    ProjectEngine engine;
    core::Project& previous = engine.addProject("previous");
    core::Project& next = engine.addProject("next");
    engine.makeCurrent(&previous);
    // State 3 is one in which SaveTable sees a frame save. Saving is thus allowed here, and an
    // unwanted save would show.
    engine.app().setApplicationDeviceState(3);
    engine.drawWire(0.0f);
    ASSERT_TRUE(engine.app().isProjectModified());
    const std::string previousScene = entryBytes(previous.getFilePath(), core::Project::kSceneEntry);
    const std::string nextScene = entryBytes(next.getFilePath(), core::Project::kSceneEntry);

    // From here until the load resets the scene, the application still holds the previous
    // project's wire while the next archive is the current one. A save in between would put that
    // wire into the wrong project.
    engine.makeCurrent(&next);
    ASSERT_TRUE(engine.app().loadProject(&next));
    EXPECT_EQ(previousScene, entryBytes(previous.getFilePath(), core::Project::kSceneEntry));
    EXPECT_EQ(nextScene, entryBytes(next.getFilePath(), core::Project::kSceneEntry));
}

TEST(ProjectLoading, SuspendingHandsTheCurrentProjectToThePlatform)
{
    for (const bool current : {true, false})
    {
        SCOPED_TRACE(current);
        ProjectEngine engine;
        core::Project& project = engine.addProject("house");
        if (current)
            engine.makeCurrent(&project);
        engine.app().setApplicationDeviceState(3);
        // Passing through 3 and then 0 must give exactly one hook entry, the project's uuid
        // followed by "|1", and none when no project is current.
        engine.app().setApplicationDeviceState(0);
        const std::vector<std::string> expected =
            current ? std::vector<std::string>{project.getUuid() + "|1"} : std::vector<std::string>{};
        EXPECT_EQ(expected, engine.environment().platform.hooks);
    }
}

// The view the project opens in next time, as protoc reads the metadata.
TEST(ProjectLoading, CameraModeFollowsTheView)
{
    // Copies the metadata entry to a file beside the archive, since the decoder reads files, and
    // cuts the mode from the decoded text. The searched text is 14 characters long, so at + 14 is
    // the first character after the quote, and two characters give "2D" or "3D". A missing field
    // gives an empty string.
    const auto cameraMode = [](const core::Project& project) {
        const std::string file = project.getFilePath() + ".meta";
        testsupport::writeText(file, entryBytes(project.getFilePath(), core::Project::kMetaDataEntry));
        const std::string text = statefiles::decodeFile("proto.core.ProjectMetaData", file);
        const size_t at = text.find("camera_mode: \"");
        return at == std::string::npos ? std::string() : text.substr(at + 14, 2);
    };
    ProjectEngine engine;
    core::Application& app = engine.app();
    core::Project& project = engine.addProject("house", "3D");
    engine.makeCurrent(&project);
    // The project was stored with "3D", but making it current does not apply its mode; only a load
    // does.
    ASSERT_EQ(core::eEditionModeState2D, app.getEditionModeState());

    app.switchTo2D(true);
    EXPECT_EQ("2D", cameraMode(project));
    app.setEditionModeState(core::eEditionModeState3D);
    EXPECT_EQ("3D", cameraMode(project));
    // The mode is stored as soon as the passage begins, by its target, without waiting for the
    // view to come to rest.
    app.setEditionModeState(core::eEditionModeStateTransition3DTo2D);
    EXPECT_EQ("2D", cameraMode(project));
    // The entry reads "2D" at this point and must go on doing so: the print view and the passages
    // into and out of it store no mode of their own.
    for (const core::EEditionModeState state :
         {core::eEditionModeStatePrint3D, core::eEditionModeStateTransition2DToPrint3D,
          core::eEditionModeStateTransition3DToPrint3D, core::eEditionModeStateTransitionPrint3DTo2D})
    {
        SCOPED_TRACE(state);
        app.setEditionModeState(state);
        EXPECT_EQ("2D", cameraMode(project));
    }

    // Without a current project nothing is written.
    engine.makeCurrent(nullptr);
    const std::string before = engine.archiveBytes(project);
    // The same call changed the entry to "3D" above while the project was current, so unchanged
    // bytes show that the missing current project made the difference.
    app.setEditionModeState(core::eEditionModeState3D);
    EXPECT_EQ(before, engine.archiveBytes(project));
}

// A load while a command group is open: the reset cancels it before the
// model it records into is deleted, and the frames after the load run on
// the new site.
TEST(ProjectLoading, ALoadCancelsAnOpenCommandGroup)
{
    ProjectEngine engine;
    core::Application& app = engine.app();
    std::vector<std::string> journal;
    apptest::RecordingListener heard("heard", journal);
    app.addListener(&heard);
    core::Project& project = engine.addProject("house");
    engine.makeCurrent(&project);
    journal.clear();

    app.beginCommandGroup("ProjectLoadingTest::open", false);
    arch::WireSnapshot snapshot;
    snapshot.startPoint = math::Vector3<float>(0.0f, 0.0f, 0.0f);
    snapshot.endPoint = math::Vector3<float>(2.0f, 0.0f, 0.0f);
    // Keeps the id and not the wire, because the load deletes the storey that owns it. The id can
    // still be looked up on the new storey.
    const arch::Id drawn = engine.engine.storey().createWire(snapshot)->getId();
    app.beginCommandGroup("ProjectLoadingTest::nested", true);

    EXPECT_TRUE(app.loadProject(&project));
    for (int i = 0; i < 3; ++i)
        engine.engine.frame();
    EXPECT_FALSE(app.hasCommandGroup());
    EXPECT_EQ(nullptr, app.commandGroupController().currentCommandGroup());
    // Cancelled innermost first: the listeners hear the nested group give way
    // to the outer one, then no group (the load's own groups follow).
    std::vector<std::string> groups;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(groups),
                 [](const std::string& entry) { return entry.rfind("heard:group:", 0) == 0; });
    // Guards the copy of the first four entries below.
    ASSERT_GE(groups.size(), 4u);
    // Traced: beginning the outer group gives 1, beginning the nested one gives 1 again,
    // cancelling the nested one leaves the outer open and gives 1, and cancelling the outer gives
    // 0.
    const std::vector<std::string> opened{"heard:group:1", "heard:group:1", "heard:group:1", "heard:group:0"};
    EXPECT_EQ(opened, std::vector<std::string>(groups.begin(), groups.begin() + 4));
    EXPECT_EQ("heard:group:0", groups.back());
    EXPECT_FALSE(app.isUndoable());
    // The wire was never saved, so the scene read from the archive must not contain it.
    EXPECT_EQ(nullptr, engine.engine.storey().wire(drawn));
    // The new site records into the groups opened after the load.
    engine.drawWire(1.0f);
    EXPECT_TRUE(app.isUndoable());
    // The listener is a local destroyed before the engine, so it has to leave the application
    // first.
    app.removeListener(&heard);
}

// A load during a wall dimension edit: the edit is cancelled (its group,
// the solver's edition and the validity frame on their storey) before the
// storey is deleted, and the listeners hear it end; also when no tool
// manager is there to end it by clearing the selection.
TEST(ProjectLoading, ALoadEndsAWallDimensionEdit)
{
    for (const bool withToolManager : {true, false})
    {
        SCOPED_TRACE(withToolManager);
        wallcotationedit::CotationPlan plan;
        core::Application& app = plan.application();
        core::ProjectManager& projects = *core::ProjectManager::instance();
        platform::FileHelper::mkPath(projects.getProjectsPath());
        core::Project* project = new core::Project;
        project->setName("house");
        const std::string path = projects.getProjectsPath() + "/house.cblk";
        projects.setProjectPath(project, path);
        // The archive is written before the wall is drawn, so the load replaces a scene whose
        // edited wall exists only in memory.
        ASSERT_TRUE(project->saveArchive(false, path));

        plan.draw({{0.0f, 0.0f}, {3.0f, 0.0f}});
        arch::Wall* wall = plan.wallBetween({0.0f, 0.0f}, {3.0f, 0.0f});
        ASSERT_NE(nullptr, wall);
        core::WallCotationEntity* line = plan.runLine(wall, arch::eWallSideFrontRight);
        plan.tap(line);
        // The wall was drawn 3 long; another value gives the edit a change in progress, with its
        // command group open, when the load comes.
        app.setEditWallCotationValue(3.5f);
        ASSERT_TRUE(app.isEditingWallCotation());
        ASSERT_TRUE(app.hasCommandGroup());
        const size_t editsBefore = plan.listener.edits.size();
        core::IToolManager* tools = app.toolManager();
        if (!withToolManager)
            app.setToolManager(nullptr);

        EXPECT_TRUE(app.loadProject(project));
        // Runs three frames by hand, advancing the swap count and then updating by a sixtieth of a
        // second, so that leftovers of the edit would meet the new storey.
        for (int i = 0; i < 3; ++i)
        {
            app.incrementFrameSwappedCount();
            app.update(1.0f / 60.0f);
        }
        // Puts the tool manager back before the fixture is torn down; in the first row this sets
        // the same one again.
        app.setToolManager(tools);
        EXPECT_FALSE(app.isEditingWallCotation());
        EXPECT_FALSE(app.hasCommandGroup());
        EXPECT_EQ(nullptr, app.commandGroupController().currentCommandGroup());
        // The list must have grown during the load, otherwise back() could be an entry from before
        // it.
        ASSERT_GT(plan.listener.edits.size(), editsBefore);
        EXPECT_FALSE(plan.listener.edits.back().visible);
        EXPECT_EQ(0u, engine3D::RenderDriver::getStackDepth());
    }
}

TEST(ProjectLoading, TheEmptyProjectTemplate)
{
    HD_REQUIRE_ZIPINFO();
    ProjectEngine engine;
    const std::string path = engine.manager().getProjectsPath() + "/../empty_project.cblk";
    EXPECT_TRUE(engine.app().createEmptyProject());
    // The second call finds the first one's archive in place. It must replace it and not add to
    // it: the entries are still listed once each, and one file stands beside the projects folder.
    EXPECT_TRUE(engine.app().createEmptyProject());
    const std::vector<std::string> expected{"mimetype", "project.meta", "project.proto"};
    EXPECT_EQ(expected, entryNames(zipEntries(path)));
    const std::vector<std::string> beside = platform::FileHelper::listDirectory(
        engine.manager().getProjectsPath() + "/..", platform::FileHelper::eListFiles);
    EXPECT_EQ(1, engine.count(beside, "empty_project.cblk"));
}

TEST(ProjectLoading, ExportingRefreshesTheThumbnail)
{
    HD_REQUIRE_ZIPINFO();
    ProjectEngine engine;
    core_test::FakeThumbnailManager thumbnails;
    engine.app().setThumbnailManager(&thumbnails);
    core::Project& project = engine.addProject("house");
    const std::vector<std::string> without = entryNames(zipEntries(project.getFilePath()));
    // The project exists but is not current, so the export must neither add an entry nor ask for a
    // thumbnail.
    engine.app().exportCblkProject();
    EXPECT_EQ(without, entryNames(zipEntries(project.getFilePath())));
    EXPECT_TRUE(thumbnails.thumbnailRequests.empty());

    engine.makeCurrent(&project);
    engine.app().exportCblkProject();
    EXPECT_EQ(1, engine.count(entryNames(zipEntries(project.getFilePath())), "project.proto.bmp"));
    // The fake is a local that is destroyed before the engine, so the application must let go of
    // it first.
    engine.app().setThumbnailManager(nullptr);
}
} // namespace
} // namespace project_loading_test
