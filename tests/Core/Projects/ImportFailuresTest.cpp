// Files refused by an import: one message with the reason, and the projects
// folder left as it was.
#include "DamagedArchives.h"
#include "ProjectFixture.h"

#include "Core/Application/Application.h"
#include "Core/Localizer/Localizer.h"

#include <filesystem>
#include <functional>
#include <map>
#include <random>

namespace
{
using core::Project;
using platform::FileHelper;
using projecttest::ProjectHarness;
namespace fs = std::filesystem;

// Every file below the folder with its bytes.
std::map<std::string, std::string> folderBytes(const std::string& folder)
{
    // Keyed by relative path, so comparing two of these maps shows a file added, removed, renamed
    // or changed. Folders themselves are not recorded.
    std::map<std::string, std::string> files;
    for (const std::string& relative : projecttest::filesBelow(folder))
        if (fs::is_regular_file(folder + "/" + relative))
            files[relative] = testsupport::readText(folder + "/" + relative);
    return files;
}

// The seed is fixed and the generator's sequence is set by the standard, so each run and each call
// of one size gives the same bytes. The size must be at least 1, because the first byte is
// overwritten.
std::string randomBytes(size_t size)
{
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xff);
    // Not the start of a zip archive.
    bytes[0] = 'x';
    return bytes;
}
} // namespace

