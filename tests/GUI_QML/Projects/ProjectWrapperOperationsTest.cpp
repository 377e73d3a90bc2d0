// The project browser's operations on projects and folders, called from QML
// on "projectManager" over a temporary projects folder: deleting,
// duplicating, dropping and moving the selection, queries, saving, exports
// handed to the recording platform, and the list's diagnostic dump.
#include "FakeThumbnailManager.h"
#include "ProjectManagerWrapperFixture.h"

#include "Core/Application/Application.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/SkinManager/SkinManager.h"
#include "Platform/FileHelper.h"
#include "Platform/ResourceLocator.h"
#include "PlatformTestSupport.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace projectwrapperoperationstest
{
using projectwrapper::WrapperFolder;
using Lines = std::vector<std::string>;

// Hands every report of the manager on to the wrapper and writes the adds
// and removals down: "+P name", "-P name" for projects, "+F key", "-F key"
// for folders.
class ReportJournal : public core::ProjectManagerListener
{
public:
    explicit ReportJournal(core::ProjectManagerListener& next) : mNext(next) {}

    void projectAdded(core::ProjectManager* m, std::string path) override
    {
        lines.push_back("+P " + utilities::fileNameWithoutExtension(path));
        mNext.projectAdded(m, path);
    }
    void projectRemoved(core::ProjectManager* m, std::string path) override
    {
        lines.push_back("-P " + utilities::fileNameWithoutExtension(path));
        mNext.projectRemoved(m, path);
    }
    void directoryAdded(core::ProjectManager* m, std::string directory) override
    {
        lines.push_back("+F " + directory);
        mNext.directoryAdded(m, directory);
    }
    void directoryRemoved(core::ProjectManager* m, std::string directory) override
    {
        lines.push_back("-F " + directory);
        mNext.directoryRemoved(m, directory);
    }
    void projectRenamed(core::ProjectManager* m, std::string oldPath, std::string newPath) override
    {
        mNext.projectRenamed(m, oldPath, newPath);
    }
    void directoryMoved(core::ProjectManager* m, std::string oldPath, std::string newPath) override
    {
        mNext.directoryMoved(m, oldPath, newPath);
    }
    void currentProjectChanged(core::ProjectManager* m, int index) override { mNext.currentProjectChanged(m, index); }
    void projectOpened(std::string path) override { mNext.projectOpened(path); }
    void projectsReset(core::ProjectManager* m) override { mNext.projectsReset(m); }
    void cloudDeletedProjectsChanged(core::ProjectManager* m) override { mNext.cloudDeletedProjectsChanged(m); }
    void cloudConflictProjectsChanged(core::ProjectManager* m) override { mNext.cloudConflictProjectsChanged(m); }
    void cloudConflictDeviceNamesChanged(core::ProjectManager* m) override
    {
        mNext.cloudConflictDeviceNamesChanged(m);
    }
    void cloudConflictLocalDatesChanged(core::ProjectManager* m) override
    {
        mNext.cloudConflictLocalDatesChanged(m);
    }
    void cloudConflictCloudDatesChanged(core::ProjectManager* m) override
    {
        mNext.cloudConflictCloudDatesChanged(m);
    }

    Lines lines;

private:
    core::ProjectManagerListener& mNext;
};

// A projects folder with the wrapper started over it; each test writes its
// own projects first. The manager's reports pass through a journal.
class Browser : public WrapperFolder
{
public:
    void begin()
    {
        start();
        journal = std::make_unique<ReportJournal>(*wrapper);
        manager.setListener(journal.get());
        signalCounts->clear();
    }
    ~Browser() { manager.setListener(nullptr); }

    bool exists(const std::string& relative) const
    {
        return platform::FileHelper::fileExists(projectsPath() + "/" + relative);
    }
    // Marks the row of the entry selected, as the user interface does.
    void select(bool isDirectory, const std::string& key)
    {
        const QModelIndex entry = wrapper->model()->indexOf(isDirectory, key);
        ASSERT_TRUE(entry.isValid()) << key;
        ASSERT_TRUE(wrapper->model()->setData(entry, true, 266)) << key;
    }
    void selectProject(const std::string& relative) { select(false, archivePath(relative)); }
    void openFolder(const std::string& key) { run("projectManager.projectsCurrentPath = '" + key + "'"); }
    std::set<std::string> directories() const
    {
        return {manager.getDirectorySet().begin(), manager.getDirectorySet().end()};
    }
    std::string uuidOf(const std::string& relative) const { return project(relative)->getUuid(); }

    std::unique_ptr<ReportJournal> journal;
};

// An application that renders thumbnails through a fake capture, of the
// browser's manager, with a skin giving the thumbnail's width.
class ThumbnailApplication
{
public:
    explicit ThumbnailApplication(core::ProjectManager& manager)
    {
        application.setThumbnailManager(&thumbnails);
        application.setProjectManager(&manager);
        skin.thumbnailRatio.set(1.5f);
    }
    ~ThumbnailApplication()
    {
        application.setProjectManager(nullptr);
        application.setThumbnailManager(nullptr);
    }

    core::Application application;
    core::SkinManager skin;
    core_test::FakeThumbnailManager thumbnails;
};

bool hasThumbnail(const std::string& archive)
{
    return platform::FileHelper::fileExistInArchive(archive, core::Project::kThumbnailEntry);
}

std::string entryBytes(const std::string& archive, const char* entry)
{
    std::string bytes;
    EXPECT_TRUE(platform::FileHelper::readFileFromArchive(archive, entry, bytes, true)) << entry;
    return bytes;
}
} // namespace projectwrapperoperationstest

