/*
 * Plain value types that hold 2D and 3D segments as ordered end point pairs and a 2D line as a
 * point plus a direction; nothing here rejects a segment whose two ends coincide.
 */
#pragma once

#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <vector>

namespace math
{
template <typename T>
struct Segment2
{
    Vector2<T> start;
    Vector2<T> end;

    Segment2() = default;
    Segment2(const Vector2<T>& startValue, const Vector2<T>& endValue) : start(startValue), end(endValue) {}
    // Order matters: (0,0)-(1,0) and (1,0)-(0,0) cover the same points but compare unequal.
    bool operator==(const Segment2& o) const { return start == o.start && end == o.end; }

    // Appends start, then end.
    static void appendPoints(const Segment2& segment, std::vector<Vector2<T>>& points)
    {
        // Existing points are kept and nothing is merged, so chained segments a-b and b-c give a,
        // b, b, c.
        points.push_back(segment.start);
        points.push_back(segment.end);
    }
};

template <typename T>
struct Segment3
{
    Vector3<T> start;
    Vector3<T> end;

    Segment3() = default;
    Segment3(const Vector3<T>& startValue, const Vector3<T>& endValue) : start(startValue), end(endValue) {}
    bool operator==(const Segment3& o) const { return start == o.start && end == o.end; }
};

// An infinite line; the direction is not normalised.
template <typename T>
struct Line2
{
    Vector2<T> origin;
    // A parameter t along the line counts multiples of this vector's length: with (3,4), t = 1
    // lies 5 units from the origin point.
    Vector2<T> direction;
};
} // namespace math
