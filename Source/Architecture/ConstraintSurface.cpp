/*
 * Answers geometric questions about a constraint surface: its box, the rotation of its frame, and
 * whether a point lies on it. The point tests turn the surface and the point into a common plane
 * and work there in 2D, on either the surface's own polygons or the clipped ones. Clipping matters
 * only for a room's top slab, whose outline is then asked from the room.
 */
#include "Architecture/ConstraintSurface.h"

#include "Architecture/Element.h"
#include "Architecture/Room.h"
#include "Math/Constants.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"
#include "Math/Ring2.h"
#include "Utilities/Log.h"

#include <cmath>

namespace arch
{
namespace
{
math::Ring2<float> flatten(const math::Ring3<float>& ring, const math::Quaternion& rotation)
{
    math::Ring2<float> flat;
    flat.reserve(ring.size());
    for (const math::Vector3<float>& point : ring)
        flat.push_back(rotation.rotate(point).xy());
    return flat;
}

// The distance from the plane is not tested: a point 3 units above a floor counts as on it if its
// projection falls inside.
bool polygonsContain(const ConstraintSurface::Polygons& polygons, const math::Vector3<float>& normal,
                     const math::Vector3<float>& point)
{
    // The polygons and the point must go through this same rotation; only then are their flat
    // coordinates comparable.
    const math::Quaternion rotation = math::computePlaneBasisRotation(normal);
    const math::Vector2<float> flatPoint = rotation.rotate(point).xy();
    for (const math::Polygon3& polygon : polygons)
    {
        bool inHole = false;
        for (const math::Ring3<float>& hole : polygon.inners)
            if (flatten(hole, rotation).containsPoint(flatPoint))
            {
                inHole = true;
                break;
            }
        // A point in a hole rules out this polygon only: a second polygon lying inside that hole
        // can still contain it.
        if (!inHole && flatten(polygon.outer, rotation).containsPoint(flatPoint))
            return true;
    }
    return false;
}

std::string polygonsText(const ConstraintSurface::Polygons& polygons)
{
    std::string text = " :\n";
    for (const math::Polygon3& polygon : polygons)
    {
        text += "Contour:\n  " + polygon.outer.toString() + "\nHoles:\n";
        for (const math::Ring3<float>& hole : polygon.inners)
            text += "  " + hole.toString() + "\n";
    }
    return text;
}
} // namespace

bool ConstraintSurface::operator==(const ConstraintSurface& o) const
{
    return element == o.element && id == o.id && plane.d == o.plane.d && plane.normal == o.plane.normal &&
           polygons == o.polygons && center == o.center;
}

math::AABB3 ConstraintSurface::aabb() const
{
    math::AABB3 box;
    for (const math::Polygon3& polygon : polygons)
        for (const math::Vector3<float>& point : polygon.outer)
            box.merge(point);
    return box;
}

math::Quaternion ConstraintSurface::frameRotation() const
{
    // For a vertical normal the up vector given to lookAt() would be parallel to the viewing
    // direction and leave the side axis undefined. The limit of 0.001 also takes in normals tilted
    // by up to about 0.06 degrees along an axis.
    const math::Vector3<float>& normal = plane.normal;
    if (std::abs(normal.x) <= 0.001f && std::abs(normal.y) <= 0.001f)
        return math::Quaternion::IDENTITY;
    // The look-at frame has its Z along the normal; a quarter turn about its
    // own X brings Z up and Y into the surface.
    math::Transform3 frame;
    frame.lookAt(center, center - normal, math::Vector3<float>::UNIT_Z);
    // A quaternion takes half the angle, so -PI/4 gives a turn of -90 degrees, about (0.707,
    // -0.707, 0, 0). The new Z is then the look-at frame's Y, and the new Y its negative Z,
    // against the normal.
    const float half = -math::Constants<float>::PI / 4.0f;
    return frame.rotation * math::Quaternion(std::cos(half), std::sin(half), 0.0f, 0.0f);
}

ConstraintSurface::Polygons ConstraintSurface::getClippedMultiPolygon() const
{
    // A room's top slab carries objects only where no roof cuts it away.
    if (const Room* room = element ? element->asRoom() : nullptr)
    {
        // The match is on the exact surface name; a room's other surfaces fall through to their
        // own polygons.
        if (id == "topSlabTop")
            return room->getClippedTopSlabTop();
    }
    return polygons;
}

bool ConstraintSurface::contains(const math::Vector3<float>& point) const
{
    return polygonsContain(polygons, plane.normal, point);
}

bool ConstraintSurface::containsClipped(const math::Vector3<float>& point) const
{
    return polygonsContain(getClippedMultiPolygon(), plane.normal, point);
}

void ConstraintSurface::log(const std::string& prefix) const
{
    // The ground has no element, so its owner is logged as "null".
    const std::string owner = element ? element->getDebugName() : std::string("null");
    utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                   "%s element=%s elementPtr=%p id=%s plane=%s position=%s multiPolygon=%s clippedMultiPolygon %s",
                   prefix.c_str(), owner.c_str(), static_cast<const void*>(element), id.c_str(),
                   plane.toString().c_str(), center.toString().c_str(), polygonsText(polygons).c_str(),
                   polygonsText(getClippedMultiPolygon()).c_str());
}
} // namespace arch
