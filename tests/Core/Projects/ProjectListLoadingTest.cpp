// The start-up scan of the projects folder: registration, repeated uuids,
// unreadable archives, folders, sample projects, over-long names and the
// older-format test.
#include "ProjectFixture.h"

#include "Core/Application/Application.h"
#include "Platform/ResourceLocator.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace
{
namespace fs = std::filesystem;
using projecttest::ProjectHarness;

// The journal's entries that start with the prefix.
std::vector<std::string> entriesOf(const std::vector<std::string>& journal, const std::string& prefix)
{
    // Entries keep their journal order, so a comparison with an expected list checks order as well
    // as content. The prefix must match from the first character, so "added:" does not pick up a
    // "directoryAdded:" entry.
    std::vector<std::string> found;
    for (const std::string& entry : journal)
        if (utilities::startsWith(entry, prefix))
            found.push_back(entry);
    return found;
}

// The registered paths relative to the projects folder, in path order.
std::vector<std::string> registered(ProjectHarness& harness)
{
    // Nothing is sorted here: the order is that of the manager's own list, so a test that compares
    // the result also checks that the manager keeps its projects in path order.
    std::vector<std::string> paths;
    for (const core::Project* project : harness.manager().getProjects())
        paths.push_back(utilities::relativePath(harness.projectsPath(), project->getFilePath()));
    return paths;
}

// The archive's metadata as protoc decodes it, on one line.
std::string decodedMetaData(const std::string& archive)
{
    // The decoder reads from a file, so the entry is first written beside the archive, "A.cblk"
    // giving "A.cblk.meta". That is inside the folder under test, so it has to be removed again
    // before returning or a later scan or listing would meet it.
    const std::string file = archive + ".meta";
    testsupport::writeText(file, projecttest::entryBytes(archive, core::Project::kMetaDataEntry));
    const std::string text = statefiles::oneLine(statefiles::decodeFile("proto.core.ProjectMetaData", file));
    std::remove(file.c_str());
    return text;
}

// A settings file that loads: every required field set.
void writeLoadableSettings(apptest::ApplicationEnvironment& environment)
{
    proto::core::Settings file;
    file.set_camera_control("arrow");
    file.set_skin("AlderThemeMilli");
    file.set_room_name_displayed(false);
    file.set_wall_cotations_displayed(true);
    file.set_snap(true);
    file.set_window_x(0);
    file.set_window_y(0);
    file.set_window_width(1024);
    file.set_window_height(600);
    std::string bytes;
    // A failed ASSERT returns from this helper alone and the calling test runs on, so a caller has
    // to check for itself that the settings loaded.
    ASSERT_TRUE(file.SerializeToString(&bytes));
    ASSERT_TRUE(platform::FileHelper::writeBytes(environment.platform.backupPath() + "/settings.proto", bytes));
}
} // namespace

