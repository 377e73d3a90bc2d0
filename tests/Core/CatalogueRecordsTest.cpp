/*
 * Checks the catalogue's records by filling their fields directly and comparing what they derive
 * from them: tags, file names, picture paths, category membership, orders and dimension texts. The
 * thumbnail test first mounts a small package with a resource locator over it, and two tests
 * capture the log to check its messages. FlagReader hangs a computed property on a record's
 * destroyed flag, so that deleting the record shows up as a counted dirty call.
 */
#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/DatabaseManager/TagText.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/DirtySlotProperty.h"

#include "MountedPackage.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using core::CategoryInformation;
using core::MaterialInformation;
using core::ObjectInformation;
using packagetest::fileRecord;
using packagetest::MountedPackage;
using testsupport::LogCapture;

namespace
{
using Words = std::vector<std::string>;

// A locator over the mounted package with no downloadable content.
struct Resources
{
    explicit Resources(const std::vector<packagebuilder::PackageRecord>& records = {})
        : package(records)
    {
    }
    // Members are built in declaration order and destroyed in reverse, so the package is there
    // before the locator and goes away after it.
    MountedPackage package;
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};
};

// A computed property reading a record's destroyed flag, counting how often
// it turns from up to date to dirty.
template <typename Record>
struct FlagReader
{
    explicit FlagReader(Record& record) : record(&record) {}
    // Marks the value as fresh, so that the next onDirty counts as a turn to dirty.
    bool binding()
    {
        upToDate = true;
        return record->destroyed.get();
    }
    void emptySlot() {}
    // Adds 1 for the first call after a binding; a second call in a row finds upToDate false and
    // adds 0.
    void onDirty()
    {
        dirtyCalls += upToDate ? 1 : 0;
        upToDate = false;
    }

    Record* record;
    bool upToDate = false;
    int dirtyCalls = 0;
    utilities::DirtySlotProperty<bool, FlagReader, &FlagReader::binding, &FlagReader::emptySlot,
                                 &FlagReader::onDirty>
        value{this};
};
} // namespace

