#include "Architecture/Object.h"

#include "Architecture/ConstraintSurface.h"
#include "Math/Plane.h"
#include "Math/Ring3.h"

#include <algorithm>
#include <utility>

namespace arch
{
namespace
{
// Wall, ceiling, carpet and hole objects sit in or on something and carry
// nothing.
bool offersNoSurface(EConstraintType type)
{
    return type == ConstraintTypeWall || type == ConstraintTypeRoomCeiling || type == ConstraintTypeCarpet ||
           type == ConstraintTypeHole;
}
} // namespace

void Object::getConstraintSurfaces(std::vector<ConstraintSurface>& out) const
{
    if (offersNoSurface(mConstraintType))
        return;
    for (int side = eObjectSideLeft; side <= eObjectSideTop; ++side)
    {
        appendBoxFaceSurface(static_cast<EObjectSide>(side), false, false, out);
        appendBoxFaceSurface(static_cast<EObjectSide>(side), false, true, out);
        appendBoxFaceSurface(static_cast<EObjectSide>(side), true, false, out);
    }
    if (mConstraintType == ConstraintTypeRoof)
        appendCutVolumeSurfaces(out);
}

void Object::appendBoxFaceSurface(EObjectSide side, bool center, bool inward, std::vector<ConstraintSurface>& out) const
{
    ConstraintSurface surface;
    surface.element = const_cast<Object*>(this);
    surface.id = objectSideName(side);
    surface.id += center ? "_centerOut" : inward ? "_sideIn" : "_sideOut";

    const math::Vector3<float> axisPoint = mLocalBox.axisPoint(side);
    math::Vector3<float> normal = math::AABB3::axisNormal(side);
    math::Ring3<float> ring = mLocalBox.faceRing(side);
    math::Vector3<float> origin = axisPoint;
    if (inward)
    {
        normal = -normal;
        std::reverse(ring.begin(), ring.end());
    }
    if (center)
    {
        for (math::Vector3<float>& point : ring)
            point = point - axisPoint;
        origin = math::Vector3<float>(0.0f, 0.0f, 0.0f);
    }

    // Inside the transform's own evaluation (a record of this object naming
    // one of its faces) the value being replaced is the one to use, and
    // reading the property would record a dependency on itself.
    math::Transform3 world = mTransform.isUpdating() ? mTransform.cachedValue() : mTransform.get();
    world.scale = world.scale.abs();

    surface.plane = math::Plane(normal, -normal.dot(origin));
    surface.plane.transform(world.toMatrix());
    for (math::Vector3<float>& point : ring)
        point = world.transformPoint(point);
    surface.center = world.transformPoint(origin);
    math::Polygon3 polygon;
    polygon.outer = std::move(ring);
    surface.polygons.push_back(std::move(polygon));
    out.push_back(std::move(surface));
}
} // namespace arch
