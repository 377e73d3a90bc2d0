// Where the dimension lines along the faces of a wall chunk end: a face runs
// on across chunk ends as long as the next chunk continues it straight and
// no other wall meets that face at the joint.

#include "Architecture/Wall.h"

#include "Architecture/ControlPoint.h"

#include <cfloat>

namespace arch
{
namespace
{
// Within 2 degrees of straight, the next chunk continues the face.
constexpr float kStraightTolerance = 0.034906585f;
constexpr float kPi = 3.14159265f;

bool isNearStraight(float angle)
{
    auto near = [angle](float target) {
        return angle + kStraightTolerance >= target && angle - kStraightTolerance <= target;
    };
    return near(kPi) || near(-kPi);
}
} // namespace

Wall::CotationRunEnd Wall::computeCotationEnd(EWallSide side, EControlPoint end)
{
    const CotationRunEnd here{this, end, side};
    const ControlPoint* point = getControlPoint(end);
    if (!point)
        return here;
    const ControlPoint* far = getControlPoint(end == eControlPointStart ? eControlPointEnd : eControlPointStart);
    Wall* best = nullptr;
    float bestAngle = FLT_MAX;
    const bool negate = (side == eWallSideLeft) != (end == eControlPointStart);
    // The list as it stands: regenerating here could delete this chunk.
    for (Wall* wall : point->attachedWalls())
    {
        // Slabs carry no dimension line, and the chunks stacked on this
        // chunk's own pair (a gable above, the next level) lie on the same
        // face: they neither end nor continue it.
        if (wall == this || wall->isSlab() || wall->hasControlPoint(point, far))
            continue;
        float angle = getOrientedAngleTo(wall);
        if (negate)
            angle = -angle;
        if (angle < bestAngle)
        {
            best = wall;
            bestAngle = angle;
        }
    }
    if (!best || !isNearStraight(bestAngle))
        return here;

    // A chunk running the other way continues this face on its opposite face
    // and from its other end.
    EWallSide nextSide = side;
    EControlPoint nextEnd = end;
    if (best->getControlPoint(end == eControlPointStart ? eControlPointEnd : eControlPointStart) != point)
    {
        nextSide = static_cast<EWallSide>((side + 3) % 6);
        nextEnd = end == eControlPointStart ? eControlPointEnd : eControlPointStart;
    }
    // A run that comes back to a run end being evaluated goes round a ring of
    // near-straight chunks (a round wall): it ends here rather than read
    // itself.
    if (best->cotationRunEndProperty(nextSide, nextEnd).isUpdating())
        return here;
    return best->getCotationRunEnd(nextSide, nextEnd);
}

const utilities::PropertyDirty& Wall::cotationRunEndProperty(EWallSide side, EControlPoint end) const
{
    if (side == eWallSideLeft)
        return end == eControlPointStart ? static_cast<const utilities::PropertyDirty&>(mLeftStartCotationRunEnd)
                                         : mLeftEndCotationRunEnd;
    return end == eControlPointStart ? static_cast<const utilities::PropertyDirty&>(mRightStartCotationRunEnd)
                                     : mRightEndCotationRunEnd;
}

Wall::CotationRunEnd Wall::getCotationRunEnd(EWallSide side, EControlPoint end) const
{
    if (side == eWallSideLeft)
        return end == eControlPointStart ? mLeftStartCotationRunEnd.get() : mLeftEndCotationRunEnd.get();
    return end == eControlPointStart ? mRightStartCotationRunEnd.get() : mRightEndCotationRunEnd.get();
}
} // namespace arch
