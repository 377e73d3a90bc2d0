// The open folder's block in the project list: where it starts, its blanks,
// what opening another folder leaves, and the repair after deleted rows.
#include "ProjectListFixture.h"

namespace
{
using projectlist::day;
using Rows = std::vector<std::string>;

// Attic holds a1 to a3 (days 1 to 3), Box b1 and b2 (days 4 and 5), Cellar
// nothing; with the top-level projects p1 to p3 (days 6 to 8) when asked.
// By name (mode 2) the top reads H, Attic, Box, Cellar, p1, p2, p3.
void writeRooms(projectlist::ProjectList& list, bool withBox, bool withTopProjects)
{
    list.writeProject("Attic/a1", day(1));
    list.writeProject("Attic/a2", day(2));
    list.writeProject("Attic/a3", day(3));
    // Without Box and the top-level projects the top is just three entries, so the last folder
    // stands alone in column 0 at row 2, the position in which a row blank is needed.
    if (withBox)
    {
        list.writeProject("Box/b1", day(4));
        list.writeProject("Box/b2", day(5));
    }
    list.makeFolder("Cellar");
    if (withTopProjects)
        for (int n = 1; n <= 3; ++n)
            list.writeProject("p" + std::to_string(n), day(5 + n));
    // Loading comes after all the writing, and callers set the sort mode before calling, so the
    // first layout already follows it.
    list.load();
}

struct LayoutCase
{
    const char* what;
    bool withBox;
    bool withTopProjects;
    int mode;
    const char* current; // the open project, "" for none
    const char* folder;
    Rows opened;  // after openFolder, and after a refresh with the folder open
    Rows resorted; // after sort
};
} // namespace

// A row's column is its index modulo 2, and a block starts at the first even index after its
// folder's grid row. Attic at 1 gives a block from 2; Box at 2 keeps Cellar beside it at 3 and
// gives a block from 4. With no neighbour, "_" takes that place, and "b" fills up a block with an
// odd number of projects.
TEST(ProjectModelLayout, OpenFolderPlacesTheBlockOnTheNextGridRow)
{
    const Rows allTop = {"H", "F:Attic", "F:Box", "F:Cellar", "P:p1", "P:p2", "P:p3"};
    const Rows atticOpen = {"H", "F:Attic", "B:a1", "B:a2", "B:a3", "b", "F:Box", "F:Cellar", "P:p1", "P:p2", "P:p3"};
    const Rows boxOpen = {"H", "F:Attic", "F:Box", "F:Cellar", "B:b1", "B:b2", "P:p1", "P:p2", "P:p3"};
    const Rows lastAttic = {"H", "F:Cellar", "F:Attic", "_", "B:a3", "B:a2", "B:a1", "b"};
    const Rows newestFirst = {"H", "F:Attic", "B:a3", "B:a2", "B:a1", "b", "F:Cellar"};
    // The open project a1 comes first although it is the oldest; the others follow newest first.
    const Rows openFirst = {"H", "F:Attic", "B:a1", "B:a3", "B:a2", "b", "F:Cellar"};
    const std::vector<LayoutCase> cases = {
        {"a folder in column 1: its block from column 0 of the next row", true, true, 2, "", "Attic", atticOpen,
         atticOpen},
        {"a folder in column 0: its block after its neighbour", true, true, 2, "", "Box", boxOpen, boxOpen},
        {"an empty folder in column 1 changes nothing", true, true, 2, "", "Cellar", allTop, allTop},
        {"the last row in column 0: a row blank first", false, false, 3, "", "Attic", lastAttic, lastAttic},
        {"an empty folder as the last row in column 0: a row blank, except from a re-sort", false, false, 2, "",
         "Cellar", {"H", "F:Attic", "F:Cellar", "_"}, {"H", "F:Attic", "F:Cellar"}},
        {"the open project leads its block in mode 1", false, false, 1, "Attic/a1", "Attic", openFirst, openFirst},
        {"newest first without an open project", false, false, 1, "", "Attic", newestFirst, newestFirst},
        {"a folder without an entry at the top shows no block", false, false, 2, "", "Attic/Deep",
         {"H", "F:Attic", "F:Cellar"}, {"H", "F:Attic", "F:Cellar"}},
    };
    for (const LayoutCase& test : cases)
    {
        projectlist::ProjectList list;
        list.setSorting(test.mode);
        writeRooms(list, test.withBox, test.withTopProjects);
        list.makeCurrent(test.current);
        // The current project is set after loading, so a refresh is needed for it to count in the
        // order.
        list.model.refresh();
        list.open(test.folder);
        EXPECT_EQ(list.layout(), test.opened) << test.what << " (openFolder)";
        // The refresh has to rebuild the block and its blanks from the open folder alone, without
        // adding a second set.
        list.model.refresh();
        EXPECT_EQ(list.layout(), test.opened) << test.what << " (refresh)";
        list.model.sort(0);
        EXPECT_EQ(list.layout(), test.resorted) << test.what << " (sort)";
    }
}

