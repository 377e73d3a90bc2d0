// The order of the project list: the head entry, the folders, the projects,
// in each of the four sort modes, by a refresh and by a re-sort; the order
// is a strict weak ordering and equal entries keep their places.
#include "ProjectListFixture.h"

#include "Utilities/StringUtils.h"

#include <algorithm>

namespace
{
using projectlist::day;
using Entry = qml::ProjectModel::ModelStorage;

// Three top-level folders: Attic whose only project lies in a sub-folder
// (so Attic dates from the epoch), Cellar (day 1) and Garden (day 5); six
// top-level projects, delta the open one, alpha and Bravo of one date,
// Élan and elan of one date and one sort name.
void writeHouse(projectlist::ProjectList& list)
{
    list.writeProject("Attic/Box/trunk", day(8));
    list.writeProject("Cellar/old", day(1));
    list.writeProject("Garden/shed", day(5));
    list.writeProject("alpha", day(3));
    list.writeProject("Bravo", day(3));
    list.writeProject("charlie", day(6));
    list.writeProject("delta", day(4));
    list.writeProject("\xC3\x89lan", day(2));
    list.writeProject("elan", day(2));
    list.load();
    list.makeCurrent("delta");
}

// The layout with every name replaced by its sort name, so that entries
// that compare equal read the same.
std::vector<std::string> sortNames(const projectlist::ProjectList& list)
{
    std::vector<std::string> rows = list.layout();
    for (std::string& row : rows)
        if (row.size() > 2)
            row = row.substr(0, 2) + utilities::searchKey(row.substr(2));
    return rows;
}
} // namespace

TEST(ProjectModelOrder, WithoutProjectsOrFoldersOnlyTheHeadEntryRemains)
{
    projectlist::ProjectList list;
    list.load();
    EXPECT_EQ(list.layout(), std::vector<std::string>{"H"});
    list.model.sort(0);
    EXPECT_EQ(list.layout(), std::vector<std::string>{"H"});
}

