/*
 * Checks what the catalogue holds after loading four CSV tables: records, language, tag order,
 * category counts, log lines and popups. Most tests start from the sample tables or from small
 * generated ones, change one aspect, construct a LoadedCatalogue and then query it. Since loading
 * happens in that constructor, log capture has to be in place first. The tests also separate the
 * ways loading can go wrong: a missing column gives a popup, a missing table is looked for
 * elsewhere, and an empty categories table ends the process.
 */
#include "CatalogueFixture.h"

#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/DatabaseManager/TagInformation.h"

#include <gtest/gtest.h>

#include <random>

using namespace cataloguetest;
using core::DatabaseManager;
using testsupport::LogCapture;

namespace
{
// Keyed by id, so rows that share an id collapse into one entry, the last one. Tables with
// duplicated ids need a list of pairs instead.
std::map<std::string, uint32_t> counts(const DatabaseManager& catalogue)
{
    std::map<std::string, uint32_t> result;
    for (const auto& category : catalogue.categories())
        result[category->id] = category->childCount;
    return result;
}

// The whole line must match, not a part of it, and the line may stand anywhere in the captured
// log.
bool logged(const std::string& text)
{
    for (const std::string& line : LogCapture::texts())
        if (line == text)
            return true;
    return false;
}
} // namespace

TEST(CatalogueLoading, SampleCatalogue)
{
    // Must come before the catalogue, which writes its log lines while it is constructed.
    LogCapture capture;
    LoadedCatalogue loaded(sampleTables(), "fr");
    const DatabaseManager& catalogue = loaded.catalogue;
    // The catalogue just built is the one that instance() hands out.
    EXPECT_EQ(DatabaseManager::instance(), &loaded.catalogue);
    EXPECT_EQ(catalogue.categories().size(), 10u);
    EXPECT_EQ(catalogue.materials().size(), 2u);
    EXPECT_EQ(catalogue.objects().size(), 2u);
    EXPECT_EQ(catalogue.tags().size(), 5u);
    EXPECT_TRUE(loaded.platform.popups.empty());
    // The sofa counts in Sejour and in Canapes, since it is filed under both. Bois holds the two
    // materials.
    const std::map<std::string, uint32_t> expected = {
        {"objects", 2}, {"materials", 3}, {"furnishings", 1}, {"joineries", 1}, {"Portes", 1},
        {"Sejour", 1},  {"Canapes", 1},   {"Bois", 2},        {"FavoritesMaterials", 0},
        {"ImportedMaterials", 0}};
    EXPECT_EQ(counts(catalogue), expected);
    EXPECT_EQ(catalogue.language(), "fr");
    // Languages are numbered by their name columns from en at 0, so fr is 1. names[0] below is
    // therefore the English name even in a French catalogue.
    EXPECT_EQ(catalogue.languageIndex(), 1);
    EXPECT_EQ(catalogue.getObjectById("sofa_01")->name(), "Canapé");
    EXPECT_TRUE(logged("Langage a l'initialisation de la BDD : fr"));
    EXPECT_TRUE(logged("Load category 'Bois' - parent : 'materials' - child : 2"));

    const core::ObjectInformation& door = *catalogue.getObjectById("door_01");
    EXPECT_EQ(door.constraintType, 7);
    EXPECT_EQ(door.mTags, (std::vector<std::string>{"door"}));
    EXPECT_TRUE(door.hasVRMapping);
    EXPECT_EQ(door.VRMapping, "door_vr");
    EXPECT_EQ(door.names[0], "Front door");
    const core::MaterialInformation& oak = catalogue.materials()[0];
    EXPECT_EQ(oak.categoryId(), "Bois");
    // The cell reads "wood floor": tags() doesn't keep the order of the cell.
    EXPECT_EQ(oak.tags(), "floor wood");
    EXPECT_EQ(oak.VRMapping, "oak_vr");
    // Tags sort by the search key of their name in the catalogue language.
    std::vector<std::string> keys;
    for (const core::TagInformation& tag : catalogue.tags())
        keys.push_back(tag.key);
    // The French names are Assise, Bois, Canapé, Porte and Sol, which gives seat, wood, sofa,
    // door, floor. In English the order would be door, floor, seat, sofa, wood.
    EXPECT_EQ(keys, (std::vector<std::string>{"seat", "wood", "sofa", "door", "floor"}));
    EXPECT_EQ(catalogue.tags()[0].searchKey, "assise");
    // The number comes from the table's own column and isn't the position after sorting.
    EXPECT_EQ(catalogue.tags()[0].number, 3);
}

