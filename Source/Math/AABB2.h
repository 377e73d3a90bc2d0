#pragma once

#include "Math/MessageTypes.h"
#include "Math/Segment2.h"
#include "Math/Vector2.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace math
{
// An axis-aligned 2D box; empty when maximum < minimum on some axis.
struct AABB2
{
    Vector2<float> minimum{FLT_MAX, FLT_MAX};
    Vector2<float> maximum{-FLT_MAX, -FLT_MAX};

    AABB2() = default;
    AABB2(const Vector2<float>& minimumValue, const Vector2<float>& maximumValue)
        : minimum(minimumValue), maximum(maximumValue)
    {
    }

    // The bounds of the points; no points give the canonical empty box.
    static AABB2 fromPoints(const std::vector<Vector2<float>>& points)
    {
        AABB2 box;
        for (const Vector2<float>& p : points)
            box.merge(p);
        return box;
    }

    void clear() { *this = AABB2(); }
    bool isEmpty() const { return maximum.x < minimum.x || maximum.y < minimum.y; }
    bool operator==(const AABB2& o) const
    {
        return !isEmpty() && !o.isEmpty() && minimum == o.minimum && maximum == o.maximum;
    }
    bool operator!=(const AABB2& o) const { return !(*this == o); }

    void merge(const Vector2<float>& p)
    {
        minimum = Vector2<float>(std::min(minimum.x, p.x), std::min(minimum.y, p.y));
        maximum = Vector2<float>(std::max(maximum.x, p.x), std::max(maximum.y, p.y));
    }
    void merge(const AABB2& o)
    {
        if (o.isEmpty())
            return;
        merge(o.minimum);
        merge(o.maximum);
    }
    bool contains(const Vector2<float>& p) const
    {
        return p.x >= minimum.x && p.x <= maximum.x && p.y >= minimum.y && p.y <= maximum.y;
    }
    bool intersects(const AABB2& o) const
    {
        return !isEmpty() && !o.isEmpty() && minimum.x <= o.maximum.x && o.minimum.x <= maximum.x &&
               minimum.y <= o.maximum.y && o.minimum.y <= maximum.y;
    }

    // The point of side code 0 (-X), 1 (+X), 2 (-Y) or 3 (+Y) on its axis:
    // (min.x, 0), (max.x, 0), (0, min.y), (0, max.y); (0, 0) for any other.
    Vector2<float> axisPoint(int code) const
    {
        switch (code)
        {
        case 0:
            return Vector2<float>(minimum.x, 0.0f);
        case 1:
            return Vector2<float>(maximum.x, 0.0f);
        case 2:
            return Vector2<float>(0.0f, minimum.y);
        case 3:
            return Vector2<float>(0.0f, maximum.y);
        default:
            return Vector2<float>(0.0f, 0.0f);
        }
    }
    // The side of that code as a segment running counter-clockwise around
    // the box; both ends (0, 0) for any other code.
    Segment2<float> sideSegment(int code) const
    {
        switch (code)
        {
        case 0:
            return Segment2<float>(Vector2<float>(minimum.x, maximum.y), Vector2<float>(minimum.x, minimum.y));
        case 1:
            return Segment2<float>(Vector2<float>(maximum.x, minimum.y), Vector2<float>(maximum.x, maximum.y));
        case 2:
            return Segment2<float>(Vector2<float>(minimum.x, minimum.y), Vector2<float>(maximum.x, minimum.y));
        case 3:
            return Segment2<float>(Vector2<float>(maximum.x, maximum.y), Vector2<float>(minimum.x, maximum.y));
        default:
            return Segment2<float>(Vector2<float>(0.0f, 0.0f), Vector2<float>(0.0f, 0.0f));
        }
    }

    void toMessage(proto::math::AABB2f& message) const;
    void fromMessage(const proto::math::AABB2f& message);
};
} // namespace math
