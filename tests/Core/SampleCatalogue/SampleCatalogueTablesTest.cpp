// The tables of the program's own resources, read from the package as built:
// the catalogue, the trophies, the interface texts and the joined materials.

#include "ProgramPackage.h"

#include "CatalogueFixture.h"
#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/DatabaseManager/TagInformation.h"
#include "Core/Entities/JoinedMaterialTable.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Trophies/Trophies.h"

#include "PopupRecordingPlatform.h"
#include "SilentNetworkClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using cataloguetest::FakeNewStatusStore;
using cataloguetest::FakeUserLists;
using cataloguetest::Ids;
using core::DatabaseManager;
using samplecataloguetest::ProgramPackage;

namespace
{
// The catalogue of the mounted package, loaded at a first start in the language.
struct PackageCatalogue
{
    // The members are initialised before this body runs, so the catalogue already has its store
    // and lists when init reads the tables.
    explicit PackageCatalogue(const std::string& language) { catalogue.init("/resources.obb/Database", language); }

    FakeNewStatusStore store;
    FakeUserLists lists;
    // Must stay the last member: its initialiser uses store and lists, and members are built in
    // order of declaration and destroyed in reverse.
    DatabaseManager catalogue{store, &lists};
};

// Number of rows below the header, to compare with what the catalogue loaded. A table with no rows
// gives 0; without that case the unsigned 0 - 1 would wrap to a huge count.
size_t dataRows(const ProgramPackage& package, const std::string& path)
{
    const size_t rows = package.table(path).size();
    return rows > 0 ? rows - 1 : 0;
}

bool contains(const Ids& ids, const std::string& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

// Compares the loaded catalogue with the raw CSV tables, so a row lost in loading shows as a count
// that is too small. In the row length check an empty table runs no pass of the inner loop, so its
// missing header is never indexed.
TEST(SampleCatalogue, LoadsWithoutComplaint)
{
    testsupport::PopupRecordingPlatform platform;
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    // Starts before the catalogue is built, because the lines of interest are those logged while
    // it loads. Lines below error level are accepted.
    testsupport::LogCapture capture;
    PackageCatalogue loaded("en");
    const DatabaseManager& catalogue = loaded.catalogue;
    EXPECT_TRUE(platform.popups.empty());
    for (const testsupport::LogCapture::Line& line : testsupport::LogCapture::lines())
        EXPECT_LT(line.level, eLogLevelError) << line.text;

    EXPECT_EQ(catalogue.categories().size(), dataRows(package, "Database/categories.csv"));
    EXPECT_EQ(catalogue.materials().size(), dataRows(package, "Database/materials.csv"));
    EXPECT_EQ(catalogue.objects().size(), dataRows(package, "Database/objects.csv"));
    EXPECT_EQ(catalogue.tags().size(), dataRows(package, "Database/tags.csv"));
    // Every row as long as its header.
    for (const char* table : {"Database/categories.csv", "Database/materials.csv", "Database/objects.csv",
                              "Database/tags.csv", "Database/trophies.csv", "localization.csv"})
        for (const utilities::CSVRow& row : package.table(table))
            EXPECT_EQ(row.size(), package.table(table)[0].size()) << table << ": " << row[0];

    EXPECT_EQ(catalogue.checkMaterials(catalogue.materials()), "");
    // Starts false, so the last expectation fails only if checkObjects sets it.
    bool conflicts = false;
    EXPECT_EQ(catalogue.checkObjects(catalogue.getAllObjects(), &conflicts), "");
    EXPECT_FALSE(conflicts);
}

TEST(SampleCatalogue, ShowsEachSpecialBehaviour)
{
    testsupport::PopupRecordingPlatform platform;
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    // Held by pointer so that it can be destroyed halfway through the test, before the English
    // catalogue is built.
    auto french = std::make_unique<PackageCatalogue>("fr");
    DatabaseManager& catalogue = french->catalogue;
    // A lower bound, not an exact count: adding objects keeps the test valid.
    ASSERT_GE(catalogue.objects().size(), 45u);

    struct ObjectCase
    {
        const char* id;
        bool joinery;
        bool isNew; // at the first start only the object flagged forceNew
        const char* category;
        const char* furnishing;
    };
    // An empty last column means the object must have no furnishing category. plant_01 has the
    // same id in both columns, which makes it count twice for that category in countsByDefinition.
    const ObjectCase objects[] = {
        {"door_01", true, false, "Portes", ""},          {"window_01", true, false, "Fenetres", ""},
        {"roof_01", false, false, "Toits", ""},          {"sofa_01", false, true, "Sejour", "Canapes"},
        {"armchair_01", false, false, "Sejour", ""},     {"table_01", false, false, "Sejour", ""},
        {"bookcase_01", false, false, "Sejour", ""},     {"plant_01", false, false, "Vegetations", "Vegetations"},
    };
    for (const ObjectCase& c : objects)
    {
        SCOPED_TRACE(c.id);
        const core::ObjectInformation* object = catalogue.getObjectById(c.id);
        // ASSERT, because the pointer is dereferenced just below.
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->isJoinery(), c.joinery);
        EXPECT_EQ(catalogue.isObjectNew(c.id), c.isNew);
        EXPECT_EQ(object->categoryId(), c.category);
        EXPECT_EQ(object->furnishingId(), c.furnishing);
        EXPECT_FALSE(object->name().empty());
    }
    // The VR scene leaves out an object without its record: every object a
    // user can place has one.
    for (const auto& object : catalogue.objects())
    {
        EXPECT_TRUE(object->hasVRMapping) << object->id;
        EXPECT_FALSE(object->VRMapping.empty()) << object->id;
    }
    // Checks both directions: these two categories must be new and every other one must not be.
    for (const auto& category : catalogue.categories())
        EXPECT_EQ(catalogue.isCategoryNew(category->id), category->id == "Toits" || category->id == "Fenetres")
            << category->id;
    // A set of bool holds at most two values, so a size of 2 proves that both kinds of material
    // occur, however many there are of each.
    std::set<bool> materialMappings;
    for (const core::MaterialInformation& material : catalogue.materials())
        materialMappings.insert(material.hasVRMapping);
    EXPECT_EQ(materialMappings.size(), 2u) << "materials with and without a VR mapping";

    // "canape" finds the sofa by its French name; "seat" by its tag.
    EXPECT_TRUE(contains(cataloguetest::ids(catalogue.getObjectsBySearch("canape", "objects")), "sofa_01"));
    // The reference `catalogue` points into this object and dangles from here on; the rest of the
    // test must go through `english`.
    french.reset(); // one catalogue at a time
    PackageCatalogue english("en");
    EXPECT_EQ(english.catalogue.getObjectById("sofa_01")->name(), "Sofa");
    EXPECT_TRUE(contains(cataloguetest::ids(english.catalogue.getObjectsBySearch("seat", "objects")), "sofa_01"));

    // The user's own material categories are listed while empty.
    std::map<std::string, uint32_t> listed;
    for (const core::CategoryInformation* category : english.catalogue.getSubCategories("materials"))
        listed[category->id] = category->childCount;
    // Presence has to be asserted before the values are read: operator[] adds a missing key with
    // the value 0, so the two zero checks below would pass even for categories that were not
    // listed.
    ASSERT_EQ(listed.count("FavoritesMaterials"), 1u);
    ASSERT_EQ(listed.count("ImportedMaterials"), 1u);
    EXPECT_EQ(listed["FavoritesMaterials"], 0u);
    EXPECT_EQ(listed["ImportedMaterials"], 0u);
}

namespace
{
// The category counts by their definition, walked without shortcuts: in
// table order, the categories naming each one as parent (other than itself),
// then the objects (by category and by furnishing category) and materials
// filed under it or under a sub-category the browser lists at that point
// (one counted earlier and not empty, or one of the user's material lists;
// never a hidden one).
std::vector<uint32_t> countsByDefinition(const DatabaseManager& catalogue)
{
    // Being hidden only keeps a category's contents out of its parent's count. The hidden category
    // itself still adds one to the parent as a child.
    static const std::set<std::string> hidden = {"Debug", "Invalid", "DebugElm", "DebugMaterials",
                                                 "InvalidMaterials", "RecentMaterials", "RecentObjectsRooms",
                                                 "RecentObjectsFurnishings", "RecentJoineries",
                                                 "FavoritesObjectsRooms", "FavoritesObjectsFurnishings"};
    static const std::set<std::string> alwaysShown = {"FavoritesMaterials", "ImportedMaterials"};
    const auto& categories = catalogue.categories();
    // Filled in table order, and read back for earlier categories while later ones are computed,
    // so the order of the rows affects the result.
    std::vector<uint32_t> counts(categories.size(), 0);
    for (size_t c = 0; c < categories.size(); ++c)
    {
        const std::string& id = categories[c]->id;
        // Holds the category and its direct children only. What is filed under a grandchild
        // doesn't reach this count.
        std::set<std::string> filed = {id};
        uint32_t count = 0;
        for (size_t k = 0; k < categories.size(); ++k)
        {
            const core::CategoryInformation& other = *categories[k];
            if (other.parentId != id)
                continue;
            // A category that is its own parent passes the test above but must not count as its
            // own child.
            if (other.id != id)
                ++count;
            // Take a child with 10 materials and no children of its own. Placed before its parent
            // in the table, it has a count of 10, so the parent gets 1 for the child and 10 for
            // the materials. Placed after the parent, it isn't counted yet and the parent gets
            // only the 1, unless the child is one of the always shown lists.
            const bool shown = (k < c && counts[k] != 0) || alwaysShown.count(other.id) > 0;
            if (shown && hidden.count(other.id) == 0)
                filed.insert(other.id);
        }
        // An object adds 0, 1 or 2: it counts once for each of its two category ids found in the
        // set, even when both ids are the same. An empty furnishing id adds nothing unless a
        // category has an empty id.
        for (const auto& object : catalogue.objects())
            count += uint32_t(filed.count(object->categoryId()) + filed.count(object->furnishingId()));
        // Materials have a single category id here, so each adds at most 1.
        for (const core::MaterialInformation& material : catalogue.materials())
            count += uint32_t(filed.count(material.categoryId()));
        counts[c] = count;
    }
    return counts;
}
} // namespace

// The counts of the program's catalogue and its material look-ups: every
// material by its id and by an overlay variant of it, and ids it lacks.
TEST(SampleCatalogue, CountsAndMaterialLookUps)
{
    testsupport::PopupRecordingPlatform platform;
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    PackageCatalogue loaded("en");
    const DatabaseManager& catalogue = loaded.catalogue;
    std::vector<uint32_t> counts;
    for (const auto& category : catalogue.categories())
        counts.push_back(category->childCount);
    // Compares position by position, as both vectors follow the order of the category table.
    EXPECT_EQ(counts, countsByDefinition(catalogue));
    // Guards against an empty agreement: if every count were 0 on both sides, the comparison above
    // would still pass. It also fails when there are no categories at all, since 0 equals 0.
    EXPECT_NE(std::count(counts.begin(), counts.end(), 0u), std::ptrdiff_t(counts.size()));

    ASSERT_FALSE(catalogue.materials().empty());
    for (const core::MaterialInformation& material : catalogue.materials())
    {
        // The first row with this id. If an id occurs twice, the look-up must return the earlier
        // row, so the fields are compared with that one and not with `material`. It can't stay
        // null, because `material` itself is among the candidates.
        const core::MaterialInformation* first = nullptr;
        for (const core::MaterialInformation& candidate : catalogue.materials())
            if (!first && candidate.id == material.id)
                first = &candidate;
        // The second form adds an overlay suffix. The result must still carry the plain id,
        // without the suffix.
        for (const std::string& asked : {material.id, material.id + "_ovcol102030colpic01contpic02"})
        {
            const core::MaterialInformation found = catalogue.getMaterialById(asked);
            EXPECT_EQ(found.id, material.id) << asked;
            EXPECT_EQ(found.alderOrder, first->alderOrder) << asked;
            EXPECT_EQ(found.categoryId(), first->categoryId()) << asked;
            EXPECT_FALSE(found.imported) << asked;
        }
    }
    // Set only after the known ids have been looked up. The ids below must then give a material
    // with an empty id, including an overlay suffix that has no material id in front of it.
    loaded.lists.importedFolder = "/nonexistent";
    for (const char* missing : {"", "missing", "_ovcol102030"})
        EXPECT_EQ(catalogue.getMaterialById(missing).id, "") << missing;
}

TEST(SampleCatalogue, TrophiesAndTexts)
{
    // Declared before the platform that is given its path, so the folder object outlives it.
    testsupport::TemporaryFolder backup;
    testsupport::PopupRecordingPlatform platform(backup.path());
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);

