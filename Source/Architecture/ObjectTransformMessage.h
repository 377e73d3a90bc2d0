#pragma once

#include "Math/Transform3.h"

namespace proto
{
namespace math
{
class Transform2f;
}
namespace arch
{
class Object;
}
} // namespace proto

namespace arch
{
// Reading the transforms that plans and objects store.
class ObjectTransformMessage
{
public:
    // A transform of the 2D era: its position at height z, turned about +Z
    // by the angle of its sine and cosine pair, its plan scale with a scale
    // z of 1.
    static math::Transform3 fromDeprecated(const proto::math::Transform2f& message, float z);
    // The transform an object entry stores: the 2D one at the element's
    // deprecated altitude when present, else the 3D one; cleaned.
    static math::Transform3 read(const proto::arch::Object& message);
    // Replaces every component that is not a number: a position component
    // by 0, a rotation or scale component by the identity's. True when one
    // was replaced.
    static bool clean(math::Transform3& transform);
};
} // namespace arch
