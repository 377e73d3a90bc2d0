// Project files brought into the projects folder from anywhere on disk, by
// the project manager and by the application's import commands, and the
// temporary copies made for export.
#include "ProjectFixture.h"

#include "Core/Localizer/Localizer.h"
#include "Core/Trophies/Trophies.h"
#include "Platform/PlatformSpecifications.h"
#include "Tools/TrophiesTestPeer.h"

#include <algorithm>
#include <set>

namespace
{
using projecttest::ProjectHarness;
using projecttest::filesBelow;
namespace fs = std::filesystem;

const char* const kSuffixKey = "IMPORTED_PROJECT_NAME_SUFFIX";
const char* const kImportTrophy = "importateur";

// A project archive outside the projects folder: the current scene and
// metadata with the uuid, the cloud flag and the gallery id given.
std::string writeSource(const std::string& path, const std::string& uuid, bool onCloud,
                        const std::string& galleryId = std::string())
{
    fs::create_directories(fs::path(path).parent_path());
    core::Project record;
    record.setName("stored name");
    record.setUuid(uuid);
    record.setIsOnCloud(onCloud);
    record.setGalleryId(galleryId);
    EXPECT_TRUE(record.saveArchive(false, path)) << path;
    return path;
}

std::string translatedSuffix()
{
    const core::Localizer* localizer = core::Localizer::instance();
    return localizer ? localizer->translate(kSuffixKey) : std::string();
}

// What the project manager tells its listener about opened and added projects.
class ImportListener : public core::ProjectManagerListener
{
public:
    void projectOpened(std::string path) override { heard.push_back("opened:" + path); }
    void projectAdded(core::ProjectManager*, std::string path) override { heard.push_back("added:" + path); }
    std::vector<std::string> heard;
};
} // namespace

// Imports into the top of the projects folder, each step on what the steps
// before it left.
TEST(ProjectImport, ImportCompressedProjectTable)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    const std::string outside = harness.environment().home() + "/Downloads";
    const std::string villa = writeSource(outside + "/Villa.cblk", "uuid-source", true, "gallery-7");
    fs::copy_file(villa, outside + "/Villa.zip");
    ImportListener listener;
    manager.setListener(&listener);
    const std::string suffix = translatedSuffix();
    ASSERT_FALSE(suffix.empty());
    ASSERT_NE(suffix, kSuffixKey) << "the suffix must be translated";

    // An empty name: the import is refused.
    const struct
    {
        std::string location;
        bool withSuffix;
        std::string name;
    } cases[] = {
        {villa, false, "Villa"},
        {"file://" + villa, false, "Villa ( 1 )"},
        {outside + "/Villa.zip", false, ""},
        {villa, true, "Villa " + suffix},
        {villa, true, "Villa " + suffix + " ( 1 )"},
    };
    std::set<std::string> uuids = {"uuid-source"};
    const std::string scene = projecttest::entryBytes(villa, core::Project::kSceneEntry);
    ASSERT_FALSE(scene.empty());
    for (const auto& c : cases)
    {
        const std::string& name = c.name;
        SCOPED_TRACE(c.location + (c.withSuffix ? " with the suffix" : ""));
        const std::set<std::string> before = filesBelow(harness.projectsPath());
        const size_t registered = manager.getProjects().size();
        listener.heard.clear();
        const int index = manager.importCompressedProject(c.location, c.withSuffix);
        if (name.empty())
        {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(filesBelow(harness.projectsPath()), before);
            EXPECT_EQ(manager.getProjects().size(), registered);
            EXPECT_TRUE(listener.heard.empty());
            continue;
        }
        const std::string path = harness.archivePath(name);
        ASSERT_GE(index, 0);
        core::Project* project = manager.getProjectAt(index);
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->getFilePath(), path);
        EXPECT_EQ(project->getName(), name);
        EXPECT_EQ(listener.heard, std::vector<std::string>{"added:" + path});
        // The same file whichever way it was named; a new identity of its
        // own, never on the cloud, in the record and in the archive.
        EXPECT_EQ(projecttest::entryBytes(path, core::Project::kSceneEntry), scene);
        EXPECT_TRUE(uuids.insert(project->getUuid()).second) << project->getUuid();
        EXPECT_FALSE(project->isOnCloud());
        EXPECT_EQ(project->getGalleryOriginalProjectId(), "gallery-7");
        const proto::core::ProjectMetaData stored = projecttest::metaDataOf(path);
        EXPECT_EQ(stored.uuid(), project->getUuid());
        EXPECT_FALSE(stored.is_on_cloud());
        EXPECT_EQ(stored.name(), name);
    }
    // The source is left as it was.
    EXPECT_EQ(projecttest::metaDataOf(villa).uuid(), "uuid-source");
    manager.setListener(nullptr);
}

