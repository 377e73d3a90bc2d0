#pragma once

#include "Architecture/Catalogue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace core
{
class CatalogueUserLists;
class CategoryInformation;
class FolderListingCache;
class NewStatusStore;
class ObjectInformation;
struct MaterialInformation;
struct TagInformation;

// The process-wide catalogue: the categories, materials, objects and tags read
// from the four tables of the catalogue folder, and every question the program
// asks about them. One instance is created, initialised once and destroyed as
// a whole; reloading means a new instance. It is the model's catalogue too:
// an object type is a catalogue object id. Main thread only.
class DatabaseManager : public arch::Catalogue
{
public:
    using Row = std::vector<std::string>;

    // store keeps the user's new-item marks; lists (may be null) gives the
    // user's recent and favourite lists and imported-textures folder.
    explicit DatabaseManager(NewStatusStore& store, CatalogueUserLists* lists = nullptr);
    ~DatabaseManager() override;
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;

    // The living catalogue, or null.
    static DatabaseManager* instance();

    // Loads materials, objects, categories and tags from folder for the
    // language (a code of kLanguages; any other gives "en"), then brings the
    // new-item marks up to date.
    void init(const std::string& folder, const std::string& language);
    void loadMaterials(const std::string& folder);
    void loadObjects(const std::string& folder);
    void loadCategories(const std::string& folder);
    void loadTags(const std::string& folder);

    // The position of the first header cell equal to name; -1, after a
    // "BDD Error" popup, when there is none.
    int32_t columnIndex(const Row& header, const std::string& name);
    // Objects (by either category) and materials of the category and of the
    // sub-categories the browser shows for it.
    uint32_t countCategoryItems(const std::string& categoryId);

    const std::string& language() const { return mLanguage; }
    int32_t languageIndex() const { return mLanguageIndex; }

    // Lookups; a duplicated id resolves to its first row.
    CategoryInformation* getCategoryById(const std::string& id) const;
    // The attachment rule of the object with that id; nothing for an unknown id.
    std::optional<arch::EConstraintType> constraintType(const std::string& typeName) const override;
    ObjectInformation* getObjectById(const std::string& id) const;
    std::vector<ObjectInformation*> getAllObjects() const;
    // Null when the catalogue holds no object.
    ObjectInformation* getRandomObject() const;

    // Browsing. The visible sub-categories of parentId, sorted by order, with
    // their display names written.
    std::vector<CategoryInformation*> getSubCategories(const std::string& parentId);
    // The id and the ids of its visible sub-categories, sorted by bytes.
    std::vector<std::string> categoryAndSubCategoryIds(const std::string& categoryId);
    std::vector<ObjectInformation*> getObjectsFromCategory(const std::string& categoryId);
    std::vector<ObjectInformation*> getObjectsFromFurnishing(const std::string& categoryId);
    // The objects of a category (byCategory) or furnishing category, sorted by
    // the matching order. The recent lists give records that the catalogue
    // keeps (one per id) until it is destroyed; they carry only their id.
    std::vector<ObjectInformation*> collectObjects(bool byCategory, const std::string& categoryId);
    std::vector<MaterialInformation*> getMaterials(const std::string& categoryId);

    // Search from a root category: objects of the root or of its visible direct
    // sub-categories whose name in the catalogue language contains the text
    // (case and accents ignored) or whose tags hold the tag the text names.
    std::vector<ObjectInformation*> getObjectsBySearch(const std::string& text, const std::string& root);
    // Materials of the root or its visible sub-categories whose id contains the
    // text in lower case (byte-wise: an accented text finds nothing).
    std::vector<MaterialInformation*> getMaterialsBySearch(const std::string& text, const std::string& root);
    // True when ancestorId is among the parents of the category; a parent
    // cycle ends after one step per category.
    bool isCategoryUnder(const std::string& categoryId, const std::string& ancestorId) const;
    // The first tag whose search key begins with key, or null.
    const TagInformation* findTag(const std::string& key) const;
    std::string getTagName(const std::string& key) const;
    // The names of the tags whose search key begins with prefix, in list order.
    std::vector<std::string> getTagCompletion(const std::string& prefix) const;
    // The catalogue material (an overlay variant answers its base material),
    // else the imported picture of that id, else a record with an empty id.
    MaterialInformation getMaterialById(const std::string& id) const;
    MaterialInformation getImportedMaterialById(const std::string& id) const;

    // Maintenance reports of the tables; empty when nothing is found.
    using OrderConflicts = std::map<std::string, std::map<int32_t, std::vector<ObjectInformation*>>>;
    std::string checkMaterials(const std::vector<MaterialInformation>& materials) const;
    // Sets *hasOrderConflicts to true when objects share an order (never to false).
    std::string checkObjects(const std::vector<ObjectInformation*>& objects,
                             bool* hasOrderConflicts = nullptr) const;
    bool checkObjectOrders(const std::vector<ObjectInformation*>& objects, std::string& report,
                           OrderConflicts& conflicts) const;

    // New-item marks: an id without a stored mark is new.
    bool isObjectNew(const std::string& id) const;
    bool isCategoryNew(const std::string& id) const;
    void setObjectAsOld(const std::string& id);
    void setCategoryAsOld(const std::string& id);
    // Gives every id that the stored maps do not know yet its first mark.
    void updateNewStatus();
    void forceAllForceNewObjectsAsNew();
    void forceAllObjectsAsNew();
    void forceAllObjectsAsOld();
    void testCompatibilityInstallBeforeNewStatus();
    void testNewInstall();

    // The user's lists; without a lists object each logs one ERROR and answers empty.
    std::vector<std::string> recentObjectIds() const;
    std::vector<std::string> recentJoineryIds() const;
    std::vector<ObjectInformation*> favoriteObjects() const;
    std::string importedTexturesFolder() const;

    const std::vector<std::unique_ptr<CategoryInformation>>& categories() const { return mCategories; }
    const std::vector<MaterialInformation>& materials() const { return mMaterials; }
    const std::vector<std::unique_ptr<ObjectInformation>>& objects() const { return mObjects; }
    const std::vector<TagInformation>& tags() const { return mTags; }

private:
    // The folder's file, or the resources' own table when the folder lacks it.
    static std::string tablePath(const std::string& folder, const std::string& fileName);
    // Reads a table that must hold at least its header: the process ends when it is empty.
    static std::vector<Row> readHeaderTable(const std::string& folder, const std::string& fileName);
    void resetNewStatus(bool firstLaunch);
    // One ERROR line per kind of list read without a lists object.
    void reportMissingLists(int kind) const;

    NewStatusStore& mStore;
    CatalogueUserLists* mLists;
    mutable bool mReportedMissingLists[4] = {false, false, false, false};

    std::string mLanguage;
    int32_t mLanguageIndex = 0;
    std::vector<std::unique_ptr<CategoryInformation>> mCategories;
    std::vector<MaterialInformation> mMaterials;
    std::vector<std::unique_ptr<ObjectInformation>> mObjects;
    std::vector<TagInformation> mTags; // sorted by search key
    std::vector<std::string> mObjectSearchKeys;   // parallel to mObjects
    std::vector<std::string> mMaterialSearchKeys; // parallel to mMaterials
    // The position in mMaterials of the first material of each id.
    std::unordered_map<std::string, size_t> mMaterialIndex;
    std::vector<int32_t> mCategoryColumns;
    std::vector<int32_t> mMaterialColumns;
    std::vector<int32_t> mObjectColumns;
    Row mCategoryHeader;
    Row mObjectHeader;
    Row mMaterialHeader;
    // Records made for the recent lists, by id.
    std::map<std::string, std::unique_ptr<ObjectInformation>> mRecentRecords;
    // The imported pictures by base name; init drops what it holds.
    std::unique_ptr<FolderListingCache> mImportedPictures;
};
} // namespace core