    // Every id the program reports, "chef_dœuvre" in UTF-8.
    const std::set<std::string> reported = {
        "importateur", "apprenti_createur", "chef_d\xC5\x93uvre", "createur_dans_lame", "createur_intermediaire",
        "expert_en_creation", "grands_designers", "amateur_dobjets", "cest_un_appartement_luxueux",
        "collectionneur", "maitre_decorateur", "premiere_pierre_a_ledifice", "super_decorateur_dinterieur",
        "cest_du_propre", "colisee", "famille_nombreuse", "galerie_des_glaces", "il_va_nous_falloir_des_chatieres",
        "je_hais_les_lundis", "la_vegetation", "le_meme_style_industriel", "musicien", "pythagore",
        "sportif_du_dimanche", "top_chef", "scandinavian", "artiste_experimente", "artiste_operationnelle",
        "decorateur_doue", "designer_debutant", "designer_implique", "doigt_en_or", "cartographe",
        "courte_visite", "explorateur", "grand_paysagiste", "proprietaire_dun_petit_terrain", "touriste",
        "quatre_saisons", "laventure_commence", "bourreau_du_travail", "innovateur", "perfectionniste",
        "enfin_chez_soi", "grand_aventurier", "pluie_de_medailles", "je_suis_une_legende"};
    // A set drops duplicates silently, so this catches an id written twice or left out of the list
    // above.
    ASSERT_EQ(reported.size(), 47u);

