/*
 * Composes, interpolates and converts placements made of a position, a quaternion and a
 * component-wise scale. Matrices are built from the quaternion's nine floats, read column by
 * column. Interpolation blends position and scale linearly and hands the rotation to one of two
 * file-local helpers, the spherical one falling back to the linear one for close rotations. Aiming
 * at a target reduces to building an orthogonal frame and turning it into a quaternion.
 */
#include "Math/Transform3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace math
{
bool Transform3::operator==(const Transform3& o) const
{
    return position == o.position && scale == o.scale &&
           std::memcmp(&rotation, &o.rotation, sizeof(Quaternion)) == 0;
}

Transform3 Transform3::operator*(const Transform3& b) const
{
    return Transform3(position + rotation.rotate(scale * b.position), rotation * b.rotation, scale * b.scale);
}

Matrix4 Transform3::toMatrix() const
{
    const std::array<float, 9> r = rotation.toMatrix3();
    Matrix4 m = Matrix4::ZERO;
    for (size_t c = 0; c < 3; ++c)
    {
        // Scaling whole columns gives R S, so the scale acts before the rotation; scaling rows
        // would give S R.
        for (size_t row = 0; row < 3; ++row)
            m.at(row, c) = r[c * 3 + row] * scale[c];
    }
    m[12] = position.x;
    m[13] = position.y;
    m[14] = position.z;
    m[15] = 1.0f;
    return m;
}

Matrix4 Transform3::viewMatrix(const Quaternion& rotation, const Vector3<float>& eye)
{
    // Column-major: R(r, c) = r3[c * 3 + r].
    const std::array<float, 9> r3 = rotation.toMatrix3();
    const auto R = [&r3](size_t row, size_t column) { return r3[column * 3 + row]; };
    Matrix4 m = Matrix4::ZERO;
    for (size_t row = 0; row < 3; ++row)
    {
        for (size_t column = 0; column < 3; ++column)
            m.at(row, column) = R(column, row);
    }
    // Each entry is minus the dot product of a column of R with eye, so the eye maps to the
    // origin: with no rotation, eye (0, 0, 5) gives m[14] = -5.
    m[12] = -(R(0, 0) * eye.x + R(1, 0) * eye.y + R(2, 0) * eye.z);
    m[13] = -(R(0, 1) * eye.x + R(1, 1) * eye.y + R(2, 1) * eye.z);
    m[14] = -(R(0, 2) * eye.x + R(1, 2) * eye.y + R(2, 2) * eye.z);
    m[15] = 1.0f;
    return m;
}

namespace
{
// Normalised linear interpolation; the zero quaternion when the blend
// degenerates.
Quaternion nlerp(const Quaternion& a, const Quaternion& b, float t)
{
    const float k = a.dot(b) < 0.0f ? -t : t;
    const Quaternion q = a * (1.0f - t) + b * k;
    // A NaN length also fails this test and yields the zero quaternion, which interpolate stores
    // unchanged.
    const float len = q.length();
    if (len > LENGTH_THRESHOLD)
        return q * (1.0f / len);
    return Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
}

Quaternion slerp(const Quaternion& a, const Quaternion& b, float t)
{
    // q and -q are the same rotation: take the shorter arc, and keep the
    // cosine inside acos's domain. Without this, an antipodal pair has
    // sin(theta) ~ 0 and yields weights of ~1e7, and a cosine rounded above 1
    // yields NaN.
    float d = a.dot(b);
    Quaternion target = b;
    if (d < 0.0f)
    {
        d = -d;
        target = -b;
    }
    d = std::min(d, 1.0f);
    // Nearly equal rotations: sin(theta) loses all precision, so blend
    // linearly instead.
    if (d > 0.9995f)
        return nlerp(a, target, t);
    // For unit inputs d is now within 0 to 0.9995, so sinTheta is at least about 0.03 and the
    // divisions are stable. With d = 0.5 and t = 0.5, both weights are sin 30 / sin 60, about
    // 0.577.
    const float theta = std::acos(d);
    const float sinTheta = std::sin(theta);
    return a * (std::sin((1.0f - t) * theta) / sinTheta) + target * (std::sin(t * theta) / sinTheta);
}
} // namespace

Transform3 Transform3::interpolate(const Transform3& other, float t, bool useSlerp) const
{
    Transform3 result;
    // t is not clamped: going from 2 to 4 with t = 1.5 gives 5.
    result.position = position + (other.position - position) * t;
    result.scale = scale + (other.scale - scale) * t;
    if (useSlerp)
        result.rotation = rotation == other.rotation ? rotation : slerp(rotation, other.rotation, t);
    else
        result.rotation = nlerp(rotation, other.rotation, t);
    return result;
}

Quaternion Transform3::lookAtRotation(const Vector3<float>& forward, const Vector3<float>& up)
{
    Vector3<float> right = up.cross(forward);
    right.normalize(LENGTH_THRESHOLD);
    const Vector3<float> trueUp = forward.cross(right);
    const float columns[9] = {right.x, right.y, right.z, trueUp.x, trueUp.y, trueUp.z, forward.x, forward.y, forward.z};
    return Quaternion::fromMatrix(columns);
}

void Transform3::lookAt(const Vector3<float>& eye, const Vector3<float>& target, const Vector3<float>& up)
{
    // Points away from the target because the frame looks along -z.
    Vector3<float> forward = eye - target;
    forward.normalize(LENGTH_THRESHOLD);
    rotation = lookAtRotation(forward, up);
    position = eye;
}

std::string Transform3::toString() const
{
    return "position = " + position.toString() + " orientation = " + rotation.toString() +
           " scale = " + scale.toString();
}
} // namespace math
