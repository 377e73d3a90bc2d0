/*
 * These tests drive the project manager through a ProjectHarness and compare what it answers with
 * what it leaves behind: archives and folders on disk, popups recorded by the platform, and
 * reports heard by a JournalListener. A harness is built per test, or per table row where rows
 * must not influence each other. Set-up calls come first. The listener is attached and the popups
 * cleared just before the calls under test where set-up would otherwise show up in the expected
 * lists. Expected texts go through the localizer, so a harness has to exist before they are built.
 */
#include "ProjectFixture.h"

#include "Core/Application/Application.h"
#include "Core/DatabaseManager/CatalogueUserLists.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Trophies/Trophies.h"
#include "Engine3D/IProjectPaths.h"
#include "Engine3D/Material.h"
#include "Engine3D/Texture.h"
#include "Engine3D/engine3D.pb.h"
#include "Tools/TrophiesTestPeer.h"
#include "Utilities/UndoStack.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
using core::Project;
using projecttest::JournalListener;
using projecttest::ProjectHarness;

// Expected popup and folder texts come from the same localizer as the application's, so the tests
// do not depend on one language. The instance is dereferenced unchecked: call this after the
// harness is built.
std::string translated(const char* key)
{
    return core::Localizer::instance()->translate(key);
}

// The word duplicates are named with; the test is void if it is the key.
std::string duplicateSuffix()
{
    const std::string suffix = translated("DUPLICATE_PROJECT_NAME_SUFFIX");
    // EXPECT rather than ASSERT, because googletest's fatal assertions need a function that
    // returns void.
    EXPECT_NE(suffix, "DUPLICATE_PROJECT_NAME_SUFFIX") << "no translation of the duplicate suffix";
    return suffix;
}

