/*
 * Checks how the project manager renames and moves projects and folders, by comparing what it
 * reports and registers with what lies on the disk. The tests create archives through the manager,
 * note the state of the folders, run a rename or a move, and then compare the result, the popups
 * and the files. treeOf sees hidden and unknown files too, while scanOf and registryOf give the
 * disk and the manager's records in one relative form, so that the two can be compared directly.
 * Where a listener is used, it is attached after the set-up, so that creating the projects stays
 * out of its journal, and detached before it goes out of scope.
 */
#include "ProjectFixture.h"

#include "Core/Localizer/Localizer.h"
#include "Utilities/StringUtils.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace projectmovestest
{
namespace fs = std::filesystem;
using core::Project;
using projecttest::JournalListener;
using projecttest::ProjectHarness;

// Gives the title and the message joined by a bar, the form in which the harness records a popup.
// The tables hold bare keys, with null for no popup, so callers test for null before they call
// this.
std::string popupOf(const char* key)
{
    const core::Localizer* localizer = core::Localizer::instance();
    return localizer->translate("TEXT_ERROR") + "|" + localizer->translate(key);
}

std::string repeated(char c, size_t count)
{
    // Parentheses are needed here: with braces the compiler would prefer the constructor that
    // takes a list of characters.
    return std::string(count, c);
}

// Every file and folder below the folder, hidden ones included, by relative
// path: a file's content hash, "<dir>" for a folder.
std::map<std::string, std::string> treeOf(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    // The directory iterator throws on a missing folder, so a missing one is given as an empty
    // tree.
    if (!fs::exists(folder))
        return tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        // Keys are relative to the folder itself, so a moved folder compares equal to its old
        // tree: Plans/A/House.cblk and Archive/Plans/A/House.cblk both become A/House.cblk when
        // each is read from its own Plans folder.
        const std::string relative = fs::relative(entry.path(), folder).string();
        tree[relative] = entry.is_directory() ? "<dir>" : platform::FileHelper::fileMd5Hex(entry.path().string());
    }
    return tree;
}

// What the start-up scan would register from the disk, as relative paths:
// the folders, and the archives whose metadata reads, hidden ones left out.
struct Registry
{
    // Sets keep the comparison free of the order in which the disk is walked or the projects were
    // registered.
    std::set<std::string> projects;
    std::set<std::string> directories;
    bool operator==(const Registry& other) const
    {
        return projects == other.projects && directories == other.directories;
    }
};

// Lets a failed EXPECT_EQ print both registries in readable form. GoogleTest finds the operator
// through the namespace of Registry, so it has to stay in the same one.
std::ostream& operator<<(std::ostream& out, const Registry& registry)
{
    out << "projects:";
    for (const std::string& project : registry.projects)
        out << " " << project;
    out << "; directories:";
    for (const std::string& directory : registry.directories)
        out << " " << directory;
    return out;
}

Registry scanOf(const std::string& projects)
{
    Registry registry;
    // The iterator is kept by name, not hidden in a range-based loop, because skipping a folder's
    // contents is a call on the iterator.
    for (auto entry = fs::recursive_directory_iterator(projects); entry != fs::recursive_directory_iterator(); ++entry)
    {
        if (entry->path().filename().string()[0] == '.')
        {
            // Without this the walk would go on into a hidden folder and list its contents, whose
            // own names need not start with a dot.
            entry.disable_recursion_pending();
            continue;
        }
        const std::string relative = fs::relative(entry->path(), projects).string();
        // Declared inside the loop, so one archive's result cannot carry over to the next. The
        // comma expression below reads the metadata just to fill this flag and then tests it; a
        // .cblk file whose metadata does not parse is left out.
        bool parsed = false;
        if (entry->is_directory())
            registry.directories.insert(relative);
        else if (entry->path().extension() == ".cblk" && (projecttest::metaDataOf(entry->path().string(), &parsed),
                                                           parsed))
            registry.projects.insert(relative);
    }
    return registry;
}

