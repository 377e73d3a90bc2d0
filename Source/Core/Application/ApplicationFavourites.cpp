/*
 * Keeps the favourite materials and objects and passes on what the pipette tool picked. A
 * favourite material is known by its id and its overlay colour in whole steps from 0 to 255; the
 * position isFavoriteMaterial answers is both the duplicate check when adding and the place to
 * erase when removing. Adding and removing take colours from 0 to 1 and scale them first, while
 * the lookup expects them scaled. A change is saved at once, and a request that changes nothing
 * returns before the save.
 */
#include "Core/Application/Application.h"

#include "Core/Application/IToolManager.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <iterator>

namespace core
{
int Application::isFavoriteMaterial(const std::string& id, float red, float green, float blue) const
{
    // A component outside 0 to 255 has no integer to compare (the conversion
    // would be undefined) and no favourite holds one.
    for (float component : {red, green, blue})
        if (!MaterialInformation::isOverlayColorComponent(component))
            return -1;
    // Both sides are cut to whole numbers before they are compared, so 127.5 and 127.0 count as
    // the same colour.
    const int wanted[3] = {static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue)};
    for (size_t i = 0; i < mFavoriteMaterials.size(); ++i)
    {
        const MaterialInformation& favorite = mFavoriteMaterials[i];
        if (favorite.id == id && static_cast<int>(favorite.overlayColor[0]) == wanted[0] &&
            static_cast<int>(favorite.overlayColor[1]) == wanted[1] &&
            static_cast<int>(favorite.overlayColor[2]) == wanted[2])
            return static_cast<int>(i);
    }
    return -1;
}

void Application::addFavoriteMaterial(const std::string& id, float red, float green, float blue, float colorIndex,
                                      float contourIndex)
{
    // Favourites store the scaled value without rounding: 0.5 is kept as 127.5.
    const float color[3] = {red * 255.0f, green * 255.0f, blue * 255.0f};
    if (!std::all_of(std::begin(color), std::end(color), MaterialInformation::isOverlayColorComponent))
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "Favourite material \"%s\" with an overlay colour outside 0 to 1: not added", id.c_str());
        return;
    }
    // The two indexes take no part in this check: the same id and colour with other indexes leaves
    // the first entry as it was.
    if (isFavoriteMaterial(id, color[0], color[1], color[2]) >= 0)
        return;
    // An id that names an imported picture gives its record (and the picture's path).
    const std::vector<MaterialInformation> imported = importedMaterials();
    const auto found = std::find_if(imported.begin(), imported.end(),
                                    [&id](const MaterialInformation& material) { return material.id == id; });
    // The imported record is only the starting point. The assignments below must follow it, since
    // they replace its colour and indexes with the requested ones.
    MaterialInformation favorite = found != imported.end() ? *found : MaterialInformation();
    favorite.imported = found != imported.end();
    favorite.id = id;
    std::copy(std::begin(color), std::end(color), favorite.overlayColor);
    favorite.overlayColorIndexes[0] = colorIndex;
    favorite.overlayColorIndexes[1] = contourIndex;
    mFavoriteMaterials.push_back(std::move(favorite));
    saveApplicationData();
}

void Application::removeFavoriteMaterial(const std::string& id, float red, float green, float blue)
{
    // Scaled exactly as in addFavoriteMaterial, so the same input finds the entry it created. A
    // colour out of range gives -1 and removes nothing.
    const int position = isFavoriteMaterial(id, red * 255.0f, green * 255.0f, blue * 255.0f);
    if (position < 0)
        return;
    mFavoriteMaterials.erase(mFavoriteMaterials.begin() + position);
    saveApplicationData();
}

void Application::addFavoriteObject(const std::string& id)
{
    // An object already in the list keeps its place; adding it again neither moves it to the front
    // nor saves.
    if (std::any_of(mFavoriteObjects.begin(), mFavoriteObjects.end(),
                    [&id](const ObjectInformation* object) { return object->id == id; }))
        return;
    ObjectInformation* object = mDatabaseManager ? mDatabaseManager->getObjectById(id) : nullptr;
    if (!object)
        return;
    // The newest object comes first, whereas materials are appended, so each position
    // isFavoriteObject answered before grows by one. The list holds the database manager's
    // pointer, not a copy.
    mFavoriteObjects.insert(mFavoriteObjects.begin(), object);
    saveFavoriteObjects();
}

void Application::removeFavoriteObject(const std::string& id)
{
    ObjectInformation* object = mDatabaseManager ? mDatabaseManager->getObjectById(id) : nullptr;
    // Compared by pointer, so an id the database manager does not know removes nothing.
    // std::remove only moves the kept pointers forward; the list shrinks at the erase below.
    const auto removed = std::remove(mFavoriteObjects.begin(), mFavoriteObjects.end(), object);
    if (!object || removed == mFavoriteObjects.end())
        return;
    mFavoriteObjects.erase(removed, mFavoriteObjects.end());
    // Saved as an addition is: otherwise the object would be back at the next start.
    saveFavoriteObjects();
}

std::string Application::lastPickedMaterial() const
{
    // The pick is answered only while the pipette is the current tool; in any other state the id
    // is empty.
    if (!mToolManager || mToolManager->toolState() != IToolManager::kToolStatePipette)
        return std::string();
    return mToolManager->pipetteMaterial();
}

std::array<float, 2> Application::lastPickedOverlayColor() const
{
    if (!mToolManager || mToolManager->toolState() != IToolManager::kToolStatePipette)
        return {-1.0f, -1.0f};
    return mToolManager->pipetteOverlayColorIndexes();
}

void Application::setLastPickedMaterial(const std::string& id)
{
    // Announces the id without storing it; lastPickedMaterial goes on answering from the tool
    // manager.
    mListeners.notify([this, &id](ApplicationListener& listener) { listener.onLastPickedMaterialChanged(this, id); });
}

void Application::setLastPickedOverlayColor(int colorIndex, int contourIndex)
{
    // Stored before the listeners run, so that the member already holds the new pair during their
    // callbacks.
    mOverlayColorPictures = {{colorIndex, contourIndex}};
    mListeners.notify([this, colorIndex, contourIndex](ApplicationListener& listener) {
        listener.onLastPickedOverlayColorChanged(this, colorIndex, contourIndex);
    });
}

void Application::setLastPickedOverlayColorValue(float red, float green, float blue)
{
    mOverlayColorValue = {{red, green, blue}};
    mListeners.notify([this, red, green, blue](ApplicationListener& listener) {
        listener.onLastPickedOverlayColorValueChanged(this, red, green, blue);
    });
}
} // namespace core
