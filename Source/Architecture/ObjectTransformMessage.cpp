/*
 * Builds a 3D transform from a stored object entry, lifting the older 2D form to 3D when the entry
 * has one. Both forms then pass through the same NaN replacement.
 */
#include "Architecture/ObjectTransformMessage.h"

#include "Architecture/architecture.pb.h"

#include <cmath>

namespace arch
{
namespace
{
bool replaceNaN(float& value, float replacement)
{
    // Infinities are not NaN and stay as they are.
    if (!std::isnan(value))
        return false;
    value = replacement;
    return true;
}
} // namespace

math::Transform3 ObjectTransformMessage::fromDeprecated(const proto::math::Transform2f& message, float z)
{
    // The pair need not have unit length, since atan2 uses only its direction. For s = 1, c = 0
    // the angle is 90 degrees, the half angle 45, and w and z are both about 0.707.
    const double angle =
        std::atan2(static_cast<double>(message.orientation().s()), static_cast<double>(message.orientation().c()));
    const float half = static_cast<float>(angle / 2.0);
    return math::Transform3(math::Vector3<float>(message.position().x(), message.position().y(), z),
                            math::Quaternion(std::cos(half), 0.0f, 0.0f, std::sin(half)),
                            math::Vector3<float>(message.scale().x(), message.scale().y(), 1.0f));
}

math::Transform3 ObjectTransformMessage::read(const proto::arch::Object& message)
{
    math::Transform3 transform;
    if (message.has_deprecated_transform2())
        transform = fromDeprecated(message.deprecated_transform2(), message.super().deprecated_altitude());
    else
        transform.fromMessage(message.transform());
    // A NaN sine or cosine spreads to both w and z, which become 1 and 0 here: no turn.
    clean(transform);
    return transform;
}

bool ObjectTransformMessage::clean(math::Transform3& t)
{
    bool replaced = false;
    replaced |= replaceNaN(t.position.x, 0.0f);
    replaced |= replaceNaN(t.position.y, 0.0f);
    replaced |= replaceNaN(t.position.z, 0.0f);
    replaced |= replaceNaN(t.rotation.w, 1.0f);
    replaced |= replaceNaN(t.rotation.x, 0.0f);
    replaced |= replaceNaN(t.rotation.y, 0.0f);
    replaced |= replaceNaN(t.rotation.z, 0.0f);
    replaced |= replaceNaN(t.scale.x, 1.0f);
    replaced |= replaceNaN(t.scale.y, 1.0f);
    replaced |= replaceNaN(t.scale.z, 1.0f);
    return replaced;
}
} // namespace arch
