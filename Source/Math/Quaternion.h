#pragma once

#include "Math/MessageTypes.h"
#include "Math/Vector3.h"

#include <array>
#include <string>
#include <vector>

namespace math
{
// A rotation as a unit quaternion, stored (w, x, y, z). The rotation by angle
// theta about the unit axis a is (cos theta/2, a sin theta/2). The stored
// message orders its fields x, y, z, w; the conversions map them by name.
struct Quaternion
{
    float w;
    float x;
    float y;
    float z;

    static const Quaternion IDENTITY;

    Quaternion() = default;
    constexpr Quaternion(float wValue, float xValue, float yValue, float zValue)
        : w(wValue), x(xValue), y(yValue), z(zValue)
    {
    }
    // w = cos(angle/2), (x, y, z) = sin(angle/2) * axis; the axis is taken as given.
    static Quaternion fromAxisAngle(const Vector3<float>& axis, float angle);

    // Hamilton product: rotating by q1 * q2 applies q2 first.
    Quaternion operator*(const Quaternion& q) const
    {
        return Quaternion(w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                          w * q.y + y * q.w + z * q.x - x * q.z, w * q.z + z * q.w + x * q.y - y * q.x);
    }
    Quaternion operator*(float s) const { return Quaternion(w * s, x * s, y * s, z * s); }
    Quaternion operator+(const Quaternion& q) const { return Quaternion(w + q.w, x + q.x, y + q.y, z + q.z); }
    Quaternion operator-() const { return Quaternion(-w, -x, -y, -z); }
    // Bit for bit is not what == means here: +0 equals -0, NaN nothing.
    bool operator==(const Quaternion& q) const { return w == q.w && x == q.x && y == q.y && z == q.z; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }

    float dot(const Quaternion& q) const { return w * q.w + x * q.x + y * q.y + z * q.z; }
    float norm() const { return w * w + x * x + y * y + z * z; }
    float length() const;

    // R(q) v for a unit quaternion, evaluated through the rotation matrix.
    Vector3<float> rotate(const Vector3<float>& v) const;
    // The matrix of rotate, column-major (index c*3 + r).
    std::array<float, 9> toMatrix3() const;
    // The rotation of a column-major 3x3 matrix; the zero quaternion when the
    // result has no positive norm.
    static Quaternion fromMatrix(const float* m);
    static Quaternion fromMatrix(const std::array<float, 9>& m) { return fromMatrix(m.data()); }
    // (w, -x, -y, -z) / norm; the zero quaternion when the norm is not positive.
    Quaternion inverse() const;

    void toMessage(proto::math::Quaternionf& message) const;
    void fromMessage(const proto::math::Quaternionf& message);
    // "w:..,x:..,y:..,z:.. axis (..) angle .. deg"
    std::string toString() const;
};

// Every point of the list replaced by q.rotate(point).
void rotatePoints(std::vector<Vector3<float>>& points, const Quaternion& q);

// The rotation that turns the direction of n onto +z, used to flatten planar
// polygons into 2D. IDENTITY when n is within 0.999 of +z or -z (so a
// normal close to -z is left pointing down).
Quaternion computePlaneBasisRotation(const Vector3<float>& n);
} // namespace math
