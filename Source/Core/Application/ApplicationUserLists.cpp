#include "Core/Application/ApplicationUserLists.h"

#include "Core/Application/Application.h"
#include "Engine3D/IProjectPaths.h"

namespace core
{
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
