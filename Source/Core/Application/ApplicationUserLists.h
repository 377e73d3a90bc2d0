#pragma once

#include "Core/DatabaseManager/CatalogueUserLists.h"

namespace core
{
class Application;

// The user's lists that the catalogue browser shows, as the application
// knows them: the favourite objects and the imported-textures folder of the
// installed project paths. The recent lists stay empty until the scene
// forwards them.
class ApplicationUserLists : public CatalogueUserLists
{
public:
    explicit ApplicationUserLists(const Application& application) : mApplication(application) {}

    std::vector<std::string> recentObjects() const override { return {}; }
    std::vector<std::string> recentJoineries() const override { return {}; }
    std::vector<ObjectInformation*> favoriteObjects() const override;
    std::string importedTexturesFolder() const override;

private:
    const Application& mApplication;
};
} // namespace core
