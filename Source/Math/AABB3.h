#pragma once

#include "Math/MessageTypes.h"
#include "Math/Vector3.h"

#include <cfloat>

namespace math
{
struct Matrix4;
struct Transform3;
template <typename T>
class Ring3;

// An axis-aligned box. Empty when maximum < minimum on some axis; the
// canonical empty box runs from +FLT_MAX to -FLT_MAX.
struct AABB3
{
    Vector3<float> minimum{FLT_MAX, FLT_MAX, FLT_MAX};
    Vector3<float> maximum{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    AABB3() = default;
    AABB3(const Vector3<float>& minimumValue, const Vector3<float>& maximumValue)
        : minimum(minimumValue), maximum(maximumValue)
    {
    }

    void clear()
    {
        minimum = Vector3<float>(FLT_MAX);
        maximum = Vector3<float>(-FLT_MAX);
    }
    bool isEmpty() const { return maximum.x < minimum.x || maximum.y < minimum.y || maximum.z < minimum.z; }
    // Equal only when both boxes are non-empty with the same corners: an
    // empty box equals nothing.
    bool operator==(const AABB3& o) const
    {
        return !isEmpty() && !o.isEmpty() && minimum == o.minimum && maximum == o.maximum;
    }
    bool operator!=(const AABB3& o) const { return !(*this == o); }

    void merge(const Vector3<float>& p)
    {
        minimum.makeFloor(p);
        maximum.makeCeil(p);
    }
    void merge(const AABB3& o)
    {
        if (o.isEmpty())
            return;
        minimum.makeFloor(o.minimum);
        maximum.makeCeil(o.maximum);
    }
    bool contains(const Vector3<float>& p) const
    {
        return p.x >= minimum.x && p.x <= maximum.x && p.y >= minimum.y && p.y <= maximum.y && p.z >= minimum.z &&
               p.z <= maximum.z;
    }
    bool intersects(const AABB3& o) const
    {
        return !isEmpty() && !o.isEmpty() && minimum.x <= o.maximum.x && o.minimum.x <= maximum.x &&
               minimum.y <= o.maximum.y && o.minimum.y <= maximum.y && minimum.z <= o.maximum.z &&
               o.minimum.z <= maximum.z;
    }
    Vector3<float> center() const { return (minimum + maximum) * 0.5f; }
    Vector3<float> size() const { return maximum - minimum; }

    bool hasNaN() const;

    // The outward unit normal of a face: 0 -X, 1 +X, 2 -Y, 3 +Y, 4 -Z, 5 +Z;
    // the zero vector for any other code.
    static Vector3<float> axisNormal(int code);
    // The point of a face's plane on its axis, the other two coordinates
    // zero: (minimum.x, 0, 0) for code 0 ... (0, 0, maximum.z) for code 5;
    // the zero vector for any other code.
    Vector3<float> axisPoint(int code) const;
    // The four corners of a face, counter-clockwise seen from outside the
    // box; empty for any other code.
    Ring3<float> faceRing(int code) const;

    // In place: the bounds of the corners after scale and rotation, moved by
    // the position. An empty box, or one with a NaN bound, stays unchanged.
    void transform(const Transform3& t);
    // In place: the bounds of the eight corners, each through the full 4x4
    // matrix and divided by its w. An empty box stays empty.
    void transformByMatrix(const Matrix4& m);

    void toMessage(proto::math::AABB3f& message) const;
    void fromMessage(const proto::math::AABB3f& message);
};
} // namespace math