using projectlist::day;
using projectwrapperoperationstest::Browser;
using projectwrapperoperationstest::Lines;

// By uuid: a folder the deletion empties goes with it, unless something,
// even the hidden backup of an interrupted save, is left in it; the
// projects folder itself always stays.
TEST(ProjectWrapperOperations, DeletingByUuidRemovesTheFolderItEmptied)
{
    struct Case
    {
        const char* project;
        const char* folder;
        bool folderKept;
    };
    Browser browser;
    browser.writeProject("alone/one", day(1));
    browser.writeProject("pair/one", day(2));
    browser.writeProject("pair/two", day(3));
    browser.writeProject("backup/one", day(4));
    browser.writeProject("top", day(5));
    browser.begin();
    // The backup of another project's interrupted save (the project's own
    // side files go with it).
    testsupport::writeText(browser.projectsPath() + "/backup/.other_old", "previous save");
    int n = 0;
    for (const std::string relative : {"alone/one", "pair/one", "backup/one", "top"})
        ASSERT_TRUE(browser.project(relative)->setUuid("uuid-" + std::to_string(++n)));

    EXPECT_FALSE(browser.run("projectManager.deleteProjectWihtUUID('no-such-uuid')").toBool());
    n = 0;
    for (const Case& c : {Case{"alone/one", "alone", false}, Case{"pair/one", "pair", true},
                          Case{"backup/one", "backup", true}, Case{"top", "", true}})
    {
        const std::string uuid = "uuid-" + std::to_string(++n);
        EXPECT_TRUE(browser.run("projectManager.deleteProjectWihtUUID('" + uuid + "')").toBool()) << c.project;
        EXPECT_FALSE(browser.exists(std::string(c.project) + ".cblk")) << c.project;
        EXPECT_EQ(browser.project(c.project), nullptr) << c.project;
        EXPECT_EQ(browser.exists(c.folder), c.folderKept) << c.project;
        if (*c.folder)
        {
            EXPECT_EQ(browser.directories().count(c.folder), c.folderKept ? 1u : 0u) << c.project;
        }
    }
    EXPECT_TRUE(platform::FileHelper::isDirectory(browser.projectsPath()));
    EXPECT_TRUE(browser.platform.popups.empty());
}

// The selected project goes first, then the selected folder, then the
// folder the project left empty; nothing is selected afterwards.
TEST(ProjectWrapperOperations, DeleteSelectionDeletesProjectsThenFoldersThenEmptiedParents)
{
    Browser browser;
    browser.writeProject("A/inA", day(1));
    browser.writeProject("B/inB", day(2));
    browser.writeProject("top", day(3));
    browser.begin();
    browser.openFolder("B");
    browser.select(true, "A");
    browser.selectProject("B/inB");
    browser.journal->lines.clear();
    browser.signalCounts->clear();

    browser.run("projectManager.deleteSelection()");
    EXPECT_EQ(browser.journal->lines, (Lines{"-P inB", "-P inA", "-F A", "-F B"}));
    EXPECT_FALSE(browser.exists("A"));
    EXPECT_FALSE(browser.exists("B"));
    EXPECT_TRUE(browser.exists("top.cblk"));
    EXPECT_FALSE(browser.run("projectManager.hasSelection").toBool());
    EXPECT_NE(browser.emitted().find("hasSelectionChanged"), std::string::npos) << browser.emitted();
    EXPECT_EQ(browser.layout(), (Lines{"H", "P:top"}));
}

