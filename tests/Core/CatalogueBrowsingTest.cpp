/*
 * Builds one small in-memory catalogue and checks what browsing it returns: which categories are
 * listed, in what order objects come back, and how the user's recent and favourite lists are
 * merged in. The tests share the same tables, so a row added for one of them can change the
 * expected lists of another. Most load them through LoadedCatalogue, whose `lists` member stands
 * for the user's lists; one mounts the package by hand to run with no such lists. Expected log
 * lines are read through LogCapture.
 */
#include "CatalogueFixture.h"

#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"

#include <gtest/gtest.h>

using namespace cataloguetest;
using core::CategoryInformation;
using core::DatabaseManager;
using core::ObjectInformation;
using testsupport::LogCapture;

namespace
{


// Every special id under "objects", each holding an object so that only its
// id decides; an empty category and the user's two material lists.
Tables browsingTables()
{
    // The chain objects > joineries > Portes > Deep gives the joinery test one category directly
    // below "joineries" and one a level further down.
    CSVTable categories = {categoryHeader(), category("objects", "", 1), category("materials", "", 2),
                           category("joineries", "objects", 1), category("Portes", "joineries", 1),
                           category("Deep", "Portes", 1)};
    CSVTable objects = {objectHeader()};
    const Ids hidden = {"Debug", "Invalid", "DebugElm", "DebugMaterials", "InvalidMaterials",
                        "RecentMaterials", "RecentObjectsRooms", "RecentObjectsFurnishings",
                        "RecentJoineries", "FavoritesObjectsRooms", "FavoritesObjectsFurnishings"};
    // Order 0 would put these ahead of "joineries" (order 1) if one slipped through the filter.
    for (const std::string& id : hidden)
    {
        categories.push_back(category(id, "objects", 0));
        objects.push_back(object("in_" + id, id, 1));
    }
    categories.push_back(category("Later", "objects", 9, "Later", "Plus tard"));
    categories.push_back(category("Sooner", "objects", 3, "Sooner", "Plus tôt"));
    // Order 2 falls between "joineries" (1) and "Sooner" (3), so a listed "Empty" would show up in
    // the middle of the expected ids.
    categories.push_back(category("Empty", "objects", 2));
    categories.push_back(category("FavoritesMaterials", "materials", 5, "Favourites", "Favoris"));
    categories.push_back(category("ImportedMaterials", "materials", 4, "Mine", "Les miennes"));
    objects.push_back(object("later", "Later", 1));
    // Category order and furnishing order disagree on purpose: door has 2 and 1, sooner_b 2 and 3,
    // sooner_a 1 and 2. A sort on the wrong column therefore gives a different list. sooner_b is
    // also written before sooner_a, so row order cannot pass for sorted order.
    objects.push_back(object("door", "Portes", 2, {{"furnishingId", "Furn"}, {"furnishingOrder", "1"}}));
    objects.push_back(object("deep", "Deep", 1));
    objects.push_back(object("sooner_b", "Sooner", 2, {{"furnishingId", "Furn"}, {"furnishingOrder", "3"}}));
    objects.push_back(object("sooner_a", "Sooner", 1, {{"furnishingId", "Furn"}, {"furnishingOrder", "2"}}));
    // No category row has the id "Nowhere"; the joinery test relies on that failed lookup.
    objects.push_back(object("orphan", "Nowhere", 1));
    objects.push_back(object("door", "Sooner", 5)); // a duplicated id
    CSVTable materials = {materialHeader(), material("m2", "Sooner", 2), material("m1", "Sooner", 1),
                          material("m0", "Later", 0)};
    return tables(categories, materials, objects);
}
} // namespace

TEST(CatalogueBrowsing, SubCategories)
{
    LoadedCatalogue loaded(browsingTables(), "fr");
    DatabaseManager& catalogue = loaded.catalogue;
    const std::vector<CategoryInformation*> below = catalogue.getSubCategories("objects");
    // "joineries" holds no object of its own, only the subcategory Portes, and still counts as
    // filled.
    EXPECT_EQ(ids(below), (Ids{"joineries", "Sooner", "Later"})) << "Empty is hidden";
    EXPECT_EQ(below[1]->displayName, "Plus tôt");
    const std::vector<CategoryInformation*> materials = catalogue.getSubCategories("materials");
    // Both lists have no children yet are listed, unlike "Empty" under "objects".
    EXPECT_EQ(ids(materials), (Ids{"ImportedMaterials", "FavoritesMaterials"}));
    EXPECT_EQ(materials[0]->childCount, 0u);
    EXPECT_EQ(materials[1]->displayName, "Favoris");
    // Never listed, and never written.
    EXPECT_EQ(catalogue.getCategoryById("Debug")->displayName, "");
    EXPECT_GT(catalogue.getCategoryById("Debug")->childCount, 0u);
    // Portes and Deep are absent, so the ids go one level down only. The order is not the display
    // order: Later (9) comes before Sooner (3).
    EXPECT_EQ(catalogue.categoryAndSubCategoryIds("objects"), (Ids{"Later", "Sooner", "joineries", "objects"}));
    EXPECT_EQ(catalogue.getSubCategories("nothing").size(), 0u);
}

