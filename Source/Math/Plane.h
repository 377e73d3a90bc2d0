#pragma once

#include "Math/Vector3.h"

#include <string>

namespace math
{
struct Matrix4;

// The points p with dot(normal, p) + d = 0. The operations that build or
// transform planes leave the normal at unit length.
struct Plane
{
    Vector3<float> normal;
    float d;

    Plane() = default;
    Plane(const Vector3<float>& normalValue, float dValue) : normal(normalValue), d(dValue) {}
    // Through point with the given normal (normalised here).
    Plane(const Vector3<float>& normalValue, const Vector3<float>& point);
    // Through three points, counter-clockwise seen from the normal's side.
    Plane(const Vector3<float>& a, const Vector3<float>& b, const Vector3<float>& c);

    // Exact on the normal and the offset.
    bool operator==(const Plane& o) const { return normal == o.normal && d == o.d; }
    bool operator!=(const Plane& o) const { return !(*this == o); }

    // Signed distance for a unit normal: negative behind the plane.
    float distance(const Vector3<float>& p) const { return normal.dot(p) + d; }

    // Where the line through point along direction meets the plane; false,
    // with out unchanged, when the line runs parallel to it (or the
    // direction vanishes).
    bool intersectLine(const Vector3<float>& point, const Vector3<float>& direction, Vector3<float>& out) const;

    // The plane moved by M (points p of the plane map to M p). A singular M
    // gives a zero normal; a vanishing normal is returned unnormalised.
    void transform(const Matrix4& m);

    // "normal = (..) distance = .." with the distance -d.
    std::string toString() const;
    // Logs "prefix normal = .. distance = .." at INFO level.
    void print(const std::string& prefix) const;
};
} // namespace math
