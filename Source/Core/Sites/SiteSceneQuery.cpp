#include "Core/Sites/SiteSceneQuery.h"

#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"

namespace core
{
namespace
{
// The entity showing the element; elements without one count as shown.
template <typename Element>
const ElementEntity* entityOf(const Element& element)
{
    return static_cast<const ElementEntity*>(element.getEntity());
}

const RoomEntity* roomEntityOf(const arch::Room& room)
{
    const ElementEntity* entity = entityOf(room);
    return entity ? entity->asRoomEntity() : nullptr;
}
} // namespace

arch::SceneQuery::WallVisibility SiteSceneQuery::wallVisibility(const arch::Wall& wall) const
{
    const ElementEntity* entity = entityOf(wall);
    const WallEntity* wallEntity = entity ? entity->asWallEntity() : nullptr;
    return wallEntity ? WallVisibility(wallEntity->visibility()) : VisibleAndDisplayed;
}

bool SiteSceneQuery::isObjectVisible(const arch::Object& object) const
{
    const ElementEntity* entity = entityOf(object);
    const ObjectEntity* objectEntity = entity ? entity->asObjectEntity() : nullptr;
    // An object without parts has nothing its visibility could be read from.
    if (!objectEntity || objectEntity->subEntities().empty())
        return true;
    // The parts are shown or hidden by the visibility step: brought up to
    // date first, so the answer does not wait for the next frame.
    objectEntity->visibleDirty();
    return objectEntity->isVisible();
}

bool SiteSceneQuery::isRoomVisible(const arch::Room& room) const
{
    const RoomEntity* entity = roomEntityOf(room);
    return !entity || entity->visibility();
}

bool SiteSceneQuery::isRoomCeilingVisible(const arch::Room& room) const
{
    const RoomEntity* entity = roomEntityOf(room);
    return !entity || entity->isCeilingVisible.get();
}

bool SiteSceneQuery::isRoomTopSlabTopVisible(const arch::Room& room) const
{
    const RoomEntity* entity = roomEntityOf(room);
    return !entity || entity->isTopSlabTopVisible.get();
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
