/*
 * Copies a wall chunk's ends, band and kind into plain values, with control points named by id
 * rather than by pointer.
 */
#include "Architecture/WallSnapshot.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Wall.h"

namespace arch
{
WallSnapshot::WallSnapshot(const Wall& wall) : ElementSnapshot(wall)
{
    type = eElementTypeWall;
    for (int end = 0; end < 2; ++end)
    {
        const ControlPoint* controlPoint = wall.getControlPoint(end);
        // An end without a control point gets the invalid id.
        controlPointIds[end] = controlPoint ? controlPoint->getId() : Id::INVALID;
        sliceIndexes[end] = static_cast<int32_t>(wall.getControlPointSlice(end));
    }
    altitude = wall.getAltitude();
    height = wall.getHeight();
    wallType = wall.getWallType();
}
} // namespace arch