// Of two archives with one uuid the first in name order keeps it; the other
// becomes a project of its own. Archives without a uuid are left alone, one
// whose metadata does not read is listed as damaged, and folders join the
// list without a notification each.
TEST(ProjectListLoading, ScanRegistersArchivesAndRenewsARepeatedUuid)
{
    ProjectHarness harness;
    // Written out in the usual form, 32 digits and 4 hyphens, hence the 36 characters expected
    // below of a freshly made uuid.
    const std::string uuid = "0b6f3a52-4c1e-4a8e-9d3f-2f0c8a7b1e55";
    // Both archives of the pair start with the cloud flag set, so that the scan clearing it on the
    // second and keeping it on the first can be told apart.
    const std::string first = harness.writeArchive("A", uuid, true);
    const std::string second = harness.writeArchive("Kitchens/B", uuid, true);
    harness.writeArchive("E1", "");
    harness.writeArchive("Kitchens/Old/E2", "");
    testsupport::writeText(harness.projectsPath() + "/Broken.cblk", "no zip archive");
    // A folder whose name starts with a dot: neither the archive nor the folder may show up in the
    // expected lists below.
    harness.writeArchive(".trash/Hidden", "");
    platform::FileHelper::mkPath(harness.projectsPath() + "/Empty");
    // Taken before the scan, as the reference that shows whether loading rewrote the first
    // archive's metadata.
    const std::string firstMeta = decodedMetaData(first);

    // The listener is a local that is destroyed before the harness, so it is attached just for the
    // scan and detached straight after; the manager is then left with no pointer to it.
    projecttest::JournalListener listener(harness.projectsPath());
    harness.manager().setListener(&listener);
    harness.manager().loadProjects();
    harness.manager().setListener(nullptr);

    EXPECT_TRUE(harness.manager().areProjectsLoaded());
    EXPECT_FALSE(harness.manager().hasCurrentProject());
    // Paths compare as whole strings, folder part included, so "E1.cblk" comes before
    // "Kitchens/B.cblk". The unreadable archive takes its place among the others.
    const std::vector<std::string> expected = {"A.cblk", "Broken.cblk", "E1.cblk", "Kitchens/B.cblk",
                                               "Kitchens/Old/E2.cblk"};
    EXPECT_EQ(registered(harness), expected);
    EXPECT_EQ(entriesOf(listener.journal, "added:"),
              (std::vector<std::string>{"added:A.cblk", "added:Broken.cblk", "added:E1.cblk",
                                        "added:Kitchens/B.cblk", "added:Kitchens/Old/E2.cblk"}));
    EXPECT_EQ(entriesOf(listener.journal, "directoryAdded:"), std::vector<std::string>{});
    // "Empty" is listed although it holds no archive, and a nested folder appears under its full
    // relative path beside its parent.
    EXPECT_EQ(harness.manager().getDirectorySet(), (std::set<std::string>{"Empty", "Kitchens", "Kitchens/Old"}));

    // The first keeps its uuid and its metadata as they were.
    const core::Project* kept = harness.manager().getProjectByPath(first);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getUuid(), uuid);
    EXPECT_TRUE(kept->isOnCloud());
    EXPECT_EQ(decodedMetaData(first), firstMeta);
    // The second has a fresh one, written into its archive with the cloud
    // flag cleared.
    const core::Project* renewed = harness.manager().getProjectByPath(second);
    ASSERT_NE(renewed, nullptr);
    EXPECT_NE(renewed->getUuid(), uuid);
    EXPECT_EQ(renewed->getUuid().size(), 36u);
    EXPECT_FALSE(renewed->isOnCloud());
    // Read back from the archive rather than from the record: a uuid renewed in memory alone would
    // be a repeated one again at the next start.
    const std::string renewedMeta = decodedMetaData(second);
    EXPECT_NE(renewedMeta.find("uuid: \"" + renewed->getUuid() + "\""), std::string::npos) << renewedMeta;
    EXPECT_NE(renewedMeta.find("is_on_cloud: false"), std::string::npos) << renewedMeta;
    EXPECT_EQ(harness.environment().countLogged(eLogLevelInfo, "uuid already exist '" + uuid + "' -> reset it"), 1);
    // An empty uuid is none: each such project gets a fresh one of its own,
    // not taken for a repeated one.
    std::set<std::string> fresh;
    for (const char* name : {"E1", "Kitchens/Old/E2"})
    {
        // This asks the record in the list and says nothing of the archive on disk. The insert
        // below fails for a uuid already in the set, so two projects sharing one fresh uuid would
        // be noticed.
        const std::string given = harness.manager().getProjectByPath(harness.archivePath(name))->getUuid();
        EXPECT_EQ(given.size(), 36u) << name;
        EXPECT_TRUE(fresh.insert(given).second) << name;
    }

    // Listing a damaged archive must not alter it: the bytes are the ones written above. With no
    // metadata to read, the project's name is that of its file without the extension.
    EXPECT_EQ(testsupport::readText(harness.projectsPath() + "/Broken.cblk"), "no zip archive");
    const core::Project* broken = harness.manager().getProjectByPath(harness.projectsPath() + "/Broken.cblk");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->isDamaged());
    EXPECT_EQ(broken->getName(), "Broken");
    for (const char* name : {"A", "Kitchens/B", "E1"})
        EXPECT_FALSE(harness.manager().getProjectByPath(harness.archivePath(name))->isDamaged()) << name;
    EXPECT_EQ(harness.environment().countLogged(eLogLevelError, "Failed to load project : \"Broken.cblk\"."), 1);
}