// Files that hold no readable project are refused without leaving anything
// in the projects folder or in the list.
TEST(ProjectImport, UnreadableFilesLeaveNothingBehind)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    const std::string outside = harness.environment().home() + "/Downloads";
    const std::string good = writeSource(outside + "/Good.cblk", "uuid-good", false);
    const std::string archive = testsupport::readText(good);

    const std::string truncated = outside + "/Truncated.cblk";
    testsupport::writeText(truncated, archive.substr(0, archive.size() / 2));
    const std::string withoutMeta = writeSource(outside + "/NoMeta.cblk", "uuid-nometa", false);
    ASSERT_TRUE(platform::FileHelper::removeFileFromArchive(withoutMeta, core::Project::kMetaDataEntry));
    const std::string notZip = outside + "/Text.cblk";
    testsupport::writeText(notZip, "PK but no archive at all");

    for (const std::string& source : {truncated, withoutMeta, notZip, outside + "/Missing.cblk"})
    {
        SCOPED_TRACE(source);
        EXPECT_EQ(manager.importCompressedProject(source, false), -1);
        EXPECT_TRUE(filesBelow(harness.projectsPath()).empty());
        EXPECT_TRUE(manager.getProjects().empty());
    }
    // A good file still imports afterwards, under its own name.
    const int index = manager.importCompressedProject(good, false);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(filesBelow(harness.projectsPath()), std::set<std::string>{"Good.cblk"});
}

// Names taken from files keep the archive usable: characters no project name
// holds become "_", and a file named only ".cblk" is not imported as a hidden
// archive that the next start would never list.
TEST(ProjectImport, NamesTakenFromFilesAreMadeValid)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    const std::string outside = harness.environment().home() + "/Downloads";
    const struct
    {
        const char* file;
        const char* name;
    } cases[] = {
        {"a:b*c.cblk", "a_b_c"},
        {".cblk", "_"},
        {".hidden.cblk", "_hidden"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string source = writeSource(outside + "/" + c.file, std::string("uuid-") + c.name, false);
        const int index = manager.importCompressedProject(source, false);
        ASSERT_GE(index, 0);
        EXPECT_EQ(manager.getProjectAt(index)->getName(), c.name);
        EXPECT_EQ(manager.getProjectAt(index)->getFilePath(), harness.archivePath(c.name));
    }
}

// The application's import commands, on an application whose engine runs.
TEST(ProjectImport, ApplicationImportTable)
{
    ProjectHarness harness;
    core::Application& application = harness.application();
    core::ProjectManager& manager = harness.manager();
    core::Trophies& trophies = *application.trophies();
    core::TrophiesTestPeer::enable(trophies);
    apptest::ApplicationEnvironment& environment = harness.environment();
    const std::string outside = environment.home() + "/Downloads";
    const std::string villa = writeSource(outside + "/Villa.cblk", "uuid-villa", false);
    ImportListener listener;
    manager.setListener(&listener);
    const int trophiesBefore = trophies.trophyCount(kImportTrophy);

    // An empty path: nothing logged, nothing counted.
    const size_t logged = environment.logged(eLogLevelInfo).size();
    application.importProject("", false, true);
    EXPECT_EQ(environment.logged(eLogLevelInfo).size(), logged);
    EXPECT_EQ(trophies.trophyCount(kImportTrophy), trophiesBefore);

    // A good archive opens as the current project; the platform hears of the
    // import (not of a current project).
    application.importCblkProject(villa, false);
    const std::string imported = harness.archivePath("Villa");
    EXPECT_EQ(environment.countLogged(eLogLevelInfo, "import project: " + villa), 1);
    ASSERT_NE(manager.getCurrentProject(), nullptr);
    EXPECT_EQ(manager.getCurrentProject()->getFilePath(), imported);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"added:" + imported, "opened:" + imported}));
    EXPECT_EQ(environment.platform.hooks,
              std::vector<std::string>{manager.getCurrentProject()->getUuid() + "|0"});
    EXPECT_EQ(trophies.trophyCount(kImportTrophy), trophiesBefore + 1);

    // Imported without opening: the open project stays.
    listener.heard.clear();
    application.importProject(villa, false, false);
    EXPECT_EQ(listener.heard, std::vector<std::string>{"added:" + harness.archivePath("Villa ( 1 )")});
    EXPECT_EQ(manager.getCurrentProject()->getFilePath(), imported);
    EXPECT_EQ(environment.platform.hooks.size(), 2u);
    EXPECT_EQ(trophies.trophyCount(kImportTrophy), trophiesBefore + 2);

    // A failed import still counts once, and hands nothing to the platform.
    listener.heard.clear();
    application.importCblkProject(outside + "/Villa.zip", false);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(environment.platform.hooks.size(), 2u);
    EXPECT_EQ(trophies.trophyCount(kImportTrophy), trophiesBefore + 3);

    // The start-up project, once the engine and the catalogue exist, is
    // imported with the suffix and opened at once.
    application.importStartupProject(villa);
    ASSERT_NE(manager.getCurrentProject(), nullptr);
    EXPECT_EQ(manager.getCurrentProject()->getName(), "Villa " + translatedSuffix());
    EXPECT_EQ(trophies.trophyCount(kImportTrophy), trophiesBefore + 4);
    manager.setListener(nullptr);
}

