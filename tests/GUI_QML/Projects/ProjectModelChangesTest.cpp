// The project list between two rebuilds: a long random run of the project
// manager's changes followed row by row ends where a rebuild ends, a view
// kept only from the notifications sees the same rows, and the blanks of the
// open folder's block keep the grid's layout.
#include "ProjectListChanges.h"

#include <cctype>
#include <functional>
#include <random>
#include <set>
#include <sstream>

namespace
{
using projectlist::day;
using Rows = std::vector<std::string>;

bool inBlock(const std::string& row)
{
    return row == "b" || row.compare(0, 2, "B:") == 0;
}

// What breaks the grid's layout rules, empty when they hold: the block of
// the open folder starts in column 0 of the row after the folder's row,
// holds an even number of rows and ends with its only block blank; a row
// blank only completes the folder's row in front of the block, or after an
// open folder that is the last entry.
std::string brokenLayout(const Rows& rows, const std::string& folder)
{
    const auto folderRow = std::find(rows.begin(), rows.end(), "F:" + folder);
    const auto start = std::find_if(rows.begin(), rows.end(), inBlock);
    const auto end = std::find_if_not(start, rows.end(), inBlock);
    if (std::find_if(end, rows.end(), inBlock) != rows.end())
        return "block rows apart from the block";
    if (start != end)
    {
        if (folder.empty() || folderRow == rows.end())
            return "a block without an open folder";
        const long expected = ((folderRow - rows.begin()) / 2 + 1) * 2;
        if (start - rows.begin() != expected)
            return "the block does not start in column 0 of the row after the folder's";
        if ((end - start) % 2 != 0)
            return "a block of odd length";
        if (std::find(start, end - 1, "b") != end - 1)
            return "a block blank inside the block";
    }
    for (auto row = rows.begin(); row != rows.end(); ++row)
    {
        if (*row != "_")
            continue;
        const bool besideFolder = folderRow != rows.end() && (folderRow - rows.begin()) % 2 == 0 && row == folderRow + 1;
        if (!besideFolder || (start == end && row + 1 != rows.end()))
            return "a row blank out of place";
    }
    return std::string();
}

// The rows a rebuild shows for the same projects: removing the entry in
// column 1 of the open folder's row leaves a row blank there until the
// next rebuild, where the rebuild shows the first entry after the block.
Rows settled(Rows rows)
{
    const auto blank = std::find(rows.begin(), rows.end(), "_");
    if (blank == rows.end() || blank + 1 == rows.end() || !inBlock(*(blank + 1)))
        return rows;
    const auto after = std::find_if_not(blank + 1, rows.end(), inBlock);
    if (after == rows.end())
        return rows;
    *blank = *after;
    rows.erase(after);
    return rows;
}

char toggledCase(char c)
{
    return std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                                       : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The name with its first letter in the other case: the same sort key, so a
// renamed entry stands where a rebuild puts it (a rename keeps its row until
// the next sort, which the editing tests show).
std::string toggledName(std::string name)
{
    name[0] = toggledCase(name[0]);
    return name;
}

// The random changes of the projects: additions, removals, renames and
// moves of projects and folders through the project manager, the folder
// opened or closed, and the open project.
class RandomChanges
{
public:
    explicit RandomChanges(projectlist::ProjectList& list) : mList(list) {}

    // One change; its description.
    std::string step()
    {
        const std::vector<std::string> paths = mList.manager.getProjectPaths();
        std::vector<std::string> folders(mList.manager.getDirectorySet().begin(),
                                         mList.manager.getDirectorySet().end());
        std::vector<std::string> places = folders;
        places.emplace_back();
        // The open folder takes a third of the new projects, so that its
        // block grows and shrinks (unless it was moved away with its parent).
        if (mList.manager.getDirectorySet().count(mList.wrapper.folder) != 0)
            places.resize(places.size() * 2, mList.wrapper.folder);
        const int what = pick(paths.size() > 40 ? 7 : 12);
        if (paths.empty() || what >= 7)
            return addProject(pickOf(places));
        switch (what)
        {
        case 0:
            return removeProject(pickOf(paths));
        case 1:
            return renameProject(pickOf(paths));
        case 2:
            return moveProject(pickOf(paths), pickOf(places));
        case 3:
            if (folders.size() < 8)
                return addFolder(pick(3) == 0 && !folders.empty() ? pickOf(folders) : std::string());
            return removeFolder(pickOf(folders));
        case 4:
            return folders.empty() ? addFolder(std::string()) : moveFolder(pickOf(folders));
        case 5:
            return open(pick(4) == 0 || folders.empty() ? std::string() : pickOf(folders));
        default:
            return makeCurrent(pick(5) == 0 ? std::string() : pickOf(paths));
        }
    }

private:
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(mRandom); }
    template <typename T> const T& pickOf(const std::vector<T>& list)
    {
        return list[static_cast<size_t>(pick(static_cast<int>(list.size())))];
    }

    std::string addProject(const std::string& folder)
    {
        const std::string name = "p" + std::to_string(++mCount);
        const std::string path = mList.writeProject(folder.empty() ? name : folder + "/" + name, day(mCount % 4));
        auto* record = new core::Project;
        record->setName(name);
        mList.manager.addProject(path, record);
        return "add project " + path;
    }
    std::string removeProject(const std::string& path)
    {
        mList.manager.deleteProject(mList.manager.getProjectByPath(path), true);
        return "remove project " + path;
    }
    std::string renameProject(const std::string& path)
    {
        core::Project* project = mList.manager.getProjectByPath(path);
        mList.manager.renameProject(project, toggledName(project->getName()), false);
        return "rename project " + path;
    }
    std::string moveProject(const std::string& path, const std::string& folder)
    {
        mList.manager.moveProject(mList.manager.getProjectByPath(path), folder, false);
        return "move project " + path + " to '" + folder + "'";
    }
    std::string addFolder(const std::string& parent)
    {
        const std::string name = "f" + std::to_string(++mCount);
        mList.manager.createNewDirectory(name, parent);
        return "add folder " + name + " in '" + parent + "'";
    }
    std::string removeFolder(const std::string& folder)
    {
        mList.manager.deleteDirectory(folder);
        return "remove folder " + folder;
    }
    std::string moveFolder(const std::string& folder)
    {
        mList.manager.moveDirectory(folder, toggledName(utilities::fileName(folder)));
        return "rename folder " + folder;
    }
    std::string open(const std::string& folder)
    {
        mList.open(folder);
        return "open '" + folder + "'";
    }
    std::string makeCurrent(const std::string& path)
    {
        core::ProjectManagerTestPeer::setCurrentProject(mList.manager, mList.manager.getProjectByPath(path));
        if (path.empty())
            mList.model.clearCurrent();
        else
            mList.model.setCurrentEntry(path);
        return "current '" + path + "'";
    }

    projectlist::ProjectList& mList;
    std::mt19937 mRandom{20261213};
    int mCount = 0;
};
} // namespace

