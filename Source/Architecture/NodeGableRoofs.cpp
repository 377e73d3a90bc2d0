#include "Architecture/EConstraintType.h"
#include "Architecture/Node.h"
#include "Architecture/Object.h"
#include "Architecture/Storey.h"
#include "Math/GeometryTransforms.h"
#include "Math/PolygonBooleans.h"
#include "Math/Transform2.h"

#include <cmath>

namespace arch
{
namespace
{
// Counter-clockwise rings are what the intersection test expects.
constexpr float CLOCKWISE_AREA = -1.0000001e-6f;

// The plan footprint of the object's box: its local x and y extent turned
// by the yaw, scaled and moved by the transform; empty for an empty box.
math::Ring2<float> planFootprint(const Object& object)
{
    const math::AABB3& box = object.localBox();
    math::Ring2<float> ring;
    if (!(box.minimum.x <= box.maximum.x && box.minimum.y <= box.maximum.y))
        return ring;
    ring = {{box.minimum.x, box.minimum.y},
            {box.maximum.x, box.minimum.y},
            {box.maximum.x, box.maximum.y},
            {box.minimum.x, box.maximum.y}};
    const math::Transform3& transform = object.transform();
    const math::Quaternion& q = transform.rotation;
    const float numerator = 2.0f * (q.w * q.z + q.x * q.y);
    const double denominator =
        1.0 - 2.0 * (static_cast<double>(q.y) * q.y + static_cast<double>(q.z) * q.z);
    const float yaw = static_cast<float>(std::atan2(static_cast<double>(numerator), denominator));
    math::Transform2 plan;
    plan.position = math::Vector2<float>(transform.position.x, transform.position.y);
    plan.s = std::sin(yaw);
    plan.c = std::cos(yaw);
    plan.scale = math::Vector2<float>(transform.scale.x, transform.scale.y);
    math::transformRing2(ring, plan);
    if (math::signedArea(ring) < CLOCKWISE_AREA)
        ring = ring.reversed();
    return ring;
}
} // namespace

float Node::raiseToRoofsOverSegment(float altitude) const
{
    Storey* owner = storey();
    if (!owner)
        return altitude;
    const math::Ring2<float>& outline = virtualGeometryToNextNode();
    for (Object* object : owner->objects())
    {
        if (object->constraintType() != ConstraintTypeRoof)
            continue;
        const math::AABB3& box = object->aabb();
        if (!(box.minimum.z < altitude + 0.001f && box.maximum.z > altitude - 0.001f))
            continue;
        if (math::intersects(planFootprint(*object), outline))
            altitude = object->getWorldBottom() + object->getWorldHeight();
    }
    return altitude;
}
} // namespace arch
