/*
 * Pins down the exact text that the catalogue's consistency checks report for objects and for
 * materials. Each test loads a small catalogue for its categories, then hands the checks records
 * built in memory, so the faulty records don't pass through the CSV loader. Those records mix odd
 * ids, repeated ids, unknown categories and shared orders, and the expected string fixes both the
 * wording and the order of the sections.
 */
#include "CatalogueFixture.h"

#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"

#include <gtest/gtest.h>

using namespace cataloguetest;
using core::DatabaseManager;
using core::MaterialInformation;
using core::ObjectInformation;

namespace
{
// A catalogue whose categories the checks test references against.
Tables knownCategories()
{
    return tables({categoryHeader(), category("objects", "", 1), category("Sejour", "objects", 1),
                   category("Bois", "", 2)},
                  {materialHeader()}, {objectHeader()});
}

ObjectInformation objectRecord(const std::string& id, const std::string& category, int order)
{
    ObjectInformation o;
    o.id = id;
    o.alderCategoryId = category;
    o.alderOrder = order;
    return o;
}

MaterialInformation materialRecord(const std::string& id, const std::string& category, int order)
{
    MaterialInformation m;
    m.id = id;
    m.mCategoryId = category;
    m.alderOrder = order;
    return m;
}
} // namespace

TEST(CatalogueChecks, ObjectReport)
{
    LoadedCatalogue loaded(knownCategories());
    std::vector<ObjectInformation> records = {
        objectRecord("wood.oak", "Sejour", 1), objectRecord("", "Sejour", 2), objectRecord("", "Sejour", 20),
        objectRecord("triple", "Sejour", 4),   objectRecord("triple", "Sejour", 5), objectRecord("triple", "Sejour", 6),
        objectRecord("a", "Sejour", 3),        objectRecord("b", "Sejour", 3), objectRecord("c", "objects", 9),
        objectRecord("d", "objects", 9),       objectRecord("e", "", 7), objectRecord("f", "", 7)};
    for (int i = 0; i < 10; ++i)
    {
        records.push_back(objectRecord("m" + std::to_string(i), "Missing", 100 + i));
        records.back().mFurnishingId = "AlsoMissing";
    }
    records.push_back(objectRecord("elm", "Sejour", 50));
    records.back().elmCategoryId = "Gone";
    // Pointers are taken once records is complete, since a later push_back could move the elements
    // and leave the pointers dangling.
    std::vector<ObjectInformation*> objects;
    for (ObjectInformation& record : records)
        objects.push_back(&record);

    bool conflicts = false;
    const std::string report = loaded.catalogue.checkObjects(objects, &conflicts);
    // An empty id prints as an empty line, so the two of them add two line breaks after wood.oak.
    // A repeated id is listed once for each repeat after the first: triple occurs three times and
    // shows twice. Missing is named once although ten records use it. c and d share order 9 in
    // "objects" and are not reported.
    EXPECT_EQ(report, "Format errors:\nwood.oak\n\n\n\n"
                      "Doublons:\n\ntriple\ntriple\n\n"
                      "Category \"Gone\" doesn't exists\n"
                      "Category \"Missing\" doesn't exists\n"
                      "Multiple objects for order \"7\" in category \"\" : \"e, f, \"\n"
                      "Multiple objects for order \"3\" in category \"Sejour\" : \"a, b, \"\n");
    EXPECT_TRUE(conflicts);

    std::string ordersOnly;
    DatabaseManager::OrderConflicts map;
    EXPECT_TRUE(loaded.catalogue.checkObjectOrders(objects, ordersOnly, map));
    ASSERT_EQ(map.count("Sejour"), 1u);
    // Indexes 6 and 7 are a and b, which share order 3.
    EXPECT_EQ(map["Sejour"][3], (std::vector<ObjectInformation*>{objects[6], objects[7]}));
    EXPECT_EQ(map.count("objects"), 0u);

    // The check leaves the flag alone when it finds nothing, so a caller must start it at false to
    // read it afterwards.
    bool untouched = true;
    EXPECT_EQ(loaded.catalogue.checkObjects({objects[6]}, &untouched), "");
    EXPECT_TRUE(untouched) << "never set to false";
    EXPECT_EQ(loaded.catalogue.checkObjects({}), "");
}

TEST(CatalogueChecks, MaterialReport)
{
    LoadedCatalogue loaded(knownCategories());
    std::vector<MaterialInformation> materials = {
        materialRecord("wood.oak", "Bois", 1), materialRecord("", "Bois", 2),   materialRecord("", "Bois", 3),
        materialRecord("x", "Bois", 5),        materialRecord("y", "Bois", 5),   materialRecord("z", "Bois", 5),
        materialRecord("p", "", 8),            materialRecord("q", "", 8),       materialRecord("r", "Lost", 1)};
    materials.back().birchCategoryId = "AlsoLost";
    // Unlike the object report, this one lists neither wood.oak as a format error nor p and q,
    // which share order 8 in the empty category.
    EXPECT_EQ(loaded.catalogue.checkMaterials(materials),
              "Format errors:\n\n\n\n"
              "Doublons:\n\n\n"
              "Category \"AlsoLost\" doesn't exists\n"
              "Category \"Lost\" doesn't exists\n"
              "Multiple materials for order \"5\" in category \"Bois\" : \"x, y, z, \"\n");
    EXPECT_EQ(loaded.catalogue.checkMaterials({}), "");
}
