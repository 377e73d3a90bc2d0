/*
 * Projects the object's local box onto the plan as a ring of four corners, placed by the x and y
 * scale, the yaw and the position; tilt about the other axes is dropped.
 */
#include "Architecture/Object.h"

#include "Math/GeometryTransforms.h"
#include "Math/PolygonBooleans.h"
#include "Math/Transform2.h"

#include <cmath>

namespace arch
{
namespace
{
// Below this signed area a ring runs clockwise.
constexpr float CLOCKWISE_AREA = -1.0000001e-6f;
} // namespace

math::Ring2<float> Object::planFootprint() const
{
    const math::AABB3& box = localBox();
    math::Ring2<float> ring;
    // Negated so that a NaN bound also ends in the empty ring; a flat box still gives four
    // corners.
    if (!(box.minimum.x <= box.maximum.x && box.minimum.y <= box.maximum.y))
        return ring;
    ring = {{box.minimum.x, box.minimum.y},
            {box.maximum.x, box.minimum.y},
            {box.maximum.x, box.maximum.y},
            {box.minimum.x, box.maximum.y}};
    const math::Transform3& t = transform();
    const math::Quaternion& q = t.rotation;
    const float numerator = 2.0f * (q.w * q.z + q.x * q.y);
    const double denominator = 1.0 - 2.0 * (static_cast<double>(q.y) * q.y + static_cast<double>(q.z) * q.z);
    const float yaw = static_cast<float>(std::atan2(static_cast<double>(numerator), denominator));
    math::Transform2 plan;
    plan.position = math::Vector2<float>(t.position.x, t.position.y);
    plan.s = std::sin(yaw);
    plan.c = std::cos(yaw);
    plan.scale = math::Vector2<float>(t.scale.x, t.scale.y);
    math::transformRing2(ring, plan);
    // A scale mirrored on one axis, such as (-1, 1), flips the winding; reversing restores
    // counter-clockwise order.
    if (math::signedArea(ring) < CLOCKWISE_AREA)
        ring = ring.reversed();
    return ring;
}
} // namespace arch
