#include "Core/Sites/SiteSceneQuery.h"

#include "Core/Application/Application.h"
#include "Core/Sites/ArchitectureSite.h"

namespace core
{
arch::SceneQuery::WallVisibility SiteSceneQuery::wallVisibility(const arch::Wall&) const
{
    return VisibleAndDisplayed;
}

bool SiteSceneQuery::isObjectVisible(const arch::Object&) const
{
    return true;
}

bool SiteSceneQuery::isRoomVisible(const arch::Room&) const
{
    return true;
}

bool SiteSceneQuery::isRoomCeilingVisible(const arch::Room&) const
{
    return true;
}

bool SiteSceneQuery::isRoomTopSlabTopVisible(const arch::Room&) const
{
    return true;
}

int SiteSceneQuery::editionMode() const
{
    const Application* application = Application::instance();
    return application ? static_cast<int>(application->getEditionModeState()) : EDITION_MODE_2D;
}

float SiteSceneQuery::currentStoreyAltitude() const
{
    return mSite.currentStoreyAltitude();
}
} // namespace core