// The count is in pieces, not bytes: a three-byte piece repeated 34 times gives 102 bytes. The
// length limits below are tested with that difference.
std::string repeat(const std::string& piece, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Whether the bytes are well-formed UTF-8 (no sequence cut short).
bool isWholeUtf8(const std::string& text)
{
    // Converts to wide characters and back and compares the bytes. This relies on the conversion
    // not handing a broken sequence back unchanged.
    const std::u16string wide = utilities::utf8ToWide(text);
    return utilities::wideToUtf8(wide) == text;
}

// Names of the direct children only, files and folders alike, without going deeper. Unlike
// filesBelow it throws when the folder is missing; the harness creates the projects folder, so
// that does not arise here.
std::set<std::string> entriesOf(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A record with the lineage and the figures a copy must carry over, written
// into projects/<name>.cblk as a complete archive.
Project& writeRichProject(ProjectHarness& harness, const std::string& name)
{
    // The figures are filled into a message and read back through readMetaData, so the record gets
    // them the way it would from an archive. The gallery id G-17 and the original id G-3 differ on
    // purpose: a copy must take up the first of them as its origin.
    proto::core::ProjectMetaData message;
    message.set_name(name);
    message.set_description("");
    message.set_is_public(true);
    message.set_uuid("source-uuid");
    message.set_gallery_id("G-17");
    message.set_gallery_original_project_id("G-3");
    message.set_is_on_cloud(true);
    message.set_working_time(123456);
    message.set_area_size(42.5f);
    message.add_tags("modern");
    message.add_tags("wood");
    message.set_is_default_project(true);
    std::istringstream stream(message.SerializeAsString());
    // Registration comes before reading and saving, since it gives the record the file path that
    // saveArchive is handed below. The manager owns the record, so the returned reference lasts
    // only until the project is deleted.
    Project& record = harness.addProject(name);
    EXPECT_TRUE(record.readMetaData(stream));
    EXPECT_TRUE(record.saveArchive(false, record.getFilePath()));
    return record;
}

// One manager serves the whole table. A created project is answered with its index in the list, a
// refusal with a negative code, one popup and an unchanged folder.
TEST(ProjectFolders, CreateNewProjectAnswersEachNameByTable)
{
    ProjectHarness harness;
    core::Trophies& trophies = *harness.application().trophies();
    // Trophy counting is switched on through the test peer, so that a creation can be told from a
    // refusal by the count.
    core::TrophiesTestPeer::enable(trophies);
    auto& popups = harness.environment().platform.popups;
    const std::string error = translated("TEXT_ERROR");

    // In order: a case may meet what an earlier one created.
    const struct
    {
        std::string name;
        int result; // 0: created, the index is checked
        const char* popup;
    } cases[] = {
        {repeat("a", 100), 0, nullptr},
        {repeat("b", 101), -4, "PROJECTS_MENU_ERROR_NAME_TOO_LONG"},
        {"Villa:2", -1, "PROJECTS_MENU_ERROR_WRONG_NAME"},
        {"Villa", 0, nullptr},
        {"Villa", -2, "PROJECTS_MENU_CREATE_ERROR_ALREADY_EXIST"},
        // Bytes count, not characters: 50 two-byte characters fit, 34
        // three-byte characters (102 bytes) do not.
        {repeat("\xc3\xa9", 50), 0, nullptr},
        {repeat("\xe2\x82\xac", 34), -4, "PROJECTS_MENU_ERROR_NAME_TOO_LONG"},
        // Both would be hidden archives, never listed.
        {"", -1, "PROJECTS_MENU_ERROR_WRONG_NAME"},
        {".x", -1, "PROJECTS_MENU_ERROR_WRONG_NAME"},
        {"Zeta", 0, nullptr},
    };
    // Mirrors the manager's list: a std::set of strings sorts by unsigned bytes. After the long
    // "a" name, "Villa" goes to index 0 because V (0x56) precedes a (0x61); the accented name
    // (0xc3) goes last, at 2; "Zeta" then lands between "Villa" and the "a" name, at 1.
    std::set<std::string> created;
    for (const auto& c : cases)
    {
        SCOPED_TRACE("name '" + c.name + "'");
        // Cleared for each row, so the refusal branch can demand exactly one popup and the success
        // branch none.
        popups.clear();
        const std::string path = harness.archivePath(c.name);
        // True only for the second "Villa", whose archive an earlier row wrote. The hash taken
        // before the call shows that the refusal did not overwrite that file.
        const bool existed = fs::exists(path);
        const std::string hash = existed ? platform::FileHelper::fileMd5Hex(path) : std::string();
        const std::set<std::string> before = entriesOf(harness.projectsPath());
        const int count = trophies.trophyCount("laventure_commence");

        const int result = harness.manager().createNewProject(c.name, "", true);
        if (c.result == 0)
        {
            // The path has to go in before the distance is taken, because the index answered
            // already counts the new project.
            created.insert(path);
            // Its place in byte order among the projects made so far.
            EXPECT_EQ(result, std::distance(created.begin(), created.find(path)));
            // Fatal, as the archive checks that follow make no sense for a project that was not
            // registered.
            ASSERT_NE(harness.manager().getProjectByPath(path), nullptr);
            bool parsed = false;
            const proto::core::ProjectMetaData stored = projecttest::metaDataOf(path, &parsed);
            EXPECT_TRUE(parsed);
            EXPECT_EQ(stored.name(), c.name);
            EXPECT_EQ(stored.working_time(), 1u);
            EXPECT_FALSE(projecttest::entryBytes(path, Project::kSceneEntry).empty()) << "the template's scene";
            EXPECT_EQ(trophies.trophyCount("laventure_commence"), count + 1);
            EXPECT_TRUE(popups.empty());
            continue;
        }
        EXPECT_EQ(result, c.result);
        // The platform records a popup as title and text joined by "|". Comparing the whole list
        // also catches a second popup.
        EXPECT_EQ(popups, std::vector<std::string>{error + "|" + translated(c.popup)});
        EXPECT_EQ(entriesOf(harness.projectsPath()), before) << "nothing written";
        if (existed)
        {
            EXPECT_EQ(platform::FileHelper::fileMd5Hex(path), hash);
        }
        EXPECT_EQ(trophies.trophyCount("laventure_commence"), count);
    }
    // Without popups when not asked for.
    popups.clear();
    EXPECT_EQ(harness.manager().createNewProject("a?", "", false), -1);
    EXPECT_TRUE(popups.empty());
}

TEST(ProjectFolders, CreateNewProjectWithoutTheTemplateRegistersNothing)
{
    ProjectHarness harness;
    const std::string templatePath = harness.manager().getEmptyProjectTemplatePath();
    ASSERT_TRUE(fs::exists(templatePath)) << "the engine set-up writes the template";
    fs::remove(templatePath);

    // "Villa" is a name the manager otherwise accepts, so -3 comes from the missing template and
    // not from a name check. The two checks below make sure that no half-made project stays on
    // disk or in the list.
    EXPECT_EQ(harness.manager().createNewProject("Villa", "", true), -3);
    EXPECT_FALSE(fs::exists(harness.archivePath("Villa")));
    EXPECT_EQ(harness.manager().getProjectByPath(harness.archivePath("Villa")), nullptr);
}

TEST(ProjectFolders, DuplicatesAreNamedAfterTheSourceAndLeaveItsGalleryPlace)
{
    ProjectHarness harness;
    const std::string suffix = duplicateSuffix();
    Project& source = writeRichProject(harness, "Villa");

    const int first = harness.manager().copyProject(&source);
    // Both copies are made from the same source. The second finds the suffixed name taken and adds
    // " ( 1 )", with spaces; copied directories get "(1)" without them.
    const int second = harness.manager().copyProject(&source);
    const std::vector<std::string> names = {"Villa " + suffix, "Villa " + suffix + " ( 1 )"};
    // In byte order " " comes before ".": each copy sorts before Villa.cblk,
    // the second before the first.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    // Starts with the source's uuid, so the insert in the loop fails both for a copy that keeps it
    // and for two copies that share one.
    std::set<std::string> uuids = {source.getUuid()};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::string path = harness.archivePath(name);
        Project* copy = harness.manager().getProjectByPath(path);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getName(), name);
        EXPECT_TRUE(uuids.insert(copy->getUuid()).second) << "a uuid of its own";
        EXPECT_EQ(copy->getGalleryId(), "");
        // The origin is the source's own gallery id, G-17, and not the G-3 the source itself
        // descends from: a copy points one step back, not to the root of the lineage.
        EXPECT_EQ(copy->getGalleryOriginalProjectId(), "G-17");
        EXPECT_FALSE(copy->isOnCloud());
        EXPECT_FALSE(copy->isDefaultProject());
        EXPECT_EQ(copy->getWorkingTime(), source.getWorkingTime());
        EXPECT_EQ(copy->getAreaSize(), 42.5f);
        EXPECT_EQ(copy->getTags(), (std::vector<std::string>{"modern", "wood"}));
        // The archive says the same, and keeps the source's scene.
        const proto::core::ProjectMetaData stored = projecttest::metaDataOf(path);
        EXPECT_EQ(stored.name(), name);
        EXPECT_EQ(stored.uuid(), copy->getUuid());
        EXPECT_EQ(stored.gallery_original_project_id(), "G-17");
        EXPECT_EQ(projecttest::entryBytes(path, Project::kSceneEntry),
                  projecttest::entryBytes(source.getFilePath(), Project::kSceneEntry));
    }
    EXPECT_EQ(source.getGalleryId(), "G-17") << "the source keeps its place";
    EXPECT_EQ(harness.manager().copyProject(nullptr), -1);
}