TEST(CatalogueBrowsing, ObjectsOfACategory)
{
    LogCapture capture;
    LoadedCatalogue loaded(browsingTables());
    DatabaseManager& catalogue = loaded.catalogue;
    // The last entry is the second "door" row, with order 5: listing a category keeps duplicates
    // that a lookup by id does not reach.
    EXPECT_EQ(ids(catalogue.getObjectsFromCategory("Sooner")), (Ids{"sooner_a", "sooner_b", "door"}));
    // A furnishing gathers objects across categories. "door" appears once because its duplicate
    // row has no furnishingId.
    EXPECT_EQ(ids(catalogue.getObjectsFromFurnishing("Furn")), (Ids{"door", "sooner_a", "sooner_b"}));
    EXPECT_EQ(catalogue.getObjectsFromCategory("Unknown").size(), 0u);
    // Reads the last captured line, so it must directly follow the call it checks.
    EXPECT_EQ(LogCapture::texts().back(), "Object from category 'Unknown' : 0");
    EXPECT_EQ(ids(catalogue.getMaterials("Sooner")), (Ids{"m1", "m2"}));
    // A duplicated id resolves to its first row.
    EXPECT_EQ(catalogue.getObjectById("door")->categoryId(), "Portes");
    EXPECT_EQ(catalogue.getObjectById("absent"), nullptr);
    EXPECT_EQ(catalogue.getCategoryById("absent"), nullptr);
    EXPECT_EQ(catalogue.getAllObjects().size(), catalogue.objects().size());
    const ObjectInformation* random = catalogue.getRandomObject();
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(catalogue.getObjectById(random->id) != nullptr, true);
}

TEST(CatalogueBrowsing, RecentAndFavouriteLists)
{
    LogCapture capture;
    LoadedCatalogue loaded(browsingTables());
    DatabaseManager& catalogue = loaded.catalogue;
    // "gone" has no row in the tables but still yields a record, with an empty name. The order is
    // that of the user's list.
    loaded.lists.joineries = {"door", "gone", "deep"};
    loaded.lists.recent = {"later"};
    const std::vector<ObjectInformation*> recent = catalogue.getObjectsFromCategory("RecentJoineries");
    EXPECT_EQ(ids(recent), (Ids{"door", "gone", "deep"}));
    EXPECT_EQ(recent[1]->name(), "");
    EXPECT_EQ(recent[0]->categoryId(), "") << "recent records carry only their id";
    // The vectors hold pointers, so equality means the very same records, not equal copies.
    EXPECT_EQ(catalogue.getObjectsFromFurnishing("RecentJoineries"), recent) << "the same records again";
    EXPECT_EQ(ids(catalogue.getObjectsFromCategory("RecentObjectsFurnishings")), (Ids{"later"}));
    EXPECT_EQ(LogCapture::texts().back(), "Object from category 'RecentObjectsFurnishings' : 1");

    ObjectInformation* door = catalogue.getObjectById("door");     // order 2, furnishing 1
    ObjectInformation* soonerB = catalogue.getObjectById("sooner_b"); // order 2, furnishing 3
    ObjectInformation* soonerA = catalogue.getObjectById("sooner_a"); // order 1, furnishing 2
    // Given in an order that matches neither expected result. By category order sooner_a (1)
    // leads, and the tie at 2 between sooner_b and door keeps the order given here; by furnishing
    // order it is door, sooner_a, sooner_b.
    loaded.lists.favorites = {soonerB, door, soonerA};
    EXPECT_EQ(ids(catalogue.getObjectsFromCategory("FavoritesObjectsRooms")),
              (Ids{"sooner_a", "sooner_b", "door"}));
    EXPECT_EQ(ids(catalogue.getObjectsFromFurnishing("FavoritesObjectsFurnishings")),
              (Ids{"door", "sooner_a", "sooner_b"}));
}

TEST(CatalogueBrowsing, WithoutUserListsEachReadLogsOnce)
{
    PopupPlatform platform;
    packagetest::MountedPackage package(records(browsingTables()));
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};
    FakeNewStatusStore store;
    DatabaseManager catalogue(store);
    catalogue.init("/resources.obb/Database", "en");
    // Capturing starts after init, so that only the reads below are counted.
    LogCapture capture;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(catalogue.getObjectsFromCategory("RecentJoineries").empty());
        EXPECT_TRUE(catalogue.getObjectsFromCategory("RecentObjectsRooms").empty());
        EXPECT_TRUE(catalogue.getObjectsFromCategory("FavoritesObjectsRooms").empty());
        EXPECT_EQ(catalogue.importedTexturesFolder(), "");
    }
    int errors = 0;
    for (const LogCapture::Line& line : LogCapture::lines())
        errors += line.level == eLogLevelError ? 1 : 0;
    // Two rounds of four reads make eight calls, but each kind logs its error on the first round
    // only.
    EXPECT_EQ(errors, 4);
}

TEST(CatalogueBrowsing, Joineries)
{
    LogCapture capture;
    LoadedCatalogue loaded(browsingTables());
    DatabaseManager& catalogue = loaded.catalogue;
    EXPECT_TRUE(catalogue.getObjectById("door")->isJoinery());
    EXPECT_FALSE(catalogue.getObjectById("deep")->isJoinery()) << "two levels below";
    EXPECT_FALSE(catalogue.getObjectById("later")->isJoinery());
    // Drops what loading and the checks above logged, so the next comparison sees the orphan's
    // line alone.
    LogCapture::lines().clear();
    EXPECT_FALSE(catalogue.getObjectById("orphan")->isJoinery());
    EXPECT_EQ(LogCapture::texts(), (Ids{"Error - Cant find category info for object 'orphan'"}));
    // The text says "Error", but the line is logged at info level.
    EXPECT_EQ(LogCapture::lines()[0].level, eLogLevelInfo);
}