// Every selected project is copied before any selected folder, whatever
// their rows.
TEST(ProjectWrapperOperations, DuplicateSelectionCopiesProjectsBeforeFolders)
{
    Browser browser;
    browser.writeProject("A/inA", day(1));
    browser.writeProject("top", day(2));
    browser.begin();
    browser.select(true, "A");
    browser.selectProject("top");
    browser.journal->lines.clear();

    browser.run("projectManager.duplicateSelection()");
    const Lines& lines = browser.journal->lines;
    const auto firstFolder = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& line) { return line.rfind("+F ", 0) == 0; });
    ASSERT_NE(firstFolder, lines.end()) << ::testing::PrintToString(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("+P top", 0), 0u) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::count_if(lines.begin(), firstFolder,
                            [](const std::string& line) { return line.rfind("+P ", 0) == 0; }),
              1);
    EXPECT_EQ(browser.directories().size(), 2u);
    EXPECT_EQ(browser.manager.getProjectPaths().size(), 4u);
    EXPECT_FALSE(browser.run("projectManager.hasSelection").toBool());
}

// One project dropped on another: a new folder at the top holds both, it is
// open, its row is the new element and the rename popup is raised; the
// folder they came from, now empty, is gone.
TEST(ProjectWrapperOperations, AProjectDroppedOnAnotherMakesAFolderHoldingBoth)
{
    Browser browser;
    browser.writeProject("old/dragged", day(1));
    browser.writeProject("old/target", day(2));
    browser.writeProject("top", day(3));
    browser.begin();
    browser.openFolder("old");

    browser.run("projectManager.projectDropOnAnother('" + browser.archivePath("old/dragged") + "', '" +
                browser.archivePath("old/target") + "')");
    const std::set<std::string> folders = browser.directories();
    ASSERT_EQ(folders.size(), 1u);
    const std::string made = *folders.begin();
    EXPECT_NE(made, "old");
    EXPECT_TRUE(browser.exists(made + "/dragged.cblk"));
    EXPECT_TRUE(browser.exists(made + "/target.cblk"));
    EXPECT_NE(browser.project(made + "/dragged"), nullptr);
    EXPECT_NE(browser.project(made + "/target"), nullptr);
    EXPECT_FALSE(browser.exists("old"));
    EXPECT_EQ(browser.text("projectManager.projectsCurrentPath"), made);
    const int row = browser.wrapper->model()->indexOf(true, made).row();
    EXPECT_GE(row, 0);
    EXPECT_EQ(browser.run("projectManager.indexOfNewElement").toInt(), row);
    EXPECT_TRUE(browser.run("projectManager.renameNewDirectoryPopUp").toBool());
    const std::string emitted = browser.emitted();
    EXPECT_NE(emitted.find("indexOfNewElementChanged"), std::string::npos) << emitted;
    EXPECT_NE(emitted.find("renameNewDirectoryPopUpChanged"), std::string::npos) << emitted;
    EXPECT_TRUE(browser.platform.popups.empty());
}

// A folder dropped on a project takes the project in; no folder is made.
TEST(ProjectWrapperOperations, AFolderDroppedOnAProjectTakesItIn)
{
    Browser browser;
    browser.writeProject("F/inF", day(1));
    browser.writeProject("top", day(2));
    browser.begin();

    browser.run("projectManager.projectDropOnAnother('F', '" + browser.archivePath("top") + "')");
    EXPECT_TRUE(browser.exists("F/top.cblk"));
    EXPECT_FALSE(browser.exists("top.cblk"));
    EXPECT_NE(browser.project("F/top"), nullptr);
    EXPECT_EQ(browser.directories(), (std::set<std::string>{"F"}));
    EXPECT_FALSE(browser.run("projectManager.renameNewDirectoryPopUp").toBool());
}

// A project dragged with a selection of three onto a folder: all three
// move, though the first move's reports rebuild the list.
TEST(ProjectWrapperOperations, MovingOntoAFolderMovesTheWholeSelection)
{
    Browser browser;
    browser.writeProject("one", day(1));
    browser.writeProject("two", day(2));
    browser.writeProject("three", day(3));
    browser.writeProject("D/inD", day(4));
    browser.begin();
    for (const char* name : {"one", "two", "three"})
        browser.selectProject(name);

    browser.run("projectManager.projectMoveToAnother('D', '" + browser.archivePath("two") + "')");
    for (const std::string name : {"one", "two", "three"})
    {
        EXPECT_TRUE(browser.exists("D/" + name + ".cblk")) << name;
        EXPECT_FALSE(browser.exists(name + ".cblk")) << name;
        EXPECT_NE(browser.project("D/" + name), nullptr) << name;
    }
    EXPECT_TRUE(browser.platform.popups.empty());
}

