#include "Core/DatabaseManager/DatabaseManager.h"

#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/NewStatusStore.h"
#include "Core/DatabaseManager/ObjectInformation.h"

namespace core
{
namespace
{
// An id without a stored mark is new.
bool isNew(const bool* stored)
{
    return !stored || *stored;
}

// Categories that are new when they first appear; every other starts old.
bool isNewAtFirstSight(const std::string& categoryId)
{
    return categoryId == "Toits" || categoryId == "Fenetres";
}
} // namespace

bool DatabaseManager::isObjectNew(const std::string& id) const
{
    return isNew(mStore.getObjectNewStatus(id));
}

bool DatabaseManager::isCategoryNew(const std::string& id) const
{
    return isNew(mStore.getCategoryNewStatus(id));
}

void DatabaseManager::setObjectAsOld(const std::string& id)
{
    NewStatusStore::NewStatusMap map = mStore.getObjectsNewStatus();
    map[id] = false;
    mStore.setObjectsNewStatus(map);
}

void DatabaseManager::setCategoryAsOld(const std::string& id)
{
    NewStatusStore::NewStatusMap map = mStore.getCategoriesNewStatus();
    map[id] = false;
    mStore.setCategoriesNewStatus(map);
}

void DatabaseManager::updateNewStatus()
{
    // With an empty map (a first start) only the objects flagged forceNew are
    // new; once the map knows objects, every object it has not seen is new.
    const bool known = mStore.hasObjectsNewStatus();
    NewStatusStore::NewStatusMap objects = mStore.getObjectsNewStatus();
    for (const std::unique_ptr<ObjectInformation>& object : mObjects)
        objects.emplace(object->id, known || object->forceNew);
    mStore.setObjectsNewStatus(objects);

    NewStatusStore::NewStatusMap categories = mStore.getCategoriesNewStatus();
    for (const std::unique_ptr<CategoryInformation>& category : mCategories)
        categories.emplace(category->id, isNewAtFirstSight(category->id));
    mStore.setCategoriesNewStatus(categories);
}

void DatabaseManager::forceAllForceNewObjectsAsNew()
{
    NewStatusStore::NewStatusMap objects = mStore.getObjectsNewStatus();
    for (const std::unique_ptr<ObjectInformation>& object : mObjects)
        if (object->forceNew)
            objects.erase(object->id);
    mStore.setObjectsNewStatus(objects);
    updateNewStatus();
}

void DatabaseManager::forceAllObjectsAsNew()
{
    // The entry of the empty id keeps the map non-empty, so every object gets true.
    mStore.setObjectsNewStatus({{std::string(), true}});
    updateNewStatus();
}

void DatabaseManager::forceAllObjectsAsOld()
{
    NewStatusStore::NewStatusMap objects = mStore.getObjectsNewStatus();
    for (const std::unique_ptr<ObjectInformation>& object : mObjects)
        objects[object->id] = false;
    mStore.setObjectsNewStatus(objects);
}

void DatabaseManager::resetNewStatus(bool firstLaunch)
{
    mStore.setObjectsNewStatus({});
    mStore.setCategoriesNewStatus({});
    mStore.setFirstLaunch(firstLaunch);
    updateNewStatus();
}

void DatabaseManager::testCompatibilityInstallBeforeNewStatus()
{
    resetNewStatus(false);
}

void DatabaseManager::testNewInstall()
{
    resetNewStatus(true);
}
} // namespace core
