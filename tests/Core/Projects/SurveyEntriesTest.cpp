/*
 * Checks how a survey's material entries are filled, matched, summed and completed from the
 * material catalogue. An entry is a Dictionary of named values; the helpers side and surface build
 * the two shapes, with and without roll counts, and the ProjectManager functions under test work
 * on them. Merging first looks for an entry with the same name and overlay colour, then either
 * sums the numbers or adds the entry with its category and thumbnail file. Those lookups reach the
 * catalogue through its global instance, so tests that need it keep a SurveyCatalogue alive, and
 * the last test requires that none exists.
 */
#include "CatalogueFixture.h"

#include "Core/Projects/Dictionary.h"
#include "Core/Projects/ProjectManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using core::Dictionary;
using core::DictionaryColor;
using core::DictionaryValue;
using core::ProjectManager;

namespace
{
// White also stands for no overlay, so an overlay that is itself pure white is treated as the same
// material as one without.
const DictionaryColor kWhite{255, 255, 255};

// A wall-side entry as buildWallSideEntry makes it.
Dictionary side(const std::string& name, const DictionaryColor& overlay, float surface, float rolls, float joined)
{
    Dictionary entry;
    entry["name"] = name;
    entry["overlayColor"] = overlay;
    entry["surface"] = surface;
    entry["rolls"] = rolls;
    entry["rollsJoined"] = joined;
    return entry;
}

// A floor or ceiling entry: no rolls.
Dictionary surface(const std::string& name, const DictionaryColor& overlay, float area)
{
    Dictionary entry;
    entry["name"] = name;
    entry["overlayColor"] = overlay;
    entry["surface"] = area;
    return entry;
}

// The catalogue's material table, served from a mounted package, and a
// folder of imported pictures.
class SurveyCatalogue
{
public:
    // The body runs once the members below exist: the picture and its folder are in place before
    // the table is loaded from the mounted package.
    SurveyCatalogue()
    {
        testsupport::writeText(pictures / "holiday.png", "png");
        lists.importedFolder = pictures.path();
        catalogue.loadMaterials("/resources.obb/Database");
    }

    testsupport::TemporaryFolder pictures;
    // The header names the columns and the rows below give two materials, one in Briques and one
    // in Parquets. The tests expect exactly these names and categories.
    packagetest::MountedPackage package{{packagetest::fileRecord(
        "Database/materials.csv", "bddOrder;id;categoryId;alderOrder;birchCategoryId;birchOrder;tag_id;hasVRMapping;"
                                  "VRMapping\n"
                                  "1;brique_003;Briques;1;;0;;0;\n"
                                  "2;parquet_022;Parquets;2;;0;;0;\n")}};
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};
    cataloguetest::FakeNewStatusStore newStatus;
    cataloguetest::FakeUserLists lists;
    // Declared last because it holds on to newStatus and lists: members are built in the order of
    // declaration and destroyed in reverse, so both outlive it.
    core::DatabaseManager catalogue{newStatus, &lists};
};

