/*
 * Derives an object's visibility from what holds it. Wall types follow the attached wall and
 * ceiling types the ceiling of the first room among their records; other types, and objects whose
 * support is not found, count as visible.
 */
#include "Architecture/Node.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"

#include <algorithm>

namespace arch
{
bool Object::visibleBinding()
{
    switch (mConstraintType)
    {
    case ConstraintTypeWall:
    case ConstraintTypeWallAttached:
    {
        const Wall* wall = getAttachedWall();
        return wall ? wall->isVisible() : true;
    }
    case ConstraintTypeRoomCeiling:
        for (const ObjectConstraint2& record : constraints2())
            if (record.element && record.element->asRoom())
                return record.element->asRoom()->isCeilingVisible();
        return true;
    default:
        return true;
    }
}

Wall* Object::getAttachedWall() const
{
    const ObjectConstraint2* primary = getPrimaryConstraint2();
    const Node* node = primary && primary->element ? primary->element->asNode() : nullptr;
    if (!node)
        return nullptr;
    const math::Transform3& t = transform();
    const float bottom = getWorldBottom(t);
    const float top = bottom + getWorldHeight(t);
    // Main thread only: the scratch list is reused between calls.
    static thread_local std::vector<Wall*> walls;
    walls.clear();
    node->collectWallsToNextNode(walls, true);
    for (Wall* wall : walls)
    {
        if (wall->isSlab())
            continue;
        const float wallBottom = wall->getAltitude();
        // The first wall whose height band truly overlaps the object's wins, not the one
        // overlapping most. For an object from 0 to 2, a wall from 0 to 3 gives 2, while one
        // starting at 2 gives 0 and is passed over.
        if (std::min(wallBottom + wall->getHeight(), top) - std::max(wallBottom, bottom) > 0.0f)
            return wall;
    }
    return nullptr;
}
} // namespace arch