TEST(ProjectFolders, DirectoryCopiesTakeTheNextFreeName)
{
    ProjectHarness harness;
    const std::string suffix = duplicateSuffix();
    ASSERT_TRUE(harness.manager().createNewDirectory("Plans", ""));
    ASSERT_GE(harness.manager().createNewProject("House", "Plans", false), 0);
    // Attached after "Plans" and "House" exist, so the journal holds reports of the copies only.
    JournalListener listener(harness.projectsPath());
    harness.manager().setListener(&listener);

    const std::vector<std::string> copies = {"Plans " + suffix, "Plans " + suffix + "(1)", "Plans " + suffix + "(2)"};
    for (const std::string& copy : copies)
    {
        SCOPED_TRACE(copy);
        listener.journal.clear();
        // Answers 1 for this folder with one project, 0 for a missing folder and -1 for an empty
        // name. Each round copies "Plans" again, so the names made by earlier rounds are taken.
        ASSERT_EQ(harness.manager().copyDirectory("Plans"), 1);
        const std::string path = harness.archivePath(copy + "/House");
        EXPECT_NE(harness.manager().getProjectByPath(path), nullptr);
        // The folder is reported before the project in it, so a listener already knows the
        // directory when the project arrives.
        EXPECT_EQ(listener.journal, (std::vector<std::string>{"directoryAdded:" + copy, "added:" + copy + "/House.cblk"}));
    }
    std::vector<std::string> expected = {"Plans"};
    expected.insert(expected.end(), copies.begin(), copies.end());
    EXPECT_EQ(harness.manager().getDirectories(), expected);
    EXPECT_EQ(harness.manager().copyDirectory(""), -1);
    EXPECT_EQ(harness.manager().copyDirectory("Missing"), 0);
    // A failed copy must not leave an empty target folder behind, which would also use up the
    // name.
    EXPECT_FALSE(fs::exists(harness.projectsPath() + "/Missing " + suffix));
}

