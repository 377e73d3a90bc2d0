/*
 * Checks how the "new" marks of objects and categories are set up on loading a catalogue, kept in
 * a status store and changed by DatabaseManager. A small catalogue is built, loaded against a fake
 * store, and then the store's maps and the manager's answers are compared with the expected marks.
 * The first test passes one store through two loads; the second works on the store of a single
 * load.
 */
#include "CatalogueFixture.h"

#include <gtest/gtest.h>

using namespace cataloguetest;
using core::DatabaseManager;

namespace
{
using Marks = std::map<std::string, bool>;

Tables markTables(bool withNewObject)
{
    CSVTable categories = {categoryHeader(), category("objects", "", 1), category("Toits", "objects", 1),
                           category("Fenetres", "objects", 2), category("Portes", "objects", 3)};
    // "door" has two rows and only the second is flagged, which tells apart operations that go by
    // the first row from those that look at every row.
    CSVTable objects = {objectHeader(), object("roof", "Toits", 1, {{"forceNew", "1"}}),
                        object("window", "Fenetres", 1), object("door", "Portes", 1),
                        object("door", "Portes", 2, {{"forceNew", "1"}})};
    if (withNewObject)
        objects.push_back(object("shed", "Portes", 3));
    return tables(categories, {materialHeader()}, objects);
}

const Marks kFirstObjects = {{"door", false}, {"roof", true}, {"window", false}};
const Marks kFirstCategories = {{"Fenetres", true}, {"Portes", false}, {"Toits", true}, {"objects", false}};
} // namespace

TEST(NewItemStatus, FirstAndLaterLoads)
{
    FakeNewStatusStore store;
    {
        LoadedCatalogue first(markTables(false), "en", &store);
        EXPECT_EQ(store.objects, kFirstObjects) << "a duplicated id takes its first row";
        EXPECT_EQ(store.categories, kFirstCategories);
        EXPECT_TRUE(first.catalogue.isObjectNew("roof"));
        EXPECT_FALSE(first.catalogue.isObjectNew("door"));
        // An id without an entry in the store counts as new.
        EXPECT_TRUE(first.catalogue.isObjectNew("never_seen"));
        EXPECT_TRUE(first.catalogue.isCategoryNew("Toits"));
        EXPECT_FALSE(first.catalogue.isCategoryNew("Portes"));
        EXPECT_TRUE(first.catalogue.isCategoryNew("never_seen"));
        first.catalogue.setCategoryAsOld("Toits");
        EXPECT_FALSE(first.catalogue.isCategoryNew("Toits"));
    }
    // The first catalogue is gone, so only the store carries marks over. The shed is new without a
    // flag, as it had no entry yet.
    LoadedCatalogue later(markTables(true), "en", &store);
    Marks expected = kFirstObjects;
    expected["shed"] = true;
    EXPECT_EQ(store.objects, expected);
    EXPECT_FALSE(later.catalogue.isCategoryNew("Toits"));
    later.catalogue.setObjectAsOld("shed");
    EXPECT_FALSE(later.catalogue.isObjectNew("shed"));
    // Marking an unknown id adds an entry for it.
    later.catalogue.setObjectAsOld("absent");
    EXPECT_EQ(store.objects.at("absent"), false);
}

TEST(NewItemStatus, DeveloperOperations)
{
    LoadedCatalogue loaded(markTables(false), "en");
    DatabaseManager& catalogue = loaded.catalogue;
    FakeNewStatusStore& store = loaded.store;

    catalogue.forceAllObjectsAsNew();
    EXPECT_EQ(store.objects, (Marks{{"", true}, {"door", true}, {"roof", true}, {"window", true}}));

    catalogue.setCategoryAsOld("Toits");
    catalogue.forceAllObjectsAsOld();
    // The entry under the empty id keeps its mark.
    EXPECT_EQ(store.objects, (Marks{{"", true}, {"door", false}, {"roof", false}, {"window", false}}));
    EXPECT_FALSE(catalogue.isCategoryNew("Toits"));
    EXPECT_TRUE(catalogue.isCategoryNew("Fenetres"));

    catalogue.forceAllForceNewObjectsAsNew();
    // The window stays old, since only flagged objects are touched.
    EXPECT_EQ(store.objects, (Marks{{"", true}, {"door", true}, {"roof", true}, {"window", false}}))
        << "door's second row is flagged";

    for (const bool firstLaunch : {true, false})
    {
        SCOPED_TRACE(firstLaunch);
        // Both operations must drop these entries and rebuild the first-load marks; they differ in
        // the first-launch value.
        store.objects["stale"] = true;
        store.categories["stale"] = true;
        if (firstLaunch)
            catalogue.testNewInstall();
        else
            catalogue.testCompatibilityInstallBeforeNewStatus();
        EXPECT_EQ(store.firstLaunch, firstLaunch ? 1 : 0);
        EXPECT_EQ(store.objects, kFirstObjects);
        EXPECT_EQ(store.categories, kFirstCategories);
    }
}
