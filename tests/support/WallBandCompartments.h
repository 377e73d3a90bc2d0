#pragma once

// The compartments of a plan of walls worked out from the walls drawn alone,
// with Boost.Geometry in double and without the model's polygon code: the
// outline less a band around every wall. The outside oracle of the room
// split tests. Header only.

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/linestring.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace testsupport
{
namespace wall_bands
{
namespace bg = boost::geometry;
using Point = bg::model::d2::point_xy<double>;
// Counter-clockwise outer rings, not closed by a repeated point.
using Polygon = bg::model::polygon<Point, false, false>;
using Shape = bg::model::multi_polygon<Polygon>;

inline Polygon polygonOf(const std::vector<Point>& ring)
{
    Polygon polygon;
    polygon.outer() = {ring.begin(), ring.end()};
    bg::correct(polygon);
    return polygon;
}

// The band a run of walls drawn end to end covers: the line widened by the
// half thickness each side, its ends flat and its bends mitred, as the
// walls' faces meet there.
inline Shape bandOf(const std::vector<Point>& line, double halfThickness)
{
    bg::model::linestring<Point> path(line.begin(), line.end());
    Shape band;
    bg::buffer(path, band, bg::strategy::buffer::distance_symmetric<double>(halfThickness),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_miter(),
               bg::strategy::buffer::end_flat(), bg::strategy::buffer::point_square());
    return band;
}

// The parts of the outline the runs of walls leave: its inside less the
// half thickness of its own walls (its sides drawn inwards, mitred at the
// corners), less the band of every run; one per compartment (slivers below
// 1 cm2 left out).
inline Shape compartments(const std::vector<Point>& outline, const std::vector<std::vector<Point>>& lines,
                          double halfThickness)
{
    Shape inner;
    bg::buffer(polygonOf(outline), inner, bg::strategy::buffer::distance_symmetric<double>(-halfThickness),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_miter(),
               bg::strategy::buffer::end_flat(), bg::strategy::buffer::point_square());
    Shape bands;
    for (const std::vector<Point>& line : lines)
    {
        Shape joined;
        bg::union_(bands, bandOf(line, halfThickness), joined);
        bands = joined;
    }
    Shape inside;
    bg::difference(inner, bands, inside);
    Shape kept;
    for (const Polygon& part : inside)
        if (bg::area(part) > 1e-4)
            kept.push_back(part);
    return kept;
}

// A point inside the part: a centimetre inside the middle of one of its outer
// edges, the longest such that works.
inline Point pointInside(const Polygon& part)
{
    const std::vector<Point>& ring = part.outer();
    std::vector<std::pair<double, size_t>> edges;
    for (size_t i = 0; i < ring.size(); ++i)
        edges.emplace_back(-bg::distance(ring[i], ring[(i + 1) % ring.size()]), i);
    std::sort(edges.begin(), edges.end());
    for (const auto& edge : edges)
    {
        const Point& a = ring[edge.second];
        const Point& b = ring[(edge.second + 1) % ring.size()];
        const double length = -edge.first;
        if (length <= 0.02)
            break;
        // Counter-clockwise: the inside is left of each edge.
        const Point candidate{(a.x() + b.x()) / 2 - (b.y() - a.y()) / length * 0.01,
                              (a.y() + b.y()) / 2 + (b.x() - a.x()) / length * 0.01};
        if (bg::within(candidate, part))
            return candidate;
    }
    return ring.empty() ? Point{0, 0} : ring.front();
}
} // namespace wall_bands
} // namespace testsupport
