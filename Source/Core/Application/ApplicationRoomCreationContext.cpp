/*
 * Looks the storey up again on each call, through the application's site manager and its
 * architecture, and gives null when either of them is absent; the naming of rooms and terrains is
 * left to RoomEntity.
 */
#include "Core/Application/ApplicationRoomCreationContext.h"

#include "Architecture/Architecture.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Entities/RoomEntity.h"

namespace core
{
arch::Storey* ApplicationRoomCreationContext::currentStorey()
{
    const IArchitectureSiteManager* sites = mApplication.architectureSiteManager();
    const arch::Architecture* model = sites ? sites->architecture() : nullptr;
    return model ? model->currentStorey() : nullptr;
}

std::string ApplicationRoomCreationContext::createRoomLabel(bool isTerrain)
{
    return RoomEntity::defaultRoomName(isTerrain);
}
} // namespace core