// A drag onto the folder that already holds the project changes nothing,
// not even for the rest of the selection.
TEST(ProjectWrapperOperations, MovingOntoTheFolderThatHoldsTheProjectDoesNothing)
{
    Browser browser;
    browser.writeProject("A/inA", day(1));
    browser.writeProject("top", day(2));
    browser.begin();
    browser.openFolder("A");
    browser.selectProject("top");
    browser.selectProject("A/inA");
    browser.journal->lines.clear();

    browser.run("projectManager.projectMoveToAnother('A', '" + browser.archivePath("A/inA") + "')");
    EXPECT_EQ(browser.journal->lines, Lines{});
    EXPECT_TRUE(browser.exists("A/inA.cblk"));
    EXPECT_TRUE(browser.exists("top.cblk"));
    EXPECT_TRUE(browser.run("projectManager.hasSelection").toBool());
}

// Requests that would make a folder its own descendant, or drop a project
// on itself, change nothing and show nothing.
TEST(ProjectWrapperOperations, SelfMovesChangeNothing)
{
    Browser browser;
    browser.writeProject("A/inA", day(1));
    browser.writeProject("A/sub/deep", day(2));
    browser.writeProject("top", day(3));
    browser.begin();
    const std::set<std::string> folders = browser.directories();
    const std::vector<std::string> projects = browser.manager.getProjectPaths();
    const std::string top = browser.archivePath("top");
    const std::vector<std::string> requests{
        "projectManager.moveDirectory('A', 'A')", "projectManager.moveDirectory('A', 'A/sub/A')",
        "projectManager.moveDirectory('A', '/A/sub/')",
        "projectManager.projectDropOnAnother('" + top + "', '" + top + "')"};
    for (const std::string& request : requests)
    {
        browser.journal->lines.clear();
        browser.run(request);
        EXPECT_EQ(browser.journal->lines, Lines{}) << request;
        EXPECT_EQ(browser.directories(), folders) << request;
        EXPECT_EQ(browser.manager.getProjectPaths(), projects) << request;
        EXPECT_TRUE(browser.platform.popups.empty()) << request;
        EXPECT_FALSE(browser.run("projectManager.renameNewDirectoryPopUp").toBool()) << request;
    }

    // A selected folder dragged along onto itself stays where it is while the
    // dragged project goes in.
    browser.select(true, "A");
    browser.selectProject("top");
    browser.run("projectManager.projectMoveToAnother('A', '" + top + "')");
    EXPECT_TRUE(browser.exists("A/top.cblk"));
    EXPECT_TRUE(browser.exists("A/sub/deep.cblk"));
    EXPECT_EQ(browser.directories(), folders);
    EXPECT_TRUE(browser.platform.popups.empty());
}

// The open project's row is -1 while its folder is closed; names and
// thumbnails by uuid, with "ERROR" and "" for an unknown one; the open
// project's thumbnail is stored afresh before its address is given.
TEST(ProjectWrapperOperations, QueriesByRowAndUuid)
{
    Browser browser;
    browser.writeProject("A/inA", day(1));
    browser.writeProject("top", day(2));
    browser.begin();
    projectwrapperoperationstest::ThumbnailApplication capture(browser.manager);
    ASSERT_TRUE(browser.project("A/inA")->setUuid("uuid-in-a"));
    ASSERT_TRUE(browser.project("top")->setUuid("uuid-top"));

    EXPECT_EQ(browser.run("projectManager.getCurrentProjectIndex()").toInt(), -1);
    browser.makeCurrent("A/inA");
    EXPECT_EQ(browser.run("projectManager.getCurrentProjectIndex()").toInt(), -1);
    browser.openFolder("A");
    const int row = browser.wrapper->model()->indexOf(false, browser.archivePath("A/inA")).row();
    ASSERT_GE(row, 0);
    EXPECT_EQ(browser.run("projectManager.getCurrentProjectIndex()").toInt(), row);
    EXPECT_EQ(browser.run("projectManager.getProjectsCount()").toInt(), 2);

    EXPECT_EQ(browser.text("projectManager.getProjectNameByUUID('uuid-top')"), "top");
    EXPECT_EQ(browser.text("projectManager.getProjectNameByUUID('unknown')"), "ERROR");
    EXPECT_EQ(browser.text("projectManager.getProjectThumbnailByUUID('unknown')"), "");

    EXPECT_EQ(browser.text("projectManager.getProjectThumbnailByUUID('uuid-top')"),
              qml::ProjectModel::thumbnailPath(browser.archivePath("top")).toStdString());
    EXPECT_TRUE(capture.thumbnails.thumbnailRequests.empty());
    EXPECT_FALSE(projectwrapperoperationstest::hasThumbnail(browser.archivePath("A/inA")));
    EXPECT_EQ(browser.text("projectManager.getProjectThumbnailByUUID('uuid-in-a')"),
              qml::ProjectModel::thumbnailPath(browser.archivePath("A/inA")).toStdString());
    EXPECT_EQ(capture.thumbnails.thumbnailRequests.size(), 1u);
    EXPECT_TRUE(projectwrapperoperationstest::hasThumbnail(browser.archivePath("A/inA")));
}