TEST(CatalogueLoading, Languages)
{
    struct Case
    {
        const char* language;
        const char* used;
        int index;
        const char* logLine;
    };
    // An unknown code, an empty one and one in the wrong case fall back to English. The log names
    // the language that was asked for, so "pl" is logged while "en" is used.
    const Case cases[] = {
        {"pl", "en", 0, "Langage a l'initialisation de la BDD : pl"},
        {"", "en", 0, "Pas de Langage définie a l'initialisation de la BDD"},
        {"zh-Hans", "zh-Hans", 10, "Langage a l'initialisation de la BDD : zh-Hans"},
        {"FR", "en", 0, "Langage a l'initialisation de la BDD : FR"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.language);
        LogCapture capture;
        LoadedCatalogue loaded(sampleTables(), c.language);
        EXPECT_EQ(loaded.catalogue.language(), c.used);
        EXPECT_EQ(loaded.catalogue.languageIndex(), c.index);
        EXPECT_TRUE(logged(c.logLine));
        // The zh-Hans case is left out because the sample tables have no names in that column.
        if (c.index == 0)
        {
            EXPECT_EQ(loaded.catalogue.getObjectById("sofa_01")->name(), "Sofa");
        }
    }
}

TEST(CatalogueLoading, ColumnsAndCells)
{
    Tables t = sampleTables();
    // Columns in another order, an extra column, "id" twice (the first counts).
    t.objects = "extra;id;tag_id;alderOrder;forceNew;furnishingOrder;id;bddOrder;constraintType;"
                "alderCategoryId;dogwoodCategoryId;birchCategoryId;nookwellCategoryId;cedarCategoryId;"
                "elmCategoryId;furnishingId;dogwoodOrder;birchOrder;nookwellOrder;cedarOrder;elmOrder;icon;"
                "hasVRMapping;VRMapping;en;fr;de;it;ja;pt;ru;es;ko;nl;zh-Hans;sv;nb;fi;tr;zh-Hant\n"
                "x;a;t;12abc;2;-3;second;1;0;Sejour\n"
                "x;b;t;;yes;+4;second;1;0;Sejour\n";
    LoadedCatalogue loaded(t);
    const DatabaseManager& catalogue = loaded.catalogue;
    // Neither the extra column nor the repeated one raises a popup.
    EXPECT_TRUE(loaded.platform.popups.empty());
    ASSERT_EQ(catalogue.objects().size(), 2u);
    const core::ObjectInformation& a = *catalogue.objects()[0];
    const core::ObjectInformation& b = *catalogue.objects()[1];
    EXPECT_EQ(a.id, "a");
    // Numbers are read from the front of the cell: "12abc" gives 12, "-3" gives -3, "+4" gives 4
    // and an empty cell gives 0. For the flag, "2" counts as true and "yes" as false.
    EXPECT_EQ(a.alderOrder, 12);
    EXPECT_TRUE(a.forceNew);
    EXPECT_EQ(a.furnishingOrder(), -3);
    EXPECT_EQ(a.categoryId(), "Sejour");
    // The row ends early: the other fields keep their defaults.
    EXPECT_EQ(a.furnishingId(), "");
    // Both rows stop after alderCategoryId, the tenth of their columns, so nothing is read for
    // furnishingId or the names.
    EXPECT_EQ(a.names[0], "");
    EXPECT_EQ(b.alderOrder, 0);
    EXPECT_FALSE(b.forceNew);
    EXPECT_EQ(b.furnishingOrder(), 4);
}