// The new block's place has to be worked out after the old one is gone. With Attic open, Box
// stands at row 6; once Attic's four block rows are removed it is back at 2, with Cellar at 3 and
// its block from 4.
TEST(ProjectModelLayout, OpeningAnotherFolderFirstRemovesTheBlockAndEveryBlank)
{
    struct Step
    {
        // An empty name closes the open folder and leaves the plain top level.
        const char* folder;
        Rows rows;
    };
    struct Sequence
    {
        bool withBox;
        int mode;
        std::vector<Step> steps;
    };
    const Rows atticLast = {"H", "F:Cellar", "F:Attic", "_", "B:a3", "B:a2", "B:a1", "b"};
    const std::vector<Sequence> sequences = {
        {false,
         3,
         {{"Attic", atticLast}, {"Cellar", {"H", "F:Cellar", "F:Attic"}}, {"Attic", atticLast},
          {"", {"H", "F:Cellar", "F:Attic"}}}},
        {true,
         2,
         {{"Attic", {"H", "F:Attic", "B:a1", "B:a2", "B:a3", "b", "F:Box", "F:Cellar"}},
          {"Box", {"H", "F:Attic", "F:Box", "F:Cellar", "B:b1", "B:b2"}},
          {"", {"H", "F:Attic", "F:Box", "F:Cellar"}}}},
    };
    for (const Sequence& sequence : sequences)
    {
        // One list serves all steps of a sequence, so each step starts from the layout the step
        // before it left.
        projectlist::ProjectList list;
        list.setSorting(sequence.mode);
        writeRooms(list, sequence.withBox, false);
        for (const Step& step : sequence.steps)
        {
            list.open(step.folder);
            EXPECT_EQ(list.layout(), step.rows) << "open '" << step.folder << "'";
        }
    }
}

// Deleting a row shifts those behind it by one column, so a block can lose its place. Deleting row
// 1 with Box open moves Box to 1, Cellar to 2 and the block to 3; realigning puts the block at 2
// and Cellar behind it at 4.
TEST(ProjectModelLayout, RealignAfterDeletedRowsRestoresTheLayout)
{
    struct Case
    {
        const char* what;
        bool withBox;
        bool withTopProjects;
        int mode;
        const char* folder;
        // Each index counts in the list as the deletions before it left it.
        std::vector<int> deletedRows; // one after the other
        Rows rows;
    };
    // Deleting row 3, Cellar, puts b1 beside Box, so p1 is moved up from behind the block to row
    // 3. Deleting row 8, p1, lies behind Attic's block and shifts nothing in it.
    const std::vector<Case> cases = {
        {"the folder moved to column 1: the rows between it and its block follow the block", true, true, 2, "Box",
         {1}, {"H", "F:Box", "B:b1", "B:b2", "F:Cellar", "P:p1", "P:p2", "P:p3"}},
        {"the block moved onto the folder's row: the next row becomes its neighbour", true, true, 2, "Box", {3},
         {"H", "F:Attic", "F:Box", "P:p1", "B:b1", "B:b2", "P:p2", "P:p3"}},
        {"the block ends the list: a row blank becomes the neighbour", false, false, 3, "Attic", {3},
         {"H", "F:Cellar", "F:Attic", "_", "B:a3", "B:a2", "B:a1", "b"}},
        {"a layout in order stays as it is", true, true, 2, "Attic", {8},
         {"H", "F:Attic", "B:a1", "B:a2", "B:a3", "b", "F:Box", "F:Cellar", "P:p2", "P:p3"}},
    };
    for (const Case& test : cases)
    {
        projectlist::ProjectList list;
        list.setSorting(test.mode);
        writeRooms(list, test.withBox, test.withTopProjects);
        list.open(test.folder);
        for (int row : test.deletedRows)
            list.model.removeAt(row);
        // Removing rows does not restore the layout by itself; realigning works on the rows that
        // are left and brings no deleted entry back.
        list.model.realignFolderContents();
        EXPECT_EQ(list.layout(), test.rows) << test.what;
    }
}