// Saving the open project rewrites its metadata and leaves its scene entry
// byte for byte; the upload by index -1 hands the open project's uuid on.
TEST(ProjectWrapperOperations, SavingRewritesTheMetadataOnlyAndUploadsTheOpenProject)
{
    Browser browser;
    const std::string path = browser.writeProject("house", day(1));
    ASSERT_TRUE(platform::FileHelper::addStringToArchive(path, "project.proto", std::string(5000, 's') + "scene",
                                                         true, true));
    browser.writeProject("other", day(2));
    browser.begin();
    ASSERT_TRUE(browser.project("house")->setUuid("uuid-house"));
    ASSERT_TRUE(browser.project("other")->setUuid("uuid-other"));
    browser.makeCurrent("house");
    const std::string scene = projectwrapperoperationstest::entryBytes(path, "project.proto");
    const std::string meta = projectwrapperoperationstest::entryBytes(path, core::Project::kMetaDataEntry);

    browser.project("house")->setDescription("described after the last save");
    browser.run("projectManager.saveCurrentProject()");
    const std::string rewritten = projectwrapperoperationstest::entryBytes(path, core::Project::kMetaDataEntry);
    EXPECT_NE(rewritten, meta);
    EXPECT_NE(rewritten.find("described after the last save"), std::string::npos);
    EXPECT_EQ(projectwrapperoperationstest::entryBytes(path, "project.proto"), scene);

    struct Case
    {
        int index;
        const char* uuid;
    };
    const int otherIndex = browser.manager.indexOfProject(browser.project("other"));
    for (const Case& c : {Case{-1, "uuid-house"}, Case{otherIndex, "uuid-other"}, Case{99, "uuid-house"}})
    {
        browser.platform.uploads.clear();
        browser.run("projectManager.uploadProjectToCloudWithIndex(" + std::to_string(c.index) + ")");
        ASSERT_EQ(browser.platform.uploads.size(), 1u) << c.index;
        EXPECT_EQ(browser.platform.uploads[0].projectId, c.uuid) << c.index;
        EXPECT_TRUE(browser.platform.uploads[0].testConflict) << c.index;
    }
}