// Before the engine set-up an import only logs its path, and the start-up
// project is kept for later, the last one given winning.
TEST(ProjectImport, BeforeTheEngineRunsNothingIsImported)
{
    // A later run's start: a first launch would fill the projects folder
    // with the samples.
    apptest::StartedApplication started(HD_PROGRAM_PACKAGE, [](apptest::ApplicationEnvironment& environment) {
        testsupport::writeSettingsFile(environment.platform.backupPath() + "/settings.proto", std::string());
    });
    core::Application& application = *started.application;
    apptest::ApplicationEnvironment& environment = started.environment;
    core::Trophies& trophies = *application.trophies();
    core::TrophiesTestPeer::enable(trophies);
    const int trophiesBefore = trophies.trophyCount(kImportTrophy);
    // Never read: without the engine no archive can be written either.
    const std::string villa = environment.home() + "/Villa.cblk";
    testsupport::writeText(villa, "not read");
    const std::string projects = core::ProjectManager::instance()->getProjectsPath();

    const std::vector<std::string> before = environment.logged(eLogLevelInfo);
    application.importCblkProject(villa, true);
    std::vector<std::string> after = environment.logged(eLogLevelInfo);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), "import project: " + villa);
    EXPECT_TRUE(filesBelow(projects).empty());
    EXPECT_EQ(trophies.trophyCount(kImportTrophy), trophiesBefore);
    EXPECT_TRUE(environment.platform.hooks.empty());

    application.importStartupProject(villa);
    EXPECT_EQ(application.startupProjectPath(), villa);
    application.importStartupProject(villa + ".other");
    EXPECT_EQ(application.startupProjectPath(), villa + ".other");
    EXPECT_TRUE(filesBelow(projects).empty());
}

TEST(ProjectImport, PrepareProjectsForExportTable)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    const std::string temporary = platform::PlatformSpecifications::instance()->temporaryPath();
    const std::string sale = harness.writeArchive("50%~off", "5a1e-0001", true);
    const std::string kitchen = harness.writeArchive("Kitchens/Villa", "5a1e-0002");
    const std::string garden = harness.writeArchive("Gardens/Villa", "5a1e-0003");
    manager.loadProjects();
    ASSERT_EQ(manager.getProjects().size(), 3u);
    // An older copy of the same name, from an earlier export.
    testsupport::writeText(temporary + "/50off.cblk", "an older copy");

    const std::vector<std::string> copies =
        manager.prepareProjectsForExport({sale, harness.archivePath("Unregistered"), kitchen, garden});
    const std::vector<std::string> expected = {temporary + "/50off.cblk", temporary + "/Villa.cblk",
                                               temporary + "/Villa ( 1 ).cblk"};
    ASSERT_EQ(copies, expected);
    // Each copy is its own project's, byte for byte apart from the cloud flag.
    const struct
    {
        std::string source;
        std::string uuid;
    } sources[] = {{sale, "5a1e-0001"}, {kitchen, "5a1e-0002"}, {garden, "5a1e-0003"}};
    for (size_t i = 0; i < copies.size(); ++i)
    {
        SCOPED_TRACE(copies[i]);
        const proto::core::ProjectMetaData copied = projecttest::metaDataOf(copies[i]);
        EXPECT_EQ(copied.uuid(), sources[i].uuid);
        EXPECT_FALSE(copied.is_on_cloud());
        EXPECT_EQ(projecttest::entryBytes(copies[i], core::Project::kSceneEntry),
                  projecttest::entryBytes(sources[i].source, core::Project::kSceneEntry));
    }
    // The project on the cloud stays there.
    EXPECT_TRUE(manager.getProjectByPath(sale)->isOnCloud());
    EXPECT_TRUE(projecttest::metaDataOf(sale).is_on_cloud());

    // A second export replaces the copies of the first, numbered the same way.
    testsupport::writeText(temporary + "/Villa ( 1 ).cblk", "stale");
    EXPECT_EQ(manager.prepareProjectsForExport({kitchen, garden}),
              (std::vector<std::string>{temporary + "/Villa.cblk", temporary + "/Villa ( 1 ).cblk"}));
    EXPECT_EQ(projecttest::metaDataOf(temporary + "/Villa ( 1 ).cblk").uuid(), "5a1e-0003");
    EXPECT_TRUE(manager.prepareProjectsForExport({harness.archivePath("Unregistered")}).empty());
}
