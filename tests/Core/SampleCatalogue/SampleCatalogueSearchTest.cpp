// Searching the program's own catalogue, as a new user types the words: each
// finds the objects it names, in English and in French, and not the others.

#include "ProgramPackage.h"

#include "CatalogueFixture.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"

#include "PopupRecordingPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// Each row gets a freshly loaded catalogue in its own language, so no search can depend on the one
// before. The two id lists of a row are partial: a result named in neither is accepted, which lets
// the catalogue gain objects without breaking the test.
TEST(CatalogueSearch, FindsTheSampleCataloguesObjectsInBothLanguages)
{
    testsupport::PopupRecordingPlatform platform;
    samplecataloguetest::ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    struct Case
    {
        const char* language;
        const char* text;
        cataloguetest::Ids found;    // among the results
        cataloguetest::Ids notFound; // never among them
    };
    // Translations need not match the same objects: "chair" must find armchair_01 while the
    // "chaise" row doesn't ask for it, and "sink" must find washbasin_01 while "evier" asks only
    // for the kitchen sink.
    const Case cases[] = {
        {"en", "bed", {"bed_double_01", "bed_single_01"}, {"sofa_01", "wardrobe_01"}},
        {"fr", "lit", {"bed_double_01", "bed_single_01"}, {"sofa_01", "wardrobe_01"}},
        {"en", "chair", {"dining_chair_01", "office_chair_01", "garden_chair_01", "armchair_01"}, {"sofa_01", "desk_01"}},
        {"fr", "chaise", {"dining_chair_01", "office_chair_01", "garden_chair_01"}, {"sofa_01", "desk_01"}},
        {"en", "sink", {"kitchen_sink_01", "washbasin_01"}, {"bathtub_01", "cooker_01"}},
        {"fr", "evier", {"kitchen_sink_01"}, {"bathtub_01", "cooker_01"}},
        {"en", "table", {"dining_table_01", "table_01", "desk_01", "garden_table_01"}, {"dining_chair_01"}},
        {"fr", "baignoire", {"bathtub_01"}, {"shower_01"}},
        {"en", "stairs", {"stairs_straight_01", "stairs_quarter_01"}, {"door_01"}},
        {"en", "lamp", {"floor_lamp_01", "ceiling_lamp_01"}, {"table_01"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.language) + ": " + c.text);
        // Declared before the catalogue that is built on it, so it is destroyed after it.
        cataloguetest::FakeNewStatusStore store;
        core::DatabaseManager catalogue(store);
        catalogue.init("/resources.obb/Database", c.language);
        const cataloguetest::Ids found = cataloguetest::ids(catalogue.getObjectsBySearch(c.text, "objects"));
        // The checks are EXPECT, not ASSERT, so one run reports every wrong id of every row.
        for (const std::string& id : c.found)
            EXPECT_NE(std::find(found.begin(), found.end(), id), found.end()) << id;
        for (const std::string& id : c.notFound)
            EXPECT_EQ(std::find(found.begin(), found.end(), id), found.end()) << id;
    }
}
