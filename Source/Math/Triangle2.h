#pragma once

#include "Math/Vector2.h"

#include <cstddef>

namespace math
{
// A plan triangle: three corners, in the order their producer lists them.
struct Triangle2
{
    Vector2<float> corners[3];

    Triangle2() = default;
    Triangle2(const Vector2<float>& a, const Vector2<float>& b, const Vector2<float>& c) : corners{a, b, c} {}

    Vector2<float>& operator[](size_t i) { return corners[i]; }
    const Vector2<float>& operator[](size_t i) const { return corners[i]; }

    bool operator==(const Triangle2& o) const
    {
        return corners[0] == o.corners[0] && corners[1] == o.corners[1] && corners[2] == o.corners[2];
    }
    bool operator!=(const Triangle2& o) const { return !(*this == o); }

    // Twice the signed area: positive for counter-clockwise corners.
    float doubleSignedArea() const { return (corners[1] - corners[0]).cross(corners[2] - corners[0]); }
};
} // namespace math
