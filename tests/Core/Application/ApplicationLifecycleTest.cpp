/*
 * Drives core::Application through its life: construction, start, engineInit, frames, killApp,
 * shutdown and destruction, checking at each stage what it answers and which managers exist. Tests
 * either build the Application by hand inside an ApplicationEnvironment, whose trace and log are
 * read back afterwards, or take a StartedApplication and call buildEngine once they need the
 * viewport, the catalogue or the camera manager. Several slots are shared by the whole process,
 * such as Application::instance(), ProjectManager::instance(), the shadow map pool and
 * RenderDriver, so a test has to undo what it puts there. Fakes and listeners are locals that die
 * before the application, hence the removals at the end of tests.
 */
#include "ApplicationFixture.h"
#include "FakeManagers.h"

#include "Architecture/Catalogue.h"
#include "Core/Application/OnlineDatabase.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Camera/CameraManagerHost.h"
#include "Core/Developer/DeveloperModule.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Settings/Settings.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Trophies/Trophies.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderTarget.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShadowMapPool.h"
#include "Engine3D/Viewport.h"
#include "Utilities/Profiler.h"

#include "GLTestContext.h"
#include "LogCapture.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

using apptest::ApplicationEnvironment;
using apptest::RecordingListener;
using apptest::StartedApplication;
using core::Application;


// One space goes between neighbours, with no quoting and no trimming: "x" and "y z" become "x y
// z", and the space after "a" stays. The original split can't be recovered from the result, which
// is what lets a path with spaces arrive in pieces.
TEST(ApplicationLifecycle, JoinsTheCommandLineIntoTheStartUpPath)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string path;
    } cases[] = {
        {{}, ""},
        {{"x", "y z"}, "x y z"},
        {{"a", ""}, "a "},
        {{"/home/u/My House.cblk"}, "/home/u/My House.cblk"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Application::joinStartupArguments(c.arguments), c.path) << c.arguments.size() << " arguments";
}

// The first file opens; each other one is named in a WARNING, not dropped
// unsaid.
TEST(ApplicationLifecycle, TellsTheStartUpFileFromTheOptions)
{
    // An argument that begins with a dash is passed over wherever it stands, known or not;
    // "-unknown" costs no warning either. The first remaining argument is the file, and leftOut
    // holds the ones after it.
    const struct
    {
        std::vector<std::string> arguments;
        std::string file;
        std::vector<std::string> leftOut;
    } cases[] = {
        {{}, "", {}},
        {{"-console"}, "", {}},
        {{"/home/u/My House.cblk", "-console"}, "/home/u/My House.cblk", {}},
        {{"-console", "/home/u/My House.cblk"}, "/home/u/My House.cblk", {}},
        {{"--console", "a.cblk", "b.cblk"}, "a.cblk", {"b.cblk"}},
        {{"a.cblk", "-console", "/home/u/c d.cblk", "e.cblk"}, "a.cblk", {"/home/u/c d.cblk", "e.cblk"}},
        {{"-unknown", "a.cblk"}, "a.cblk", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.arguments.size()) + " arguments");
        // Made anew for each row, so the counts below belong to this row's call alone.
        testing_support::LogCapture log;
        EXPECT_EQ(Application::startupFileArgument(c.arguments), c.file);
        // The total is compared as well as the single messages, so a warning about anything else
        // fails too. The row with "a.cblk", an option and two more files must give exactly 2.
        EXPECT_EQ(log.problems(), int(c.leftOut.size()));
        for (const std::string& file : c.leftOut)
            EXPECT_EQ(log.count(eLogLevelWarning, "\"" + file + "\" left out"), 1) << file;
    }
}

