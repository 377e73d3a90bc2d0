/*
 * Searches a small catalogue loaded from CSV tables built in memory. searchTables lays out a
 * category tree with objects, materials and tags, and LoadedCatalogue loads it in a given
 * language; the tests then compare the found ids, order included. Another test checks the tag
 * lookup against a plain scan of the same list, and the last one covers materials that come from
 * pictures in a folder.
 */
#include "CatalogueFixture.h"

#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/DatabaseManager/TagInformation.h"
#include "Utilities/StringUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace cataloguetest;
using core::DatabaseManager;
using core::MaterialInformation;
using testsupport::TemporaryFolder;

namespace
{


std::map<std::string, std::string> names(const std::string& en, const std::string& fr)
{
    return {{"en", en}, {"fr", fr}};
}

// Objects under "objects" (Sejour, with a deeper Coin) and "furnishings"
// (Canapes), materials under "materials" (Bois).
Tables searchTables()
{
    CSVTable categories = {categoryHeader(),
                           category("objects", "", 1),
                           category("furnishings", "", 2),
                           category("materials", "", 3),
                           category("Sejour", "objects", 1),
                           category("Coin", "Sejour", 1),
                           category("Canapes", "furnishings", 1),
                           category("Bois", "materials", 1)};
    auto more = [](std::map<std::string, std::string> cells, const std::string& furnishingOrder,
                   const std::string& tags) {
        cells["furnishingId"] = "Canapes";
        cells["furnishingOrder"] = furnishingOrder;
        cells["tag_id"] = tags;
        return cells;
    };
    // The orders are picked to tell the sort rules apart. chair and stool tie at 1 and keep table
    // order; couch and settee tie at furnishing order 5 but have own orders 2 and 1, so the two
    // rules give opposite results. Three rows in Sejour carry the furnishing id Canapes, yet a
    // search in Canapes must not return them.
    CSVTable objects = {objectHeader(),
                        object("sofa_01", "Sejour", 3, more(names("Sofa", "Canapé"), "2", "sofa seat")),
                        object("chair", "Sejour", 1, more(names("Chair", "Chaise"), "1", "seat")),
                        object("stool", "Sejour", 1, more(names("Stool", "Tabouret"), "1", "")),
                        object("root_lamp", "objects", 1, names("Lamp", "Lampe")),
                        object("corner", "Coin", 1, names("Corner sofa", "Canapé d'angle")),
                        object("couch", "Canapes", 2, more(names("Couch", "Divan"), "5", "sofa")),
                        object("settee", "Canapes", 1, more(names("Settee", "Banquette"), "5", ""))};
    // elsewhere_oak sits in a category that the table lacks, so a search below "materials" must
    // miss it although its id contains oak.
    CSVTable materials = {materialHeader(), material("oak", "Bois", 2), material("chene", "Bois", 1),
                          material("oak_dark", "Bois", 1), material("elsewhere_oak", "Other", 1)};
    CSVTable tags = {tagHeader(), row(tagHeader(), {{"number", "1"}, {"key", "seat"}, {"en", "Seat"}, {"fr", "Assise"}}),
                     row(tagHeader(), {{"number", "2"}, {"key", "sofa"}, {"en", "Sofa"}, {"fr", "Canapé"}})};
    return tables(categories, materials, objects, tags);
}
} // namespace

TEST(CatalogueSearch, Objects)
{
    LoadedCatalogue loaded(searchTables(), "fr");
    DatabaseManager& catalogue = loaded.catalogue;
    struct Case
    {
        const char* text;
        const char* root;
        Ids found;
    };
    const Case cases[] = {
        {"canape", "objects", {"sofa_01"}},        // by name, accents ignored; Coin is two levels down
        {"CANAPÉ", "objects", {"sofa_01"}},
        {"assise", "objects", {"chair", "sofa_01"}}, // the tag "seat" (French "Assise"), sorted by order
        {"", "objects", {"chair", "stool", "sofa_01"}}, // not root_lamp, whose category is "objects"
        {"", "Sejour", {"chair", "stool", "corner", "sofa_01"}},
        {"", "Canapes", {"couch", "settee"}}, // below "furnishings": furnishing order, ties in table order
        {"", "furnishings", {"settee", "couch"}},
        {"zzz", "objects", {}},
        {"", "Unknown", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " in " + c.root);
        EXPECT_EQ(ids(catalogue.getObjectsBySearch(c.text, c.root)), c.found);
    }
}

TEST(CatalogueSearch, FurnishingOrderBelowFurnishings)
{
    Tables t = searchTables();
    LoadedCatalogue loaded(t, "en");
    DatabaseManager& catalogue = loaded.catalogue;
    // Below "furnishings" the furnishing order decides, equal orders in table order.
    EXPECT_EQ(ids(catalogue.getObjectsBySearch("", "Canapes")), (Ids{"couch", "settee"}));
    // At "furnishings" itself the object's own order decides, settee 1 before couch 2.
    EXPECT_EQ(ids(catalogue.getObjectsBySearch("", "furnishings")), (Ids{"settee", "couch"}));
    EXPECT_TRUE(catalogue.isCategoryUnder("Canapes", "furnishings"));
    EXPECT_TRUE(catalogue.isCategoryUnder("Coin", "objects"));
    // The relation is strict: a category is not under itself, and an unknown id gives false.
    EXPECT_FALSE(catalogue.isCategoryUnder("objects", "objects"));
    EXPECT_FALSE(catalogue.isCategoryUnder("Unknown", "objects"));
}