// Projects are held by full path and are cut down to the projects folder here; the directories are
// already relative to it. The result can then be compared with scanOf.
Registry registryOf(ProjectHarness& harness)
{
    Registry registry;
    for (const Project* project : harness.manager().getProjects())
        registry.projects.insert(utilities::relativePath(harness.projectsPath(), project->getFilePath()));
    for (const std::string& directory : harness.manager().getDirectories())
        registry.directories.insert(directory);
    return registry;
}

// A registered project projects/<relative>.cblk from the template, its
// folders created and registered.
Project& createProject(ProjectHarness& harness, const std::string& relative)
{
    const std::string directory = utilities::directoryName(relative);
    std::string parent;
    // Walks down the path and creates one level at a time, because createNewDirectory takes a name
    // and an existing parent. For "Kitchens/Old/Sink" it makes "Kitchens" in "", then "Old" in
    // "Kitchens".
    for (const std::string& part : utilities::split(directory, "/"))
    {
        // A top-level project has an empty directory, for which there is no folder to make.
        if (part.empty())
            continue;
        const std::string folder = parent.empty() ? part : parent + "/" + part;
        // A second project in the same folder finds it on the disk and must not create it again.
        if (!fs::exists(harness.projectsPath() + "/" + folder))
        {
            EXPECT_TRUE(harness.manager().createNewDirectory(part, parent)) << folder;
        }
        parent = folder;
    }
    // The manager answers with an index, so zero is a success and a negative number a failure.
    EXPECT_GE(harness.manager().createNewProject(utilities::fileName(relative), directory, false), 0) << relative;
    Project* project = harness.manager().getProjectByPath(harness.archivePath(relative));
    EXPECT_NE(project, nullptr) << relative;
    return *project;
}

// Gives null when nothing is registered at that path. The tests look projects up at the moment of
// use, since a record found in one harness means nothing in the next.
Project* projectAt(ProjectHarness& harness, const std::string& relative)
{
    return harness.manager().getProjectByPath(harness.archivePath(relative));
}