TEST(CatalogueRecords, TagText)
{
    struct Case
    {
        const char* cell;
        Words words;
        const char* text;
    };
    // Runs of whitespace separate the words, which are sorted with duplicates kept. Sorting goes
    // by character code: in "apple Zebra", 'Z' (90) comes before 'a' (97).
    const std::vector<Case> cases = {
        {"sofa  bed sofa", {"bed", "sofa", "sofa"}, "bed sofa sofa"},
        {"", {}, ""},
        {" \t\n\v\f\r ", {}, ""},
        {"apple Zebra", {"Zebra", "apple"}, "Zebra apple"},
        {"\tb\r\na ", {"a", "b"}, "a b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cell);
        ObjectInformation object;
        object.setTags(c.cell);
        EXPECT_EQ(object.mTags, c.words);
        EXPECT_EQ(object.tags(), c.text);
        MaterialInformation material;
        material.setTags(c.cell);
        EXPECT_EQ(material.mTags, c.words);
        EXPECT_EQ(material.tags(), c.text);
    }
    ObjectInformation object;
    object.setTags("sofa bed");
    EXPECT_TRUE(object.hasTag("sofa"));
    EXPECT_FALSE(object.hasTag("Sofa"));
    EXPECT_FALSE(object.hasTag("so"));
    // Empty words are kept when joining: three words take two spaces, giving " a ".
    EXPECT_EQ(core::joinTagText({"", "a", ""}), " a ");
}

TEST(CatalogueRecords, NamesAndPaths)
{
    CategoryInformation kitchen;
    kitchen.id = "Kitchen";
    kitchen.alderOrder = 4;
    EXPECT_EQ(kitchen.thumbnail(), "browser_kitchenButton.svg");
    EXPECT_EQ(kitchen.order(), 4);

    ObjectInformation sofa;
    sofa.id = "sofa_01";
    sofa.iconText = "sofa.svg";
    EXPECT_EQ(sofa.modelPath(), "Database/Models/sofa_01.mod");
    EXPECT_EQ(sofa.icon(), "");

    MaterialInformation oak;
    oak.id = "oak";
    EXPECT_EQ(oak.materialFileName(), "oak.mat");
}

TEST(CatalogueRecords, ThumbnailPaths)
{
    // The chair's picture has the suffix _preview twice and the sofa's has it once, so both file
    // names are covered. The root ends in a slash and the rest starts with one, hence the double
    // slash in the expected paths.
    Resources resources({fileRecord("Database/Icon@2x/chair_preview_preview@2x.webp", "w"),
                         fileRecord("Database/Icon@2x/sofa_preview@2x.webp", "w")});
    const std::string root = "/resources.obb/";

    ObjectInformation chair;
    chair.id = "chair";
    EXPECT_EQ(chair.iconPath(), root + "/Database/Icon@2x/chair_preview_preview@2x.webp");
    ObjectInformation sofa;
    sofa.id = "sofa";
    EXPECT_EQ(sofa.iconPath(), root + "/Database/Icon@2x/sofa_preview@2x.webp");
    ObjectInformation lamp; // neither picture exists
    lamp.id = "lamp";
    // The path with the single suffix is returned even though no such file exists, so a result
    // does not prove that there is a picture.
    EXPECT_EQ(lamp.iconPath(), root + "/Database/Icon@2x/lamp_preview@2x.webp");

    MaterialInformation variant;
    variant.id = "oak_ovcol12";
    // With true the id is cut at "_ovcol", so oak_ovcol12 shares the picture of oak; with false
    // the full id is used.
    EXPECT_EQ(variant.thumbnailPath(true), root + "/Database/TexturesThumbnails/oak.webp");
    EXPECT_EQ(variant.thumbnailPath(false), root + "/Database/TexturesThumbnails/oak_ovcol12.webp");
    MaterialInformation imported;
    imported.id = "brick";
    imported.imported = true;
    imported.picturePath = "/home/tester/textures/brick.png";
    EXPECT_EQ(imported.thumbnailPath(true), imported.picturePath);
    EXPECT_EQ(imported.thumbnailPath(false), imported.picturePath);
}

TEST(CatalogueRecords, EditionCategories)
{
    std::string ObjectInformation::*const editions[] = {
        &ObjectInformation::alderCategoryId,   &ObjectInformation::dogwoodCategoryId,
        &ObjectInformation::birchCategoryId,   &ObjectInformation::nookwellCategoryId,
        &ObjectInformation::cedarCategoryId,   &ObjectInformation::elmCategoryId};
    // One field is set per round and the others stay empty, so each edition's category must count
    // by itself.
    for (std::string ObjectInformation::*edition : editions)
    {
        ObjectInformation object;
        object.*edition = "Sejour";
        EXPECT_TRUE(object.isInCategory("Sejour"));
        EXPECT_FALSE(object.isInCategory("Cuisine"));
    }
    ObjectInformation furnishingOnly;
    furnishingOnly.mFurnishingId = "Canapes";
    furnishingOnly.mFurnishingOrder = 3;
    EXPECT_FALSE(furnishingOnly.isInCategory("Canapes"));
    EXPECT_EQ(furnishingOnly.furnishingId(), "Canapes");
    EXPECT_EQ(furnishingOnly.furnishingOrder(), 3);
}

TEST(CatalogueRecords, OrdersAreLogged)
{
    LogCapture capture;
    ObjectInformation object;
    object.id = "sofa_01";
    object.alderCategoryId = "Sejour";
    object.alderOrder = 2;
    object.setOrder(5);
    MaterialInformation material;
    material.id = "oak";
    material.alderOrder = 1;
    material.setOrder(7);
    EXPECT_EQ(object.order(), 5);
    EXPECT_EQ(material.order(), 7);
    EXPECT_EQ(LogCapture::texts(),
              (Words{"setOrder sofa_01 from category Sejour 2->5", "setOrder oak 1->7"}));
}

template <typename Record>
void checkDestroyedFlag()
{
    auto record = std::make_unique<Record>();
    record->id = "r";
    FlagReader<Record> reader(*record);
    // The first read runs binding, which links the reader to the flag. Without it upToDate would
    // stay false and dirtyCalls could not reach 1.
    EXPECT_FALSE(reader.value.get());

    Record copy(*record);
    EXPECT_EQ(copy.id, "r");
    // A copy takes the data but not the readers, which depend on the original and have not read
    // the copy.
    EXPECT_TRUE(copy.destroyed.dependents().empty());
    FlagReader<Record> copyReader(copy);
    EXPECT_FALSE(copyReader.value.get());

    record.reset();
    // After the reset reader.record dangles, so the counter may still be checked but reader.value
    // must not be computed again.
    EXPECT_EQ(reader.dirtyCalls, 1);
    EXPECT_EQ(copyReader.dirtyCalls, 0);
    EXPECT_FALSE(copy.destroyed.get());
}

TEST(CatalogueRecords, DeletingARecordMakesItsReadersDirty)
{
    checkDestroyedFlag<CategoryInformation>();
    checkDestroyedFlag<ObjectInformation>();
}

TEST(CatalogueRecords, LocatedDimensions)
{
    LogCapture capture;
    ObjectInformation object;
    object.id = "sofa_01";
    EXPECT_EQ(object.locatedDimensions(), "");
    // The second call shows that the missing function is logged once and not per call.
    EXPECT_EQ(object.locatedDimensions(), "");
    ASSERT_EQ(LogCapture::lines().size(), 1u);
    EXPECT_EQ(LogCapture::lines()[0].level, eLogLevelError);

    ObjectInformation::setLocatedDimensionsFunction(
        [](const ObjectInformation& o) { return o.id + ": 1.00 m x 2.00 m"; });
    EXPECT_EQ(object.locatedDimensions(), "sofa_01: 1.00 m x 2.00 m");
    // The function is shared by all objects through a static setter; left in place it would change
    // what later tests see.
    ObjectInformation::setLocatedDimensionsFunction(nullptr);
}