TEST(CatalogueLoading, MissingColumnGivesOnePopup)
{
    Tables t = sampleTables();
    t.materials = "bddOrder;id;categoryId;alderOrder;birchCategoryId;birchOrder;tag_id;hasVRMapping\n"
                  "1;oak;Bois;1;Bois;1;wood floor;1\n";
    LoadedCatalogue loaded(t);
    // Comparing the whole list also proves that no second popup appeared. Loading carries on, and
    // the columns that do exist are still read.
    EXPECT_EQ(loaded.platform.popups,
              (std::vector<std::string>{"BDD Error|Can't find column \"VRMapping\" from csv header"}));
    ASSERT_EQ(loaded.catalogue.materials().size(), 1u);
    const core::MaterialInformation& oak = loaded.catalogue.materials()[0];
    EXPECT_EQ(oak.id, "oak");
    EXPECT_TRUE(oak.hasVRMapping);
    EXPECT_EQ(oak.VRMapping, "");
    EXPECT_EQ(oak.tags(), "floor wood");
}

TEST(CatalogueLoading, HeaderOnlyObjectsAndEmptyTags)
{
    Tables t = sampleTables();
    t.objects = utilities::formatCSV({objectHeader()});
    t.tags = "";
    LoadedCatalogue loaded(t);
    // A table with no rows, or with no text at all in the case of tags, is accepted without a
    // popup. Categories are stricter and need at least a header.
    EXPECT_TRUE(loaded.platform.popups.empty());
    EXPECT_TRUE(loaded.catalogue.objects().empty());
    EXPECT_TRUE(loaded.catalogue.tags().empty());
    // With nothing to pick from the result is null, so callers have to check it.
    EXPECT_EQ(loaded.catalogue.getRandomObject(), nullptr);
}

TEST(CatalogueLoadingDeathTest, EmptyCategoriesEndTheProcess)
{
    // In this style the child process starts the test program afresh and runs just this test,
    // instead of continuing from a fork that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Tables t = sampleTables();
    // Blanks and line ends alone count as empty.
    t.categories = " \r\n";
    // The catalogue is constructed in the child process, so its exit doesn't stop the test run.
    // The text is a pattern matched against the child's error output.
    EXPECT_EXIT(LoadedCatalogue loaded(t), testing::ExitedWithCode(255),
                "categories.csv at \"/resources.obb/Database/categories.csv\" is empty, it should at "
                "least contains the header");
}

TEST(CatalogueLoading, MissingTableComesFromTheResources)
{
    // The folder has no objects.csv: the resources' own table is read.
    std::vector<packagebuilder::PackageRecord> files = records(sampleTables(), "Other");
    // Index 2 is objects.csv in the order that records() gives. The copy added next lies under
    // Database, outside the folder the catalogue is told to load.
    files.erase(files.begin() + 2);
    files.push_back(packagetest::fileRecord("Database/objects.csv", sampleTables().objects));
    LoadedCatalogue loaded(files, "en", "/resources.obb/Other");
    EXPECT_EQ(loaded.catalogue.objects().size(), 2u);
    EXPECT_TRUE(loaded.platform.popups.empty());
}

TEST(CatalogueLoading, LeafCountsObjectsOfBothCategories)
{
    LogCapture capture;
    CSVTable objects = {objectHeader()};
    for (int i = 0; i < 3; ++i)
        objects.push_back(object("a" + std::to_string(i), "Leaf", i));
    // These two reach Leaf through furnishingId, as their main category is one the table doesn't
    // have. Together with the three above they make the 5 in the log line.
    for (int i = 0; i < 2; ++i)
        objects.push_back(object("f" + std::to_string(i), "Elsewhere", i, {{"furnishingId", "Leaf"}}));
    LoadedCatalogue loaded(tables({categoryHeader(), category("Root", "", 1), category("Leaf", "Root", 1)},
                                  {materialHeader()}, objects));
    EXPECT_TRUE(logged("Load category 'Leaf' - parent : 'Root' - child : 5"));
    // Counted in table order, the parent already sees its child.
    EXPECT_TRUE(logged("Load category 'Root' - parent : '' - child : 1"));
}