// Walks one whole life by hand and compares the complete trace at the end. The application sits on
// the heap so that its destructor can run in the middle of the test, before the trace is read.
TEST(ApplicationLifecycle, CreatesAndDeletesItsManagersInOrder)
{
    // Must outlive the application: the destructor still adds entries such as "-UndoStack" and
    // "-Logger" to the trace.
    ApplicationEnvironment environment;
    rendertest::RecordingGL gl;
    auto application = std::make_unique<Application>();
    EXPECT_EQ(Application::instance(), application.get());
    application->start();

    // This reference ends with the shutdown, which deletes the settings; nothing below may read it
    // after that.
    const core::Settings& settings = *application->settings();
    EXPECT_EQ(settings.getCameraControl(), "Arrow");
    EXPECT_EQ(settings.getSkin(), "AlderThemeMilli");
    EXPECT_FALSE(settings.getRoomNameDisplayed());
    EXPECT_TRUE(settings.getWallCotationsDisplayed());
    EXPECT_TRUE(settings.getSnap());
    // The defaults above are in force although no settings were loaded, so a reader of the
    // settings need not wait for a file.
    EXPECT_FALSE(application->isSettingsLoaded());
    EXPECT_FALSE(application->onlineDatabase()->isAvailable());
    // Before the engine set-up this is the pool's limit, not the number of maps in use; the set-up
    // takes that from getMaxShadows(), as checked further down.
    EXPECT_EQ(engine3D::ShadowMapPool::instance().getMaxShadowMaps(), 8);
    EXPECT_FALSE(application->isInitialized());
    // The project manager sits in the slot while it lives.
    ASSERT_NE(core::ProjectManager::instance(), nullptr);
    EXPECT_EQ(application->projectManager(), core::ProjectManager::instance());

    application->engineInit(320, 240);
    EXPECT_TRUE(application->isInitialized());
    EXPECT_EQ(application->viewport()->getWidth(), 320);
    EXPECT_EQ(application->viewport()->getHeight(), 240);
    EXPECT_EQ(application->startupProjectPath(), "");
    // The capture manager sits in its slot from the set-up to the shutdown.
    EXPECT_NE(application->thumbnailManager(), nullptr);
    // The profiler records only while the developer tools ask for reports.
    utilities::Profiler* profiler = utilities::Profiler::instance();
    ASSERT_NE(profiler, nullptr);
    EXPECT_FALSE(profiler->isRecording());
    // The interval is in milliseconds and the profiler's period in nanoseconds: 100 * 1,000,000 =
    // 100,000,000. Setting 0 stops the recording again.
    application->developerModule()->setBenchmarkAutoDumpTimeInterval(100);
    EXPECT_TRUE(profiler->isRecording());
    EXPECT_EQ(profiler->periodNs(), 100000000);
    application->developerModule()->setBenchmarkAutoDumpTimeInterval(0);
    EXPECT_FALSE(profiler->isRecording());
    // No render engine start-up on the recording table: no shadows option, no
    // map; the scene made by the set-up took the settings' map count.
    EXPECT_TRUE(engine3D::ShadowMapPool::instance().getShadowMaps().empty());
    EXPECT_EQ(engine3D::ShadowMapPool::instance().getShadowMapCount(), settings.getMaxShadows());
    EXPECT_EQ(engine3D::RenderDriver::getStackDepth(), 0u);
    // New projects are copies of the template the set-up wrote.
    EXPECT_TRUE(std::filesystem::exists(core::ProjectManager::instance()->getEmptyProjectTemplatePath()));

    // Leaving comes before the shutdown: the trace has the write of whatsnew.dat ahead of the
    // first deletion, while the managers are still there.
    application->killApp();
    application->shutdown();
    EXPECT_FALSE(application->isInitialized());
    EXPECT_EQ(application->projectManager(), nullptr);
    EXPECT_EQ(core::ProjectManager::instance(), nullptr);
    EXPECT_EQ(application->thumbnailManager(), nullptr);
    // The shutdown leaves the viewport, the render target, the trophies, the undo stack and the
    // logger alive; the destructor deletes them and empties the instance slot.
    application.reset();
    EXPECT_EQ(Application::instance(), nullptr);

    // "+" marks a creation, "-" a deletion, "<" a file read and ">" a file written. The deletions
    // aren't the creations reversed: ResourceLocator goes first although OnlineDatabase was made
    // before it, and SceneManager goes after the tools and menus made later than it. A manager
    // added to the application needs its entries here at the right places.
    const std::vector<std::string> expected = {
        // constructor
        "+Logger", "+UndoStack",
        // start
        "+OnlineDatabase", "+ResourceLocator", "+Localizer", "+Settings", "+Trophies", "+RenderEngine",
        "+ObjectBooleanManager", "+ProjectManager", "+SkinManager", "<application.data",
        // engine set-up
        "+RenderTarget", "+Viewport", "+PickLayer", "push", "+Profiler", "+SceneManager", "+DeveloperModule",
        "+ToolManager", "+ContextualMenuInterface", "+SketchFabUploader", "+GUIManager", "+ThumbnailManager", "pop", "+DatabaseManager",
        "<favorites-objets.data", ">empty_project.cblk", "<whatsnew.dat",
        // leaving: the seen "What's New" versions are written
        ">whatsnew.dat",
        // shutdown
        "push", "-ResourceLocator", "-Localizer", "-DatabaseManager", "-OnlineDatabase", "-ProjectManager", "-GUIManager", "-ContextualMenuInterface", "-SketchFabUploader", "-ToolManager", "-ThumbnailManager", "-DeveloperModule", "-SceneManager",
        "-SkinManager",
        "-Profiler", "-ObjectBooleanManager", "-RenderEngine", "-Settings", "pop",
        // destructor
        "-UndoStack", "-Trophies", "-PickLayer", "-Viewport", "-RenderTarget", "-Logger"};
    // Whole vectors are compared, so one extra, missing or swapped entry fails the test.
    EXPECT_EQ(environment.trace, expected);
}