TEST(ProjectFolders, ValidNamesAreUsableOnDiskAndUnique)
{
    ProjectHarness harness;
    ASSERT_GE(harness.manager().createNewProject("Taken", "", false), 0);
    // Tests replacing and shortening together: of the 250 bytes 150 remain, and the "?" at
    // position 10 becomes "_".
    std::string questioned = repeat("a", 250);
    questioned[10] = '?';
    std::string expectedCut = repeat("a", 150);
    expectedCut[10] = '_';
    // 1 + 70 * 3 bytes: byte 150 falls inside a character.
    const std::string euros = "x" + repeat("\xe2\x82\xac", 70);

    const struct
    {
        std::string name;
        std::string expected;
    } cases[] = {
        {questioned, expectedCut},
        {euros, "x" + repeat("\xe2\x82\xac", 49)},
        {repeat("a", 200), repeat("a", 200)},
        {"a/b:c*d?e<f>g|h\"i\\j", "a_b_c_d_e_f_g_h_i_j"},
        {".hidden", "_hidden"},
        {"", "_"},
        {"Taken", "Taken ( 1 )"},
    };
    for (const auto& c : cases)
    {
        // The name goes in and comes out through the same argument, hence the copy of the constant
        // row. The path is output only. No row creates a project, so "Taken" is the only name in
        // use throughout.
        std::string name = c.name;
        std::string path;
        harness.manager().findValidNameForProject("", name, path);
        EXPECT_EQ(name, c.expected) << c.name;
        EXPECT_TRUE(isWholeUtf8(name)) << c.name;
        EXPECT_EQ(path, harness.archivePath(c.expected)) << c.name;
    }
}

