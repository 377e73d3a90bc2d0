#pragma once

#include "Math/Ring2.h"

#include <string>
#include <vector>

namespace math
{
// An outer ring (counter-clockwise) and its holes (clockwise).
template <typename Ring>
struct Polygon
{
    Ring outer;
    std::vector<Ring> inners;

    bool operator==(const Polygon& o) const { return outer == o.outer && inners == o.inners; }
    bool operator!=(const Polygon& o) const { return !(*this == o); }

    // Even-odd rule on every ring: inside the outer ring and inside no hole.
    // A hole of fewer than two points is skipped; an outer ring of fewer than
    // two points contains nothing. Points on a border get no tolerance.
    template <typename Point>
    bool containsPoint(const Point& p) const
    {
        if (outer.size() < 2)
            return false;
        for (const Ring& hole : inners)
            if (hole.size() >= 2 && hole.containsPoint(p))
                return false;
        return outer.containsPoint(p);
    }

    // indent "Contour:", the outer ring's command indented two more blanks,
    // indent "Holes:", then every hole's command likewise; one line each
    // (GeometryText.cpp).
    std::string toString(const std::string& indent) const;
};

// A list of polygons. Equality is exact: same counts, same points in the
// same order, no tolerance and no rotation of the starting point.
template <typename PolygonType>
class MultiPolygon : public std::vector<PolygonType>
{
public:
    using Base = std::vector<PolygonType>;
    using Base::Base;
    MultiPolygon() = default;

    bool operator==(const MultiPolygon& o) const { return static_cast<const Base&>(*this) == o; }
    bool operator!=(const MultiPolygon& o) const { return !(*this == o); }

    // The line name + " :", then every polygon's text without indent
    // (GeometryText.cpp). print logs it at INFO.
    std::string toString(const std::string& name) const;
    void print(const std::string& name) const;
};

// An open polyline and a list of them.
template <typename T>
class LineString2 : public std::vector<Vector2<T>>
{
public:
    using Base = std::vector<Vector2<T>>;
    using Base::Base;
    LineString2() = default;
};

template <typename T>
class MultiLineString2 : public std::vector<LineString2<T>>
{
public:
    using Base = std::vector<LineString2<T>>;
    using Base::Base;
    MultiLineString2() = default;
};

using Polygon2 = Polygon<Ring2<float>>;
using MultiPolygon2 = MultiPolygon<Polygon2>;
} // namespace math
