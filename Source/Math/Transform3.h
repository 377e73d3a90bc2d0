#pragma once

#include "Math/Matrix4.h"
#include "Math/MessageTypes.h"
#include "Math/Quaternion.h"
#include "Math/Vector3.h"

#include <string>

namespace math
{
// Places an object: a point p maps to position + R(rotation) (scale * p),
// the scale applied component-wise. Ten floats, in message order.
struct Transform3
{
    Vector3<float> position{0.0f, 0.0f, 0.0f};
    Quaternion rotation{Quaternion::IDENTITY};
    Vector3<float> scale{1.0f, 1.0f, 1.0f};

    Transform3() = default;
    Transform3(const Vector3<float>& positionValue, const Quaternion& rotationValue, const Vector3<float>& scaleValue)
        : position(positionValue), rotation(rotationValue), scale(scaleValue)
    {
    }

    // Rotations compare bit for bit, so that a change of sign of a zero
    // component counts as a change.
    bool operator==(const Transform3& o) const;
    bool operator!=(const Transform3& o) const { return !(*this == o); }

    // A * B; for a point this is A(B(p)) whenever A's scale is uniform.
    Transform3 operator*(const Transform3& b) const;
    Vector3<float> transformPoint(const Vector3<float>& p) const
    {
        return position + rotation.rotate(scale * p);
    }
    // T R S as a column-major matrix.
    Matrix4 toMatrix() const;
    // The view matrix of an eye placed at eye and turned by rotation (scale
    // plays no part): R transposed, with -(R transposed) eye as translation.
    static Matrix4 viewMatrix(const Quaternion& rotation, const Vector3<float>& eye);

    // Position and scale linearly; the rotation by spherical interpolation
    // along the shorter arc (slerp set) or by normalised linear interpolation.
    Transform3 interpolate(const Transform3& other, float t, bool slerp) const;

    // Places this frame at eye with its local -z axis looking at target;
    // the scale is kept.
    void lookAt(const Vector3<float>& eye, const Vector3<float>& target, const Vector3<float>& up);
    // The rotation of the frame whose local +z is the unit vector forward:
    // right = up x forward (normalised, (0, 0, 1) when degenerate),
    // up' = forward x right.
    static Quaternion lookAtRotation(const Vector3<float>& forward, const Vector3<float>& up);

    void toMessage(proto::math::Transform3f& message) const;
    void fromMessage(const proto::math::Transform3f& message);
    std::string toString() const;
};
} // namespace math