bool endsWith(const std::string& text, const std::string& tail)
{
    // The sizes are compared first; with a tail longer than the text the unsigned subtraction
    // would wrap round and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

TEST(SurveyEntries, DictionaryReadsForUpdateAsZero)
{
    Dictionary entry;
    // Reading through find or number must not insert the key, which the check for an empty entry
    // confirms.
    EXPECT_EQ(entry.find("rolls"), nullptr);
    EXPECT_EQ(entry.number("rolls"), 0.0f);
    EXPECT_TRUE(entry.empty());

    // The subscript, unlike the reads above, inserts a missing key as the number zero, so a sum
    // can be written onto it straight away.
    DictionaryValue& inserted = entry["rolls"];
    EXPECT_EQ(inserted.type(), DictionaryValue::eTypeNumber);
    EXPECT_EQ(inserted.toNumber(), 0.0f);
    EXPECT_TRUE(entry.contains("rolls"));

    // Each value holds one kind; reading it as another gives that kind's
    // empty value.
    entry["name"] = "oak";
    entry["count"] = 3;
    entry["list"] = std::vector<Dictionary>{entry};
    EXPECT_EQ(entry["name"].type(), DictionaryValue::eTypeText);
    EXPECT_EQ(entry["count"].type(), DictionaryValue::eTypeInteger);
    EXPECT_EQ(entry.number("name"), 0.0f);
    EXPECT_EQ(entry.text("count"), "");
    ASSERT_EQ(entry.list("list").size(), 1u);
    EXPECT_EQ(entry.list("list")[0].text("name"), "oak");
    // The kind takes part in the comparison: a number 1 and an integer 1 are different values.
    EXPECT_NE(DictionaryValue(1.0f), DictionaryValue(1));
}

// The rolls in single precision: strips of 0.53 m, the wall's height plus
// 0.1 m per strip (0.4 m for a joined pattern), 10 m per roll, each count
// rounded up. Rows worked out by hand.
TEST(SurveyEntries, WallCoveringRolls)
{
    struct Case
    {
        // The wall's height is not given but follows from surface / length: 17.5 / 7 is 2.5 m.
        float surface;
        float length;
        float rolls;
        float rollsJoined;
    };
    // The first row in full: 7 / 0.53 = 13.2 gives 14 strips; 10 / 2.6 = 3.85 strips a roll gives
    // 3.64, so 4 rolls; 10 / 2.9 = 3.45 gives 4.06, so 5. The strips per roll stay fractional:
    // rounded down to 3, the plain count would be 5 as well.
    const std::vector<Case> cases = {
        // 14 strips of 2.6 m: 3.85 strips a roll; 2.9 m: 3.45.
        {17.5f, 7.0f, 4.0f, 5.0f},
        // 4 strips of 2.6 m, 2.9 m.
        {5.0f, 2.0f, 2.0f, 2.0f},
        // 23 strips: 5.98 and 6.67 rolls.
        {30.0f, 12.0f, 6.0f, 7.0f},
        // 8 strips of 2.9 m (3.45 a roll) and 3.2 m (3.13 a roll).
        {11.2f, 4.0f, 3.0f, 3.0f},
        // Less than one strip still takes one roll.
        {1.0f, 0.5f, 1.0f, 1.0f},
        // No plan length: no strip, and neither NaN nor infinity.
        {10.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "S " << c.surface << ", L " << c.length);
        Dictionary entry;
        ProjectManager::setWallCoveringRolls(entry, c.surface, c.length);
        // The keys are looked up with find before the subscript is used, since the subscript would
        // insert a missing one as zero and hide its absence.
        ASSERT_NE(entry.find("rolls"), nullptr);
        ASSERT_NE(entry.find("rollsJoined"), nullptr);
        EXPECT_EQ(entry["rolls"].type(), DictionaryValue::eTypeNumber);
        EXPECT_EQ(entry.number("rolls"), c.rolls);
        EXPECT_EQ(entry.number("rollsJoined"), c.rollsJoined);
    }
}

TEST(SurveyEntries, OverlayColours)
{
    struct Case
    {
        float overlay[3];
        DictionaryColor expected;
    };
    // The last row tells truncation from rounding: its red is about 127.97 on the scale of 255 and
    // must give 127, and its green 25.5 gives 25.
    const std::vector<Case> cases = {
        {{-1.0f, -1.0f, -1.0f}, kWhite},
        // Red -1 alone means none.
        {{-1.0f, 0.2f, 0.4f}, kWhite},
        {{0.0f, 0.0f, 0.0f}, {0, 0, 0}},
        // Truncated toward zero: 127.5 is 127, 254.7 is 254.
        {{0.5f, 0.999f, 1.0f}, {127, 254, 255}},
        {{128.0f / 255.0f - 1e-4f, 0.1f, 0.0f}, {127, 25, 0}},
    };
    for (const Case& c : cases)
    {
        const DictionaryColor colour = ProjectManager::overlayColorOf(c.overlay);
        EXPECT_EQ(colour, c.expected) << c.overlay[0] << " " << c.overlay[1] << " " << c.overlay[2] << " gave "
                                      << colour.red << " " << colour.green << " " << colour.blue;
    }
}

TEST(SurveyEntries, FindMaterialEntry)
{
    const DictionaryColor orange{255, 128, 0};
    // The two orange entries differ in surface alone, so comparing the result with list[1] shows
    // that the first match was returned and not the second.
    const std::vector<Dictionary> list = {side("oak", kWhite, 1.0f, 1.0f, 1.0f), side("oak", orange, 2.0f, 1.0f, 1.0f),
                                          side("oak", orange, 3.0f, 1.0f, 1.0f)};
    int index = -1;
    // The first with the same name and the same colour in all components.
    EXPECT_EQ(ProjectManager::findMaterialEntry("oak", orange, list, index), list[1]);
    EXPECT_EQ(index, 1);
    // Each colour is off by one in a single component, which must be enough to prevent a match.
    for (const DictionaryColor& other : {DictionaryColor{255, 128, 1}, DictionaryColor{254, 128, 0}})
    {
        // The 7 is a marker: a search without a match returns an empty entry and leaves the index
        // as it was.
        index = 7;
        EXPECT_TRUE(ProjectManager::findMaterialEntry("oak", other, list, index).empty());
        EXPECT_EQ(index, 7);
    }
    // Names are matched with their case.
    index = 7;
    EXPECT_TRUE(ProjectManager::findMaterialEntry("Oak", kWhite, list, index).empty());
    EXPECT_EQ(index, 7);
}

TEST(SurveyEntries, MergesIntoMaterialLists)
{
    // Must be alive during the merges, which take the category and the file name from it.
    SurveyCatalogue catalogue;
    const DictionaryColor orange{255, 128, 0};
    struct Expected
    {
        std::string name;
        DictionaryColor overlay;
        float surface;
        float rolls;
        float rollsJoined;
    };
    struct Case
    {
        const char* name;
        std::vector<Dictionary> merged;
        std::vector<Expected> expected;
    };
    const std::vector<Case> cases = {
        {"the same name and overlay colour sum their numbers",
         {side("brique_003", kWhite, 10.0f, 2.0f, 3.0f), side("brique_003", kWhite, 7.5f, 1.0f, 2.0f)},
         {{"brique_003", kWhite, 17.5f, 3.0f, 5.0f}}},
        {"another overlay colour is another entry, in the order of first appearance",
         {side("brique_003", orange, 10.0f, 2.0f, 3.0f), side("brique_003", kWhite, 7.5f, 1.0f, 2.0f),
          side("brique_003", orange, 1.0f, 1.0f, 1.0f)},
         {{"brique_003", orange, 11.0f, 3.0f, 4.0f}, {"brique_003", kWhite, 7.5f, 1.0f, 2.0f}}},
        {"a floor merged into a wall entry keeps its rolls",
         {side("parquet_022", kWhite, 10.0f, 2.0f, 3.0f), surface("parquet_022", kWhite, 16.0f)},
         {{"parquet_022", kWhite, 26.0f, 2.0f, 3.0f}}},
        {"a wall side merged into a floor entry brings its rolls",
         {surface("parquet_022", kWhite, 16.0f), side("parquet_022", kWhite, 10.0f, 2.0f, 3.0f)},
         {{"parquet_022", kWhite, 26.0f, 2.0f, 3.0f}}},
        {"other names stay apart",
         {surface("parquet_022", kWhite, 16.0f), side("brique_003", kWhite, 10.0f, 2.0f, 3.0f)},
         {{"parquet_022", kWhite, 16.0f, 0.0f, 0.0f}, {"brique_003", kWhite, 10.0f, 2.0f, 3.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Dictionary> list;
        // The list is built up entry by entry, as the order of the merges decides the order of the
        // result.
        for (const Dictionary& entry : c.merged)
            ProjectManager::mergeMaterialEntry(entry, list);
        ASSERT_EQ(list.size(), c.expected.size());
        for (size_t i = 0; i < list.size(); ++i)
        {
            const Dictionary& entry = list[i];
            const Expected& e = c.expected[i];
            EXPECT_EQ(entry.text("name"), e.name) << i;
            EXPECT_EQ(entry.color("overlayColor"), e.overlay) << i;
            EXPECT_FLOAT_EQ(entry.number("surface"), e.surface) << i;
            // An absent key reads as zero, so a floor entry that was added but not merged passes
            // with 0 rolls.
            EXPECT_EQ(entry.number("rolls"), e.rolls) << i;
            EXPECT_EQ(entry.number("rollsJoined"), e.rollsJoined) << i;
            // The catalogue's record is looked up once, when the entry is added.
            EXPECT_EQ(entry.text("category"), e.name == "brique_003" ? "Briques" : "Parquets") << i;
            EXPECT_TRUE(endsWith(entry.text("fileName"), "/Database/TexturesThumbnails/" + e.name + ".webp"))
                << entry.text("fileName");
        }
    }
    // A merged entry ends with all three numbers, a lone floor entry with its own keys.
    std::vector<Dictionary> list;
    // The first merge finds nothing and adds the entry with no rolls. The second sums all three
    // numbers, reading the missing rolls as zero and storing the result, which creates the keys.
    ProjectManager::mergeMaterialEntry(surface("parquet_022", kWhite, 16.0f), list);
    EXPECT_FALSE(list[0].contains("rolls"));
    ProjectManager::mergeMaterialEntry(surface("parquet_022", kWhite, 4.0f), list);
    EXPECT_TRUE(list[0].contains("rolls"));
    EXPECT_TRUE(list[0].contains("rollsJoined"));
}

TEST(SurveyEntries, CatalogueLookup)
{
    struct Case
    {
        std::string name;
        std::string category;
        // The end of the file name; "" for none at all.
        std::string fileName;
    };
    SurveyCatalogue catalogue;
    const std::vector<Case> cases = {
        {"brique_003", "Briques", "/Database/TexturesThumbnails/brique_003.webp"},
        // An overlay variant is its base material's record.
        {"brique_003_ovcolff8000colpic01contpic02", "Briques", "/Database/TexturesThumbnails/brique_003.webp"},
        // A picture the user imported: its material file.
        {"holiday", "ImportedMaterials", "holiday.mat"},
        {"mystery_001", "null", ""},
        {"", "null", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both outputs start with a leftover text, so a lookup that finds nothing has to overwrite
        // them and not just leave them alone.
        std::string category = "stale";
        std::string fileName = "stale";
        ProjectManager::getMaterialCategoryAndFileName(c.name, category, fileName);
        EXPECT_EQ(category, c.category);
        if (c.fileName.empty())
            EXPECT_EQ(fileName, "");
        else
            EXPECT_TRUE(endsWith(fileName, c.fileName)) << fileName;
    }
}

TEST(SurveyEntries, CatalogueLookupWithoutACatalogue)
{
    // A precondition of the test: a catalogue left alive elsewhere would answer the lookup and the
    // fallback would not be reached.
    ASSERT_EQ(core::DatabaseManager::instance(), nullptr);
    std::string category;
    std::string fileName = "stale";
    ProjectManager::getMaterialCategoryAndFileName("brique_003", category, fileName);
    EXPECT_EQ(category, "null");
    EXPECT_EQ(fileName, "");
}