// An archive whose last save was interrupted is back in its own folder under
// its own name, from the newest complete side file, and registered once.
TEST(ProjectListLoading, InterruptedSavesAreRestoredInTheirOwnFolder)
{
    using projecttest::Save;
    // The name is the complete file name inside the case's folder. The description is a marker
    // stored in the file, which later tells whose content ended up in the archive.
    struct File
    {
        std::string name;
        std::string description;
        Save kind;
    };
    // A folder for each case lets one scan cover them all, even though most of them use the same
    // archive name. The archive is given without its extension, and the description is that of the
    // file that must win.
    struct Case
    {
        const char* folder;
        std::vector<File> files;
        std::string archive;
        std::string description;
    };
    // With both side files complete, "_tmp" wins over "_old"; with "_tmp" truncated, "_old" is
    // used instead. An archive that is still present beats both. In ".my_oldhouse_old" just the
    // leading dot and the last "_old" may go, leaving "my_oldhouse"; cutting at the first "_old"
    // would leave "my".
    const Case cases[] = {
        {"Kitchens", {{".House_old", "old", Save::eComplete}}, "House", "old"},
        {"Tmp", {{".House_old", "old", Save::eComplete}, {".House_tmp", "tmp", Save::eComplete}}, "House", "tmp"},
        {"Truncated", {{".House_old", "old", Save::eComplete}, {".House_tmp", "tmp", Save::eTruncated}}, "House", "old"},
        {"Present",
         {{"House.cblk", "kept", Save::eComplete},
          {".House_old", "old", Save::eComplete},
          {".House_tmp", "tmp", Save::eComplete}},
         "House",
         "kept"},
        {"Suffix", {{".my_oldhouse_old", "old", Save::eComplete}}, "my_oldhouse", "old"},
    };
    ProjectHarness harness;
    const std::string root = harness.projectsPath();
    for (const Case& c : cases)
        for (const File& file : c.files)
            projecttest::writeSave(root + "/" + c.folder + "/" + file.name, c.archive, file.description, file.kind);

    harness.manager().loadProjects();

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        const std::string archive = root + "/" + c.folder + "/" + c.archive + ".cblk";
        EXPECT_EQ(projecttest::descriptionOf(archive), c.description);
        const core::Project* project = harness.manager().getProjectByPath(archive);
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->getName(), c.archive);
        // Converted to a string because comparing two char pointers would compare addresses. Where
        // the archive was present, the side files must still be there too; for the other folders
        // their fate is not checked.
        if (std::string(c.folder) == "Present")
        {
            for (const File& file : c.files)
                EXPECT_TRUE(fs::exists(root + "/" + c.folder + "/" + file.name)) << file.name;
        }
    }
    // One project per folder, none at the top, and no uuid taken for a
    // repeated one.
    EXPECT_EQ(registered(harness),
              (std::vector<std::string>{"Kitchens/House.cblk", "Present/House.cblk", "Suffix/my_oldhouse.cblk",
                                        "Tmp/House.cblk", "Truncated/House.cblk"}));
    for (const std::string& line : harness.environment().logged(eLogLevelInfo))
        EXPECT_FALSE(utilities::startsWith(line, "uuid already exist")) << line;
}

