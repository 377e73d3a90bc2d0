// Opening a project as the current one, the project kept for the next start,
// the lookups and the cloud lists.
#include "ProjectFixture.h"

#include "Core/Application/ApplicationListener.h"
#include "Core/Settings/Settings.h"
#include "Core/Trophies/Trophies.h"
#include "Tools/TrophiesTestPeer.h"

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace
{
using projecttest::ProjectHarness;

// Counts the application's project loads, and writes how each ended: "+"
// loaded, "-" refused.
class LoadCounter : public core::ApplicationListener
{
public:
    // Counted when a load starts, while `ended` grows when it finishes, so a load that began but
    // never reported its end would leave `loads` above the length of `ended`.
    void onProjectLoading() override { ++loads; }
    void onProjectLoaded(bool loaded) override { ended += loaded ? "+" : "-"; }
    int loads = 0;
    std::string ended;
};

// What the project manager tells its listener, one text per call.
class OpenListener : public core::ProjectManagerListener
{
public:
    // Each callback appends to the same vector, so comparing it with an expected list checks the
    // order of the calls as well as their content.
    void projectOpened(std::string path) override { heard.push_back("opened:" + path); }
    void currentProjectChanged(core::ProjectManager*, int index) override
    {
        heard.push_back("current:" + std::to_string(index));
    }
    void projectAdded(core::ProjectManager*, std::string path) override { heard.push_back("added:" + path); }
    void cloudDeletedProjectsChanged(core::ProjectManager*) override { heard.push_back("deleted"); }
    void cloudConflictProjectsChanged(core::ProjectManager*) override { heard.push_back("projects"); }
    void cloudConflictDeviceNamesChanged(core::ProjectManager*) override { heard.push_back("devices"); }
    void cloudConflictLocalDatesChanged(core::ProjectManager*) override { heard.push_back("local"); }
    void cloudConflictCloudDatesChanged(core::ProjectManager*) override { heard.push_back("cloud"); }
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        // The swap leaves `heard` empty, so each step of a table sees only the calls made since
        // the previous take. A step that skipped this would pass its texts on to the next one.
        taken.swap(heard);
        return taken;
    }
    std::vector<std::string> heard;
};

// The thread lines of the log; each must name the kernel's id of this thread.
int threadLines(const apptest::ApplicationEnvironment& environment)
{
    const std::string prefix = "Current thread = ";
    int count = 0;
    for (const std::string& line : environment.logged(eLogLevelInfo))
    {
        if (!utilities::startsWith(line, prefix))
            continue;
        ++count;
        // The number is parsed from just past the prefix, and atoi stops at the first character
        // that is no digit. gettid gives the id of the calling thread, so this has to run on the
        // thread that opened the projects. EXPECT is used because a gtest ASSERT returns without a
        // value, which a function returning int does not allow.
        EXPECT_EQ(std::atoi(line.c_str() + prefix.size()), int(gettid())) << line;
    }
    return count;
}
} // namespace

