/*
 * Answers the catalogue browser by asking the current owner of the data on each call, keeping
 * nothing but the application reference. A null scene manager or null project paths gives an empty
 * list or string, so an empty answer can mean a missing owner as well as no entries.
 */
#include "Core/Application/ApplicationUserLists.h"

#include "Core/Application/Application.h"
#include "Core/Scene/SceneManager.h"
#include "Engine3D/IProjectPaths.h"

namespace core
{
std::vector<std::string> ApplicationUserLists::recentObjects() const
{
    const SceneManager* sceneManager = SceneManager::instance();
    return sceneManager ? sceneManager->recentObjects() : std::vector<std::string>();
}

std::vector<std::string> ApplicationUserLists::recentJoineries() const
{
    const SceneManager* sceneManager = SceneManager::instance();
    return sceneManager ? sceneManager->recentJoineries() : std::vector<std::string>();
}

std::vector<ObjectInformation*> ApplicationUserLists::favoriteObjects() const
{
    return mApplication.favoriteObjects();
}

std::string ApplicationUserLists::importedTexturesFolder() const
{
    const engine3D::IProjectPaths* paths = engine3D::IProjectPaths::installed();
    return paths ? paths->getImportedTexturesFolder() : std::string();
}
} // namespace core