TEST(ProjectFolders, ListenerHearsDeletionsAndRefusals)
{
    // The set-up runs before the listener is attached and the action after it, so the journal
    // shows the action alone. An empty journal marks a refusal, and the checks at the end of the
    // loop choose the expected popups by it.
    const struct Case
    {
        const char* title;
        std::function<void(ProjectHarness&)> setUp;
        std::function<void(ProjectHarness&)> action;
        std::vector<std::string> journal;
    } cases[] = {
        {"all projects",
         [](ProjectHarness& h) {
             for (const char* name : {"A", "B", "C"})
                 h.manager().createNewProject(name, "", false);
         },
         [](ProjectHarness& h) { h.manager().deleteAllProjects(); },
         {"removed:A.cblk", "removed:B.cblk", "removed:C.cblk", "reset:1", "reset:0"}},
        {"the current project",
         [](ProjectHarness& h) {
             h.manager().createNewProject("Open", "", false);
             h.makeCurrent(h.manager().getProjectByPath(h.archivePath("Open")));
         },
         [](ProjectHarness& h) {
             h.manager().deleteProject(h.manager().getProjectByPath(h.archivePath("Open")), true);
         },
         // Closing saves the open work first, which refreshes the list.
         {"reset:1", "reset:0", "removed:Open.cblk"}},
        {"a directory holding the current project",
         [](ProjectHarness& h) {
             h.manager().createNewDirectory("Kitchens", "");
             h.manager().createNewProject("K1", "Kitchens", false);
             // A project outside the deleted folder: if it is still registered afterwards, its
             // file must still be there.
             h.manager().createNewProject("Top", "", false);
             h.makeCurrent(h.manager().getProjectByPath(h.archivePath("Kitchens/K1")));
         },
         [](ProjectHarness& h) { EXPECT_TRUE(h.manager().deleteDirectory("/Kitchens/")); },
         {"reset:1", "reset:0", "removed:Kitchens/K1.cblk", "directoryRemoved:Kitchens"}},
        {"a forbidden character in a new directory", [](ProjectHarness&) {},
         [](ProjectHarness& h) { EXPECT_FALSE(h.manager().createNewDirectory("Old|New", "")); },
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        // A fresh harness for each row, since a row deletes projects or closes the current one.
        ProjectHarness harness;
        c.setUp(harness);
        // Something to undo, which closing the project clears.
        harness.drawSquare(0.0f, false);
        const std::set<std::string> before = entriesOf(harness.projectsPath());
        auto& popups = harness.environment().platform.popups;
        popups.clear();
        JournalListener listener(harness.projectsPath());
        harness.manager().setListener(&listener);

        // Read before the action, which closes the current project. With none open the drawn
        // square stays undoable, so the undo check covers both outcomes.
        const bool hadCurrent = harness.manager().hasCurrentProject();
        c.action(harness);
        EXPECT_EQ(listener.journal, c.journal);
        // A current project is closed in the application: its history goes.
        EXPECT_EQ(harness.application().isUndoable(), !hadCurrent);
        EXPECT_FALSE(harness.manager().hasCurrentProject());
        EXPECT_EQ(harness.manager().getOpenProjectArchive(), "");
        for (const std::string& entry : before)
        {
            // Looks only at names still registered as projects; deleted ones and plain folders
            // give null and are passed over. What is left in the list must have its file.
            if (const Project* left = harness.manager().getProjectByPath(harness.projectsPath() + "/" + entry))
            {
                EXPECT_TRUE(fs::exists(left->getFilePath())) << entry;
            }
        }
        if (c.journal.empty())
        {
            EXPECT_EQ(popups, std::vector<std::string>{translated("TEXT_ERROR") + "|" +
                                                       translated("NEW_DIRECTORY_ERROR_WRONG_NAME")});
            EXPECT_EQ(entriesOf(harness.projectsPath()), before);
        }
        else
        {
            EXPECT_TRUE(popups.empty());
        }
    }
}

TEST(ProjectFolders, ClosingTheCurrentProjectEndsItInTheApplication)
{
    ProjectHarness harness;
    harness.manager().createNewProject("Open", "", false);
    harness.makeCurrent(harness.manager().getProjectByPath(harness.archivePath("Open")));
    // Puts a command into the history; without it the check after closing would pass for a history
    // that was empty all along.
    harness.drawSquare(0.0f, false);
    ASSERT_TRUE(harness.application().isUndoable());

    harness.manager().closeCurrentProject();
    EXPECT_FALSE(harness.manager().hasCurrentProject());
    EXPECT_FALSE(harness.application().isUndoable()) << "the history went with the project";
    // Closing ends the work on the project but keeps its archive, unlike deleting.
    EXPECT_TRUE(fs::exists(harness.archivePath("Open")));
}

TEST(ProjectFolders, DeletingADirectoryForgetsEverythingBelowIt)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    ASSERT_TRUE(manager.createNewDirectory("Plans", ""));
    ASSERT_TRUE(manager.createNewDirectory("Old", "Plans"));
    ASSERT_TRUE(manager.createNewDirectory("Plans2", ""));
    // Each path is split into name and parent: "Plans/Old/B" becomes project "B" in directory
    // "Plans/Old". The directories must exist by now.
    for (const char* relative : {"Plans/A", "Plans/Old/B", "Plans2/C"})
        ASSERT_GE(manager.createNewProject(utilities::fileName(relative), utilities::directoryName(relative), false),
                  0);
    JournalListener listener(harness.projectsPath());
    manager.setListener(&listener);

    ASSERT_TRUE(manager.deleteDirectory("Plans"));
    EXPECT_FALSE(fs::exists(harness.projectsPath() + "/Plans"));
    EXPECT_EQ(manager.getProjectByPath(harness.archivePath("Plans/A")), nullptr);
    EXPECT_EQ(manager.getProjectByPath(harness.archivePath("Plans/Old/B")), nullptr);
    EXPECT_NE(manager.getProjectByPath(harness.archivePath("Plans2/C")), nullptr) << "a name that only starts alike";
    EXPECT_EQ(manager.getDirectories(), std::vector<std::string>{"Plans2"});
    // Projects are reported before directories, and the inner directory before the outer one, so a
    // listener never holds an entry whose parent is already gone.
    EXPECT_EQ(listener.journal, (std::vector<std::string>{"removed:Plans/A.cblk", "removed:Plans/Old/B.cblk",
                                                          "directoryRemoved:Plans/Old", "directoryRemoved:Plans"}));

    // Nothing outside the projects folder, nor the folder itself.
    for (const char* refused : {"", "/", "..", "Plans2/../.."})
        EXPECT_FALSE(manager.deleteDirectory(refused)) << refused;
    EXPECT_TRUE(fs::exists(harness.archivePath("Plans2/C")));
}