// Checks the block of log lines written by the constructor, and the logger's last words. The
// application lives only inside the inner block, because "LOGGER released" appears when it is
// destroyed; the log is therefore read after that block.
TEST(ApplicationLifecycle, LogsItsSurroundingsWhenConstructed)
{
    ApplicationEnvironment environment;
    { Application application; }
    const std::vector<std::string> info = environment.logged(eLogLevelInfo);
    // These are prefixes, since versions and temporary paths differ between machines. The eighth
    // entry, index 7, is left open here because the SSL line has two possible forms; it is checked
    // by itself below.
    const std::vector<std::string> starts = {
        "Version 1.0.0-1",     "Platform : desktop build (skin name \"",       "Resource path : \"/resources.obb\"",
        "User path : \"/home/tester\"", "Backup path : \"" + environment.home() + "/Documents/",
        "Temp path : \"" + environment.home(), "SSL build version : ", "",
        "Working dir = '",     "Qt Version = " + std::string(qVersion()), "Platform type : Desktop"};
    // The eleven lines in order, one after the other.
    const auto first = std::find_if(info.begin(), info.end(),
                                    [](const std::string& line) { return line.rfind("Version ", 0) == 0; });
    // Guards the indexing that follows. If no line starts with "Version ", first equals end(), the
    // distance is 0 and the test stops here instead of reading past the end.
    ASSERT_GE(info.end() - first, std::ptrdiff_t(starts.size()));
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(first[i].rfind(starts[i], 0), 0u) << "line " << i + 1 << ": " << first[i];
    // Index 7 is the entry left open in the table above.
    const std::string ssl = first[7];
    EXPECT_TRUE(ssl.rfind("Found SSL lib version ", 0) == 0 || ssl == "SSL lib not found") << ssl;
    EXPECT_EQ(info.back(), "LOGGER released");
}

