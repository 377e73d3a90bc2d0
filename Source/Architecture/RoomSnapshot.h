#pragma once

#include "Architecture/ElementSnapshot.h"

#include <string>
#include <vector>

namespace arch
{
class Room;

// What a room is built from: its contour, further node lists it adopts, and
// its name. Its other values come back through their own commands.
struct RoomSnapshot : ElementSnapshot
{
    Id contourId;
    // Empty when taken from a room.
    std::vector<Id> adoptedNodeListIds;
    std::string name;

    RoomSnapshot() : ElementSnapshot(eElementTypeRoom) {}
    explicit RoomSnapshot(const Room& room);
};
} // namespace arch
