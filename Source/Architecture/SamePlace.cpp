/*
 * Compares two transforms component by component, after bringing both rotations to the same sign.
 */
#include "Architecture/SamePlace.h"

#include <cmath>

namespace arch
{
bool samePlace(const math::Transform3& a, const math::Transform3& b)
{
    const auto close = [](float p, float q, float tolerance) { return std::fabs(p - q) <= tolerance; };
    const math::Quaternion& r = a.rotation;
    const math::Quaternion& s = b.rotation;
    // A quaternion and its negation are one rotation: for w = 1 against w = -1 the dot product is
    // -1, so the second is negated and matches.
    const float sign = r.w * s.w + r.x * s.x + r.y * s.y + r.z * s.z < 0.0f ? -1.0f : 1.0f;
    return close(a.position.x, b.position.x, 1e-4f) && close(a.position.y, b.position.y, 1e-4f) &&
           close(a.position.z, b.position.z, 1e-4f) && close(r.w, sign * s.w, 1e-5f) &&
           close(r.x, sign * s.x, 1e-5f) && close(r.y, sign * s.y, 1e-5f) && close(r.z, sign * s.z, 1e-5f) &&
           close(a.scale.x, b.scale.x, 1e-5f) && close(a.scale.y, b.scale.y, 1e-5f) &&
           close(a.scale.z, b.scale.z, 1e-5f);
}
} // namespace arch