// Compares the catalogue's attachment rules with those read straight from the CSV table, so the
// expected values don't come from the code under test.
TEST(ApplicationLifecycle, LoadsTheCatalogueOnceAsTheModelsCatalogue)
{
    StartedApplication started;
    started.buildEngine();
    const auto& trace = started.environment.trace;
    // The database manager also serves as the architecture model's catalogue; a count of 1 shows
    // that no second one is built for that role.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "+DatabaseManager"), 1);

    // An empty table would let the loop below pass without a single check, hence the assertion.
    const std::map<std::string, int> table = apptest::constraintTypesOfTable("/resources.obb/Database/objects.csv");
    ASSERT_FALSE(table.empty());
    std::set<int> kinds;
    // Bound to the interface type, so the questions go the way the architecture model asks them.
    const arch::Catalogue& catalogue = *started.application->databaseManager();
    for (const auto& [id, type] : table)
    {
        const std::optional<arch::EConstraintType> answer = catalogue.constraintType(id);
        // Has to stop the test: the next check dereferences the optional.
        ASSERT_TRUE(answer.has_value()) << id;
        EXPECT_EQ(int(*answer), type) << id;
        kinds.insert(type);
    }
    // With a single kind in the sample, a catalogue giving the same answer for every id would pass
    // unnoticed.
    EXPECT_GE(kinds.size(), 2u) << "the sample catalogue should mix attachment rules";
    EXPECT_FALSE(catalogue.constraintType("unknown").has_value());
}

// Checks the hooks by which parts of the program ask the application about its state or report
// back to it: edition mode, viewport sizes, whether it runs, command groups, new marks and units.
TEST(ApplicationLifecycle, HooksAnswerFromTheApplication)
{
    StartedApplication started;
    Application& application = *started.application;
    std::vector<std::string> journal;
    RecordingListener listener("l", journal);
    application.addListener(&listener);

    // The same host is used before and after the set-up, so its answers must be looked up at each
    // call and not fixed when it is made. The edition mode is one shared value: a change on either
    // side shows on the other.
    core::CameraManagerHost& host = *application.cameraManagerHost();
    EXPECT_EQ(host.editionModeState(), core::eEditionModeState2D);
    application.setEditionModeState(core::eEditionModeState3D);
    EXPECT_EQ(host.editionModeState(), core::eEditionModeState3D);
    host.setEditionModeState(core::eEditionModeState2D);
    EXPECT_EQ(application.getEditionModeState(), core::eEditionModeState2D);
    // With no viewport or render target yet, the size is 0 and asking is no error.
    EXPECT_EQ(host.mainViewportSize().width, 0);
    EXPECT_EQ(host.renderTargetSize().width, 0);

    // Whether the application runs: the settings and the trophies write nothing before.
    const std::string backup = started.environment.platform.backupPath();
    // The folder is made by hand so that a missing file can only mean that nothing was written,
    // not that the folder was absent.
    std::filesystem::create_directories(backup);
    // Holding back the write still counts as success; callers can't learn from the result whether
    // a file exists.
    EXPECT_TRUE(application.trophies()->save());
    EXPECT_FALSE(std::filesystem::exists(backup + "/trophies.proto"));

    started.buildEngine(320, 240);
    EXPECT_EQ(host.mainViewportSize().width, 320);
    EXPECT_EQ(host.mainViewportSize().height, 240);
    EXPECT_EQ(host.renderTargetSize().width, 320);
    EXPECT_EQ(host.renderTargetSize().height, 240);
    // One resize has to reach both the viewport and the render target; each is checked on a
    // different side, 640 for the width and 480 for the height.
    application.onSizeChanged(640, 480);
    EXPECT_EQ(host.mainViewportSize().width, 640);
    EXPECT_EQ(host.renderTargetSize().height, 480);
    EXPECT_TRUE(application.trophies()->save());
    EXPECT_TRUE(std::filesystem::exists(backup + "/trophies.proto"));

    // Opening a command group tells the listeners.
    journal.clear();
    application.beginCommandGroup("ApplicationLifecycle::hooks", false);
    EXPECT_TRUE(application.hasCommandGroup());
    // Only this entry is counted, so other notifications sent by the opening don't matter.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "l:group:1"), 1);
    application.cancelCommandGroup();
    EXPECT_FALSE(application.hasCommandGroup());

    // The catalogue's new marks live in the settings.
    core::DatabaseManager& catalogue = *application.databaseManager();
    // front() on an empty list is undefined, so the test must stop here.
    ASSERT_FALSE(catalogue.objects().empty());
    const std::string id = catalogue.objects().front()->id;
    catalogue.setObjectAsOld(id);
    // A null pointer means no mark is stored for the id, which differs from a stored false; both
    // are checked.
    const bool* mark = application.settings()->getObjectNewStatus(id);
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(*mark);

    // The localizer follows the metric setting.
    application.settings()->setInMeters(false);
    EXPECT_FALSE(application.localizer()->isInMeters());
    application.settings()->setInMeters(true);
    EXPECT_TRUE(application.localizer()->isInMeters());

    // The listener is destroyed before the application, whose shutdown would otherwise notify a
    // dead object.
    application.removeListener(&listener);
}

