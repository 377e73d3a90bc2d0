// The project manager's operations as QML calls them through its wrapper:
// new projects and folders, names made unique in the open folder, closing,
// copying and searching.
#include "ProjectManagerWrapperFixture.h"

#include "Core/Projects/ProjectManager.h"
#include "Platform/FileHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace projectwrappermethodstest
{
using projectlist::day;
using projectwrapper::WrapperFolder;
using Rows = std::vector<std::string>;

// Projects "house" and "roof" at the top, the folder A holding "house".
class Projects : public WrapperFolder
{
public:
    Projects()
    {
        writeProject("house", day(1));
        writeProject("roof", day(2));
        writeProject("A/house", day(3));
        start();
        signalCounts->clear();
    }
    bool exists(const std::string& relative) const
    {
        return platform::FileHelper::fileExists(projectsPath() + "/" + relative);
    }
};

// A name the manager refuses comes back as its code and leaves the new
// element's row as it was; a good one opens the project (which fails
// without the application) and points the row at its entry.
TEST(ProjectManagerWrapperMethods, CreateNewProjectAsCurrentPointsAtTheNewRow)
{
    struct Case
    {
        std::string name;
        int code;
    };
    Projects projects;
    for (const Case& c : {Case{"", -1}, Case{"a/b", -1}, Case{".hidden", -1}, Case{"roof", -2},
                          Case{std::string(101, 'n'), -4}})
    {
        EXPECT_EQ(projects.run("projectManager.createNewProjectAsCurrent('" + c.name + "')").toInt(), c.code)
            << c.name;
        EXPECT_EQ(projects.run("projectManager.indexOfNewElement").toInt(), 0) << c.name;
        EXPECT_EQ(projects.emitted(), "") << c.name;
    }
    const int row = projects.run("projectManager.createNewProjectAsCurrent('garden')").toInt();
    const QModelIndex entry = projects.wrapper->model()->indexOf(false, projects.archivePath("garden"));
    ASSERT_TRUE(entry.isValid());
    EXPECT_EQ(row, entry.row());
    EXPECT_EQ(projects.run("projectManager.indexOfNewElement").toInt(), row);
    EXPECT_NE(projects.emitted().find("indexOfNewElementChanged"), std::string::npos) << projects.emitted();
    EXPECT_TRUE(projects.exists("garden.cblk"));
    // Its metadata was written before the manager reported it: listed once.
    const std::vector<std::string> rows = projects.layout();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "P:garden"), 1);
}

// With a folder open, a new folder goes inside it while a new project goes
// to the top; with none open, both go to the top.
TEST(ProjectManagerWrapperMethods, NewFoldersGoIntoTheOpenFolderNewProjectsToTheTop)
{
    struct Case
    {
        const char* open;
        const char* folder;
        const char* project;
        const char* folderMade;
    };
    for (const Case& c : {Case{"A", "Sub", "porch", "A/Sub"}, Case{"", "Top", "shed", "Top"}})
    {
        Projects projects;
        projects.run(std::string("projectManager.projectsCurrentPath = '") + c.open + "'");
        projects.run(std::string("projectManager.createNewDirectory('") + c.folder + "')");
        const int index = projects.run(std::string("projectManager.createNewProject('") + c.project + "')").toInt();
        EXPECT_TRUE(projects.exists(c.folderMade)) << c.folderMade;
        EXPECT_EQ(projects.manager.getDirectorySet().count(c.folderMade), 1u) << c.folderMade;
        EXPECT_TRUE(projects.exists(std::string(c.project) + ".cblk")) << c.project;
        ASSERT_GE(index, 0) << c.project;
        EXPECT_EQ(projects.manager.getProjectAt(index), projects.project(c.project)) << c.project;
        EXPECT_EQ(projects.manager.getProjectByPath(projects.archivePath(std::string("A/") + c.project)), nullptr);
    }
}

// A name is made unique among the projects of the open folder, not of the
// top: "house" is taken in A and at the top, "roof" only at the top.
TEST(ProjectManagerWrapperMethods, NamesAreMadeUniqueInTheOpenFolder)
{
    Projects projects;
    projects.run("projectManager.projectsCurrentPath = 'A'");
    const std::string house = projects.text("projectManager.findNonExistingNameForProject('house')");
    EXPECT_NE(house, "house");
    EXPECT_FALSE(projects.exists("A/" + house + ".cblk")) << house;
    EXPECT_EQ(projects.text("projectManager.findNonExistingNameForProject('roof')"), "roof");
    projects.run("projectManager.projectsCurrentPath = 'A'");
    EXPECT_NE(projects.text("projectManager.findNonExistingNameForProject('roof')"), "roof");
}

// Closing the open project announces that none is open.
TEST(ProjectManagerWrapperMethods, CloseCurrentProjectAnnouncesNone)
{
    Projects projects;
    projects.makeCurrent("roof");
    ASSERT_TRUE(projects.run("projectManager.hasCurrentProject").toBool());
    projects.run("projectManager.closeCurrentProject()");
    EXPECT_EQ(projects.emitted(), "hasCurrentProjectChanged currentProjectChanged");
    EXPECT_EQ(projects.signalCounts->last("currentProjectChanged").value(0).toInt(), -1);
    EXPECT_FALSE(projects.run("projectManager.hasCurrentProject").toBool());
    EXPECT_EQ(projects.text("projectManager.currentProjectKey"), "");
}

// A copy of a project at its index in path order joins the list; a search
// shows the matching projects of every folder until the text is cleared.
TEST(ProjectManagerWrapperMethods, CopiesJoinTheListAndSearchesShowMatches)
{
    Projects projects;
    const std::vector<std::string> before = projects.layout();
    const int roof = projects.manager.indexOfProject(projects.project("roof"));
    const int copy = projects.run("projectManager.copyProject(" + std::to_string(roof) + ")").toInt();
    ASSERT_GT(copy, 0);
    const std::string copyPath = projects.manager.getProjectPath(projects.manager.getProjectAt(copy));
    EXPECT_TRUE(projects.wrapper->model()->indexOf(false, copyPath).isValid());
    EXPECT_EQ(projects.layout().size(), before.size() + 1);

    projects.run("projectManager.filterModel('HOUSE')");
    EXPECT_EQ(projects.layout(), (Rows{"H", "P:house", "P:house"}));
    projects.run("projectManager.filterModel('')");
    EXPECT_EQ(projects.layout().size(), before.size() + 1);
}
} // namespace projectwrappermethodstest
