// Saves of archives whose old entries do not copy, and saves that fail: the
// edits are never lost without a word.
#include "DamagedArchives.h"
#include "ProjectFixture.h"

#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace
{
using core::Project;
using platform::FileHelper;
using projecttest::ProjectHarness;
using projecttest::WithoutFileOverride;
using projecttest::ZipField;
namespace fs = std::filesystem;

// The rooms of the open project's current storey.
size_t roomCount()
{
    const core::ArchitectureSiteManager* sites = core::ArchitectureSiteManager::instance();
    core::ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    return site ? site->currentStoreyNode()->storey()->rooms().size() : 0;
}

// Draws a room on the open project's site.
void drawRoom(ProjectHarness& harness, float x0)
{
    // A project saved without a site opens without one.
    core::ArchitectureSiteManager& sites = *core::ArchitectureSiteManager::instance();
    harness.site = sites.architectureSite() ? sites.architectureSite() : &harness.createSite();
    harness.drawSquare(x0, true);
}

// What the manager tells about failed saves: "<path>|<reason>".
class SaveListener : public core::ProjectManagerListener
{
public:
    void projectSaveFailed(core::ProjectManager*, std::string path, std::string reason) override
    {
        failures.push_back(path + "|" + reason);
    }
    std::vector<std::string> failures;
};

int warningsNaming(const apptest::ApplicationEnvironment& environment, const std::string& entry)
{
    int count = 0;
    for (const std::string& line : environment.logged(eLogLevelWarning))
        count += line.find("'" + entry + "'") != std::string::npos ? 1 : 0;
    return count;
}
} // namespace

// Archives with one damaged directory entry the load does not need: libzip
// cannot copy them, so a save writes the archive anew from what the program
// holds, leaving out (with one WARNING) only what does not read back.
TEST(SaveFailures, DamagedDirectoryEntriesDoNotStopTheSave)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    // The thumbnail stands for every entry the save does not write itself.
    const char* const kPicture = Project::kThumbnailEntry;
    const struct
    {
        const char* name;
        const char* entry;
        ZipField field;
        // Whether the entry is the save's own and comes back whole.
        bool kept;
    } cases[] = {
        {"type marker's data outside the file", Project::kMimetypeEntry, ZipField::eLocalHeaderOffset, true},
        {"scene's compressed size past the file's end", Project::kSceneEntry, ZipField::eCompressedSize, true},
        {"thumbnail's data outside the file", kPicture, ZipField::eLocalHeaderOffset, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Project& record = harness.addProject(c.name);
        const std::string path = record.getFilePath();
        ASSERT_TRUE(record.saveArchive(false, path));
        ASSERT_TRUE(manager.setCurrentProject(&record));
        drawRoom(harness, 0.0f);
        ASSERT_TRUE(manager.saveCurrentProject(false));
        ASSERT_TRUE(FileHelper::addStringToArchive(path, kPicture, std::string(4096, 'w'), true, true));
        manager.closeCurrentProject();

        std::string bytes = testsupport::readText(path);
        ASSERT_TRUE(projecttest::patchZipField(bytes, c.entry, c.field, uint32_t(bytes.size() + 4096)));
        testsupport::writeText(path, bytes);

        ASSERT_TRUE(manager.setCurrentProject(&record));
        ASSERT_EQ(roomCount(), 1u);
        drawRoom(harness, 10.0f);
        const int warnings = warningsNaming(harness.environment(), c.entry);
        EXPECT_TRUE(manager.saveCurrentProject(false));
        EXPECT_EQ(warningsNaming(harness.environment(), c.entry), warnings + (c.kept ? 0 : 1));
        manager.closeCurrentProject();

        ASSERT_TRUE(manager.setCurrentProject(&record));
        EXPECT_EQ(roomCount(), 2u);
        EXPECT_EQ(projecttest::entryBytes(path, Project::kMimetypeEntry), Project::kMimetype);
        EXPECT_EQ(projecttest::entryBytes(path, kPicture), c.kept ? std::string(4096, 'w') : std::string());
        manager.closeCurrentProject();
        EXPECT_EQ(projecttest::filesBelow(harness.projectsPath()).size(), manager.getProjects().size());
    }
}