// The skin manager is made by start(), so the script's values can be read without an engine
// set-up.
TEST(ApplicationLifecycle, SkinScriptSeesTheProductName)
{
    StartedApplication started(HD_SKIN_PACKAGE);
    // The fixture script names its edit icon after the product.
    EXPECT_EQ(started.application->skinManager()->dimensionEditIcon.value(), "Alder/editDimension.png");
}

TEST(ApplicationLifecycle, UpdateSavesAModifiedProjectOnlyWhenOneIsOpen)
{
    StartedApplication started;
    started.buildEngine();
    Application& application = *started.application;
    // The fakes replace the real managers in their slots and count the calls. They are declared
    // after the application and so die before it, which is why the slots are emptied at the end.
    apptest::FakeProjectManager projects;
    apptest::FakeSceneManager scene;
    apptest::FakeContextualMenu menu;
    application.setProjectManager(&projects);
    application.setSceneManager(&scene);
    application.setContextualMenuInterface(&menu);
    ASSERT_EQ(application.applicationDeviceState(), -1);

    // No project open: every frame tries again and the flag stays set.
    application.setProjectModified(true);
    for (int frame = 0; frame < 3; ++frame)
        application.update(0.016f);
    // One query per frame: 3 frames give 3, with no save while current is still unset.
    EXPECT_EQ(projects.currentQueries, 3);
    EXPECT_EQ(projects.saves, 0);
    EXPECT_TRUE(application.isProjectModified());

    // With one open the next frame saves and clears the flag; later frames do not save.
    apptest::FakeProject project;
    projects.current = &project;
    // The first of these two frames saves and clears the flag, the second finds it cleared; saves
    // therefore ends at 1, not 2.
    application.update(0.016f);
    application.update(0.016f);
    EXPECT_EQ(projects.saves, 1);
    EXPECT_FALSE(application.isProjectModified());

    // The scene and the menu are updated every frame whether or not a project is open: 3 frames
    // without one plus 2 with one make 5.
    EXPECT_EQ(scene.states.size(), 5u);
    EXPECT_EQ(menu.updates, 5);
    application.setProjectManager(nullptr);
    application.setSceneManager(nullptr);
    application.setContextualMenuInterface(nullptr);
}

