/*
 * Derives the boxes an object collides with from its local box, adapted to its constraint type.
 * The base box holds the rules that apply in every situation; the collision box builds on it for
 * placement, roofs, chimneys and dormers, and the attached placement box reuses it with fewer
 * cases. Boxes stay in local coordinates, so distances measured in world units are divided by the
 * scale before they are applied. Several steps also keep a minimum thickness, because a changed
 * bottom could otherwise pass the top.
 */
#include "Architecture/Object.h"

#include "Math/Plane.h"

#include <algorithm>
#include <cfloat>

namespace arch
{
namespace
{
// A roof on a wall's top rests 0.1 m (in world units) inside its box on x
// and y, so that its eaves overhang the walls.
void insetRoofOnNode(math::AABB3& box, const math::Transform3& t)
{
    // Both scales are divisors below, so a zero leaves the box untouched.
    if (t.scale.x == 0.0f || t.scale.y == 0.0f)
        return;
    const float sx = t.scale.x;
    const float sy = t.scale.y;
    // The inset is applied in scaled units and then taken back to local ones: with scale 2 a
    // minimum of -1 becomes (-2 + 0.1) / 2 = -0.95.
    box.minimum.x = (sx * box.minimum.x + 0.1f) / sx;
    box.minimum.y = (sy * box.minimum.y + 0.1f) / sy;
    box.maximum.x = (sx * box.maximum.x - 0.1f) / sx;
    box.maximum.y = (sy * box.maximum.y - 0.1f) / sy;
}
} // namespace

math::Vector3<float> Object::getLocalPivot() const
{
    math::Vector3<float> pivot(0.0f, 0.0f, 0.0f);
    // The pivot is the point of the box nearest to the local origin: it is the origin itself when
    // the box contains it, and an axis running from 0.2 to 1 gives 0.2.
    for (size_t axis = 0; axis < 3; ++axis)
        pivot[axis] = std::min(std::max(0.0f, mLocalBox.minimum[axis]), mLocalBox.maximum[axis]);
    if (mConstraintType != ConstraintTypeWall && constraint().prevNode)
    {
        // An object on a node that is not of wall type pivots about the middle of its width, at
        // its maximum y, whatever the origin clamp gave.
        pivot.x = (mLocalBox.minimum.x + mLocalBox.maximum.x) / 2.0f;
        pivot.y = mLocalBox.maximum.y;
    }
    return pivot;
}

math::AABB3 Object::getBaseCollisionBox(bool onCeiling) const
{
    math::AABB3 box = mLocalBox;
    if (mConstraintType == ConstraintTypeWall)
    {
        // The depth shrinks to 0.002 around local y 0, so the object's real thickness plays no
        // part.
        box.minimum.y = -0.001f;
        box.maximum.y = 0.001f;
        box.minimum.z += 0.001f;
    }
    else if (onCeiling && mConstraintType == ConstraintTypeRoomCeiling)
    {
        box.minimum.z = -0.1f;
        box.maximum.z = 0.1f;
    }
    // This runs after the cases above, so the ceiling band of -0.1 to 0.1 ends up as 0 to 0.1.
    if (box.minimum.z < 0.0f)
        box.minimum.z = 0.0f;
    return box;
}

math::AABB3 Object::getCollisionBox(bool forPlacement, bool onCeiling, bool onNode, const math::Transform3& t,
                                    const math::Plane* supportPlane) const
{
    math::AABB3 box = getBaseCollisionBox(onCeiling);
    if (forPlacement)
    {
        if (mConstraintType == ConstraintTypeRoomCeiling)
            return box;
        box.minimum.z = 0.0f;
        if (box.maximum.z < 0.001f)
            box.maximum.z = 0.001f;
        const ObjectConstraint2* primary = getPrimaryConstraint2();
        if (primary && (!primary->element || primary->element->asNode() || primary->element->asRoom()))
        {
            // A zero scale has no depth to measure: the box stays finite.
            const float scaleZ = primary->transform.scale.z;
            if (scaleZ != 0.0f)
            {
                // Local height that the record's position and z scale map to zero: position 0.5
                // with scale 2 gives -0.25, since 0.5 + 2 * -0.25 = 0. The top is raised if less
                // than 0.001 would remain above it.
                const float g = -primary->transform.position.z / scaleZ;
                box.minimum.z = g;
                if (g + 0.001f > box.maximum.z)
                    box.maximum.z = g + 0.001f;
            }
        }
    }
    if (mConstraintType == ConstraintTypeRoof)
    {
        if (onNode)
            insetRoofOnNode(box, t);
        return box;
    }
    if (mConstraintType == eConstraintTypeChimney && supportPlane && forPlacement)
    {
        // The bottom corners dropped vertically onto the roof plane: the
        // chimney's bottom rises by the height the plane spans under it.
        float lowest = FLT_MAX;
        float highest = -FLT_MAX;
        bool found = false;
        const float xs[2] = {box.maximum.x, box.minimum.x};
        const float ys[2] = {box.maximum.y, box.minimum.y};
        for (float x : xs)
            for (float y : ys)
            {
                // The translation is left out on purpose: only the difference between the hits is
                // used, and on a plane that does not depend on where the corners lie as a group.
                const math::Vector3<float> corner =
                    t.rotation.rotate(t.scale * math::Vector3<float>(x, y, box.minimum.z));
                math::Vector3<float> hit;
                if (supportPlane->intersectLine(corner, math::Vector3<float>(0.0f, 0.0f, 1.0f), hit))
                {
                    lowest = std::min(lowest, hit.z);
                    highest = std::max(highest, hit.z);
                    found = true;
                }
            }
        if (found && t.scale.z != 0.0f)
        {
            // The height difference is in scaled units, hence the division: hits 0.6 apart with
            // scale 2 raise the bottom by 0.3. If the top was also at 0.3, it moves to 0.302.
            box.minimum.z = (highest - lowest) / t.scale.z + box.minimum.z;
            if (box.minimum.z + 0.001f >= box.maximum.z)
                box.maximum.z = box.minimum.z + 0.002f;
        }
    }
    else if (mConstraintType == eConstraintTypeDormer && supportPlane && forPlacement)
    {
        box.minimum = math::Vector3<float>(-0.001f, -0.001f, 0.002f);
        box.maximum = math::Vector3<float>(0.001f, 0.001f, 0.003f);
    }
    return box;
}
math::AABB3 Object::getAttachedPlacementBox(bool onCeiling, bool onNode, const math::Transform3& t) const
{
    // A chimney or dormer sits in its roof pan: once attached, nothing of
    // its box holds it off another surface.
    if (mConstraintType == eConstraintTypeChimney || mConstraintType == eConstraintTypeDormer)
        return math::AABB3();
    math::AABB3 box = getBaseCollisionBox(onCeiling);
    if (mConstraintType == ConstraintTypeRoof && onNode)
        insetRoofOnNode(box, t);
    return box;
}
} // namespace arch