// Each step runs on what the steps before it left: which project is open,
// how many loads the application made, what the listener heard and which
// project the settings keep for the next start.
TEST(CurrentProject, SetCurrentProjectTable)
{
    std::string settingsFile;
    std::string pathA;
    {
        ProjectHarness harness;
        core::ProjectManager& manager = harness.manager();
        core::Application& application = harness.application();
        // The names sort as A, B, C, which gives indices 0, 1 and 2; the indices in the steps
        // below rest on that order.
        pathA = harness.writeArchive("A", "uuid-a");
        const std::string pathB = harness.writeArchive("B", "uuid-b");
        // C's scene is gone: its load fails.
        const std::string pathC = harness.writeArchive("C", "uuid-c");
        // Only the scene entry goes. The scan still lists the archive, as the count of three below
        // shows, and the failure appears when the project is opened.
        ASSERT_TRUE(platform::FileHelper::removeFileFromArchive(pathC, core::Project::kSceneEntry));
        manager.loadProjects();
        ASSERT_EQ(manager.getProjects().size(), 3u);
        core::Project* a = manager.getProjectByPath(pathA);
        core::Project* c = manager.getProjectByPath(pathC);

        LoadCounter counter;
        application.addListener(&counter);
        OpenListener listener;
        manager.setListener(&listener);
        core::Settings& settings = *core::Settings::instance();

        // `loads` and `ended` are totals since the first step, while `heard` holds only what this
        // step caused. An empty `current` means that no project is open.
        struct Step
        {
            const char* what;
            std::function<bool()> action;
            bool result;
            int loads;
            const char* ended;
            std::string current;
            std::vector<std::string> heard;
            std::string kept;
            int keptIndex;
        };
        // Refusals that come before any load (index -1, an open command group, index 3, a null
        // record) leave the open project and the kept one untouched. The failing load of C goes
        // further: B is no longer current, the listener hears only "current:-1", and the kept path
        // is emptied with index -1, unlike the index 0 held before anything was opened.
        const Step steps[] = {
            {"index -1", [&] { return manager.setCurrentProject(-1); }, false, 0, "", "", {}, "", 0},
            {"index 1", [&] { return manager.setCurrentProject(1); }, true, 1, "+", pathB,
             {"opened:" + pathB, "current:1"}, pathB, 1},
            {"index 1 again, no reload", [&] { return manager.setCurrentProject(1); }, true, 1, "+", pathB, {}, pathB,
             1},
            {"a command group open",
             [&] {
                 application.beginCommandGroup("CurrentProject::group", false);
                 // The result is stored first because the group has to be cancelled before
                 // returning; left open, it would also make the later steps refuse.
                 const bool opened = manager.setCurrentProject(0);
                 application.cancelCommandGroup();
                 return opened;
             },
             false, 1, "+", pathB, {}, pathB, 1},
            {"no project at the index", [&] { return manager.setCurrentProject(3); }, false, 1, "+", pathB, {}, pathB,
             1},
            {"a load that fails", [&] { return manager.setCurrentProject(c); }, false, 2, "+-", "", {"current:-1"}, "",
             -1},
            {"the record of A", [&] { return manager.setCurrentProject(a); }, true, 3, "+-+", pathA,
             {"opened:" + pathA, "current:0"}, pathA, 0},
            {"a null record", [&] { return manager.setCurrentProject(nullptr); }, false, 3, "+-+", pathA, {}, pathA,
             0},
        };
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.what);
            EXPECT_EQ(step.action(), step.result);
            EXPECT_EQ(counter.loads, step.loads);
            EXPECT_EQ(counter.ended, step.ended);
            const core::Project* current = manager.getCurrentProject();
            EXPECT_EQ(current ? current->getFilePath() : std::string(), step.current);
            // The index must agree with the record: -1 when nothing is open, otherwise the
            // position of that record in the manager's list.
            EXPECT_EQ(manager.getCurrentProjectIndex(), current ? manager.indexOfProject(current) : -1);
            EXPECT_EQ(listener.take(), step.heard);
            EXPECT_EQ(settings.getProjectPathToLoadAtStart(), step.kept);
            EXPECT_EQ(settings.getProjectIndexToLoadAtStart(), step.keptIndex);
        }
        // Only the negative index leaves no trace in the log.
        EXPECT_EQ(threadLines(harness.environment()), 6);
        // Five of the eight steps are refused, but just one of them may log this text.
        EXPECT_EQ(harness.environment().countLogged(eLogLevelError, "Set project as current failed"), 1);
        EXPECT_EQ(harness.environment().countLogged(
                      eLogLevelError, "Rename failed, because there is no project at index : \"3\"."),
                  1);

        // The listener and the counter are locals declared after the harness, so they are
        // destroyed before it. Both are detached while they still exist, and ahead of the
        // shutdown, which therefore cannot add to what they recorded.
        manager.setListener(nullptr);
        application.removeListener(&counter);
        settingsFile = harness.environment().platform.backupPath() + "/settings.proto";
        // The application ends before the file is read, and `next` is a fresh object, so the
        // values checked below can only have come from settings.proto.
        harness.started.shutdown();
        // A settings object of the next start reads the project back.
        core::Settings next;
        ASSERT_TRUE(next.loadFile(settingsFile));
        // A was the last project opened with success, and the null record tried after it changed
        // nothing, so A at index 0 is what the file holds.
        EXPECT_EQ(next.getProjectPathToLoadAtStart(), pathA);
        EXPECT_EQ(next.getProjectIndexToLoadAtStart(), 0);
    }
}