// Exports: without an open project exportCurrentProject hands nothing on;
// with one its thumbnail is stored before the copy is made. The selection
// goes to the save-as, which removes the copies, or to the sharing.
TEST(ProjectWrapperOperations, ExportsHandCopiesToThePlatform)
{
    Browser browser;
    browser.writeProject("house", day(1));
    browser.writeProject("barn", day(2));
    browser.writeProject("shed", day(3));
    browser.begin();
    projectwrapperoperationstest::ThumbnailApplication capture(browser.manager);
    // The copies are made in the test's own temporary folder.
    const std::string temporary = utilities::directoryName(browser.projectsPath()) + "/tmp";
    platform::FileHelper::mkPath(temporary);
    testsupport::ScopedEnvironment temporaryFolder("TMPDIR", temporary);

    browser.run("projectManager.exportCurrentProject()");
    EXPECT_TRUE(browser.platform.sharedFiles.empty());
    EXPECT_TRUE(capture.thumbnails.thumbnailRequests.empty());

    browser.makeCurrent("house");
    browser.run("projectManager.exportCurrentProject()");
    ASSERT_EQ(browser.platform.sharedFiles.size(), 1u);
    EXPECT_EQ(browser.platform.sharedFiles[0].kind, 1);
    ASSERT_EQ(browser.platform.sharedFiles[0].items.size(), 1u);
    const std::string copy = browser.platform.sharedFiles[0].items[0];
    EXPECT_EQ(utilities::fileName(copy), "house.cblk");
    EXPECT_NE(copy, browser.archivePath("house"));
    EXPECT_EQ(capture.thumbnails.thumbnailRequests.size(), 1u);
    EXPECT_TRUE(projectwrapperoperationstest::hasThumbnail(copy));

    struct Case
    {
        const char* call;
        bool saved;
    };
    for (const Case& c : {Case{"saveSelection", true}, Case{"exportSelection", false}})
    {
        browser.platform.savedFiles.clear();
        browser.platform.sharedFiles.clear();
        browser.selectProject("barn");
        browser.selectProject("shed");
        browser.run(std::string("projectManager.") + c.call + "()");
        std::vector<std::string> files;
        if (c.saved)
        {
            ASSERT_EQ(browser.platform.savedFiles.size(), 1u) << c.call;
            EXPECT_TRUE(browser.platform.savedFiles[0].removeSources) << c.call;
            EXPECT_TRUE(browser.platform.sharedFiles.empty()) << c.call;
            files = browser.platform.savedFiles[0].files;
        }
        else
        {
            ASSERT_EQ(browser.platform.sharedFiles.size(), 1u) << c.call;
            EXPECT_EQ(browser.platform.sharedFiles[0].kind, 1) << c.call;
            EXPECT_TRUE(browser.platform.savedFiles.empty()) << c.call;
            files = browser.platform.sharedFiles[0].items;
        }
        std::vector<std::string> names;
        for (const std::string& file : files)
        {
            EXPECT_TRUE(platform::FileHelper::fileExists(file)) << file;
            names.push_back(utilities::fileName(file));
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (Lines{"barn.cblk", "shed.cblk"})) << c.call;
        browser.run("projectManager.resetSelection()");
    }
}

// The list's dump on a list without rows: exactly these lines.
TEST(ProjectWrapperOperations, DumpOfAnEmptyListWritesTheEmptyMarkers)
{
    Browser browser;
    browser.begin();
    ASSERT_EQ(browser.wrapper->model()->rowCount(), 1);
    browser.wrapper->model()->removeAt(0);
    testsupport::LogCapture log;
    browser.run("projectManager.dumpProjectsInfoGUI()");
    EXPECT_EQ(testsupport::LogCapture::texts(),
              (Lines{"Dumping info about project menu, size 0", "storage array is empty\n",
                     "\n*** *** *** *** *** *** *** *** *** ***\n", "Info about inside folder project",
                     "insideFolder array is empty\n"}));
    for (const testsupport::LogCapture::Line& line : testsupport::LogCapture::lines())
        EXPECT_EQ(line.level, eLogLevelInfo);
}

// The open project, off the cloud, is copied among the edition's sample
// projects under its name; a name that would lead out of that folder
// writes nothing anywhere.
TEST(ProjectWrapperOperations, SetDefaultProjectCopiesIntoTheSampleFolderOnly)
{
    struct Case
    {
        const char* name;
        const char* written;
    };
    Browser browser;
    browser.writeProject("house", day(1));
    browser.begin();
    const std::string root = utilities::directoryName(browser.projectsPath()) + "/resources";
    const std::string samples = root + "/Projects/" + core::Application::productName();
    platform::FileHelper::mkPath(samples);
    platform::ResourceLocator locator(root, root, root);

    browser.run("projectManager.setDefaultProject()");
    EXPECT_TRUE(platform::FileHelper::listDirectory(samples, platform::FileHelper::eListAll).empty());

    browser.makeCurrent("house");
    core::Project& house = *browser.project("house");
    for (const Case& c :
         {Case{"../../escape", nullptr}, Case{"..", nullptr}, Case{"Sample house", "Sample house.cblk"}})
    {
        house.setName(c.name);
        house.setIsOnCloud(true);
        browser.run("projectManager.setDefaultProject()");
        const std::vector<std::string> written = platform::FileHelper::listDirectory(
            samples, platform::FileHelper::eListAll | platform::FileHelper::eListHidden);
        EXPECT_EQ(written, c.written ? Lines{c.written} : Lines{}) << c.name;
        EXPECT_EQ(house.isOnCloud(), c.written == nullptr) << c.name;
    }
    EXPECT_FALSE(platform::FileHelper::fileExists(root + "/escape.cblk"));
    EXPECT_FALSE(platform::FileHelper::fileExists(root + "/Projects/escape.cblk"));
}
