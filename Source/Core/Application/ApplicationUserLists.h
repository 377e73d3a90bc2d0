#pragma once

#include "Core/DatabaseManager/CatalogueUserLists.h"

namespace core
{
class Application;

// The user's lists that the catalogue browser shows, as the application
// knows them: the favourite objects and the imported-textures folder of the
// installed project paths, and the scene manager's recent objects and
// joineries (empty without it).
class ApplicationUserLists : public CatalogueUserLists
{
public:
    explicit ApplicationUserLists(const Application& application) : mApplication(application) {}

    std::vector<std::string> recentObjects() const override;
    std::vector<std::string> recentJoineries() const override;
    std::vector<ObjectInformation*> favoriteObjects() const override;
    std::string importedTexturesFolder() const override;

private:
    const Application& mApplication;
};
} // namespace core