// A new project made current is loaded first; the listener hears of it once
// it is open, and the creation counts for the trophy. A refused name opens
// nothing.
TEST(CurrentProject, NewProjectAsCurrentOpensBeforeItIsAnnounced)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    core::Trophies& trophies = *harness.application().trophies();
    core::TrophiesTestPeer::enable(trophies);
    // Alpha takes index 0, so Villa, sorted after it, lands at index 1: the result expected of the
    // first case.
    harness.writeArchive("Alpha", "uuid-alpha");
    manager.loadProjects();
    LoadCounter counter;
    harness.application().addListener(&counter);
    OpenListener listener;
    manager.setListener(&listener);

    const std::string villa = harness.archivePath("Villa");
    // A result of zero or more is the index of the new project. A name already taken gives -2 and
    // a name with a colon gives -1. `loads` and `trophies` are totals over the cases, so their
    // staying at 1 shows that the refusals added nothing.
    struct Case
    {
        const char* name;
        int result;
        std::vector<std::string> heard;
        int loads;
        int trophies;
    };
    const Case cases[] = {
        {"Villa", 1, {"opened:" + villa, "current:1", "added:" + villa}, 1, 1},
        {"Villa", -2, {}, 1, 1},
        {"Vil:la", -1, {}, 1, 1},
    };
    // Trophies are compared as a difference from this count, so the test does not depend on where
    // it starts.
    const int before = trophies.trophyCount("laventure_commence");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager.createNewProjectAsCurrent(c.name, "", false), c.result);
        // For the first Villa the order matters: "opened" and "current:1" come before "added", so
        // a listener told of the new project can already find it open.
        EXPECT_EQ(listener.take(), c.heard);
        EXPECT_EQ(counter.loads, c.loads);
        EXPECT_EQ(trophies.trophyCount("laventure_commence"), before + c.trophies);
        const core::Project* current = manager.getCurrentProject();
        // Checked after the refused names too: Villa has to stay open, with its name and its
        // archive's metadata unchanged.
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->getFilePath(), villa);
        EXPECT_EQ(current->getName(), "Villa");
        EXPECT_EQ(projecttest::metaDataOf(villa).name(), "Villa");
        EXPECT_EQ(core::Settings::instance()->getProjectPathToLoadAtStart(), villa);
        // It opens on the plan, where the drawing starts.
        EXPECT_EQ(projecttest::metaDataOf(villa).camera_mode(), "2D");
    }
    manager.setListener(nullptr);
    harness.application().removeListener(&counter);
}

TEST(CurrentProject, LookupsInPathOrder)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    // The archives are written out of path order, and "b" and "Z/x" share a UUID, so both the
    // sorting and the choice between duplicates are put to the test.
    harness.writeArchive("b", "5a3e");
    harness.writeArchive("Z/x", "5a3e");
    harness.writeArchive("a", "07e4");
    // This folder holds no archive; the directory lookups below must find it all the same.
    platform::FileHelper::mkPath(harness.projectsPath() + "/Z/Deep");
    manager.loadProjects();

    // Bytewise: "Z/x" before "a" before "b".
    const std::vector<core::Project*> projects = manager.getProjects();
    ASSERT_EQ(projects.size(), 3u);
    // Index to record and record to index must be inverses over the whole list; the positions just
    // outside it, 3 and -1, give null.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(manager.getProjectAt(i), projects[size_t(i)]);
        EXPECT_EQ(manager.indexOfProject(projects[size_t(i)]), i);
    }
    EXPECT_EQ(manager.getProjectAt(3), nullptr);
    EXPECT_EQ(manager.getProjectAt(-1), nullptr);
    EXPECT_EQ(manager.indexOfProject(nullptr), -1);
    EXPECT_EQ(manager.getProjectPath(projects[0]), harness.archivePath("Z/x"));
    // Both index 0 and index 2 carry this UUID; the lookup returns the first in path order.
    EXPECT_EQ(manager.getProjectByUUID("5a3e"), projects[0]);
    EXPECT_EQ(manager.getProjectByUUID("07e4"), projects[1]);
    EXPECT_EQ(manager.getProjectByUUID("none"), nullptr);

    // Folders are given relative to the projects path. An unknown folder and an empty name both
    // yield three empty strings, so the root itself is not reported as a folder.
    struct Case
    {
        const char* folder;
        const char* directory;
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"Z", "Z", "Z", harness.projectsPath() + "/Z"},
        {"Z/Deep", "Z/Deep", "Deep", harness.projectsPath() + "/Z/Deep"},
        {"Y", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(manager.getDirectory(c.folder), c.directory);
        EXPECT_EQ(manager.getDirectoryName(c.folder), c.name);
        EXPECT_EQ(manager.getDirectoryPath(c.folder), c.path);
    }
}

