// The stack of chunks on one pair of control points: which chunk lies
// above or below, and which ends the stack.

#include "Architecture/Wall.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/LengthTolerance.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"

#include <algorithm>
#include <cmath>

namespace arch
{
namespace
{

// Among the stack's chunks that qualify (slabs passed over unless counted),
// the one `before` ranks first, the first of equal ones; null for none.
template <typename Qualifies, typename Before>
Wall* pickFromStack(const std::vector<Wall*>& stack, bool countSlabs, Qualifies qualifies, Before before)
{
    Wall* picked = nullptr;
    for (Wall* wall : stack)
        if ((countSlabs || !wall->isSlab()) && qualifies(*wall) && (!picked || before(*wall, *picked)))
            picked = wall;
    return picked;
}

bool any(const Wall&)
{
    return true;
}

bool lower(const Wall& a, const Wall& b)
{
    return a.getAltitude() < b.getAltitude();
}

bool higher(const Wall& a, const Wall& b)
{
    return a.getAltitude() > b.getAltitude();
}

float topOf(const Wall& wall)
{
    return wall.getAltitude() + wall.getHeight();
}

// The lowest chunk starting more than the tolerance above the altitude.
Wall* firstAbove(const std::vector<Wall*>& stack, float altitude, bool countSlabs)
{
    return pickFromStack(
        stack, countSlabs, [altitude](const Wall& wall) { return wall.getAltitude() > altitude + kTolerance; },
        lower);
}

// The highest chunk starting below the altitude.
Wall* firstBelow(const std::vector<Wall*>& stack, float altitude, bool countSlabs)
{
    return pickFromStack(
        stack, countSlabs, [altitude](const Wall& wall) { return wall.getAltitude() < altitude; }, higher);
}

// Whether the top of the wall is the highest top of the stack's chunks
// (slabs counted or not) and of the wall itself.
bool reachesStackTop(const Wall& wall, bool countSlabs)
{
    const float top = topOf(wall);
    const Wall* highest = pickFromStack(wall.getAllWallChunks(), countSlabs, any,
                                        [](const Wall& a, const Wall& b) { return topOf(a) > topOf(b); });
    const float stackTop = highest ? std::max(topOf(*highest), top) : top;
    return std::fabs(stackTop - top) <= kTolerance;
}

// The same for the bottom.
bool reachesStackBottom(const Wall& wall, bool countSlabs)
{
    const float bottom = wall.getAltitude();
    const Wall* lowest = pickFromStack(wall.getAllWallChunks(), countSlabs, any, lower);
    const float stackBottom = lowest ? std::min(lowest->getAltitude(), bottom) : bottom;
    return std::fabs(bottom - stackBottom) <= kTolerance;
}
} // namespace

Wall* Wall::firstAboveWallChunkBinding()
{
    return firstAbove(getAllWallChunks(), getAltitude(), false);
}

Wall* Wall::firstAboveWallSlabBinding()
{
    return firstAbove(getAllWallChunks(), getAltitude(), true);
}

Wall* Wall::firstBelowWallChunkBinding()
{
    return firstBelow(getAllWallChunks(), getAltitude(), false);
}

Wall* Wall::firstBelowWallSlabBinding()
{
    return firstBelow(getAllWallChunks(), getAltitude(), true);
}

Wall* Wall::getTopMostWallChunk(bool includeSlabs) const
{
    return pickFromStack(getAllWallChunks(), includeSlabs, any, higher);
}

Wall* Wall::getBottomMostWallChunk(bool includeSlabs) const
{
    return pickFromStack(getAllWallChunks(), includeSlabs, any, lower);
}

bool Wall::isTopChunk() const
{
    return !isSlab() && reachesStackTop(*this, false);
}

bool Wall::isTopSlabChunk() const
{
    return isSlab() && reachesStackTop(*this, true);
}

bool Wall::isBottomChunk() const
{
    return !isSlab() && reachesStackBottom(*this, false);
}

bool Wall::isBottomSlabChunk() const
{
    return isSlab() && reachesStackBottom(*this, true);
}

bool Wall::isSlabAlignedWithRoom(EWallSide side) const
{
    if (!isSlab())
        return false;
    const float bottom = getAltitude();
    const float top = bottom + getHeight();
    const Wall* above = getFirstAboveWall(false);
    const Wall* below = getFirstBelowWall(false);
    const Room* room = above ? above->getRoomByWallSide(side) : nullptr;
    if (!room && below)
        room = below->getRoomByWallSide(side);
    const NodeList* contour = room ? room->contour() : nullptr;
    if (!contour)
        return false;
    const float floor = contour->altitude();
    return std::fabs(floor - top) <= kTolerance || std::fabs(floor + room->getHeight() - bottom) <= kTolerance;
}

bool Wall::hasSlabLevel() const
{
    for (int end = 0; end < 2; ++end)
    {
        const ControlPoint* point = getControlPoint(end);
        if (!point)
            continue;
        const std::vector<ControlPoint::Slice>& slices = point->slices();
        const unsigned index = getControlPointSlice(end);
        if (index < slices.size() && slices[index].kind == eWallTypeSlab)
            return true;
    }
    return false;
}
} // namespace arch
