#pragma once

#include "Core/DatabaseManager/CatalogueUserLists.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/NewStatusStore.h"
#include "Platform/CSV.h"
#include "Platform/ResourceLocator.h"

#include "MountedPackage.h"
#include "PlatformTestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cataloguetest
{
using utilities::CSVRow;
using utilities::CSVTable;

// The user settings' two maps, in memory.
class FakeNewStatusStore : public core::NewStatusStore
{
public:
    NewStatusMap getObjectsNewStatus() const override { return objects; }
    NewStatusMap getCategoriesNewStatus() const override { return categories; }
    const bool* getObjectNewStatus(const std::string& id) const override { return find(objects, id); }
    const bool* getCategoryNewStatus(const std::string& id) const override
    {
        return find(categories, id);
    }
    void setObjectsNewStatus(const NewStatusMap& map) override { objects = map; }
    void setCategoriesNewStatus(const NewStatusMap& map) override { categories = map; }
    // An empty map counts as no marks, so storing an empty map reads the same as never storing
    // one.
    bool hasObjectsNewStatus() const override { return !objects.empty(); }
    void setFirstLaunch(bool value) override { firstLaunch = value; }

    NewStatusMap objects;
    NewStatusMap categories;
    // An int, so that -1 stays distinct from the 0 or 1 that a bool becomes in setFirstLaunch.
    int firstLaunch = -1; // never set

private:
    // Null means that no mark is kept for the id, which differs from a mark of false. The pointer
    // reaches into the map itself, so it must not be kept across a setter call that replaces the
    // entries.
    static const bool* find(const NewStatusMap& map, const std::string& id)
    {
        const auto found = map.find(id);
        return found == map.end() ? nullptr : &found->second;
    }
};

// Hands out whatever a test puts in its public fields, which start empty. favorites holds pointers
// it doesn't own, so the records must live as long as the list is used.
class FakeUserLists : public core::CatalogueUserLists
{
public:
    std::vector<std::string> recentObjects() const override { return recent; }
    std::vector<std::string> recentJoineries() const override { return joineries; }
    std::vector<core::ObjectInformation*> favoriteObjects() const override { return favorites; }
    std::string importedTexturesFolder() const override { return importedFolder; }

    std::vector<std::string> recent;
    std::vector<std::string> joineries;
    std::vector<core::ObjectInformation*> favorites;
    std::string importedFolder;
};

// A platform object that records the error popups instead of showing them.
class PopupPlatform : public testsupport::TestPlatform
{
public:
    void errorPopup(const char*, int32_t, const std::string& title, const std::string& message) override
    {
        // Title and message are joined so that a test can compare the whole list at once, as in
        // "BDD Error|Can't find column ...". The other two arguments are dropped.
        popups.push_back(title + "|" + message);
    }
    std::vector<std::string> popups;
};

// The static row is built on first use and lives until the program ends, so the returned reference
// stays valid. row() places cells by these names and the loader finds columns by them, so a
// renamed column has to change in both places.
inline const CSVRow& categoryHeader()
{
    static const CSVRow header = {"id", "parentId", "alderOrder", "birchOrder", "elmOrder", "en", "fr",
                                  "de", "it", "ja", "pt", "ru", "es", "ko", "nl", "zh-Hans", "sv",
                                  "nb", "fi", "tr", "zh-Hant"};
    return header;
}

inline const CSVRow& materialHeader()
{
    static const CSVRow header = {"bddOrder", "id", "categoryId", "alderOrder", "birchCategoryId",
                                  "birchOrder", "tag_id", "hasVRMapping", "VRMapping"};
    return header;
}

inline const CSVRow& objectHeader()
{
    static const CSVRow header = {
        "bddOrder", "id", "constraintType", "alderCategoryId", "dogwoodCategoryId", "birchCategoryId",
        "nookwellCategoryId", "cedarCategoryId", "elmCategoryId", "furnishingId", "alderOrder",
        "dogwoodOrder", "birchOrder", "nookwellOrder", "cedarOrder", "elmOrder", "furnishingOrder",
        "tag_id", "icon", "forceNew", "hasVRMapping", "VRMapping", "en", "fr", "de", "it", "ja", "pt",
        "ru", "es", "ko", "nl", "zh-Hans", "sv", "nb", "fi", "tr", "zh-Hant"};
    return header;
}

inline const CSVRow& tagHeader()
{
    static const CSVRow header = {"number", "key", "en", "fr", "de", "it", "ja", "pt", "ru",
                                  "es", "ko", "nl", "zh-Hans", "sv", "nb", "fi", "tr", "zh-Hant"};
    return header;
}

// A row of the header's length with the named cells filled.
inline CSVRow row(const CSVRow& header, const std::map<std::string, std::string>& cells)
{
    // Cells start empty. A key that isn't in the header is dropped without notice, so a misspelt
    // column name just leaves its cell blank.
    CSVRow result(header.size());
    for (size_t i = 0; i < header.size(); ++i)
    {
        const auto found = cells.find(header[i]);
        if (found != cells.end())
            result[i] = found->second;
    }
    return result;
}

inline CSVRow category(const std::string& id, const std::string& parent, int order,
                       const std::string& en = "", const std::string& fr = "")
{
    // birchOrder, elmOrder and the languages other than en and fr stay empty.
    return row(categoryHeader(),
               {{"id", id}, {"parentId", parent}, {"alderOrder", std::to_string(order)}, {"en", en}, {"fr", fr}});
}

inline CSVRow object(const std::string& id, const std::string& category, int order,
                     const std::map<std::string, std::string>& more = {})
{
    // The extra cells go in first and emplace doesn't replace an existing key, so they win over
    // the arguments: with {"alderOrder", "9"} in more, the order argument is ignored.
    std::map<std::string, std::string> cells = more;
    cells.emplace("id", id);
    cells.emplace("alderCategoryId", category);
    cells.emplace("alderOrder", std::to_string(order));
    return row(objectHeader(), cells);
}

inline CSVRow material(const std::string& id, const std::string& category, int order)
{
    return row(materialHeader(), {{"id", id}, {"categoryId", category}, {"alderOrder", std::to_string(order)}});
}

using Ids = std::vector<std::string>;

// The ids of records, in list order.
template <typename Record>
Ids ids(const std::vector<Record*>& records)
{
    // Each pointer is dereferenced, so the list must hold no null.
    Ids result;
    for (const Record* record : records)
        result.push_back(record->id);
    return result;
}

// The four tables of a catalogue, as text.
struct Tables
{
    std::string categories;
    std::string materials;
    std::string objects;
    std::string tags;
};

// When tags is left out, that table holds its header row and no tags.
inline Tables tables(const CSVTable& categories, const CSVTable& materials, const CSVTable& objects,
                     const CSVTable& tags = {tagHeader()})
{
    return {utilities::formatCSV(categories), utilities::formatCSV(materials),
            utilities::formatCSV(objects), utilities::formatCSV(tags)};
}

// The small hand-made catalogue: two materials, a door and a sofa.
inline Tables sampleTables()
{
    // The sofa is filed twice, under Sejour by alderCategoryId and under Canapes by furnishingId,
    // while the door has just Portes. FavoritesMaterials and ImportedMaterials hold no material.
    // Tests check counts, names and tag order against these rows, so an edit here changes their
    // expected values.
    Tables t;
    t.categories =
        "id;parentId;alderOrder;birchOrder;elmOrder;en;fr;de;it;ja;pt;ru;es;ko;nl;zh-Hans;sv;nb;fi;tr;zh-Hant\n"
        "objects;;1;1;1;Objects;Objets;;;;;;;;;;;;;;\n"
        "materials;;2;2;2;Materials;Matériaux;;;;;;;;;;;;;;\n"
        "furnishings;;3;3;3;Furnishings;Ameublement;;;;;;;;;;;;;;\n"
        "joineries;objects;1;1;1;Doors and windows;Menuiseries;;;;;;;;;;;;;;\n"
        "Portes;joineries;1;1;1;Doors;Portes;;;;;;;;;;;;;;\n"
        "Sejour;objects;2;2;2;Living room;Séjour;;;;;;;;;;;;;;\n"
        "Canapes;furnishings;1;1;1;Sofas;Canapés;;;;;;;;;;;;;;\n"
        "Bois;materials;1;1;1;Wood;Bois;;;;;;;;;;;;;;\n"
        "FavoritesMaterials;materials;9;9;9;Favourites;Favoris;;;;;;;;;;;;;;\n"
        "ImportedMaterials;materials;10;10;10;My textures;Mes textures;;;;;;;;;;;;;;\n";
    // One tag_id cell can hold several tag keys separated by spaces, as "wood floor" does.
    t.materials = "bddOrder;id;categoryId;alderOrder;birchCategoryId;birchOrder;tag_id;hasVRMapping;VRMapping\n"
                  "1;oak;Bois;1;Bois;1;wood floor;1;oak_vr\n"
                  "2;parquet_022;Bois;2;Bois;2;wood;0;\n";
    t.objects =
        "bddOrder;id;constraintType;alderCategoryId;dogwoodCategoryId;birchCategoryId;nookwellCategoryId;"
        "cedarCategoryId;elmCategoryId;furnishingId;alderOrder;dogwoodOrder;birchOrder;nookwellOrder;"
        "cedarOrder;elmOrder;furnishingOrder;tag_id;icon;forceNew;hasVRMapping;VRMapping;en;fr;de;it;ja;"
        "pt;ru;es;ko;nl;zh-Hans;sv;nb;fi;tr;zh-Hant\n"
        "1;door_01;7;Portes;;;;;;;1;0;0;0;0;0;0;door;;0;1;door_vr;Front door;Porte d'entrée;;;;;;;;;;;;;;\n"
        "2;sofa_01;0;Sejour;;;;;;Canapes;1;0;0;0;0;0;1;sofa seat;;1;0;;Sofa;Canapé;;;;;;;;;;;;;;\n";
    t.tags = "number;key;en;fr;de;it;ja;pt;ru;es;ko;nl;zh-Hans;sv;nb;fi;tr;zh-Hant\n"
             "1;sofa;Sofa;Canapé;;;;;;;;;;;;;;\n"
             "2;wood;Wood;Bois;;;;;;;;;;;;;;\n"
             "3;seat;Seat;Assise;;;;;;;;;;;;;;\n"
             "4;door;Door;Porte;;;;;;;;;;;;;;\n"
             "5;floor;Floor;Sol;;;;;;;;;;;;;;\n";
    return t;
}

inline std::vector<packagebuilder::PackageRecord> records(const Tables& t, const std::string& folder = "Database")
{
    // The order matters to callers that drop a table by position: index 2 is objects.csv.
    return {packagetest::fileRecord(folder + "/categories.csv", t.categories),
            packagetest::fileRecord(folder + "/materials.csv", t.materials),
            packagetest::fileRecord(folder + "/objects.csv", t.objects),
            packagetest::fileRecord(folder + "/tags.csv", t.tags)};
}

// A catalogue loaded from tables packed and mounted for the test, with a
// platform object that records popups and a locator over the package.
struct LoadedCatalogue
{
    // sharedStore, when given, keeps the marks across catalogues.
    explicit LoadedCatalogue(const std::vector<packagebuilder::PackageRecord>& files,
                             const std::string& language = "fr",
                             const std::string& folder = "/resources.obb/Database",
                             FakeNewStatusStore* sharedStore = nullptr)
        : package(files), store(sharedStore ? *sharedStore : ownStore)
    {
        // Loading waits for the constructor body, when the package is mounted and the other
        // members exist. An empty categories table ends the process at this call.
        catalogue.init(folder, language);
    }
    // The tables are packed under "Database", the records() default, which is why the folder path
    // here is fixed.
    explicit LoadedCatalogue(const Tables& t, const std::string& language = "fr",
                             FakeNewStatusStore* sharedStore = nullptr)
        : LoadedCatalogue(records(t), language, "/resources.obb/Database", sharedStore)
    {
    }

    // Members are built in the order they are declared, whatever the initializer list says, and
    // destroyed in reverse. The platform object comes first so that it is there to record popups
    // during loading.
    PopupPlatform platform;
    packagetest::MountedPackage package;
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};
    FakeNewStatusStore ownStore;
    // Refers to ownStore or to the caller's store, which must then outlive this object. Read marks
    // through this member, as ownStore stays unused when a store is shared.
    FakeNewStatusStore& store;
    FakeUserLists lists;
    // Declared last because it is given store and lists: both exist before it is built and are
    // still there when it is destroyed.
    core::DatabaseManager catalogue{store, &lists};
};
} // namespace cataloguetest
