/*
 * Lists the sub-categories, objects and materials that the browser shows for a category, in
 * display order. Both object getters end in collectObjects, which takes its records from the
 * user's lists or from mObjects, depending on the category id. The user's lists are reached
 * through mLists, which may be null; the accessors at the end then give empty results and log the
 * lack once per kind of list.
 */
#include "Core/DatabaseManager/DatabaseManager.h"

#include "Core/DatabaseManager/CatalogueUserLists.h"
#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <array>

namespace core
{
namespace
{
// Categories the browser never lists: developer categories and the user lists,
// which the interface shows in places of their own.
const std::array<const char*, 11> kHiddenCategories = {
    "Debug",
    "Invalid",
    "DebugElm",
    "DebugMaterials",
    "InvalidMaterials",
    "RecentMaterials",
    "RecentObjectsRooms",
    "RecentObjectsFurnishings",
    "RecentJoineries",
    "FavoritesObjectsRooms",
    "FavoritesObjectsFurnishings",
};

bool isHidden(const std::string& id)
{
    return std::find(kHiddenCategories.begin(), kHiddenCategories.end(), id) != kHiddenCategories.end();
}

// The user's material lists: shown even while empty.
bool isAlwaysShown(const std::string& id)
{
    return id == "FavoritesMaterials" || id == "ImportedMaterials";
}

// The values index both kNames and mReportedMissingLists in reportMissingLists, so a new list
// needs a name at the same position there and a flag of its own.
enum EUserList
{
    eUserListRecentObjects,
    eUserListRecentJoineries,
    eUserListFavoriteObjects,
    eUserListImportedTextures,
};
} // namespace

// Gives direct children only, not deeper descendants. It also writes displayName, so a listed
// category carries its name in the language set at the time of the call.
std::vector<CategoryInformation*> DatabaseManager::getSubCategories(const std::string& parentId)
{
    std::vector<CategoryInformation*> result;
    for (const std::unique_ptr<CategoryInformation>& category : mCategories)
    {
        // A category without children is left out, except the user's material lists, which must
        // stay reachable before anything is in them.
        if (category->childCount == 0 && !isAlwaysShown(category->id))
            continue;
        if (category->parentId != parentId || isHidden(category->id))
            continue;
        category->displayName = category->names[static_cast<size_t>(mLanguageIndex)];
        result.push_back(category.get());
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const CategoryInformation* a, const CategoryInformation* b) {
                         return a->alderOrder < b->alderOrder;
                     });
    return result;
}

// The id itself is included even when it is hidden or unknown, together with one level of visible
// children. The result is sorted by id, not by display order, because the searches look ids up in
// it with a binary search: "b" with the children "c" and "a" gives "a", "b", "c".
std::vector<std::string> DatabaseManager::categoryAndSubCategoryIds(const std::string& categoryId)
{
    std::vector<std::string> ids = {categoryId};
    for (const CategoryInformation* category : getSubCategories(categoryId))
        ids.push_back(category->id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<ObjectInformation*> DatabaseManager::getObjectsFromCategory(const std::string& categoryId)
{
    return collectObjects(true, categoryId);
}

std::vector<ObjectInformation*> DatabaseManager::getObjectsFromFurnishing(const std::string& categoryId)
{
    return collectObjects(false, categoryId);
}

// byCategory selects the field that is matched and the one that sorts: alderCategoryId with
// alderOrder, or mFurnishingId with mFurnishingOrder. For the user's lists it affects the sorting
// only.
std::vector<ObjectInformation*> DatabaseManager::collectObjects(bool byCategory,
                                                                const std::string& categoryId)
{
    std::vector<ObjectInformation*> result;
    const bool recentObjects =
        categoryId == "RecentObjectsRooms" || categoryId == "RecentObjectsFurnishings";
    if (recentObjects || categoryId == "RecentJoineries")
    {
        // The catalogue keeps these records, so callers never free any record.
        for (const std::string& id : recentObjects ? recentObjectIds() : recentJoineryIds())
        {
            // An id seen for the first time gets a null entry here, which the block below fills
            // with a record that carries the id alone. Later calls find that record again, so an
            // id listed twice gives the same pointer twice.
            std::unique_ptr<ObjectInformation>& record = mRecentRecords[id];
            if (!record)
            {
                record = std::make_unique<ObjectInformation>();
                record->id = id;
            }
            result.push_back(record.get());
        }
    }
    else if (categoryId == "FavoritesObjectsRooms" || categoryId == "FavoritesObjectsFurnishings")
        result = favoriteObjects();
    else
    {
        for (const std::unique_ptr<ObjectInformation>& object : mObjects)
            if ((byCategory ? object->alderCategoryId : object->mFurnishingId) == categoryId)
                result.push_back(object.get());
    }
    // Stable, so that records of equal order (all the recent ones) keep their list order.
    std::stable_sort(result.begin(), result.end(),
                     [byCategory](const ObjectInformation* a, const ObjectInformation* b) {
                         return byCategory ? a->alderOrder < b->alderOrder
                                           : a->mFurnishingOrder < b->mFurnishingOrder;
                     });
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Object from %s '%s' : %d",
                   byCategory ? "category" : "furnishings", categoryId.c_str(),
                   static_cast<int>(result.size()));
    return result;
}

// The pointers refer to elements held by value in mMaterials, so they must not be kept across a
// change that moves or removes those elements.
std::vector<MaterialInformation*> DatabaseManager::getMaterials(const std::string& categoryId)
{
    std::vector<MaterialInformation*> result;
    for (MaterialInformation& material : mMaterials)
        if (material.mCategoryId == categoryId)
            result.push_back(&material);
    std::stable_sort(result.begin(), result.end(),
                     [](const MaterialInformation* a, const MaterialInformation* b) {
                         return a->alderOrder < b->alderOrder;
                     });
    return result;
}

// The kind must be an EUserList value, since it indexes both arrays without a range check. The
// method is const but still records that it has reported.
void DatabaseManager::reportMissingLists(int kind) const
{
    static const char* const kNames[] = {"recent objects", "recent joineries", "favourite objects",
                                         "imported-textures folder"};
    if (mReportedMissingLists[kind])
        return;
    mReportedMissingLists[kind] = true;
    utilities::log(eLogLevelError, __FILE__, __LINE__, "DatabaseManager: no user lists, the %s are empty",
                   kNames[kind]);
}

std::vector<std::string> DatabaseManager::recentObjectIds() const
{
    if (mLists)
        return mLists->recentObjects();
    reportMissingLists(eUserListRecentObjects);
    return {};
}

std::vector<std::string> DatabaseManager::recentJoineryIds() const
{
    if (mLists)
        return mLists->recentJoineries();
    reportMissingLists(eUserListRecentJoineries);
    return {};
}

std::vector<ObjectInformation*> DatabaseManager::favoriteObjects() const
{
    if (mLists)
        return mLists->favoriteObjects();
    reportMissingLists(eUserListFavoriteObjects);
    return {};
}

// Without lists the folder is an empty string, which FolderListingCache::find answers with no
// file, so look-ups of imported materials simply find nothing.
std::string DatabaseManager::importedTexturesFolder() const
{
    if (mLists)
        return mLists->importedTexturesFolder();
    reportMissingLists(eUserListImportedTextures);
    return std::string();
}
} // namespace core