TEST(ProjectFolders, NewDirectoriesAreRegisteredOnce)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    auto& popups = harness.environment().platform.popups;
    JournalListener listener(harness.projectsPath());
    manager.setListener(&listener);

    ASSERT_TRUE(manager.createNewDirectory("Kitchens", ""));
    ASSERT_TRUE(manager.createNewDirectory("Old", "Kitchens"));
    EXPECT_TRUE(popups.empty());
    EXPECT_FALSE(manager.createNewDirectory("Kitchens", ""));
    EXPECT_EQ(popups, std::vector<std::string>{translated("TEXT_ERROR") + "|" +
                                               translated("PROJECT_MENU_MOVE_ERROR_FOLDER_ALREADY_EXIST")});
    // Takes and returns full paths, whereas createNewDirectory takes a name and a parent relative
    // to the projects folder.
    const std::string named = manager.createDirectoryWithDefaultName(harness.projectsPath() + "/Kitchens");
    const std::string defaultName = translated("PROJECTS_MENU_NEW_DIRECTORY_DEFAULT_NAME");
    EXPECT_EQ(named, harness.projectsPath() + "/Kitchens/" + defaultName);
    EXPECT_EQ(manager.createDirectoryWithDefaultName(harness.projectsPath() + "/Kitchens"), named + "(1)");
    EXPECT_TRUE(fs::is_directory(named + "(1)"));
    // The refused second "Kitchens" leaves no report. JournalListener writes added directories
    // down as it gets them, so the relative names here are the manager's own.
    EXPECT_EQ(listener.journal,
              (std::vector<std::string>{"directoryAdded:Kitchens", "directoryAdded:Kitchens/Old",
                                        "directoryAdded:Kitchens/" + defaultName,
                                        "directoryAdded:Kitchens/" + defaultName + "(1)"}));
}