// A save that fails is heard by the listener and told once to the user; the
// edits stay in memory and the next change saves them.
TEST(SaveFailures, AFailedSaveIsToldOnceAndTheEditsAreKept)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    core::Application& application = harness.application();
    apptest::ApplicationPlatform& platform = harness.environment().platform;
    const auto localizer = [&application]() -> const core::Localizer& { return *application.localizer(); };
    SaveListener listener;
    manager.setListener(&listener);
    Project& record = harness.addProject("Kept");
    const std::string path = record.getFilePath();
    ASSERT_TRUE(record.saveArchive(false, path));
    ASSERT_TRUE(manager.setCurrentProject(&record));
    const std::string before = testsupport::readText(path);
    platform.popups.clear();

    ::chmod(harness.projectsPath().c_str(), 0555);
    {
        WithoutFileOverride userRights;
        for (const float x0 : {0.0f, 10.0f})
        {
            drawRoom(harness, x0);
            application.setProjectModified(true);
            application.saveCurrentProject();
            EXPECT_TRUE(application.hasUnsavedWork());
            EXPECT_FALSE(application.isProjectModified()) << "not tried again at every frame";
        }
        // Closing asks before the edits are lost; a no keeps them open.
        platform.answer = false;
        EXPECT_FALSE(application.mayDiscardUnsavedWork());
        platform.answer = true;
        EXPECT_TRUE(application.mayDiscardUnsavedWork());
        EXPECT_EQ(platform.questions.size(), 2u);
        EXPECT_EQ(platform.questions[0], localizer().translate("TEXT_ERROR") + "|\"Kept\": " +
                                             localizer().translate("UNSAVED_WORK_QUESTION"));
    }
    ::chmod(harness.projectsPath().c_str(), 0755);
    EXPECT_EQ(testsupport::readText(path), before);
    // Two saves at changes, one more at each of the two closes.
    ASSERT_EQ(listener.failures.size(), 4u);
    EXPECT_EQ(listener.failures[0].rfind(path + "|", 0), 0u) << listener.failures[0];
    EXPECT_GT(listener.failures[0].size(), path.size() + 1) << "a reason is given";
    ASSERT_EQ(platform.popups.size(), 1u);
    EXPECT_NE(localizer().translate("SAVING_PROJECT_ERROR"), "SAVING_PROJECT_ERROR");
    EXPECT_EQ(platform.popups[0].rfind(localizer().translate("TEXT_ERROR") + "|\"Kept\": " +
                                           localizer().translate("SAVING_PROJECT_ERROR") + " (",
                                       0),
              0u)
        << platform.popups[0];
    EXPECT_EQ(roomCount(), 2u) << "the edits stay in memory";

    // Once the folder takes writes again, closing saves and asks nothing.
    EXPECT_TRUE(application.mayDiscardUnsavedWork());
    EXPECT_EQ(platform.questions.size(), 2u);
    EXPECT_FALSE(application.hasUnsavedWork());

    // The next change saves everything.
    drawRoom(harness, 20.0f);
    application.setProjectModified(true);
    application.saveCurrentProject();
    EXPECT_FALSE(application.hasUnsavedWork());
    manager.closeCurrentProject();
    ASSERT_TRUE(manager.setCurrentProject(&record));
    EXPECT_EQ(roomCount(), 3u);
    EXPECT_EQ(platform.popups.size(), 1u);
    manager.setListener(nullptr);
}

// A save that goes through ends what was told: the next failure is told
// again, though no close came in between; failures in a row are told once.
TEST(SaveFailures, AFailureAfterASaveThatWentThroughIsToldAgain)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    core::Application& application = harness.application();
    apptest::ApplicationPlatform& platform = harness.environment().platform;
    Project& record = harness.addProject("Again");
    ASSERT_TRUE(record.saveArchive(false, record.getFilePath()));
    ASSERT_TRUE(manager.setCurrentProject(&record));
    platform.popups.clear();

    const struct
    {
        const char* name;
        bool writable;
        size_t popups;
    } steps[] = {
        {"the folder refuses the save", false, 1},
        {"the folder mended, a change saves", true, 1},
        {"it refuses again", false, 2},
        {"and once more", false, 2},
        {"mended again", true, 2},
    };
    float x0 = 0.0f;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        ::chmod(harness.projectsPath().c_str(), step.writable ? 0755 : 0555);
        {
            WithoutFileOverride userRights;
            drawRoom(harness, x0);
            application.setProjectModified(true);
            application.saveCurrentProject();
        }
        x0 += 10.0f;
        EXPECT_EQ(application.hasUnsavedWork(), !step.writable);
        EXPECT_EQ(platform.popups.size(), step.popups);
    }
    ::chmod(harness.projectsPath().c_str(), 0755);
    manager.closeCurrentProject();
    ASSERT_TRUE(manager.setCurrentProject(&record));
    EXPECT_EQ(roomCount(), 5u);
    EXPECT_TRUE(platform.questions.empty());
}
