/*
 * Fills a room's snapshot from the live room, with the invalid id for a missing contour.
 */
#include "Architecture/RoomSnapshot.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"

namespace arch
{
RoomSnapshot::RoomSnapshot(const Room& room)
    : ElementSnapshot(room), contourId(room.contour() ? room.contour()->getId() : Id::INVALID), name(room.name())
{
    type = eElementTypeRoom;
}
} // namespace arch
