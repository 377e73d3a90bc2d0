/*
 * Carries a box through a transform or matrix and describes its faces by code. Both transforms map
 * the eight corners and bound the results, so a turned box can grow, and turning it back does not
 * restore it. The face methods share one code order: normal, point and ring of a code belong to
 * one plane.
 */
#include "Math/AABB3.h"

#include "Math/Matrix4.h"
#include "Math/Ring3.h"
#include "Math/Transform3.h"

#include <cmath>

namespace math
{
void AABB3::transform(const Transform3& t)
{
    // A NaN bound would spread into all six results and make a box that no
    // emptiness test recognises: such a box is left as it is, like an empty one.
    if (isEmpty() || hasNaN())
        return;
    Vector3<float> corners[8];
    for (size_t i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 of i pick the maximum on x, y and z: i = 5 gives (maximum.x, minimum.y,
        // maximum.z). Scaling before rotating keeps the scale along the box's own axes.
        const Vector3<float> corner((i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y,
                                    (i & 4) ? maximum.z : minimum.z);
        corners[i] = t.rotation.rotate(corner * t.scale);
    }
    Vector3<float>::computeBounds(8, corners, minimum, maximum);
    // The position shifts all corners alike, so adding it once to the finished bounds is enough.
    minimum += t.position;
    maximum += t.position;
}
void AABB3::transformByMatrix(const Matrix4& m)
{
    if (isEmpty())
        return;
    Vector3<float> corners[8];
    for (size_t i = 0; i < 8; ++i)
    {
        const Vector3<float> corner((i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y,
                                    (i & 4) ? maximum.z : minimum.z);
        // When elements 3, 7, 11 and 15 are 0, 0, 0 and 1, w is 1 and the division changes
        // nothing.
        const float w = m[3] * corner.x + m[7] * corner.y + m[11] * corner.z + m[15];
        corners[i] = m.transformPoint(corner) / w;
    }
    Vector3<float>::computeBounds(8, corners, minimum, maximum);
}

Vector3<float> AABB3::axisNormal(int code)
{
    switch (code)
    {
    case 0: return Vector3<float>(-1.0f, 0.0f, 0.0f);
    case 1: return Vector3<float>(1.0f, 0.0f, 0.0f);
    case 2: return Vector3<float>(0.0f, -1.0f, 0.0f);
    case 3: return Vector3<float>(0.0f, 1.0f, 0.0f);
    case 4: return Vector3<float>(0.0f, 0.0f, -1.0f);
    case 5: return Vector3<float>(0.0f, 0.0f, 1.0f);
    default: return Vector3<float>(0.0f, 0.0f, 0.0f);
    }
}

// The point can lie off the face itself: with x from 1 to 2 and y from 5 to 6, code 0 gives (1, 0,
// 0).
Vector3<float> AABB3::axisPoint(int code) const
{
    switch (code)
    {
    case 0: return Vector3<float>(minimum.x, 0.0f, 0.0f);
    case 1: return Vector3<float>(maximum.x, 0.0f, 0.0f);
    case 2: return Vector3<float>(0.0f, minimum.y, 0.0f);
    case 3: return Vector3<float>(0.0f, maximum.y, 0.0f);
    case 4: return Vector3<float>(0.0f, 0.0f, minimum.z);
    case 5: return Vector3<float>(0.0f, 0.0f, maximum.z);
    default: return Vector3<float>(0.0f, 0.0f, 0.0f);
    }
}

Ring3<float> AABB3::faceRing(int code) const
{
    const float x0 = minimum.x, y0 = minimum.y, z0 = minimum.z;
    const float x1 = maximum.x, y1 = maximum.y, z1 = maximum.z;
    using V = Vector3<float>;
    switch (code)
    {
    // Corner order sets the facing: the first edge runs along -Y, the second along +Z, and their
    // cross product is -X, matching axisNormal(0).
    case 0: return Ring3<float>{V(x0, y1, z0), V(x0, y0, z0), V(x0, y0, z1), V(x0, y1, z1)};
    case 1: return Ring3<float>{V(x1, y0, z0), V(x1, y1, z0), V(x1, y1, z1), V(x1, y0, z1)};
    case 2: return Ring3<float>{V(x0, y0, z0), V(x1, y0, z0), V(x1, y0, z1), V(x0, y0, z1)};
    case 3: return Ring3<float>{V(x1, y1, z0), V(x0, y1, z0), V(x0, y1, z1), V(x1, y1, z1)};
    case 4: return Ring3<float>{V(x1, y0, z0), V(x0, y0, z0), V(x0, y1, z0), V(x1, y1, z0)};
    case 5: return Ring3<float>{V(x0, y0, z1), V(x1, y0, z1), V(x1, y1, z1), V(x0, y1, z1)};
    default: return Ring3<float>();
    }
}

bool AABB3::hasNaN() const
{
    for (size_t axis = 0; axis < 3; ++axis)
    {
        if (std::isnan(minimum[axis]) || std::isnan(maximum[axis]))
            return true;
    }
    return false;
}
} // namespace math