TEST(CatalogueSearch, Materials)
{
    LoadedCatalogue loaded(searchTables(), "fr");
    DatabaseManager& catalogue = loaded.catalogue;
    EXPECT_EQ(ids(catalogue.getMaterialsBySearch("oak", "materials")), (Ids{"oak_dark", "oak"}));
    EXPECT_EQ(ids(catalogue.getMaterialsBySearch("OAK", "Bois")), (Ids{"oak_dark", "oak"}));
    // Unlike in the object search, accents are not folded here: "chêne" finds nothing while
    // "chene" finds the id.
    EXPECT_EQ(ids(catalogue.getMaterialsBySearch("chêne", "materials")), Ids{});
    EXPECT_EQ(ids(catalogue.getMaterialsBySearch("chene", "materials")), Ids{"chene"});
}

TEST(CatalogueSearch, CategoryCycleEnds)
{
    Tables t = searchTables();
    // A has the parent B and B has the parent A. Climbing from A never arrives at "objects", so
    // the walk must stop by itself or the test would hang.
    t.categories += "A;B;1;;;;;;;;;;;;;;;;;;\r\nB;A;1;;;;;;;;;;;;;;;;;;\r\n";
    LoadedCatalogue loaded(t, "en");
    EXPECT_FALSE(loaded.catalogue.isCategoryUnder("A", "objects"));
    EXPECT_TRUE(loaded.catalogue.isCategoryUnder("A", "B"));
}

// Bisection agrees with a linear scan over random tags and keys.
TEST(CatalogueSearch, TagsAgreeWithALinearScan)
{
    // The fixed seed gives the same words on every run, so a failure can be repeated.
    std::mt19937 random(63);
    const std::string letters = "abcé";
    auto word = [&](size_t maxLength) {
        std::string w;
        for (size_t n = random() % (maxLength + 1); n > 0; --n)
            w += letters[random() % letters.size()] == '\xc3' ? "\xc3\xa9" : std::string(1, letters[random() % 3]);
        return w;
    };
    CSVTable tags = {tagHeader()};
    for (int t = 0; t < 1000; ++t)
        tags.push_back(row(tagHeader(), {{"number", std::to_string(t)}, {"key", "k" + std::to_string(t)}, {"en", word(5)}}));
    LoadedCatalogue loaded(tables({categoryHeader()}, {materialHeader()}, {objectHeader()}, tags), "en");
    const DatabaseManager& catalogue = loaded.catalogue;
    const std::vector<core::TagInformation>& list = catalogue.tags();
    // Bisection relies on this order, so it is checked before the lookups are.
    ASSERT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.searchKey < b.searchKey; }));
    for (int k = 0; k < 1000; ++k)
    {
        const std::string key = utilities::searchKey(word(3));
        const core::TagInformation* expected = nullptr;
        std::vector<std::string> completion;
        // The first tag that starts with the key is what findTag must return, as the same element
        // and not just an equal one; the names of all hits, in list order, are the completion.
        // word(3) may be empty, and an empty key is a prefix of every tag, so the first tag is
        // then expected.
        for (const core::TagInformation& tag : list)
            if (tag.searchKey.compare(0, key.size(), key) == 0)
            {
                if (!expected)
                    expected = &tag;
                completion.push_back(tag.names[0]);
            }
        ASSERT_EQ(catalogue.findTag(key), expected) << key;
        ASSERT_EQ(catalogue.getTagName(key), expected ? expected->names[0] : "") << key;
        ASSERT_EQ(catalogue.getTagCompletion(key), completion) << key;
    }
    EXPECT_EQ(catalogue.getTagCompletion("").size(), list.size());
    EXPECT_TRUE(catalogue.getTagCompletion("zzz").empty());
}

TEST(CatalogueSearch, MaterialLookup)
{
    TemporaryFolder pictures;
    testsupport::writeText(pictures / "brick.old.png", "png");
    testsupport::writeText(pictures / "notes.txt", "txt");
    LoadedCatalogue loaded(searchTables(), "en");
    // The folder is set after loading and still takes effect, so it is consulted at lookup;
    // pointing it at "missing" further down makes brick vanish.
    loaded.lists.importedFolder = pictures.path();
    const DatabaseManager& catalogue = loaded.catalogue;

    const MaterialInformation variant = catalogue.getMaterialById("oak_ovcol102030colpic01contpic02");
    // The part from "_ovcol" on is ignored to find oak, and its colours are not carried into the
    // record: the overlay values checked stay at -1.
    EXPECT_EQ(variant.id, "oak");
    EXPECT_EQ(variant.overlayColor[0], -1.0f);
    EXPECT_EQ(variant.overlayColorIndexes[1], -1.0f);
    EXPECT_EQ(variant.alderOrder, 2);

    const MaterialInformation brick = catalogue.getMaterialById("brick");
    EXPECT_EQ(brick.id, "brick");
    EXPECT_TRUE(brick.imported);
    EXPECT_EQ(brick.categoryId(), "ImportedMaterials");
    EXPECT_EQ(brick.birchCategoryId, "ImportedMaterials");
    // The id matches the part of the file name before its first dot, so brick finds brick.old.png.
    EXPECT_EQ(brick.picturePath, pictures.path() + "/brick.old.png");
    EXPECT_EQ(brick.order(), 0);

    // A record with an empty id means that nothing was found; the text file does not count as a
    // picture.
    EXPECT_EQ(catalogue.getMaterialById("unknown").id, "");
    EXPECT_EQ(catalogue.getMaterialById("notes").id, "");
    loaded.lists.importedFolder = pictures / "missing";
    EXPECT_EQ(catalogue.getMaterialById("brick").id, "");
}
