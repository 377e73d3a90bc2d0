// The chunks a wall chunk meets at its ends, and the rooms on its sides.

#include "Architecture/Wall.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>

namespace arch
{
namespace
{

// The end of the wall that is not the control point.
ControlPoint* farEndOf(const Wall& wall, const ControlPoint* point)
{
    // A point that is neither end yields the start, so callers must pass an end of this wall or
    // check the point themselves, as getAngleTo does.
    return wall.getControlPoint(eControlPointStart) == point ? wall.getControlPoint(eControlPointEnd)
                                                             : wall.getControlPoint(eControlPointStart);
}
} // namespace

// Appends the other chunks attached to the point whose height range overlaps this one's. The
// overlap must be more than zero: beside a chunk from 0 to 2.5, one from 2 to 4 is taken, one from
// 2.5 to 5 only touches and is left out.
void Wall::computeConnectedWalls(const ControlPoint* controlPoint, std::vector<Wall*>& out) const
{
    if (!controlPoint)
        return;
    // The list as it stands: regenerating here could delete this chunk.
    const std::vector<Wall*>& walls = controlPoint->attachedWalls();
    utilities::reserveForAppend(out, walls.size());
    const float bottom = getAltitude();
    const float top = bottom + getHeight();
    for (Wall* wall : walls)
    {
        if (wall == this)
            continue;
        const float wallBottom = wall->getAltitude();
        if (std::min(top, wallBottom + wall->getHeight()) - std::max(bottom, wallBottom) > 0.0f)
            out.push_back(wall);
    }
}

std::vector<Wall*> Wall::startConnectedWallsBinding()
{
    std::vector<Wall*> walls;
    computeConnectedWalls(getControlPoint(eControlPointStart), walls);
    return walls;
}

std::vector<Wall*> Wall::endConnectedWallsBinding()
{
    std::vector<Wall*> walls;
    computeConnectedWalls(getControlPoint(eControlPointEnd), walls);
    return walls;
}

void Wall::getConnectedWalls(const ControlPoint* controlPoint, std::vector<Wall*>& out) const
{
    // Any point other than the start is treated as the end, without a check that it belongs to
    // this chunk.
    getConnectedWalls(controlPoint == getControlPoint(eControlPointStart) ? eControlPointStart : eControlPointEnd,
                      out);
}

void Wall::getConnectedWalls(EControlPoint end, std::vector<Wall*>& out) const
{
    // Replaces what the vector held, and so does getNextWalls, which fills its result through
    // here. computeConnectedWalls and getNextVisibleWalls append instead.
    out = end == eControlPointStart ? mStartConnectedWalls.get() : mEndConnectedWalls.get();
}

void Wall::getNextWalls(EControlPoint end, EWallSide side, std::vector<Wall*>& out) const
{
    getConnectedWalls(end, out);
    // Counter-clockwise from this chunk; equal angles keep no particular order.
    std::sort(out.begin(), out.end(),
              [this](const Wall* a, const Wall* b) { return getOrientedAngleTo(a) < getOrientedAngleTo(b); });
    // Puts the wall nearest to the given side first. Angles are measured from the direction
    // leading away from the joint, which flips between the two ends: ascending order suits the
    // left side at the start and the right side at the end, the other two cases are reversed.
    if ((end == eControlPointStart) != (side == eWallSideLeft))
        std::reverse(out.begin(), out.end());
}

// Appends the first visible wall met when turning from the given side, together with the visible
// ones directly after it that share its far end, such as chunks stacked on the same pair of
// points.
void Wall::getNextVisibleWalls(EControlPoint end, EWallSide side, std::vector<Wall*>& out) const
{
    std::vector<Wall*> ordered;
    getNextWalls(end, side, ordered);
    utilities::reserveForAppend(out, ordered.size());
    const ControlPoint* here = getControlPoint(end);
    const ControlPoint* neighbour = nullptr;
    for (Wall* wall : ordered)
    {
        // Hidden walls are skipped before the far ends are compared, so they neither become the
        // neighbour nor end the run.
        if (!wall->isVisible())
            continue;
        const ControlPoint* far = farEndOf(*wall, here);
        if (neighbour && far != neighbour)
            break;
        out.push_back(wall);
        neighbour = far;
    }
}

std::vector<Wall*> Wall::getNextVisibleWalls(EControlPoint end, EWallSide side) const
{
    std::vector<Wall*> walls;
    getNextVisibleWalls(end, side, walls);
    return walls;
}

ControlPoint* Wall::getSharedControlPoint(const Wall* other) const
{
    // The start is tried first, so it wins when both walls span the same pair of points.
    for (EControlPoint end : {eControlPointStart, eControlPointEnd})
    {
        ControlPoint* point = getControlPoint(end);
        if (point && other->hasControlPoint(point))
            return point;
    }
    return nullptr;
}

// Signed angle in radians at the shared point, between the directions in which the two chunks
// leave it. A straight continuation gives about pi in magnitude, a chunk folded back onto this one
// gives 0. Chunks that share no point also give 0, so the result alone cannot tell these two cases
// apart.
float Wall::getAngleTo(const Wall* other) const
{
    const ControlPoint* shared = other->getSharedControlPoint(this);
    const ControlPoint* start = getControlPoint(eControlPointStart);
    const ControlPoint* end = getControlPoint(eControlPointEnd);
    const ControlPoint* otherFar = farEndOf(*other, shared);
    if (!shared || !start || !end || !otherFar)
        return 0.0f;
    const math::Vector2<float> away = shared == start ? end->planPosition() - start->planPosition()
                                                      : start->planPosition() - end->planPosition();
    return math::Vector2<float>::signedAngle(away, otherFar->planPosition() - shared->planPosition());
}

float Wall::getOrientedAngleTo(const Wall* other) const
{
    const float angle = getAngleTo(other);
    // Moves negative angles up by a full turn so that sorting goes once round the joint: -1.57
    // becomes about 4.71.
    return angle < 0.0f ? angle + 6.2831855f : angle;
}

std::vector<Room*> Wall::roomsBinding()
{
    std::vector<Node*> nodes;
    getStructureNodes(nodes);
    std::vector<Room*> rooms;
    for (const Node* node : nodes)
    {
        const NodeList* list = node->nodeList();
        Room* room = list ? list->room() : nullptr;
        // Several nodes can lead to the same room; it is listed once, at its first occurrence.
        if (room && std::find(rooms.begin(), rooms.end(), room) == rooms.end())
            rooms.push_back(room);
    }
    return rooms;
}

void Wall::getRooms(std::vector<Room*>& out) const
{
    const std::vector<Room*>& rooms = getRooms();
    out.insert(out.end(), rooms.begin(), rooms.end());
}

// Finds, for each side, the room whose inside faces it, from the node lists anchored at the
// chunk's start. The first match for a side is kept, and a side without one stays as the result
// was initialised.
Wall::RoomByWallSide Wall::roomByWallSideWithoutContainingBinding()
{
    RoomByWallSide result;
    const ControlPoint* end = getControlPoint(eControlPointEnd);
    for (EWallSide side : {eWallSideRight, eWallSideLeft})
        for (const NodeAnchorSideResult& entry : getNodeAnchorSides(eControlPointStart, side))
        {
            const Node* node = entry.nodeAnchorSide->anchor()->node();
            const NodeList* list = node->nodeList();
            if (!list)
                continue;
            // A list turning counter-clockwise has its inside on its left.
            const Node* next = node->nextNode();
            // Whether the list runs along the chunk from start to end or against it.
            const bool forward = next && next->controlPoint() == end;
            const bool counterClockwise = math::signedArea(list->unorderedPolygon()) > 0.001f;
            // Running against the chunk swaps the sides, and so does turning clockwise, so the two
            // cancel out. A counter-clockwise list running start to end has its inside on the
            // left, the same list running end to start on the right, and a clockwise one running
            // end to start on the left again.
            const EWallSide inside = counterClockwise == forward ? eWallSideLeft : eWallSideRight;
            Room* room = list->room();
            if (inside == side && room)
            {
                (side == eWallSideLeft ? result.left : result.right) = room;
                break;
            }
        }
    return result;
}

Wall::RoomByWallSide Wall::roomByWallSideBinding()
{
    // A copy, since the free sides are filled in below while getRoomByWallSideWithoutContaining
    // must keep reporting them as they were.
    RoomByWallSide result = mRoomByWallSideWithoutContaining.get();
    if (result.left && result.right)
        return result;
    // A free side takes the room the chunk stands in, when its ceiling shows
    // and the chunk is not one of its own walls.
    Room* containing = getContainingRoom();
    if (!containing || isWallOfRoom(containing) || !containing->isCeilingVisible())
        return result;
    if (!result.left)
        result.left = containing;
    if (!result.right)
        result.right = containing;
    return result;
}

Room* Wall::getRoomByWallSide(EWallSide side) const
{
    const RoomByWallSide& rooms = mRoomByWallSide.get();
    return side == eWallSideLeft ? rooms.left : rooms.right;
}

Room* Wall::getRoomByWallSideWithoutContaining(EWallSide side) const
{
    const RoomByWallSide& rooms = mRoomByWallSideWithoutContaining.get();
    return side == eWallSideLeft ? rooms.left : rooms.right;
}

Room* Wall::getContainingRoom() const
{
    std::vector<NodeList*> lists;
    getNodeLists(lists);
    if (lists.empty())
        return nullptr;
    // Only the first list is consulted: the containing room is the one of the list that it is
    // constrained to. No lists, no carrier or a carrier without a room all give null.
    const NodeList* carrier = lists.front()->constraint().nodeList;
    return carrier ? carrier->room() : nullptr;
}

bool Wall::isFree() const
{
    if (isSlab())
        return false;
    std::vector<NodeList*> lists;
    getNodeLists(lists);
    // A chunk without any node list counts as free too, as none_of holds for an empty range.
    return std::none_of(lists.begin(), lists.end(), [](const NodeList* list) { return list->room() != nullptr; });
}

bool Wall::isWallOfRoom(const Room* room) const
{
    // Without this check, null would match every list that has no room.
    if (!room)
        return false;
    std::vector<Node*> nodes;
    getStructureNodes(nodes);
    return std::any_of(nodes.begin(), nodes.end(), [room](const Node* node) {
        const NodeList* list = node->nodeList();
        return list && list->room() == room;
    });
}
} // namespace arch