// The samples are copied on a first launch only, and only into free names:
// a user's archive with a sample's name keeps its bytes and its gallery
// identity.
TEST(ProjectListLoading, SampleProjectsAreCopiedOnlyAfterASettingsFileThatDidNotLoad)
{
    // The flag copied refers to the sample archive itself: it is false when the user's archive
    // already has that name, even though it is a first launch.
    struct Case
    {
        const char* what;
        bool settingsLoad;
        bool userArchive;
        bool copied;
    };
    const Case cases[] = {
        {"first launch", false, false, true},
        {"first launch, a user archive of the same name", false, true, false},
        {"settings loaded", true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Whether the settings loaded is already settled once the harness is built, so the file
        // has to be written from this callback and not after it. The assertion below confirms the
        // starting point on which the rest of the case depends.
        ProjectHarness harness([&c](apptest::ApplicationEnvironment& environment) {
            if (c.settingsLoad)
                writeLoadableSettings(environment);
        }, !c.settingsLoad);
        ASSERT_EQ(harness.application().isSettingsLoaded(), c.settingsLoad);
        // The samples served from the backup folder's downloaded content.
        const std::string samples =
            harness.environment().platform.backupPath() + "/DLC/Projects/" + core::Application::productName();
        // Names given to writeArchive are relative to the projects folder, so "../" climbs out of
        // it. This must arrive at the same folder as samples, which needs the projects folder to
        // sit directly in the backup folder.
        harness.writeArchive("../DLC/Projects/" + core::Application::productName() + "/Sample", "5a3b1e-0001");
        // No user file has this name, so it shows whether copying took place at all. In the second
        // case it must arrive although the sample archive beside it is held back: a taken name
        // stops one file, not the whole copy.
        testsupport::writeText(samples + "/notes.txt", "notes");
        // The probe is static and not tied to this harness. It is set before the scan that does
        // the copying and cleared right after it, so that the next case starts without it.
        platform::ResourceLocator::setOverrideProbe([] { return true; });

        const std::string target = harness.archivePath("Sample");
        std::string userBytes;
        if (c.userArchive)
        {
            harness.writeArchive("Sample", "5a3b1e-0002", true);
            // The metadata entry is replaced as a whole, so it is read first and changed; the uuid
            // and cloud flag written above survive.
            proto::core::ProjectMetaData meta = projecttest::metaDataOf(target);
            meta.set_gallery_id("gallery-7");
            meta.set_gallery_owner_id("owner-3");
            ASSERT_TRUE(platform::FileHelper::addStringToArchive(target, core::Project::kMetaDataEntry,
                                                                 meta.SerializeAsString(), true, true));
            // Read after the metadata change, since that change alters the archive too and would
            // otherwise look like damage done by the scan.
            userBytes = testsupport::readText(target);
        }
        harness.manager().loadProjects();
        platform::ResourceLocator::setOverrideProbe(nullptr);

        // Every plain file of the samples' folder is copied on a first launch.
        EXPECT_EQ(fs::exists(harness.projectsPath() + "/notes.txt"), !c.settingsLoad);
        const core::Project* project = harness.manager().getProjectByPath(target);
        // With loaded settings there is neither a sample nor a user archive, so the project is
        // null and both blocks below are skipped.
        ASSERT_EQ(project != nullptr, c.copied || c.userArchive);
        if (c.copied)
        {
            EXPECT_TRUE(project->isDefaultProject());
            EXPECT_EQ(project->getUuid(), "5a3b1e-0001");
            const std::string meta = decodedMetaData(target);
            EXPECT_NE(meta.find("is_default_project: true"), std::string::npos) << meta;
        }
        if (c.userArchive)
        {
            EXPECT_EQ(testsupport::readText(target), userBytes);
            EXPECT_FALSE(project->isDefaultProject());
            EXPECT_EQ(project->getGalleryId(), "gallery-7");
            EXPECT_EQ(project->getGalleryOwnerId(), "owner-3");
            EXPECT_TRUE(project->isOnCloud());
        }
    }
}

// Archive names over 200 bytes are shortened to their first 142 bytes, never
// inside a character, and " (n)" with the first free n; nothing else is
// renamed.
TEST(ProjectListLoading, OverLongArchiveNamesAreShortened)
{
    ProjectHarness harness;
    const std::string root = harness.projectsPath();
    const std::string a201(201, 'a');
    const std::string b201(201, 'b');
    // The limit counts the name without its extension: with ".cblk" this file name has 205 bytes
    // and is still left alone, while 201 bytes before the extension are too many.
    const std::string c200(200, 'c');
    // Each character takes 3 bytes, so 67 of them make 201. A cut at 142 bytes would split the
    // 48th character, so the shortened name must stop after 47 of them, at 141 bytes.
    std::string euros;
    for (int i = 0; i < 67; ++i)
        euros += "\xe2\x82\xac";
    ASSERT_EQ(euros.size(), 201u);
    harness.writeArchive("one/" + a201, "");
    harness.writeArchive("two/" + b201, "");
    // This occupies the very name that the long one beside it would get first, so the search has
    // to go on to " (1)".
    harness.writeArchive("two/" + std::string(142, 'b') + " (0)", "");
    harness.writeArchive("three/" + c200, "");
    harness.writeArchive("four/" + euros, "");
    // The folder and the picture are over the limit as well, but are not archives and must keep
    // their names.
    platform::FileHelper::mkPath(root + "/" + std::string(201, 'f'));
    testsupport::writeText(root + "/five/" + std::string(201, 'p') + ".png", "picture");
    const std::set<std::string> before = projecttest::filesBelow(root);

    harness.manager().loadProjects();

    struct Case
    {
        const char* what;
        std::string gone;
        std::string present;
    };
    const Case cases[] = {
        {"201 bytes", "one/" + a201 + ".cblk", "one/" + std::string(142, 'a') + " (0).cblk"},
        {"201 bytes, (0) taken", "two/" + b201 + ".cblk", "two/" + std::string(142, 'b') + " (1).cblk"},
        {"200 bytes", "", "three/" + c200 + ".cblk"},
        {"3-byte characters", "four/" + euros + ".cblk", "four/" + euros.substr(0, 141) + " (0).cblk"},
        {"a folder", "", std::string(201, 'f')},
        {"a picture", "", "five/" + std::string(201, 'p') + ".png"},
    };
    const std::set<std::string> after = projecttest::filesBelow(root);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An empty gone marks a case where nothing is renamed. Otherwise the old path must have
        // existed before the scan, or its absence afterwards would prove nothing.
        if (!c.gone.empty())
        {
            EXPECT_TRUE(before.count(c.gone));
            EXPECT_FALSE(after.count(c.gone));
        }
        EXPECT_TRUE(after.count(c.present));
        if (utilities::endsWith(c.present, ".cblk"))
        {
            // The record must follow the rename: it is found under the new path and its name is
            // the shortened one, " (n)" included.
            const core::Project* project = harness.manager().getProjectByPath(root + "/" + c.present);
            ASSERT_NE(project, nullptr);
            EXPECT_EQ(project->getName(), utilities::fileNameWithoutExtension(c.present));
        }
    }
    // Nothing else appeared or went.
    EXPECT_EQ(before.size(), after.size());
}