TEST(ProjectFolders, FoldersLieBesideTheProjectsAndAreInstalledForTheEngine)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    // Built from Qt directly instead of asking the manager, so the expected folder is independent
    // of the code under test.
    const std::string documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    const std::string application = QCoreApplication::applicationName().toStdString();
    ASSERT_FALSE(application.empty());
    const std::string projects = documents + "/" + application + "/projects";
    EXPECT_EQ(manager.getProjectsPath(), projects);
    // Compared as text: the "/../" is part of the path returned, and a normalised path to the same
    // folder would not match.
    EXPECT_EQ(manager.getImportedTexturesPath(), projects + "/../ImportedTextures");
    EXPECT_EQ(manager.getMaterialsPath(), projects + "/../ImportedTextures/Materials");
    // This overload appends to the string it is given; the leading "x" shows that existing text is
    // kept.
    std::string appended = "x";
    manager.getMaterialsPath(appended);
    EXPECT_EQ(appended, "x" + projects + "/../ImportedTextures/Materials");

    const engine3D::IProjectPaths* paths = engine3D::IProjectPaths::installed();
    // The installed interface is the manager object itself, so the engine sees changes such as a
    // newly opened project without being told.
    ASSERT_EQ(paths, &manager);
    EXPECT_EQ(paths->getImportedTexturesFolder(), manager.getImportedTexturesPath());
    EXPECT_EQ(paths->getMaterialsFolder(), manager.getMaterialsPath());
    EXPECT_EQ(harness.application().catalogueUserLists()->importedTexturesFolder(), manager.getImportedTexturesPath());
    EXPECT_EQ(paths->getOpenProjectArchive(), "");

    // Byte order: capitals first.
    ASSERT_EQ(manager.createNewProject("alpha", "", false), 0);
    // Z (0x5a) sorts before a (0x61), so "Zeta" takes index 0 and moves "alpha" to 1.
    ASSERT_EQ(manager.createNewProject("Zeta", "", false), 0);
    harness.makeCurrent(manager.getProjectByPath(harness.archivePath("alpha")));
    EXPECT_EQ(paths->getOpenProjectArchive(), harness.archivePath("alpha"));
}

TEST(ProjectFolders, APackageTextureStillLoadsWithAProjectOpen)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    ASSERT_GE(manager.createNewProject("Open", "", false), 0);
    const std::string archive = harness.archivePath("Open");
    // The open project holds a picture under the same name: the package's
    // own file must win, the archive is only for what the package lacks.
    std::string picture;
    ASSERT_TRUE(platform::FileHelper::readFile("/resources.obb/3D/sun_disk.webp", picture));
    // A texture lies in the archive under "Textures/" followed by its name, so this entry matches
    // the name the material asks for below.
    ASSERT_TRUE(platform::FileHelper::addStringToArchive(archive, "Textures/3D/sun_disk.webp", picture, true, true));
    harness.makeCurrent(manager.getProjectByPath(archive));
    ASSERT_EQ(engine3D::IProjectPaths::installed()->getOpenProjectArchive(), archive);

    proto::engine3D::Material record;
    record.set_name("sunny");
    // The record names the texture without a leading slash; the loaded texture answers with
    // "/3D/sun_disk.webp", the path within the package.
    record.add_uniforms()->add_texture_slots()->set_texture_name("3D/sun_disk.webp");
    engine3D::Material material;
    material.load(record);
    ASSERT_TRUE(material.getTexture(0));
    EXPECT_EQ(material.getTexture(0)->getName(), "/3D/sun_disk.webp");
}

