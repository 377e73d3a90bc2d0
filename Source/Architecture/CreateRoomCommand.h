#pragma once

#include "Architecture/CreateElementCommand.h"
#include "Architecture/ECommandKind.h"
#include "Architecture/RoomSnapshot.h"

namespace arch
{
using CreateRoomCommand = CreateElementCommand<Room, RoomSnapshot, eCommandKindCreateRoom,
                                               &Storey::createRoomWithoutCommand, &Storey::room,
                                               &Storey::destroyRoomWithoutCommand>;
} // namespace arch