// The viewport lives longer than the camera manager that listens to it, so this test covers both
// ends of the link: made once at set-up, cut at shutdown.
TEST(ApplicationLifecycle, CameraManagerFollowsTheViewportUntilShutdown)
{
    StartedApplication started;
    Application& application = *started.application;
    EXPECT_EQ(core::CameraManager::instance(), nullptr);
    // The engine set-up makes the scene side, whose camera manager the
    // viewport then reports to.
    started.buildEngine(320, 240);
    const core::CameraManager* cameraManager = core::CameraManager::instance();
    ASSERT_NE(cameraManager, nullptr);
    const engine3D::Viewport& viewport = *application.viewport();
    // Reads the listener list afresh at each call and counts instead of searching, so a double
    // registration shows as 2. The cast gives the camera manager the type held by the list, so
    // that addresses of the same base part are compared.
    const auto listens = [&viewport, cameraManager] {
        const std::vector<engine3D::ViewportListener*>& listeners = viewport.getListeners();
        return std::count(listeners.begin(), listeners.end(),
                          static_cast<const engine3D::ViewportListener*>(cameraManager));
    };
    EXPECT_EQ(listens(), 1);
    EXPECT_EQ(viewport.getCamera(), cameraManager->currentCamera());

    // The viewport outlives the engine: once the camera manager is gone a
    // resize must not reach it.
    started.shutdown();
    EXPECT_EQ(core::CameraManager::instance(), nullptr);
    EXPECT_EQ(listens(), 0);
    // The camera belongs to the scene side as well, so the viewport has to drop this pointer along
    // with the listener.
    EXPECT_EQ(viewport.getCamera(), nullptr);
    // The size still changes after the shutdown, from 320 to 640, with no camera and no camera
    // manager attached.
    application.onSizeChanged(640, 480);
    EXPECT_EQ(viewport.getWidth(), 640);
}

// The whole life cycle on a real driver: Mesa's software renderer under a
// (virtual) display, with the program's resource package.
TEST(ApplicationLifecycle, RunsOnTheSoftwareRenderer)
{
    HD_REQUIRE_GL_CONTEXT(gltest::makeGLContextCurrent());
    // The driver's state is shared by all tests of the process; it is reset before this test and
    // again after it, so that nothing learnt from one GL table is applied to another.
    engine3D::RenderDriver::reset();
    ApplicationEnvironment environment;
    {
        // Lives in its own block so that it is destroyed before the environment and before the
        // driver is reset below.
        Application application;
        application.start();
        // Comes between start and engineInit; the performance class it settles on is looked up in
        // the log further down.
        application.applyDevicePerformance();
        application.engineInit(800, 600);
        ASSERT_TRUE(application.isInitialized());
        for (int frame = 0; frame < 10; ++frame)
            application.update(0.016f);

        engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
        const int largest = engine3D::RenderDriver::getMaxTextureSize();
        ASSERT_GT(largest, 0);
        ASSERT_FALSE(pool.getShadowMaps().empty()) << "Mesa offers depth textures, so the shadows option is on";
        // The properties go into the test report, so a result can be matched to the driver that
        // gave it.
        RecordProperty("renderer", engine3D::RenderDriver::getRendererName());
        RecordProperty("maxTextureSize", largest);
        RecordProperty("shadowMap0", pool.getShadowMaps()[0].width);
        RecordProperty("shadowMaps", int(pool.getShadowMaps().size()));
        // The first map is square and as large as the driver allows, up to 4096: a limit of 16384
        // gives 4096, a limit of 2048 gives 2048.
        EXPECT_EQ(pool.getShadowMaps()[0].width, std::min(largest, 4096));
        EXPECT_EQ(pool.getShadowMaps()[0].height, std::min(largest, 4096));

        // The low class is expected of this renderer alone; on another driver the check is skipped
        // and not failed.
        if (engine3D::RenderDriver::getRendererName().find("llvmpipe") != std::string::npos)
        {
            EXPECT_EQ(environment.countLogged(eLogLevelInfo, "DevicePerformanceType = Low"), 1);
        }
        application.shutdown();
        // Each push during set-up, frames and shutdown must have met its pop.
        EXPECT_EQ(engine3D::RenderDriver::getStackDepth(), 0u);
    }
    // The program-binary cache file lay in the temporary home, which is gone.
    engine3D::ShaderProgram::loadProgramCache(std::string());
    engine3D::RenderDriver::reset();
}