    core::Trophies trophies([] { return true; }, std::make_unique<testsupport::SilentNetworkClient>());
    ASSERT_TRUE(trophies.load("fr"));
    std::set<std::string> loaded;
    for (const core::TrophyInformation* trophy : trophies.sortedTrophies())
    {
        loaded.insert(trophy->id);
        // Both names must be filled, and below both descriptions, although the trophies were
        // loaded for French only.
        EXPECT_FALSE(trophy->names[0].empty() || trophy->names[1].empty()) << trophy->id;
        EXPECT_FALSE(trophy->descriptions[0].empty() || trophy->descriptions[1].empty()) << trophy->id;
        EXPECT_GT(trophy->threshold, 0) << trophy->id;
    }
    // Equality works both ways: it fails for a reported id without a trophy and for a trophy that
    // is never reported.
    EXPECT_EQ(loaded, reported);
    const utilities::CSVTable table = package.table("Database/trophies.csv");
    // Counts raw rows, which the set of loaded ids can't do: a repeated trophy would vanish in the
    // set but make the table longer.
    EXPECT_EQ(table.size(), 48u); // the header and 47 trophies
    for (const utilities::CSVRow& row : table)
        EXPECT_EQ(row.size(), 38u) << row[0];
    EXPECT_TRUE(platform.popups.empty());

