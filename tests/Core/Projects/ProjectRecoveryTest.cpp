/*
 * Exercises the recovery of a project archive from the hidden files kept beside it, `.<name>_tmp`
 * and `.<name>_old`. Each test plants such files in a harness of its own, then triggers recovery,
 * either through a directory copy or by calling restoreInterruptedSaves, and checks which archives
 * exist afterwards. Together the tests fix the order of choice: an archive already present wins,
 * then a complete temporary file, then a complete backup. A truncated file is never used, and a
 * deleted project must leave nothing to recover from.
 */
#include "ProjectFixture.h"

#include "Core/Localizer/Localizer.h"
#include "Core/Projects/InterruptedSaves.h"

#include <filesystem>
#include <map>

namespace
{
namespace fs = std::filesystem;
using core::Project;
using projecttest::ProjectHarness;

using projecttest::descriptionOf;
using projecttest::Save;
using projecttest::writeSave;

TEST(ProjectRecovery, CopiedDirectoriesRestoreInterruptedSavesInTheirOwnFolder)
{
    struct File
    {
        std::string name;
        // Tells the files of a row apart: they all carry the same project name, so only the
        // description shows which one was restored.
        std::string description;
        Save kind;
    };
    const struct
    {
        const char* title;
        std::vector<File> files; // in Plans/Old
        // Given without extension. For ".my_oldhouse_old" only the leading dot and the last "_old"
        // go, leaving "my_oldhouse"; cutting at the first "_old" would give "my".
        std::string archive;     // expected in the copy of Plans/Old
        std::string description; // of that archive
    } cases[] = {
        {"backup only", {{".Villa_old", "old", Save::eComplete}}, "Villa", "old"},
        {"complete temporary file and backup",
         {{".Villa_old", "old", Save::eComplete}, {".Villa_tmp", "tmp", Save::eComplete}},
         "Villa",
         "tmp"},
        {"truncated temporary file and backup",
         {{".Villa_old", "old", Save::eComplete}, {".Villa_tmp", "tmp", Save::eTruncated}},
         "Villa",
         "old"},
        {"archive present",
         {{"Villa.cblk", "kept", Save::eComplete},
          {".Villa_old", "old", Save::eComplete},
          {".Villa_tmp", "tmp", Save::eComplete}},
         "Villa",
         "kept"},
        {"a name holding the suffix", {{".my_oldhouse_old", "old", Save::eComplete}}, "my_oldhouse", "old"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        ProjectHarness harness;
        core::ProjectManager& manager = harness.manager();
        const std::string projects = harness.projectsPath();
        for (const File& file : c.files)
            writeSave(projects + "/Plans/Old/" + file.name, c.archive, file.description, file.kind);
        // The copy's folder name depends on the interface language, so the suffix is looked up
        // rather than spelled out.
        const std::string suffix = core::Localizer::instance()->translate("DUPLICATE_PROJECT_NAME_SUFFIX");
        const std::string copy = "Plans " + suffix;

        ASSERT_EQ(manager.copyDirectory("Plans"), 1);
        const std::string restored = harness.archivePath(copy + "/Old/" + c.archive);
        ASSERT_TRUE(fs::exists(restored));
        EXPECT_EQ(descriptionOf(restored), c.description);
        // The copy alone must make the restored archive known to the manager, since the test asks
        // for no reload; the record has to agree with the file on disk.
        Project* record = manager.getProjectByPath(restored);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getName(), c.archive);
        EXPECT_EQ(record->getDescription(), c.description);
        // Beside the side files, not at the top of the copy.
        std::vector<std::string> top;
        // The iterator does not descend but does return dot files, so a stray archive or side file
        // at this level would show up next to "Old".
        for (const auto& entry : fs::directory_iterator(projects + "/" + copy))
            top.push_back(entry.path().filename().string());
        EXPECT_EQ(top, std::vector<std::string>{"Old"});
        EXPECT_EQ(manager.getDirectories(), (std::vector<std::string>{copy, copy + "/Old"}));
        // The source is the user's as it was.
        bool sourceArchive = false;
        for (const File& file : c.files)
        {
            EXPECT_TRUE(fs::exists(projects + "/Plans/Old/" + file.name)) << file.name;
            // Turns true only in the "archive present" row. In the others the source must still
            // lack its archive, which proves that recovery ran in the copy.
            sourceArchive = sourceArchive || file.name == c.archive + ".cblk";
        }
        EXPECT_EQ(fs::exists(harness.archivePath("Plans/Old/" + c.archive)), sourceArchive);
    }
}

TEST(ProjectRecovery, SideFilesOfAnExistingArchiveStayAsTheyAre)
{
    ProjectHarness harness;
    const std::string folder = harness.projectsPath() + "/Plans";
    writeSave(folder + "/Villa.cblk", "Villa", "kept", Save::eComplete);
    writeSave(folder + "/.Villa_old", "Villa", "old", Save::eComplete);
    writeSave(folder + "/.Villa_tmp", "Villa", "tmp", Save::eTruncated);
    // Taken before the recovery, so that any rewrite changing the bytes is noticed, even one that
    // keeps the description.
    const std::string hash = platform::FileHelper::fileMd5Hex(folder + "/Villa.cblk");

    EXPECT_TRUE(core::restoreInterruptedSaves(folder).empty());
    EXPECT_EQ(platform::FileHelper::fileMd5Hex(folder + "/Villa.cblk"), hash);
    EXPECT_TRUE(fs::exists(folder + "/.Villa_old"));
    EXPECT_TRUE(fs::exists(folder + "/.Villa_tmp"));
}

TEST(ProjectRecovery, NothingComesBackFromIncompleteSidesOrOtherFiles)
{
    ProjectHarness harness;
    const std::string folder = harness.projectsPath() + "/Plans";
    writeSave(folder + "/.Broken_tmp", "Broken", "tmp", Save::eTruncated);
    writeSave(folder + "/.Broken_old", "Broken", "old", Save::eTruncated);
    // Not side files: no leading dot, or nothing before the suffix.
    writeSave(folder + "/Plain_old", "Plain", "old", Save::eComplete);
    // Without its dot and suffix the name is empty, which would yield ".cblk", checked below.
    writeSave(folder + "/._old", "", "old", Save::eComplete);

    EXPECT_TRUE(core::restoreInterruptedSaves(folder).empty());
    EXPECT_FALSE(fs::exists(folder + "/Broken.cblk"));
    EXPECT_FALSE(fs::exists(folder + "/Plain.cblk"));
    // The name "Plain_old" would give if its first character were dropped without checking that it
    // is a dot.
    EXPECT_FALSE(fs::exists(folder + "/lain.cblk"));
    EXPECT_FALSE(fs::exists(folder + "/.cblk"));
    // Side files that cannot be used are left on disk, not cleaned up.
    EXPECT_TRUE(fs::exists(folder + "/.Broken_tmp"));
    EXPECT_TRUE(fs::exists(folder + "/.Broken_old"));
}

TEST(ProjectRecovery, ADeletedProjectDoesNotComeBack)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    ASSERT_GE(manager.createNewProject("Villa", "", false), 0);
    const std::string archive = harness.archivePath("Villa");
    // Both side files are complete, so either one left behind by the deletion would bring the
    // project back in the recovery below.
    writeSave(Project::backupPath(archive), "Villa", "old", Save::eComplete);
    writeSave(Project::temporaryPath(archive), "Villa", "tmp", Save::eComplete);

    ASSERT_TRUE(manager.deleteProject(manager.getProjectByPath(archive), true));
    EXPECT_TRUE(core::restoreInterruptedSaves(harness.projectsPath()).empty());
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_FALSE(fs::exists(Project::backupPath(archive)));
    EXPECT_FALSE(fs::exists(Project::temporaryPath(archive)));
}
} // namespace