// Counts computed from tables that stress the rules: categories in table
// order (a later sub-category is still hidden when its parent is counted),
// a category that is its own parent, duplicated ids, hidden and always-shown
// sub-categories, objects filed twice or nowhere.
TEST(CatalogueLoading, CountsOfEdgeCaseTables)
{
    using Counts = std::vector<std::pair<std::string, uint32_t>>;
    struct Case
    {
        const char* name;
        CSVTable categories;
        CSVTable materials;
        CSVTable objects;
        Counts expected; // table order
    };
    // The position of a row is part of each case: moving a sub-category above or below its parent
    // can change the count expected for the parent.
    const Case cases[] = {
        {"empty category, object in no category",
         {categoryHeader(), category("Root", "", 1), category("Empty", "Root", 1), category("Leaf", "Root", 2)},
         {materialHeader()},
         {objectHeader(), object("o1", "Leaf", 1), object("o2", "", 2)},
         {{"Root", 2}, {"Empty", 0}, {"Leaf", 1}}},
        {"sub-categories before and after their parent",
         {categoryHeader(), category("Early", "Root", 1), category("Root", "", 1), category("Late", "Root", 2)},
         {materialHeader()},
         {objectHeader(), object("a", "Early", 1), object("b", "Late", 2), object("c", "Root", 3)},
         {{"Early", 1}, {"Root", 4}, {"Late", 1}}},
        {"own parent and duplicated ids",
         {categoryHeader(), category("Loop", "Loop", 1), category("Dup", "", 2), category("Dup", "", 3),
          category("Kid", "Dup", 1)},
         {materialHeader()},
         {objectHeader(), object("x", "Loop", 1, {{"furnishingId", "Loop"}}), object("y", "Dup", 2),
          object("z", "Kid", 3)},
         {{"Loop", 2}, {"Dup", 2}, {"Dup", 2}, {"Kid", 1}}},
        {"hidden and always-shown sub-categories",
         {categoryHeader(), category("Wood", "materials", 1), category("materials", "", 1),
          category("Debug", "materials", 2), category("FavoritesMaterials", "materials", 3)},
         {materialHeader(), material("m1", "Wood", 1), material("m2", "Debug", 2),
          material("m3", "FavoritesMaterials", 3), material("m4", "materials", 4)},
         {objectHeader()},
         {{"Wood", 1}, {"materials", 6}, {"Debug", 1}, {"FavoritesMaterials", 1}}},
        {"object filed under two shown categories",
         {categoryHeader(), category("A", "Root", 1), category("B", "Root", 2), category("Root", "", 1)},
         {materialHeader()},
         {objectHeader(), object("p", "A", 1, {{"furnishingId", "B"}}),
          object("q", "Root", 2, {{"furnishingId", "Root"}})},
         {{"A", 1}, {"B", 1}, {"Root", 6}}},
    };
    for (const Case& c : cases)
    {
        LoadedCatalogue loaded(tables(c.categories, c.materials, c.objects));
        // A list of pairs keeps table order and both rows of a duplicated id: Dup must appear
        // twice, each time with 2. A map would hide one of them.
        Counts counted;
        for (const auto& category : loaded.catalogue.categories())
            counted.emplace_back(category->id, category->childCount);
        EXPECT_EQ(counted, c.expected) << c.name;
        // The case is picked by its name, so renaming it in the table above would skip these
        // checks without a failure.
        if (std::string(c.name) == "sub-categories before and after their parent")
        {
            // Asked after loading, the count reads the final table: Late shows now.
            EXPECT_EQ(loaded.catalogue.countCategoryItems("Root"), 3u);
            // An id that no category has gives 0.
            EXPECT_EQ(loaded.catalogue.countCategoryItems("Nowhere"), 0u);
        }
    }
}

