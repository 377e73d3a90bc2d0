/*
 * Searches objects and materials by text, and looks up tags and single materials. A search narrows
 * the catalogue to a root and its visible sub-categories, compares the text with search keys kept
 * in step with mObjects and mMaterials, and sorts the hits by their order in the catalogue. Tag
 * look-ups need mTags sorted by searchKey, because they use a binary search on prefixes. A
 * material id that the catalogue does not know is tried as a picture in the imported-textures
 * folder.
 */
#include "Core/DatabaseManager/DatabaseManager.h"

#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/FolderListingCache.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/DatabaseManager/TagInformation.h"
#include "Utilities/StringUtils.h"

#include <algorithm>

namespace core
{
namespace
{
// The root and its visible direct sub-categories, sorted, without the first
// entry naming the tree's own root (whose items are not searched).
std::vector<std::string> searchedCategories(DatabaseManager& catalogue, const std::string& root,
                                            const char* treeRoot)
{
    // The list arrives sorted and erasing an entry keeps it so, which the binary search in
    // contains needs.
    std::vector<std::string> ids = catalogue.categoryAndSubCategoryIds(root);
    const auto found = std::find(ids.begin(), ids.end(), treeRoot);
    if (found != ids.end())
        ids.erase(found);
    return ids;
}

bool contains(const std::vector<std::string>& sorted, const std::string& id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

// A text shorter than the prefix does not match, and an empty prefix matches every text.
bool beginsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The first tag whose search key, cut to the key's length, is not below the key.
std::vector<TagInformation>::const_iterator lowerTag(const std::vector<TagInformation>& tags,
                                                     const std::string& key)
{
    // Cutting sorted keys to one length keeps them in order, so the tags that share a prefix stand
    // side by side. With "bed", "chair", "chaise" and "table", the key "cha" compares with "bed",
    // "cha", "cha" and "tab", and "chair" is returned.
    return std::lower_bound(tags.begin(), tags.end(), key, [](const TagInformation& tag, const std::string& k) {
        return tag.searchKey.compare(0, k.size(), k) < 0;
    });
}
} // namespace

// An object matches when its name key contains the searched key anywhere, or when it carries the
// first tag whose key begins with it. An empty key is found in every name, so it returns all
// objects of the searched categories.
std::vector<ObjectInformation*> DatabaseManager::getObjectsBySearch(const std::string& text,
                                                                    const std::string& root)
{
    const std::string key = utilities::searchKey(text);
    const TagInformation* tag = findTag(key);
    const std::vector<std::string> categories = searchedCategories(*this, root, "objects");
    std::vector<ObjectInformation*> result;
    for (size_t o = 0; o < mObjects.size(); ++o)
    {
        ObjectInformation* object = mObjects[o].get();
        if (!contains(categories, object->alderCategoryId))
            continue;
        // mObjectSearchKeys runs parallel to mObjects: a change to one without the other would
        // match objects by another object's name.
        const bool byName = mObjectSearchKeys[o].find(key) != std::string::npos;
        // The binary search needs the object's own mTags to be sorted.
        const bool byTag = tag && std::binary_search(object->mTags.begin(), object->mTags.end(), tag->key);
        if (byName || byTag)
            result.push_back(object);
    }
    const bool byFurnishing = isCategoryUnder(root, "furnishings");
    std::stable_sort(result.begin(), result.end(),
                     [byFurnishing](const ObjectInformation* a, const ObjectInformation* b) {
                         return byFurnishing ? a->mFurnishingOrder < b->mFurnishingOrder
                                             : a->alderOrder < b->alderOrder;
                     });
    return result;
}

// Unlike the object search, this one only lowers the case of the text and does not consult tags.
std::vector<MaterialInformation*> DatabaseManager::getMaterialsBySearch(const std::string& text,
                                                                        const std::string& root)
{
    const std::vector<std::string> categories = searchedCategories(*this, root, "materials");
    const std::string pattern = utilities::toLower(text);
    std::vector<MaterialInformation*> result;
    for (size_t m = 0; m < mMaterials.size(); ++m)
        if (contains(categories, mMaterials[m].mCategoryId) &&
            mMaterialSearchKeys[m].find(pattern) != std::string::npos)
            result.push_back(&mMaterials[m]);
    std::stable_sort(result.begin(), result.end(), [](const MaterialInformation* a, const MaterialInformation* b) {
        return a->alderOrder < b->alderOrder;
    });
    return result;
}

// Climbs the parentId links. The test is strict, as a category does not count as its own ancestor,
// and an unknown id or a broken chain of parents gives false.
bool DatabaseManager::isCategoryUnder(const std::string& categoryId, const std::string& ancestorId) const
{
    // A hand-edited table may hold a parent cycle: no walk is longer than the
    // number of categories.
    const CategoryInformation* category = getCategoryById(categoryId);
    for (size_t steps = 0; category && steps < mCategories.size(); ++steps)
    {
        const std::string& parent = category->parentId;
        if (parent.empty())
            return false;
        if (parent == ancestorId)
            return true;
        category = getCategoryById(parent);
    }
    return false;
}

// lowerTag may stop at a tag that merely sorts after the key, as "table" does for "chb", hence the
// second test. The pointer refers into mTags.
const TagInformation* DatabaseManager::findTag(const std::string& key) const
{
    const auto found = lowerTag(mTags, key);
    return found != mTags.end() && beginsWith(found->searchKey, key) ? &*found : nullptr;
}

std::string DatabaseManager::getTagName(const std::string& key) const
{
    const TagInformation* tag = findTag(key);
    return tag ? tag->names[static_cast<size_t>(mLanguageIndex)] : std::string();
}

// The prefix is compared as given, so it must already have the form of a search key. The walk ends
// at the first tag that does not match, since matching tags are adjacent.
std::vector<std::string> DatabaseManager::getTagCompletion(const std::string& prefix) const
{
    std::vector<std::string> names;
    for (auto tag = lowerTag(mTags, prefix); tag != mTags.end() && beginsWith(tag->searchKey, prefix); ++tag)
        names.push_back(tag->names[static_cast<size_t>(mLanguageIndex)]);
    return names;
}

// The overlay suffix and anything after it are cut off, so an overlaid material resolves to its
// base. Catalogue materials win over imported pictures of the same id, and a result with an empty
// id means that nothing was found.
MaterialInformation DatabaseManager::getMaterialById(const std::string& id) const
{
    const std::string key = id.substr(0, id.find(MaterialInformation::kOverlaySuffix));
    const auto found = mMaterialIndex.find(key);
    if (found != mMaterialIndex.end())
        return mMaterials[found->second];
    MaterialInformation imported = getImportedMaterialById(key);
    return imported.id.empty() ? MaterialInformation() : imported;
}

MaterialInformation DatabaseManager::getImportedMaterialById(const std::string& id) const
{
    const std::string folder = importedTexturesFolder();
    const std::string file = mImportedPictures->find(folder, id);
    if (file.empty())
        return MaterialInformation();
    // A single look-up does not know the picture's place in the folder, so the order is 0, whereas
    // importedPictures numbers by position.
    return MaterialInformation::importedPicture(folder, file, 0);
}
} // namespace core