// Each row prepares one file and names the reason expected for it; the loop then imports it and
// checks that the project folder, the registered projects and the current project are unchanged
// and that one message appeared.
TEST(ImportFailures, RefusedFilesAreToldWithTheirReasonAndLeaveNothing)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    core::Application& application = harness.application();
    apptest::ApplicationPlatform& platform = harness.environment().platform;
    const std::string outside = harness.environment().home() + "/Downloads";
    fs::create_directories(outside);
    // A project already in the folder, which every refusal leaves alone.
    harness.writeArchive("Home", "uuid-home");
    // Comes after the archive is written, so that Home is found and counts as registered before
    // the first refusal.
    manager.loadProjects();

    // A complete project to damage.
    const std::string good = outside + "/good.cblk";
    {
        // The inner block ends this record's life before its archive is read and altered.
        Project record;
        record.setName("good");
        ASSERT_TRUE(record.saveArchive(false, good));
    }
    // Kept in memory, so that each variant starts from the intact archive and not from one already
    // damaged.
    const std::string archive = testsupport::readText(good);
    // Writes an intact copy under the name, lets the change work on that file and returns its
    // path, which allows the call to stand inside the table below.
    const auto variant = [&](const std::string& name, const std::function<void(const std::string&)>& change) {
        const std::string path = outside + "/" + name;
        testsupport::writeText(path, archive);
        change(path);
        return path;
    };
    // Replaces the copy's whole content. The inner function holds the bytes by reference, which is
    // enough because variant calls it before returning.
    const auto withBytes = [&](const std::string& name, const std::string& bytes) {
        return variant(name, [&bytes](const std::string& path) { testsupport::writeText(path, bytes); });
    };

    // The files are made while the table is initialised, so they exist before the first import.
    // Half an archive still begins like a zip but has lost the central directory at its end, which
    // makes it damaged, whereas empty or random files are no archive at all.
    const struct
    {
        const char* name;
        std::string path;
        // A localizer key, not the text shown; the loop translates it.
        const char* reason;
    } cases[] = {
        {"no such file", outside + "/Gone.cblk", "IMPORT_REASON_MISSING"},
        {"a folder", [&] {
             // Called on the spot. The folder carries the archive extension, so the name alone
             // cannot tell it from a project file.
             fs::create_directories(outside + "/Folder.cblk");
             return outside + "/Folder.cblk";
         }(),
         "IMPORT_REASON_FOLDER"},
        {"empty", withBytes("Empty.cblk", ""), "IMPORT_REASON_NOT_ARCHIVE"},
        {"random bytes, extension in capitals", withBytes("Random.CBLK", randomBytes(20000)),
         "IMPORT_REASON_NOT_ARCHIVE"},
        {"random bytes", withBytes("Random.cblk", randomBytes(20000)), "IMPORT_REASON_NOT_ARCHIVE"},
        {"random bytes, other name", withBytes("Random.bin", randomBytes(20000)), "IMPORT_REASON_NOT_ARCHIVE"},
        {"cut in half", withBytes("Half.cblk", archive.substr(0, archive.size() / 2)), "IMPORT_REASON_DAMAGED"},
        {"an archive of something else", variant("Other.cblk",
                                                 [](const std::string& path) {
                                                     // Adding to the existing copy would keep the
                                                     // project's entries beside notes.txt, so the file is
                                                     // deleted first.
                                                     FileHelper::deleteFile(path);
                                                     FileHelper::addStringToArchive(path, "notes.txt", "hello",
                                                                                    true, true);
                                                 }),
         "IMPORT_REASON_NOT_PROJECT"},
        {"no scene", variant("Sceneless.cblk",
                             [](const std::string& path) {
                                 // The other entries stay, so the missing scene is what gets the
                                 // file refused.
                                 FileHelper::removeFileFromArchive(path, Project::kSceneEntry);
                             }),
         "IMPORT_REASON_NOT_PROJECT"},
        {"a scene that does not parse", variant("Garbage.cblk",
                                                [](const std::string& path) {
                                                    // Takes the place of the scene: the entry is present
                                                    // and can be unpacked, but its content is not a
                                                    // scene.
                                                    FileHelper::addStringToArchive(path, Project::kSceneEntry,
                                                                                   std::string(300, '\xff'), true,
                                                                                   true);
                                                }),
         "IMPORT_REASON_DAMAGED"},
        {"a scene too large", variant("Large.cblk",
                                      [](const std::string& path) {
                                          std::string bytes = testsupport::readText(path);
                                          // Changes just the size declared in the headers, to one
                                          // byte above the limit. The data stays small, so the
                                          // refusal has to rest on the declared size.
                                          projecttest::patchZipField(bytes, Project::kSceneEntry,
                                                                     projecttest::ZipField::eUncompressedSize,
                                                                     uint32_t(Project::kMaxSceneBytes + 1));
                                          testsupport::writeText(path, bytes);
                                      }),
         "IMPORT_REASON_TOO_LARGE"},
        // Each under the picture cap, more than a load reads together.
        {"pictures too large together", variant("Pictures.cblk",
                                                [](const std::string& path) {
                                                    // With a cap of C bytes per picture the five entries
                                                    // unpack to 5C - 5 bytes together, while each alone
                                                    // stays one byte below C. Zeros deflate so well that
                                                    // the file on disk remains small.
                                                    projecttest::putZeroEntries(
                                                        path, {"Textures/a.webp", "Textures/b.webp",
                                                               "Textures/c.webp", "Textures/d.webp",
                                                               "Textures/e.webp"},
                                                        FileHelper::kMaxImageEntryBytes - 1);
                                                }),
         "IMPORT_REASON_TOO_LARGE"},
    };
    const core::Localizer& localizer = *application.localizer();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Taken anew for each row, so a file left behind is reported under the row that left it.
        const std::map<std::string, std::string> before = folderBytes(harness.projectsPath());
        const size_t registered = manager.getProjects().size();
        platform.popups.clear();

        application.importCblkProject(c.path, true);

        EXPECT_EQ(folderBytes(harness.projectsPath()), before);
        EXPECT_EQ(manager.getProjects().size(), registered);
        // The same call makes the good file current further down; null here shows that a refused
        // file was never opened as the current project.
        EXPECT_EQ(manager.getCurrentProject(), nullptr);
        // The comparison below translates the reason on its expected side too, so a key without a
        // text could match there unnoticed. This check catches it.
        EXPECT_NE(localizer.translate(c.reason), c.reason);
        // Title and text are joined by a bar, and the text quotes the file's name without its
        // folder. Comparing with a list of one also rules out a second message.
        EXPECT_EQ(platform.popups,
                  std::vector<std::string>{localizer.translate("TEXT_ERROR") + "|" +
                                           localizer.translate("IMPORT_PROJECT_ERROR") + " \"" +
                                           fs::path(c.path).filename().string() + "\": " +
                                           localizer.translate(c.reason)});
    }
    // The good file still imports and opens, without a message, whatever
    // the case of its extension.
    const std::string capitals = outside + "/Capitals.CBLK";
    fs::copy_file(good, capitals);
    // Both files hold the same bytes, yet each import must add a project of its own: the second
    // one neither replaces the first nor is refused as a duplicate.
    for (const std::string& path : {good, capitals})
    {
        SCOPED_TRACE(path);
        const size_t registered = manager.getProjects().size();
        platform.popups.clear();
        application.importCblkProject(path, true);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(platform.popups.empty()) << platform.popups.front();
        ASSERT_NE(manager.getCurrentProject(), nullptr);
        EXPECT_EQ(manager.getProjects().size(), registered + 1);
    }
}