// After every change the model shows what a rebuild shows (a row blank the
// removal of the folder's neighbour leaves aside), the layout rules hold,
// the rows a view keeps from the notifications are the model's, and Qt's
// model checker stays silent. Names sort by their key in both directions.
TEST(ProjectModelChanges, RandomChangesEndWhereARebuildEnds)
{
    for (const int mode : {2, 3})
    {
        projectlist::ProjectList list;
        list.setSorting(mode);
        list.load();
        projectlist::ModelForwarder forwarder(list);
        projectlist::ShadowRows shadow(list.model);
        qml::ProjectModel rebuilt;
        RandomChanges changes(list);
        std::set<std::string> kinds;
        for (int step = 0; step < 1200; ++step)
        {
            const std::string change = changes.step();
            const Rows rows = projectlist::describeRows(list.model);
            rebuilt.refresh();
            const Rows expected = projectlist::describeRows(rebuilt);
            std::ostringstream where;
            where << "mode " << mode << ", step " << step << ": " << change;
            ASSERT_EQ(settled(rows), expected) << where.str();
            ASSERT_EQ(brokenLayout(rows, list.wrapper.folder), "") << where.str();
            ASSERT_EQ(shadow.rows, rows) << where.str();
            for (const std::string& row : rows)
                kinds.insert(row.substr(0, 1));
        }
        // The run went through every kind of row and moved rows both ways.
        EXPECT_EQ(kinds, (std::set<std::string>{"B", "F", "H", "P", "_", "b"})) << "mode " << mode;
        EXPECT_GT(shadow.movesDown, 0) << "mode " << mode;
        EXPECT_GT(shadow.movesUp, 0) << "mode " << mode;
    }
}