TEST(ProjectFolders, OlderFolderProjectsBecomeArchives)
{
    // Comes first and stands in the test body itself, because the macro leaves the test by
    // returning when the reader is missing.
    HD_REQUIRE_ZIPINFO();
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    const std::string projects = harness.projectsPath();
    proto::core::ProjectMetaData stored;
    stored.set_name("Maison");
    stored.set_description("");
    stored.set_is_public(true);
    testsupport::writeText(projects + "/12/project.meta", stored.SerializeAsString());
    testsupport::writeText(projects + "/12/project.proto", "scene");
    // Does not parse as a message: the first byte, "n" (0x6e), is field 13 with wire type 6, which
    // protobuf does not define.
    testsupport::writeText(projects + "/13/project.meta", "not a message");
    testsupport::writeText(projects + "/13/project.proto", "scene");
    // The folder named exactly "-1" is dropped with its content. The next two only begin with the
    // same characters and must survive, which rules out matching by prefix.
    testsupport::writeText(projects + "/-1/project.proto", "scratch");
    testsupport::writeText(projects + "/-1 old/Keep.cblk", "archive");
    testsupport::writeText(projects + "/-1abc/notes.txt", "notes");
    // A scene without project.meta does not count as a project, so this folder is neither
    // converted nor removed.
    testsupport::writeText(projects + "/Notes/project.proto", "half a project");
    testsupport::writeText(projects + "/ImportedTextures/wood.webp", "picture");

    manager.convertFolderProjects();

    const std::string maison = projects + "/Maison.cblk";
    ASSERT_TRUE(fs::exists(maison));
    const std::vector<projecttest::ZipEntry> entries = projecttest::zipEntries(maison);
    ASSERT_FALSE(entries.empty());
    // The mimetype entry has to be first and uncompressed. That is read from the outside tool's
    // listing, since reading entries by name would show neither order nor method.
    EXPECT_EQ(entries.front().name, "mimetype");
    EXPECT_EQ(entries.front().method, "none (stored)");
    EXPECT_EQ(projecttest::entryBytes(maison, "project.proto"), "scene");
    EXPECT_FALSE(fs::exists(projects + "/12"));
    // Unreadable metadata: the folder's name, never the hidden ".cblk".
    EXPECT_TRUE(fs::exists(projects + "/13.cblk"));
    EXPECT_FALSE(fs::exists(projects + "/.cblk"));
    EXPECT_FALSE(fs::exists(projects + "/-1"));
    EXPECT_EQ(testsupport::readText(projects + "/-1 old/Keep.cblk"), "archive");
    EXPECT_TRUE(fs::exists(projects + "/-1abc/notes.txt"));
    EXPECT_TRUE(fs::exists(projects + "/Notes/project.proto"));
    EXPECT_FALSE(fs::exists(projects + "/ImportedTextures"));
    // The textures folder is moved out of the projects folder to its place beside it, and the
    // picture must arrive unchanged.
    EXPECT_EQ(testsupport::readText(manager.getImportedTexturesPath() + "/wood.webp"), "picture");
    // Nothing registered: the scan that follows finds the archives.
    EXPECT_EQ(manager.getProjectByPath(maison), nullptr);
}

TEST(ProjectFolders, TheDumpListsProjectsThenDirectories)
{
    ProjectHarness harness;
    // The directory is made before the project, yet the dump names the project first: the order
    // follows the kind of entry, not the time of creation.
    harness.manager().createNewDirectory("Kitchens", "");
    harness.manager().createNewProject("Villa", "", false);
    // Drops what the set-up logged, so that the info lines compared below are those of the dump
    // alone.
    harness.environment().platform.console.clear();

    harness.manager().dumpProjectsInfo();
    const std::vector<std::string> lines = harness.environment().logged(eLogLevelInfo);
    EXPECT_EQ(lines, (std::vector<std::string>{"Dumping projects informations",
                                               "Projects Villa in path " + harness.archivePath("Villa"),
                                               "Directory registered Kitchens"}));
}
} // namespace