    // The two UTF-8 bytes of a no-break space. The texts are compared byte for byte, so an
    // ordinary space before the exclamation mark would fail.
    const std::string nbsp = "\xC2\xA0";
    struct TextCase
    {
        const char* language;
        std::string error;
        std::string loading;
    };
    const TextCase texts[] = {
        {"en", "Error", "The project can't be loaded" + nbsp + "!"},
        {"fr", "Erreur", "Le projet ne peut pas \xC3\xAAtre ouvert" + nbsp + "!"},
    };
    // Each language gets a new Localizer, so no text can be left over from the previous one.
    for (const TextCase& c : texts)
    {
        SCOPED_TRACE(c.language);
        core::Localizer localizer;
        localizer.load("/resources.obb", c.language);
        EXPECT_EQ(localizer.translate("TEXT_ERROR"), c.error);
        EXPECT_EQ(localizer.translate("LOADING_PROJECT_ERROR"), c.loading);
        EXPECT_NE(localizer.getLicenses().find("Qt"), std::string::npos);
    }
    // The key column and the 16 catalogue languages.
    const utilities::CSVRow header = package.table("localization.csv")[0];
    // ASSERT, because the loop reads header[i + 1]: with 16 languages the last index is 16, the
    // final cell of 17. The columns must also follow the order of kLanguages.
    ASSERT_EQ(header.size(), 17u);
    for (size_t i = 0; i < core::kLanguages.size(); ++i)
        EXPECT_EQ(header[i + 1], core::kLanguages[i]);
}

TEST(JoinedMaterials, ProgramPackageHoldsTheTable)
{
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    // Starts before the table is constructed, so anything logged while it is read is captured.
    testsupport::LogCapture capture;
    // Read as the object entities read it: through the resource locator.
    const core::JoinedMaterialTable table;
    EXPECT_EQ(table.size(), 7u);
    EXPECT_EQ(table.find("Guichet_FDJ").size(), 3u);
    // Stricter than the catalogue's own loading test: no line of any level is allowed here, not
    // just no errors.
    EXPECT_TRUE(testsupport::LogCapture::lines().empty());
}
