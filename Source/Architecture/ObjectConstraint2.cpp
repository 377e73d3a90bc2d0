/*
 * Turns an attachment record into a place in the world and back. Both directions pick one
 * constraint surface through getSurface and work in its frame: position and rotation are relative
 * to its centre and axes, while scale passes unchanged. The element is asked for its surfaces at
 * each call, and no surface is kept in the record.
 */
#include "Architecture/ObjectConstraint2.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Element.h"
#include "Architecture/Environment.h"
#include "Architecture/ShallowObjectConstraint2.h"
#include "Architecture/Storey.h"

#include <limits>
#include <vector>

namespace arch
{
ObjectConstraint2::ObjectConstraint2(const ShallowObjectConstraint2& shallow, const Storey* storey)
    : element(storey ? storey->element(shallow.elementId) : nullptr), surfaceId(shallow.surfaceId),
      transform(shallow.transform)
{
}

ConstraintSurface ObjectConstraint2::getSurface(const math::AABB3& localBox) const
{
    if (!element)
        return Environment::groundConstraintSurface();
    std::vector<ConstraintSurface> matches;
    element->getConstraintSurfacesNamed(surfaceId, matches);
    if (matches.empty())
        return ConstraintSurface();
    if (matches.size() == 1)
        return matches.front();
    // An invalid box has no centre: the comparisons below then all fail.
    const float centre = localBox.isEmpty() ? std::numeric_limits<float>::quiet_NaN()
                                            : (localBox.minimum.z + localBox.maximum.z) / 2.0f;
    for (const ConstraintSurface& match : matches)
    {
        // For a box from z 0 to 2, a surface centred at z 3 and a record z of -0.5, c is 1 + 3 -
        // 0.5 = 3.5, which a surface spanning 2.4 to 3.6 holds.
        const float c = centre + match.center.z + transform.position.z;
        const math::AABB3 box = match.aabb();
        if (box.minimum.z < c + 0.001f && box.maximum.z > c - 0.001f)
            return match;
    }
    return matches.front();
}

math::Transform3 ObjectConstraint2::computeWorldTransform(const math::AABB3& localBox) const
{
    const ConstraintSurface surface = getSurface(localBox);
    const math::Quaternion frame = surface.frameRotation();
    return math::Transform3(surface.center + frame.rotate(transform.position), frame * transform.rotation,
                            transform.scale);
}

void ObjectConstraint2::setWorldTransform(const math::AABB3& localBox, const math::Transform3& world)
{
    if (!element)
    {
        // Kept as given: computing the place back relies on the ground's frame lying unrotated at
        // the origin.
        transform = world;
        return;
    }
    // Among surfaces sharing the id, the choice uses the z held before this call, since transform
    // is replaced only below.
    const ConstraintSurface surface = getSurface(localBox);
    const math::Quaternion inverse = surface.frameRotation().inverse();
    transform = math::Transform3(inverse.rotate(world.position - surface.center), inverse * world.rotation,
                                 world.scale);
}
} // namespace arch