// The blanks of the open folder's block as projects and folders come and
// go, by name: Attic (a1, a3, a5, or only a1 and a3), Box (b1, b2), Cellar
// (empty) and the top projects p1, p3 when asked. Names are base names.
TEST(ProjectModelChanges, BlanksKeepTheBlockOnItsGridRow)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> projects;
        std::vector<std::string> folders;
        const char* open;
        std::function<void(projectlist::ProjectList&)> change;
        Rows rows;
    };
    const std::vector<std::string> oddAttic = {"Attic/a1", "Attic/a3", "Attic/a5", "p1", "p3"};
    const std::vector<std::string> evenAttic = {"Attic/a1", "Attic/a3", "p1", "p3"};
    const std::vector<std::string> boxAfterAttic = {"Attic/a1", "Box/b1", "Box/b2", "p1", "p3"};
    const auto add = [](const std::string& relative) {
        return [relative](projectlist::ProjectList& list) {
            auto* record = new core::Project;
            record->setName(utilities::fileName(relative));
            list.manager.addProject(list.writeProject(relative, day(1)), record);
        };
    };
    const auto remove = [](const std::string& relative) {
        return [relative](projectlist::ProjectList& list) { list.manager.deleteProject(list.project(relative), true); };
    };
    const auto addFolder = [](const std::string& name, const std::string& parent) {
        return [name, parent](projectlist::ProjectList& list) { list.manager.createNewDirectory(name, parent); };
    };
    const std::vector<Case> cases = {
        {"adding to a block ending with a block blank keeps its length", oddAttic, {"Cellar"}, "Attic",
         add("Attic/a2"), {"H", "F:Attic", "B:a1", "B:a2", "B:a3", "B:a5", "F:Cellar", "P:p1", "P:p3"}},
        {"adding to a block without a block blank adds two rows", evenAttic, {"Cellar"}, "Attic", add("Attic/a2"),
         {"H", "F:Attic", "B:a1", "B:a2", "B:a3", "b", "F:Cellar", "P:p1", "P:p3"}},
        {"removing from a block ending with a block blank removes two rows", oddAttic, {"Cellar"}, "Attic",
         remove("Attic/a3"), {"H", "F:Attic", "B:a1", "B:a5", "F:Cellar", "P:p1", "P:p3"}},
        {"removing from a block without a block blank keeps its length", evenAttic, {"Cellar"}, "Attic",
         remove("Attic/a1"), {"H", "F:Attic", "B:a3", "b", "F:Cellar", "P:p1", "P:p3"}},
        {"removing the last project of the block closes it", {"Attic/a1", "p1"}, {"Cellar"}, "Attic",
         remove("Attic/a1"), {"H", "F:Attic", "F:Cellar", "P:p1"}},
        {"removing the project beside the open folder leaves a row blank", boxAfterAttic, {}, "Box", remove("p1"),
         {"H", "F:Attic", "F:Box", "_", "B:b1", "B:b2", "P:p3"}},
        {"a project added before the row blank's neighbour takes its place", boxAfterAttic, {}, "Box",
         [&](projectlist::ProjectList& list) {
             remove("p1")(list);
             add("p2")(list);
         },
         {"H", "F:Attic", "F:Box", "P:p2", "B:b1", "B:b2", "P:p3"}},
        {"a project added after the row blank's neighbour goes after the block", boxAfterAttic, {}, "Box",
         [&](projectlist::ProjectList& list) {
             remove("p1")(list);
             add("p4")(list);
         },
         {"H", "F:Attic", "F:Box", "_", "B:b1", "B:b2", "P:p3", "P:p4"}},
        {"a project added before the open folder's neighbour pushes it past the block", boxAfterAttic, {}, "Box",
         add("p0"), {"H", "F:Attic", "F:Box", "P:p0", "B:b1", "B:b2", "P:p1", "P:p3"}},
        {"the open folder's removal closes its block first", oddAttic, {"Cellar"}, "Attic",
         [](projectlist::ProjectList& list) { list.model.removeEntry(true, "Attic"); },
         {"H", "F:Cellar", "P:p1", "P:p3"}},
        {"a folder before the open folder in column 1 brings the next entry up", oddAttic, {"Cellar"}, "Attic",
         addFolder("Aa", ""), {"H", "F:Aa", "F:Attic", "F:Cellar", "B:a1", "B:a3", "B:a5", "b", "P:p1", "P:p3"}},
        {"a folder before the open folder in column 1 with nothing after the block: a row blank",
         {"Attic/a1", "Attic/a3", "Attic/a5"}, {}, "Attic", addFolder("Aa", ""),
         {"H", "F:Aa", "F:Attic", "_", "B:a1", "B:a3", "B:a5", "b"}},
        {"a folder before the open folder in column 0 sends its neighbour past the block", boxAfterAttic, {}, "Box",
         addFolder("Aa", ""), {"H", "F:Aa", "F:Attic", "F:Box", "B:b1", "B:b2", "P:p1", "P:p3"}},
        {"a folder after the open folder's row goes after the block", oddAttic, {}, "Attic", addFolder("Zz", ""),
         {"H", "F:Attic", "B:a1", "B:a3", "B:a5", "b", "F:Zz", "P:p1", "P:p3"}},
        {"removing a folder before the open folder realigns the block", boxAfterAttic, {}, "Box",
         [](projectlist::ProjectList& list) { list.manager.deleteDirectory("Attic"); },
         {"H", "F:Box", "B:b1", "B:b2", "P:p1", "P:p3"}},
        {"the first project of an empty open folder starts its block", {"Attic/a1", "p1", "p3"}, {"Cellar"},
         "Cellar", add("Cellar/c1"), {"H", "F:Attic", "F:Cellar", "P:p1", "B:c1", "b", "P:p3"}},
        {"a project of a folder that is not open gets no row", oddAttic, {"Cellar"}, "Attic", add("Cellar/c1"),
         {"H", "F:Attic", "B:a1", "B:a3", "B:a5", "b", "F:Cellar", "P:p1", "P:p3"}},
        {"a folder inside a folder gets no row", oddAttic, {"Cellar"}, "", addFolder("Deep", "Cellar"),
         {"H", "F:Attic", "F:Cellar", "P:p1", "P:p3"}},
        {"a project added after an open empty folder that was the last entry takes the row blank",
         {"Attic/a1"}, {"Cellar"}, "Cellar", add("p1"), {"H", "F:Attic", "F:Cellar", "P:p1"}},
        {"the open empty folder becoming the last entry in column 0 gets a row blank", {"Attic/a1", "p1"},
         {"Cellar"}, "Cellar", remove("p1"), {"H", "F:Attic", "F:Cellar", "_"}},
    };
    for (const Case& test : cases)
    {
        projectlist::ProjectList list;
        list.setSorting(2);
        for (const std::string& project : test.projects)
            list.writeProject(project, day(1));
        for (const std::string& folder : test.folders)
            list.makeFolder(folder);
        list.load();
        list.open(test.open);
        projectlist::ModelForwarder forwarder(list);
        projectlist::ShadowRows shadow(list.model);
        test.change(list);
        EXPECT_EQ(list.layout(), test.rows) << test.what;
        EXPECT_EQ(shadow.rows, projectlist::describeRows(list.model)) << test.what;
    }
}
