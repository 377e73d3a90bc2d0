/*
 * Converts rotations between quaternion, matrix and axis-angle form and applies them to points.
 * The rotation formula itself stands in toMatrix3, which rotate and, through it, rotatePoints use.
 * The routes that would give the opposite rotation, fromMatrix and computePlaneBasisRotation,
 * finish with inverse. Rotating presumes unit length and does not restore it.
 */
#include "Math/Quaternion.h"

#include "Math/Transform3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace math
{
const Quaternion Quaternion::IDENTITY(1.0f, 0.0f, 0.0f, 0.0f);

// The angle is in radians and the axis must have unit length for a unit result. A quarter turn
// about +z gives about (0.7071, 0, 0, 0.7071).
Quaternion Quaternion::fromAxisAngle(const Vector3<float>& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternion(std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s);
}

float Quaternion::length() const
{
    return static_cast<float>(std::sqrt(static_cast<double>(norm())));
}

Vector3<float> Quaternion::rotate(const Vector3<float>& v) const
{
    const std::array<float, 9> m = toMatrix3();
    return Vector3<float>(m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
                          m[2] * v.x + m[5] * v.y + m[8] * v.z);
}

// Each term is a product of two components, so q and -q give the same matrix. For a quarter turn
// about +z, zz and wz are 0.5 and column 0 becomes (0, 1, 0): x turns onto y.
std::array<float, 9> Quaternion::toMatrix3() const
{
    const float xx = x * x;
    const float yy = y * y;
    const float zz = z * z;
    const float xy = x * y;
    const float xz = x * z;
    const float yz = y * z;
    const float wx = w * x;
    const float wy = w * y;
    const float wz = w * z;
    // Column 0 is the image of the x axis.
    return {1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz),        2.0f * (xz - wy),
            2.0f * (xy - wz),        1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx),
            2.0f * (xz + wy),        2.0f * (yz - wx),        1.0f - 2.0f * (xx + yy)};
}

Quaternion Quaternion::fromMatrix(const float* m)
{
    // The trace method, branching on the largest diagonal term for accuracy.
    // It yields the conjugate rotation in this storage order, hence the
    // inverse at the end.
    Quaternion q;
    const float t = m[0] + m[4] + m[8];
    // For a rotation matrix the trace is 4w² - 1, so a positive one means |w| > 0.5 and a divisor
    // s above 2. Otherwise the largest diagonal term picks the largest of x, y and z, which keeps
    // s away from zero as well. A half turn about x has diagonal (1, -1, -1), giving s = 4 and x =
    // 1.
    if (t > 0.0f)
    {
        const float s = 2.0f * std::sqrt(t + 1.0f);
        q = Quaternion(s / 4.0f, (m[7] - m[5]) / s, (m[2] - m[6]) / s, (m[3] - m[1]) / s);
    }
    else if (m[0] > m[4] && m[0] > m[8])
    {
        const float s = 2.0f * std::sqrt(m[0] + 1.0f - m[4] - m[8]);
        q = Quaternion((m[7] - m[5]) / s, s / 4.0f, (m[3] + m[1]) / s, (m[6] + m[2]) / s);
    }
    else if (m[4] > m[8])
    {
        const float s = 2.0f * std::sqrt(m[4] + 1.0f - m[0] - m[8]);
        q = Quaternion((m[2] - m[6]) / s, (m[1] + m[3]) / s, s / 4.0f, (m[7] + m[5]) / s);
    }
    else
    {
        const float s = 2.0f * std::sqrt(m[8] + 1.0f - m[0] - m[4]);
        q = Quaternion((m[3] - m[1]) / s, (m[2] + m[6]) / s, (m[7] + m[5]) / s, s / 4.0f);
    }
    return q.inverse();
}

Quaternion Quaternion::inverse() const
{
    // norm is the squared length, so (2, 0, 0, 0) inverts to (0.5, 0, 0, 0). A NaN norm fails the
    // test too and gives the zero quaternion.
    const float n = norm();
    if (n > 0.0f)
        return Quaternion(w / n, -x / n, -y / n, -z / n);
    return Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
}

std::string Quaternion::toString() const
{
    // For a unit quaternion this is sin² of half the angle. Near zero the axis is undefined, so
    // the x axis and angle 0 are printed.
    const float s = x * x + y * y + z * z;
    Vector3<float> axis(1.0f, 0.0f, 0.0f);
    float angle = 0.0f;
    if (s > LENGTH_THRESHOLD)
    {
        // Rounding can leave w of a unit quaternion just outside [-1, 1].
        angle = 2.0f * std::acos(std::min(1.0f, std::max(-1.0f, w)));
        axis = Vector3<float>(x, y, z) * (1.0f / std::sqrt(s));
    }
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "w:%.9f,x:%.9f,y:%.9f,z:%.9f axis %s angle %f deg", static_cast<double>(w),
                  static_cast<double>(x), static_cast<double>(y), static_cast<double>(z), axis.toString().c_str(),
                  static_cast<double>(angle * 57.29578f));
    return buffer;
}

void rotatePoints(std::vector<Vector3<float>>& points, const Quaternion& q)
{
    for (Vector3<float>& p : points)
        p = q.rotate(p);
}

Quaternion computePlaneBasisRotation(const Vector3<float>& n)
{
    // The test reads n.z as the cosine of the angle to z, which holds for a unit n; 0.999 is about
    // 2.6 degrees. It also keeps directions almost parallel to UNIT_Z from reaching the look-at
    // below.
    if (n.z >= 0.999f || n.z <= -0.999f)
        return Quaternion::IDENTITY;
    Vector3<float> forward = n;
    forward.normalize(LENGTH_THRESHOLD);
    return Transform3::lookAtRotation(forward, Vector3<float>::UNIT_Z).inverse();
}
} // namespace math