// An imported project's fresh uuid reaches its archive, even when the copied
// archive has an entry libzip cannot copy.
TEST(ImportFailures, TheFreshUuidReachesADamagedArchive)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    const std::string outside = harness.environment().home() + "/Downloads";
    fs::create_directories(outside);
    const std::string source = outside + "/Cabin.cblk";
    {
        Project record;
        record.setName("Cabin");
        // A known value, so that the import can be seen to replace it.
        record.setUuid("uuid-source");
        ASSERT_TRUE(record.saveArchive(false, source));
    }
    std::string bytes = testsupport::readText(source);
    // The central directory still lists the entry but places its local header 99 bytes past the
    // end of the file: in an archive of 5000 bytes, at 5099. The result is asserted, because
    // without the patch the test would run on an intact archive.
    ASSERT_TRUE(projecttest::patchZipField(bytes, Project::kMimetypeEntry,
                                           projecttest::ZipField::eLocalHeaderOffset, uint32_t(bytes.size() + 99)));
    testsupport::writeText(source, bytes);

    // Returns the project's index, or a negative number on failure.
    const int index = manager.importCompressedProject(source, false);
    ASSERT_GE(index, 0);
    const Project* imported = manager.getProjectAt(index);
    ASSERT_NE(imported, nullptr);
    EXPECT_NE(imported->getUuid(), "uuid-source");
    // Read back from the archive on disk. A uuid changed in memory alone would pass the line above
    // and still leave the source's uuid in the file.
    EXPECT_EQ(projecttest::metaDataOf(imported->getFilePath()).uuid(), imported->getUuid());
}

// A name handed over that is no file gets its message and one ERROR line
// naming it, not a line for each step that fails on it.
TEST(ImportFailures, ANameThatIsNoFileLogsOneLine)
{
    ProjectHarness harness;
    core::Application& application = harness.application();
    apptest::ApplicationPlatform& platform = harness.environment().platform;
    const std::string outside = harness.environment().home() + "/Downloads";
    // Creates Downloads on the way; Gone.cblk is deliberately not created.
    fs::create_directories(outside + "/Folder.cblk");
    const struct
    {
        const char* name;
        std::string path;
        // The wording of the log line, not a localizer key as in the test of the refused files.
        const char* reason;
    } cases[] = {
        {"no such file", outside + "/Gone.cblk", "the file does not exist"},
        {"a folder", outside + "/Folder.cblk", "it is a folder, not a file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log also holds errors from before this import, so their number is noted first.
        const std::vector<std::string> before = harness.environment().logged(eLogLevelError);
        platform.popups.clear();
        application.importCblkProject(c.path, true);
        std::vector<std::string> errors = harness.environment().logged(eLogLevelError);
        // Drops the lines already there: with two before and three after, the one new line
        // remains. This relies on the log only growing at its end.
        errors.erase(errors.begin(), errors.begin() + std::ptrdiff_t(before.size()));
        // The log names the full path, where the popup gives just the file name.
        EXPECT_EQ(errors, std::vector<std::string>{"Can't import '" + c.path + "': " + c.reason});
        EXPECT_EQ(platform.popups.size(), 1u);
    }
}