TEST(CurrentProject, CloudListsAndTheirNotifications)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    OpenListener listener;
    manager.setListener(&listener);
    // One change to the conflict lists is announced as these four calls, in this order.
    const std::vector<std::string> conflict = {"projects", "devices", "local", "cloud"};
    // `heard` covers this step alone; the other lists are the full contents expected after it.
    struct Step
    {
        const char* what;
        std::function<void()> action;
        std::vector<std::string> heard;
        std::vector<std::string> deleted;
        std::vector<std::string> projects;
        std::vector<std::string> devices;
    };
    // Repeats are treated differently by the two kinds of list. Adding p1 again keeps one entry
    // but still notifies. A second conflict of p2 is ignored without a call, and the device stays
    // "tablet", not "phone". A shift drops the front entry of every conflict list and leaves the
    // deleted projects alone; on empty lists it is silent.
    const Step steps[] = {
        {"shift with no conflict", [&] { manager.shiftCloudArrays(); }, {}, {}, {}, {}},
        {"a deleted project", [&] { manager.addCloudDeletedProject("p1"); }, {"deleted"}, {"p1"}, {}, {}},
        {"the same one again", [&] { manager.addCloudDeletedProject("p1"); }, {"deleted"}, {"p1"}, {}, {}},
        {"the list replaced", [&] { manager.setCloudDeletedProjects({"p2", "p3"}); }, {"deleted"}, {"p2", "p3"}, {}, {}},
        {"a conflict", [&] { manager.addCloudConflict("p2", "tablet", "c1", "l1"); }, conflict, {"p2", "p3"}, {"p2"},
         {"tablet"}},
        {"another conflict of p2", [&] { manager.addCloudConflict("p2", "phone", "c2", "l2"); }, {}, {"p2", "p3"},
         {"p2"}, {"tablet"}},
        {"a conflict of p3", [&] { manager.addCloudConflict("p3", "phone", "c3", "l3"); }, conflict, {"p2", "p3"},
         {"p2", "p3"}, {"tablet", "phone"}},
        {"the first dropped", [&] { manager.shiftCloudArrays(); }, conflict, {"p2", "p3"}, {"p3"}, {"phone"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.action();
        EXPECT_EQ(listener.take(), step.heard);
        EXPECT_EQ(manager.getCloudDeletedProjects(), step.deleted);
        EXPECT_EQ(manager.getCloudConflictProjects(), step.projects);
        EXPECT_EQ(manager.getCloudConflictDeviceNames(), step.devices);
        // The four conflict lists run in parallel, one position per conflict, so the date lists
        // must keep the length of the project list at every step.
        EXPECT_EQ(manager.getCloudConflictCloudDates().size(), step.projects.size());
        EXPECT_EQ(manager.getCloudConflictLocalDates().size(), step.projects.size());
    }
    // addCloudConflict takes the cloud date before the local one. After c1 and c3 were stored and
    // the front dropped, c3 remains; had the ignored conflict of p2 left its c2 behind, it would
    // show here.
    EXPECT_EQ(manager.getCloudConflictCloudDates(), std::vector<std::string>{"c3"});
    EXPECT_EQ(manager.getCloudConflictLocalDates(), std::vector<std::string>{"l3"});
    manager.setListener(nullptr);
}

// The project kept for the next start follows its archive when it is
// renamed, moved or carried with its folder; another project's move leaves
// it alone.
TEST(CurrentProject, KeptProjectFollowsItsArchive)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    const std::string root = manager.getProjectsPath();
    harness.writeArchive("Villa", "uuid-villa");
    harness.writeArchive("Cabin", "uuid-cabin");
    manager.loadProjects();
    core::Project* villa = manager.getProjectByPath(root + "/Villa.cblk");
    core::Project* cabin = manager.getProjectByPath(root + "/Cabin.cblk");
    ASSERT_NE(villa, nullptr);
    ASSERT_NE(cabin, nullptr);
    // Opening Villa is what makes it the kept project; the steps below only move its archive or
    // another one.
    ASSERT_TRUE(manager.setCurrentProject(villa));
    const core::Settings& settings = *core::Settings::instance();

    struct Step
    {
        const char* what;
        std::function<bool()> action;
        std::string kept;
    };
    // Each step starts from the path the previous one left, so the order is fixed. moveDirectoryTo
    // is given the whole new path, and its parent "Attic" has not been created beforehand.
    const Step steps[] = {
        {"renamed", [&] { return manager.renameProject(villa, "Villa 2", false); }, root + "/Villa 2.cblk"},
        {"moved into a folder", [&] { return manager.moveProject(villa, "Old", false); }, root + "/Old/Villa 2.cblk"},
        {"its folder renamed", [&] { return manager.moveDirectory("Old", "Older"); }, root + "/Older/Villa 2.cblk"},
        {"its folder moved", [&] { return manager.moveDirectoryTo("Older", "Attic/Older"); },
         root + "/Attic/Older/Villa 2.cblk"},
        {"another project renamed", [&] { return manager.renameProject(cabin, "Hut", false); },
         root + "/Attic/Older/Villa 2.cblk"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // A failed step stops the test, since the later ones name folders that this one should
        // have produced.
        ASSERT_TRUE(step.action());
        EXPECT_EQ(settings.getProjectPathToLoadAtStart(), step.kept);
        // The index can change even when the move concerns only a folder. With paths in bytewise
        // order, Villa comes after Cabin at index 1 until its folder moves under "Attic", which
        // puts it at index 0.
        EXPECT_EQ(settings.getProjectIndexToLoadAtStart(), manager.indexOfProject(villa));
        // The new path must lead to the same record object, so pointers held across a rename or
        // move still name the project.
        EXPECT_EQ(manager.getProjectByPath(step.kept), villa);
    }
}
