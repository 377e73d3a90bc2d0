// Which side of a wall chunk faces which room, tested against the rooms'
// floor shapes.

#include "Architecture/Room.h"
#include "Architecture/Wall.h"

namespace arch
{
namespace
{
// The room's floor holds the midpoint of the chunk's left face (outline
// points 4 and 5). An outline without those points faces no room.
bool holdsLeftFace(const Wall& wall, const Room& room)
{
    const math::Ring2<float>& outline = wall.getGeometry().outer;
    if (outline.size() <= eWallSideLeft + 1)
        return false;
    return room.containsPoint((outline[eWallSideLeft] + outline[eWallSideLeft + 1]) * 0.5f);
}

// The first room that holds the left face (or, with holding false, the
// first that does not); null when none.
Room* firstRoom(const Wall& wall, bool holding)
{
    // A copy: the containment test may recompute shapes that the rooms
    // property depends on.
    const std::vector<Room*> rooms = wall.getRooms();
    for (Room* room : rooms)
        if (holdsLeftFace(wall, *room) == holding)
            return room;
    return nullptr;
}
} // namespace

Room* Wall::getRoomOnSide(EWallSide side) const
{
    return firstRoom(*this, side == eWallSideLeft);
}

Room* Wall::getRoomOnOppositeSide(EWallSide side) const
{
    return firstRoom(*this, side == eWallSideRight);
}

EWallSide Wall::getInteriorSide(const Room* room) const
{
    return room && holdsLeftFace(*this, *room) ? eWallSideLeft : eWallSideRight;
}

EWallSide Wall::getOppositeSide(const Room* room) const
{
    return room && holdsLeftFace(*this, *room) ? eWallSideRight : eWallSideLeft;
}

bool Wall::isInterior(EWallSide side) const
{
    if (!getRooms().empty())
        return getRoomOnOppositeSide(side) != nullptr;
    return getContainingRoom() == nullptr;
}

bool Wall::hasRoom() const
{
    return !getRooms().empty() || getContainingRoom() != nullptr;
}
} // namespace arch
