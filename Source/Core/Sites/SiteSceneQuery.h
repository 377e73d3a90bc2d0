#pragma once

#include "Architecture/SceneQuery.h"

namespace core
{
class ArchitectureSite;

// What a site's model asks of the scene: the application's edition mode and
// the site's current level are real answers; walls and rooms answer from
// their scene entities, and an element without an entity counts as shown.
class SiteSceneQuery : public arch::SceneQuery
{
public:
    explicit SiteSceneQuery(const ArchitectureSite& site) : mSite(site) {}

    WallVisibility wallVisibility(const arch::Wall& wall) const override;
    bool isObjectVisible(const arch::Object& object) const override;
    bool isRoomVisible(const arch::Room& room) const override;
    bool isRoomCeilingVisible(const arch::Room& room) const override;
    bool isRoomTopSlabTopVisible(const arch::Room& room) const override;
    // The 2D edition when there is no application.
    int editionMode() const override;
    float currentStoreyAltitude() const override;

private:
    const ArchitectureSite& mSite;
};
} // namespace core