// A file that starts with "PK", in either case, is not the older format, and other content of two
// bytes or more is. A file too short to tell or impossible to open also gives false, but logs an
// error, so false alone does not mean a zip archive.
TEST(ProjectListLoading, OlderFormatTestTellsZipArchivesFromOtherFiles)
{
    ProjectHarness harness;
    const std::string folder = harness.environment().home();
    // A null file means that nothing is written and the missing path is asked for. An empty error
    // means that the call must log no error.
    struct Case
    {
        const char* what;
        const char* file;
        std::string bytes;
        bool older;
        std::string error;
    };
    const std::string one = folder + "/one";
    const std::string missing = folder + "/missing";
    // The explicit lengths matter: without its 9, the sized message would end at its first zero
    // byte and become another one-byte case. Its literal is split before "abc" because those
    // letters are hex digits and would be read as part of the escape.
    const Case cases[] = {
        {"one byte", "one", "P", false,
         "Error Application::isV2Project read error fileContent.size() = 1  fileName = '" + one + "' "},
        {"a zip archive", "zip", std::string("PK\x03\x04", 4), false, ""},
        {"lower-case pk", "pk", "pk--", false, ""},
        {"two other bytes", "two", "ab", true, ""},
        {"a sized message", "v2", std::string("\x05\x00\x00\x00\x0a\x03" "abc", 9), true, ""},
        {"no file", nullptr, "", false, "Error Application::isV2Project open error '" + missing + "' "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = c.file ? folder + "/" + c.file : missing;
        if (c.file)
            testsupport::writeText(path, c.bytes);
        // The log keeps growing from case to case, so silence is checked as an unchanged count. An
        // expected error is compared as a whole line, including the space at its end, and must
        // occur exactly once.
        const size_t errors = harness.environment().logged(eLogLevelError).size();
        EXPECT_EQ(core::ProjectManager::isV2Project(path), c.older);
        const std::vector<std::string> logged = harness.environment().logged(eLogLevelError);
        if (c.error.empty())
            EXPECT_EQ(logged.size(), errors);
        else
            EXPECT_EQ(std::count(logged.begin(), logged.end(), c.error), 1);
    }
}
