#pragma once

#include "Architecture/DestroyElementCommand.h"
#include "Architecture/ECommandKind.h"
#include "Architecture/RoomSnapshot.h"

namespace arch
{
using DestroyRoomCommand = DestroyElementCommand<Room, RoomSnapshot, eCommandKindDestroyRoom, &Storey::room,
                                                 &Storey::destroyRoomWithoutCommand,
                                                 &Storey::createRoomWithoutCommand>;
} // namespace arch