TEST(ProjectMoves, RenameProjectAnswersEachNameByTable)
{
    ProjectHarness harness;
    Project& house = createProject(harness, "Kitchens/House");
    createProject(harness, "Kitchens/Villa");
    auto& popups = harness.environment().platform.popups;
    const std::string hundred = repeated('h', 100);

    // In order: each case starts from the name the one before left.
    const struct
    {
        // A std::string rather than a literal, because two of the names are built at run time, of
        // 100 and 101 bytes: the longest name accepted and the first one refused.
        std::string name;
        // False with a null popup is a silent refusal: the first case gives the project the name
        // it already has.
        bool renamed;
        const char* popup;
    } cases[] = {
        {"House", false, nullptr},
        {repeated('h', 101), false, "PROJECTS_MENU_ERROR_NAME_TOO_LONG"},
        {hundred, true, nullptr},
        {"a:b", false, "PROJECTS_MENU_ERROR_WRONG_NAME"},
        {"a/b", false, "PROJECTS_MENU_ERROR_WRONG_NAME"},
        // Both would be hidden archives, never listed again.
        {"", false, "PROJECTS_MENU_ERROR_WRONG_NAME"},
        {".Maison", false, "PROJECTS_MENU_ERROR_WRONG_NAME"},
        {"Villa", false, "PROJECTS_MENU_RENAME_OR_MOVE_ERROR_ALREADY_EXIST"},
        {"Maison", true, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("name '" + c.name + "'");
        // The recorded popups pile up in the environment, so the list is emptied to leave just
        // those of this case.
        popups.clear();
        JournalListener listener(harness.projectsPath());
        harness.manager().setListener(&listener);
        // Name and path are taken before the call, since a rename changes the record itself.
        const std::string oldName = house.getName();
        const std::string oldPath = house.getFilePath();
        const std::map<std::string, std::string> before = treeOf(harness.projectsPath());

        EXPECT_EQ(harness.manager().renameProject(&house, c.name, false), c.renamed);
        harness.manager().setListener(nullptr);
        // After a refusal the name from the last successful case still holds. The refusals in the
        // middle of the table are therefore checked against the name of 100 bytes, and the next
        // success starts from it.
        const std::string name = c.renamed ? c.name : oldName;
        EXPECT_EQ(house.getName(), name);
        EXPECT_EQ(house.getFilePath(), harness.archivePath("Kitchens/" + name));
        // The name is stored inside the archive as well as in its path, and the two have to change
        // together.
        EXPECT_EQ(projecttest::metaDataOf(house.getFilePath()).name(), name);
        EXPECT_EQ(popups, c.popup ? std::vector<std::string>{popupOf(c.popup)} : std::vector<std::string>{});
        if (c.renamed)
        {
            EXPECT_FALSE(fs::exists(oldPath));
            EXPECT_EQ(projectAt(harness, "Kitchens/" + oldName), nullptr);
            // A rename within a folder is reported as one change with both paths, not as a removal
            // and an addition.
            EXPECT_EQ(listener.changes(), std::vector<std::string>{"renamed:Kitchens/" + oldName +
                                                                   ".cblk>Kitchens/" + name + ".cblk"});
        }
        else
        {
            EXPECT_EQ(treeOf(harness.projectsPath()), before) << "both archives as they were";
            EXPECT_TRUE(listener.changes().empty());
        }
        // Holds after refusals as well as successes: a restart that scans the disk would find just
        // what the manager has registered now.
        EXPECT_EQ(registryOf(harness), scanOf(harness.projectsPath()));
    }
    EXPECT_FALSE(harness.manager().renameProject(nullptr, "X", false));
}

// Something takes the new name between the check and the rename of the
// archive: the project keeps its old name in the record and in the archive,
// and the newcomer is left alone.
TEST(ProjectMoves, AFailedArchiveRenameRestoresTheOldName)
{
    ProjectHarness harness;
    Project& house = createProject(harness, "House");
    const std::string intruder = harness.archivePath("Maison");

    // Creates the file at the worst moment. The manager has found the new name free and writes the
    // metadata; that write calls projectsReset, which puts a file at the target before the archive
    // itself is renamed.
    class Intruder : public core::ProjectManagerListener
    {
    public:
        explicit Intruder(std::string path) : mPath(std::move(path)) {}
        // The first metadata write is the record's rename.
        void projectsReset(core::ProjectManager*) override
        {
            // Later metadata writes, such as the one that restores the old name, call this again;
            // the check keeps them from writing the file a second time.
            if (!fs::exists(mPath))
                testsupport::writeText(mPath, "someone else's");
        }

    private:
        std::string mPath;
    } listener(intruder);
    // Attached once the project exists. Creating it writes metadata too, and would otherwise place
    // the file before the rename had checked the name.
    harness.manager().setListener(&listener);

    EXPECT_FALSE(harness.manager().renameProject(&house, "Maison", false));
    harness.manager().setListener(nullptr);
    EXPECT_EQ(house.getName(), "House");
    EXPECT_EQ(house.getFilePath(), harness.archivePath("House"));
    // The new name had already been written into the archive, so restoring the record alone would
    // not be enough: the metadata must be written back as well.
    EXPECT_EQ(projecttest::metaDataOf(harness.archivePath("House")).name(), "House");
    EXPECT_EQ(testsupport::readText(intruder), "someone else's");
    // The file at the target stays unknown to the manager; a failed rename must not leave the
    // project registered under the new path.
    EXPECT_EQ(harness.manager().getProjectByPath(intruder), nullptr);
    EXPECT_EQ(harness.environment().countLogged(
                  eLogLevelError, "ProjectManager::renameProject - platform::FileHelper::rename failed : '" +
                                      harness.archivePath("House") + "' to '" + intruder + "'"),
              1);
}

TEST(ProjectMoves, ProjectMovesReportInOrder)
{
    using Action = std::function<bool(ProjectHarness&)>;
    const auto move = [](const char* project, const char* destination) -> Action {
        // Captures by value, because the action runs long after move has returned. The project is
        // looked up inside the action, as the harness it belongs to does not exist yet when the
        // table is built.
        return [=](ProjectHarness& h) { return h.manager().moveProject(projectAt(h, project), destination, false); };
    };
    // The successful rows fix where a move ends up and the refused ones what stops it. Slashes
    // around the destination are ignored, so "/Kitchens/" is "Kitchens" and "/" is the top, and a
    // move to the place where the project already lies is refused without a popup.
    const struct Case
    {
        const char* title;
        std::vector<std::string> projects;
        Action action;
        bool result;
        // Compared in order. New folders come first, the outer before the inner, then the project
        // leaves its old path and appears at the new one, and last the old folder goes if it was
        // left empty. A listener can thus rely on a folder being there before something is added
        // to it.
        std::vector<std::string> changes;
        const char* popup;
    } cases[] = {
        {"into a new folder",
         {"Villa"},
         move("Villa", "Kitchens"),
         true,
         {"directoryAdded:Kitchens", "removed:Villa.cblk", "added:Kitchens/Villa.cblk"},
         nullptr},
        {"into a new folder of a new folder",
         {"Villa"},
         move("Villa", "A/B"),
         true,
         {"directoryAdded:A", "directoryAdded:A/B", "removed:Villa.cblk", "added:A/B/Villa.cblk"},
         nullptr},
        {"slashes around the folder's name",
         {"Villa", "Kitchens/House"},
         move("Villa", "/Kitchens/"),
         true,
         {"removed:Villa.cblk", "added:Kitchens/Villa.cblk"},
         nullptr},
        {"the last project out of its folder",
         {"Kitchens/Villa"},
         move("Kitchens/Villa", ""),
         true,
         {"removed:Kitchens/Villa.cblk", "added:Villa.cblk", "directoryRemoved:Kitchens"},
         nullptr},
        {"one of two out of their folder",
         {"Kitchens/Villa", "Kitchens/House"},
         move("Kitchens/Villa", "/"),
         true,
         {"removed:Kitchens/Villa.cblk", "added:Villa.cblk"},
         nullptr},
        {"a top-level project to the top", {"Villa"}, move("Villa", ""), false, {}, nullptr},
        {"onto a project of the same name",
         {"Villa", "Kitchens/Villa"},
         move("Villa", "Kitchens"),
         false,
         {},
         "PROJECTS_MENU_RENAME_OR_MOVE_ERROR_ALREADY_EXIST"},
        {"a forbidden character in a folder", {"Villa"}, move("Villa", "Kit/che:ns"), false, {},
         "PROJECTS_MENU_ERROR_WRONG_NAME"},
        {"out of the projects folder", {"Villa"}, move("Villa", "../Elsewhere"), false, {},
         "PROJECTS_MENU_ERROR_WRONG_NAME"},
        {"renamed into a new folder",
         {"Villa"},
         [](ProjectHarness& h) { return h.manager().renameOrMoveProject(projectAt(h, "Villa"), "Casa", "Kitchens"); },
         true,
         {"directoryAdded:Kitchens", "removed:Villa.cblk", "added:Kitchens/Casa.cblk"},
         nullptr},
        {"renamed onto a project",
         {"Villa", "Kitchens/Casa"},
         [](ProjectHarness& h) { return h.manager().renameOrMoveProject(projectAt(h, "Villa"), "Casa", "Kitchens"); },
         false,
         {},
         "PROJECTS_MENU_RENAME_OR_MOVE_ERROR_ALREADY_EXIST"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        // A fresh harness for each row, so that unlike the rename table above the rows do not
        // depend on their order.
        ProjectHarness harness;
        for (const std::string& project : c.projects)
            createProject(harness, project);
        auto& popups = harness.environment().platform.popups;
        popups.clear();
        // Taken once the projects exist, so that it is the exact state a refused move must leave
        // behind.
        const std::map<std::string, std::string> before = treeOf(harness.projectsPath());
        JournalListener listener(harness.projectsPath());
        harness.manager().setListener(&listener);

        EXPECT_EQ(c.action(harness), c.result);
        harness.manager().setListener(nullptr);
        EXPECT_EQ(listener.changes(), c.changes);
        EXPECT_EQ(popups, c.popup ? std::vector<std::string>{popupOf(c.popup)} : std::vector<std::string>{});
        if (!c.result)
        {
            // Shows that the whole destination is checked before the first folder is made:
            // creating "Kit" for "Kit/che:ns" and then failing on the second part would leave a
            // new folder in the tree.
            EXPECT_EQ(treeOf(harness.projectsPath()), before);
        }
        EXPECT_EQ(registryOf(harness), scanOf(harness.projectsPath()));
        // The trees above start at the projects folder and cannot see what lands beside it, so the
        // destination "../Elsewhere" is checked for separately.
        EXPECT_FALSE(fs::exists(harness.projectsPath() + "/../Elsewhere"));
    }
}

// A backup of an interrupted save is hidden here; the folder that holds it
// is not empty, and stays with it.
TEST(ProjectMoves, AFolderHoldingABackupStaysAfterItsLastProjectLeft)
{
    ProjectHarness harness;
    createProject(harness, "Kitchens/Villa");
    // The backup belongs to an archive that does not exist, so the move of Villa has no reason to
    // take it along.
    const std::string backup = Project::backupPath(harness.archivePath("Kitchens/Old"));
    testsupport::writeText(backup, "the previous save");

    ASSERT_TRUE(harness.manager().moveProject(projectAt(harness, "Kitchens/Villa"), "", false));
    EXPECT_EQ(testsupport::readText(backup), "the previous save");
    // The folder stays registered, not just on the disk. Without the backup the same move would
    // have removed it, as the table above shows for the last project out of its folder.
    EXPECT_EQ(harness.manager().getDirectories(), std::vector<std::string>{"Kitchens"});
}

// A folder holding a file the registry does not know, a backup of an
// interrupted save, and two projects of one name in two sub-folders: every
// file keeps its content and its place below the folder, and the open
// project stays open at its new path.
TEST(ProjectMoves, FolderMovesKeepEveryFile)
{
    const struct Case
    {
        const char* title;
        std::function<bool(core::ProjectManager&)> action;
        // The folder's new path below the projects folder, used to find both the moved tree and
        // the open project.
        std::string moved;
        // A rename in place is a single change. A move to another parent is reported piece by
        // piece: the projects leave before their folders and the inner folders before the outer,
        // then the new folders appear from the outside in, and the projects last.
        std::vector<std::string> changes;
    } cases[] = {
        {"renamed in place",
         [](core::ProjectManager& m) { return m.moveDirectory("Plans", "Drawings"); },
         "Drawings",
         {"directoryMoved:Plans>Drawings"}},
        {"moved into a new folder",
         [](core::ProjectManager& m) { return m.moveDirectoryTo("Plans", "Archive/Plans"); },
         "Archive/Plans",
         {"directoryAdded:Archive", "removed:Plans/A/House.cblk", "removed:Plans/B/House.cblk",
          "removed:Plans/Villa.cblk", "directoryRemoved:Plans/B", "directoryRemoved:Plans/A",
          "directoryRemoved:Plans", "directoryAdded:Archive/Plans", "directoryAdded:Archive/Plans/A",
          "directoryAdded:Archive/Plans/B", "added:Archive/Plans/A/House.cblk", "added:Archive/Plans/B/House.cblk",
          "added:Archive/Plans/Villa.cblk"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        ProjectHarness harness;
        // Plans2 starts with the same letters as Plans. Code that matched paths by prefix without
        // the slash would carry it along, and the sibling check below would fail.
        for (const char* project : {"Plans/Villa", "Plans/A/House", "Plans/B/House", "Plans2/Other"})
            createProject(harness, project);
        const std::string plans = harness.projectsPath() + "/Plans";
        testsupport::writeText(plans + "/notes.txt", "measures");
        testsupport::writeText(Project::backupPath(plans + "/Villa.cblk"), "the previous save");
        // The open project lies in a sub-folder, so its path has to follow a move of a folder two
        // levels up in the path, not just of its direct parent.
        harness.makeCurrent(projectAt(harness, "Plans/A/House"));
        const std::map<std::string, std::string> before = treeOf(plans);
        const std::map<std::string, std::string> sibling = treeOf(harness.projectsPath() + "/Plans2");
        JournalListener listener(harness.projectsPath());
        harness.manager().setListener(&listener);

        ASSERT_TRUE(c.action(harness.manager()));
        harness.manager().setListener(nullptr);
        EXPECT_FALSE(fs::exists(plans));
        EXPECT_EQ(treeOf(harness.projectsPath() + "/" + c.moved), before);
        EXPECT_EQ(treeOf(harness.projectsPath() + "/Plans2"), sibling);
        EXPECT_EQ(registryOf(harness), scanOf(harness.projectsPath()));
        EXPECT_EQ(listener.changes(), c.changes);
        // The open archive's path must be the new one, for instance Archive/Plans/A/House.cblk; a
        // later save to the old path would miss the moved archive.
        EXPECT_EQ(harness.manager().getOpenProjectArchive(), harness.archivePath(c.moved + "/A/House"));
        EXPECT_TRUE(harness.environment().platform.popups.empty());
    }
}

TEST(ProjectMoves, FoldersAreRenamedAndMovedByTable)
{
    using Action = std::function<bool(core::ProjectManager&)>;
    // "Kitchens/" takes 9 bytes, which leaves 91 for the name and makes a path of exactly 100. The
    // limit thus counts the whole folder path and not the new name alone: one more letter gives
    // 101 and is refused.
    const std::string longName = repeated('n', 100 - std::string("Kitchens/").size());
    const struct Case
    {
        std::string title;
        Action action;
        bool result;
        const char* popup;
        // Must be written in sorted order, since it is compared with the contents of a set.
        // "Kitchens/Old/Sink.cblk" stands before "Kitchens/Oven.cblk" because l sorts before v,
        // and capitals sort before small letters.
        std::vector<std::string> projectsAfter; // when moved
    } cases[] = {
        {"a top-level folder beside one that starts alike",
         [](core::ProjectManager& m) { return m.moveDirectory("Kit", "Garage"); },
         true,
         nullptr,
         {"Garage/Drill.cblk", "Kitchens/Old/Sink.cblk", "Kitchens/Oven.cblk"}},
        {"a folder inside another",
         [](core::ProjectManager& m) { return m.moveDirectory("Kitchens/Old", "New"); },
         true,
         nullptr,
         {"Kit/Drill.cblk", "Kitchens/New/Sink.cblk", "Kitchens/Oven.cblk"}},
        {"a folder path of 100 bytes",
         [&longName](core::ProjectManager& m) { return m.moveDirectory("Kitchens/Old", longName); },
         true,
         nullptr,
         {"Kit/Drill.cblk", "Kitchens/Oven.cblk", "Kitchens/" + longName + "/Sink.cblk"}},
        {"a folder path of 101 bytes",
         [&longName](core::ProjectManager& m) { return m.moveDirectory("Kitchens/Old", longName + "n"); },
         false,
         "PROJECTS_MENU_ERROR_NAME_TOO_LONG",
         {}},
        {"a forbidden character",
         [](core::ProjectManager& m) { return m.moveDirectory("Kit", "Gar:age"); },
         false,
         "PROJECTS_MENU_ERROR_WRONG_NAME",
         {}},
        {"a name with a slash",
         [](core::ProjectManager& m) { return m.moveDirectory("Kit", "Kitchens/Kit"); },
         false,
         "PROJECTS_MENU_ERROR_WRONG_NAME",
         {}},
        {"the name of a sibling",
         [](core::ProjectManager& m) { return m.moveDirectory("Kit", "Kitchens"); },
         false,
         "PROJECT_MENU_MOVE_ERROR_FOLDER_ALREADY_EXIST",
         {}},
        {"into a sub-folder of its own",
         [](core::ProjectManager& m) { return m.moveDirectoryTo("Kitchens", "Kitchens/Old/Kitchens"); },
         false,
         "PROJECTS_MENU_ERROR_WRONG_NAME",
         {}},
        {"into itself",
         [](core::ProjectManager& m) { return m.moveDirectoryTo("Kitchens", "/Kitchens/"); },
         false,
         "PROJECTS_MENU_ERROR_WRONG_NAME",
         {}},
        {"onto an existing folder",
         [](core::ProjectManager& m) { return m.moveDirectoryTo("Kit", "Kitchens/Old"); },
         false,
         "PROJECT_MENU_MOVE_ERROR_FOLDER_ALREADY_EXIST",
         {}},
        {"into a sibling",
         [](core::ProjectManager& m) { return m.moveDirectoryTo("Kit", "Kitchens/Kit"); },
         true,
         nullptr,
         {"Kitchens/Kit/Drill.cblk", "Kitchens/Old/Sink.cblk", "Kitchens/Oven.cblk"}},
        {"to the top from inside a folder",
         [](core::ProjectManager& m) { return m.moveDirectoryTo("Kitchens/Old", "Old"); },
         true,
         nullptr,
         {"Kit/Drill.cblk", "Kitchens/Oven.cblk", "Old/Sink.cblk"}},
        // Registered, but gone from the disk: the move fails, and the
        // registry keeps what it had.
        {"a folder that is gone",
         [](core::ProjectManager& m) { return m.moveDirectoryTo("Gone", "Elsewhere"); },
         false,
         nullptr,
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        ProjectHarness harness;
        for (const char* project : {"Kit/Drill", "Kitchens/Oven", "Kitchens/Old/Sink"})
            createProject(harness, project);
        // Created through the manager and then removed from the disk behind its back, so that it
        // stays registered with nothing under it. This is done for every row, not just the one
        // that moves it.
        ASSERT_TRUE(harness.manager().createNewDirectory("Gone", ""));
        fs::remove(harness.projectsPath() + "/Gone");
        auto& popups = harness.environment().platform.popups;
        popups.clear();
        const std::map<std::string, std::string> before = treeOf(harness.projectsPath());
        // Kept for the refused rows. They cannot be compared with a scan of the disk, which would
        // not find the folder "Gone".
        const Registry registered = registryOf(harness);

        EXPECT_EQ(c.action(harness.manager()), c.result);
        EXPECT_EQ(popups, c.popup ? std::vector<std::string>{popupOf(c.popup)} : std::vector<std::string>{});
        if (c.result)
        {
            const Registry after = registryOf(harness);
            // Checks the expected paths as written in the table; the comparison with the disk
            // below would also pass if the folder had gone to a wrong place consistently.
            EXPECT_EQ(std::vector<std::string>(after.projects.begin(), after.projects.end()), c.projectsAfter);
            // The folder that is gone stays registered as it was.
            Registry scanned = scanOf(harness.projectsPath());
            scanned.directories.insert("Gone");
            EXPECT_EQ(after, scanned);
        }
        else
        {
            EXPECT_EQ(treeOf(harness.projectsPath()), before);
            EXPECT_EQ(registryOf(harness), registered);
        }
    }
}
} // namespace projectmovestest