TEST(ProjectModelOrder, EachModeOrdersFoldersThenProjects)
{
    struct Case
    {
        int mode;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> newestFirst = {"H",       "F:garden",  "F:cellar", "F:attic", "P:delta",
                                                  "P:charlie", "P:alpha", "P:bravo",  "P:elan",  "P:elan"};
    const std::vector<Case> cases = {
        {0, {"H", "F:attic", "F:cellar", "F:garden", "P:elan", "P:elan", "P:alpha", "P:bravo", "P:delta", "P:charlie"}},
        {1, newestFirst},
        {2, {"H", "F:attic", "F:cellar", "F:garden", "P:alpha", "P:bravo", "P:charlie", "P:delta", "P:elan", "P:elan"}},
        {3, {"H", "F:garden", "F:cellar", "F:attic", "P:elan", "P:elan", "P:delta", "P:charlie", "P:bravo", "P:alpha"}},
        // A mode outside 0 to 3 sorts as mode 1.
        {7, newestFirst},
        {-1, newestFirst},
    };
    projectlist::ProjectList list;
    writeHouse(list);
    for (const Case& test : cases)
    {
        list.setSorting(test.mode);
        list.model.refresh();
        EXPECT_EQ(sortNames(list), test.rows) << "refresh, mode " << test.mode;
        // A re-sort from the order of another mode, whatever its arguments.
        list.setSorting(test.mode == 2 ? 3 : 2);
        list.model.refresh();
        list.setSorting(test.mode);
        list.model.sort(3, Qt::DescendingOrder);
        EXPECT_EQ(sortNames(list), test.rows) << "sort, mode " << test.mode;
    }
}

TEST(ProjectModelOrder, SortFunctionIsAStrictWeakOrderingOverEveryKindOfEntry)
{
    projectlist::ProjectList list;
    writeHouse(list);
    const std::vector<Entry> entries = {
        Entry("", true, false, false, false),          // head
        Entry("", false, false, false, false),         // row blank
        Entry("", false, true, false, false),          // block blank
        Entry("Attic", true, false, false, true),      // folders
        Entry("Cellar", true, false, false, false),    //
        Entry("Garden", true, false, false, false),    //
        Entry(list.archivePath("alpha"), false, false, false, false),
        Entry(list.archivePath("Bravo"), false, false, false, true),
        Entry(list.archivePath("charlie"), false, false, false, false),
        Entry(list.archivePath("delta"), false, false, true, false), // the open project
        Entry(list.archivePath("\xC3\x89lan"), false, false, false, false),
        Entry(list.archivePath("elan"), false, false, false, false),
        Entry(list.archivePath("Garden/shed"), false, true, false, false), // in the open block
        Entry(list.archivePath("Cellar/old"), false, true, true, false),
    };
    EXPECT_EQ(entries[10].sortKey(), entries[11].sortKey());
    EXPECT_EQ(entries[10].baseName(), "\xC3\x89lan");
    for (int mode = 0; mode <= 3; ++mode)
    {
        list.setSorting(mode);
        const qml::ProjectModel::SortFunction less = list.model.sortFunction();
        const auto equivalent = [&less](const Entry& a, const Entry& b) { return !less(a, b) && !less(b, a); };
        EXPECT_TRUE(equivalent(entries[10], entries[11])) << "Élan and elan, mode " << mode;
        for (size_t a = 0; a < entries.size(); ++a)
        {
            EXPECT_FALSE(less(entries[a], entries[a])) << "mode " << mode << " entry " << a;
            for (size_t b = 0; b < entries.size(); ++b)
            {
                if (less(entries[a], entries[b]))
                {
                    EXPECT_FALSE(less(entries[b], entries[a])) << "mode " << mode << ": " << a << ", " << b;
                }
                for (size_t c = 0; c < entries.size(); ++c)
                {
                    if (less(entries[a], entries[b]) && less(entries[b], entries[c]))
                    {
                        EXPECT_TRUE(less(entries[a], entries[c])) << "mode " << mode << ": " << a << b << c;
                    }
                    if (equivalent(entries[a], entries[b]) && equivalent(entries[b], entries[c]))
                    {
                        EXPECT_TRUE(equivalent(entries[a], entries[c])) << "mode " << mode << ": " << a << b << c;
                    }
                }
            }
        }
    }
}

// Forty projects of one date whose names differ only in case and accents
// compare equal in every mode: a re-sort in any mode and a new refresh leave
// them where the first refresh put them.
TEST(ProjectModelOrder, EqualEntriesKeepTheirPlacesAcrossSortsAndRefreshes)
{
    projectlist::ProjectList list;
    const std::vector<std::string> firstLetters = {"e",        "E",        "\xC3\xA9", "\xC3\x89", "\xC3\xA8",
                                                   "\xC3\x88", "\xC3\xAA", "\xC3\x8A", "\xC3\xAB", "\xC3\x8B"};
    for (const std::string& first : firstLetters)
        for (const char* l : {"l", "L"})
            for (const char* a : {"a", "A"})
                list.writeProject(first + l + a + "n", day(2));
    list.writeProject("zebra", day(1));
    list.setSorting(0);
    list.load();
    const std::vector<std::string> first = list.layout();
    ASSERT_EQ(first.size(), 42u);
    EXPECT_EQ(first[1], "P:zebra") << "the older zebra comes first in mode 0";
    for (int mode : {1, 2, 3, 0})
    {
        list.setSorting(mode);
        list.model.sort(0);
        std::vector<std::string> rows = list.layout();
        rows.erase(std::remove(rows.begin(), rows.end(), "P:zebra"), rows.end());
        std::vector<std::string> expected = first;
        expected.erase(std::remove(expected.begin(), expected.end(), "P:zebra"), expected.end());
        EXPECT_EQ(rows, expected) << "mode " << mode;
    }
    list.model.refresh();
    EXPECT_EQ(list.layout(), first);
}
