#pragma once

#include "Core/DatabaseManager/CatalogueUserLists.h"

namespace core
{
class Application;

// The user's lists that the catalogue browser shows, as the application
// knows them: the favourite objects. The recent lists and the imported-
// textures folder stay empty until the scene and the projects forward them.
class ApplicationUserLists : public CatalogueUserLists
{
public:
    explicit ApplicationUserLists(const Application& application) : mApplication(application) {}

    std::vector<std::string> recentObjects() const override { return {}; }
    std::vector<std::string> recentJoineries() const override { return {}; }
    std::vector<ObjectInformation*> favoriteObjects() const override;
    std::string importedTexturesFolder() const override { return std::string(); }

private:
    const Application& mApplication;
};
} // namespace core