// Material look-ups by id: a duplicated id finds its first row, an overlay
// variant finds its base, an absent one finds nothing.
TEST(CatalogueLoading, MaterialLookUpsFindTheFirstRow)
{
    LoadedCatalogue loaded(tables({categoryHeader(), category("Wood", "", 1), category("Stone", "", 2)},
                                  {materialHeader(), material("oak", "Wood", 3), material("slate", "Stone", 1),
                                   material("oak", "Stone", 7)},
                                  {objectHeader()}));
    struct Case
    {
        const char* asked;
        const char* id;
        const char* category;
        int order;
    };
    // oak has two rows, and the answer is the first, Wood with order 3, not Stone with order 7.
    // The variant resolves to the same row once its "_ovcol..." ending is set aside. For pine the
    // result is a blank record, so a caller recognises a miss by the empty id.
    const Case cases[] = {
        {"oak", "oak", "Wood", 3},
        {"oak_ovcol102030colpic01contpic02", "oak", "Wood", 3},
        {"slate", "slate", "Stone", 1},
        {"pine", "", "", 0},
    };
    for (const Case& c : cases)
    {
        const core::MaterialInformation found = loaded.catalogue.getMaterialById(c.asked);
        EXPECT_EQ(found.id, c.id) << c.asked;
        EXPECT_EQ(found.categoryId(), c.category) << c.asked;
        EXPECT_EQ(found.alderOrder, c.order) << c.asked;
    }
}

// Short rows, missing columns, short tag rows and random edits of the tables
// load without reading outside a row; the sanitizers watch.
TEST(CatalogueLoading, DamagedTablesLoadCleanly)
{
    // Most object columns are missing here, which is what raises the popups. The tag rows are
    // longer than their header, shorter than it, or blank in both cells, and all three still
    // become tags.
    Tables t = sampleTables();
    t.objects = "bddOrder;id;alderCategoryId;en\n1;short\n2\n";
    t.tags = "number;key\n1;sofa;Sofa\n2\n;\n";
    {
        // zh-Hant is the last name column, so it is the one furthest beyond the end of these short
        // rows. The inner block destroys this catalogue before the next one is mounted.
        LoadedCatalogue loaded(t, "zh-Hant");
        EXPECT_EQ(loaded.catalogue.objects().size(), 2u);
        EXPECT_EQ(loaded.catalogue.tags().size(), 3u);
        EXPECT_FALSE(loaded.platform.popups.empty());
    }
    // The fixed seed makes each run repeat the same edits, so a failure can be reproduced. Plain
    // remainders keep it that way, since the standard distributions may differ between libraries.
    std::mt19937 random(62);
    // These are mostly the characters that shape a CSV table: separator, quote, line ends and
    // space. The semicolon stands twice and so is picked in one of four insertions.
    const std::string bytes = ";;\"\n\r ab";
    for (int run = 0; run < 40; ++run)
    {
        Tables m = sampleTables();
        for (std::string* text : {&m.categories, &m.materials, &m.objects, &m.tags})
        {
            // Edits after the header keep each table non-empty.
            const size_t headerEnd = text->find('\n') + 1;
            // Edits start at headerEnd or later, so the header's length doesn't change and
            // headerEnd holds for all six.
            for (int e = 0; e < 6; ++e)
            {
                // The range includes the end of the text, which allows appending. The added 1 also
                // keeps the divisor above zero if earlier edits removed everything after the
                // header.
                const size_t at = headerEnd + random() % (text->size() - headerEnd + 1);
                if (random() % 2)
                    text->insert(text->begin() + static_cast<std::ptrdiff_t>(at), bytes[random() % bytes.size()]);
                else if (at < text->size())
                    text->erase(at, 1 + random() % 20);
            }
        }
        LoadedCatalogue loaded(m, "fr");
        // Six edits remove at most 120 characters, fewer than the ten category rows hold, so
        // something is left to load as a category.
        EXPECT_GE(loaded.catalogue.categories().size(), 1u);
    }
}
