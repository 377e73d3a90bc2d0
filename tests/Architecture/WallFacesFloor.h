#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The floor of a room whose walls stand centred on the edges of its contour,
// worked out from the contour alone, in double and without the model's
// polygon code: the outside oracle of the floor tests. Header only.
namespace arch_test
{
struct PlanPoint
{
    double x;
    double y;
};

namespace wall_faces_detail
{
inline double cross(const PlanPoint& o, const PlanPoint& a, const PlanPoint& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

inline double signedArea(const std::vector<PlanPoint>& ring)
{
    double twice = 0.0;
    for (size_t i = 0; i < ring.size(); ++i)
    {
        const PlanPoint& a = ring[i];
        const PlanPoint& b = ring[(i + 1) % ring.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

// Segments ab and cd share a point.
inline bool segmentsMeet(const PlanPoint& a, const PlanPoint& b, const PlanPoint& c, const PlanPoint& d)
{
    const double d1 = cross(a, b, c);
    const double d2 = cross(a, b, d);
    const double d3 = cross(c, d, a);
    const double d4 = cross(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    auto onSegment = [](const PlanPoint& p, const PlanPoint& q, const PlanPoint& r, double side) {
        return side == 0.0 && std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    return onSegment(a, b, c, d1) || onSegment(a, b, d, d2) || onSegment(c, d, a, d3) || onSegment(c, d, b, d4);
}

inline double pointToSegment(const PlanPoint& p, const PlanPoint& a, const PlanPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double squared = dx * dx + dy * dy;
    double t = squared > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / squared : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(p.x - (a.x + dx * t), p.y - (a.y + dy * t));
}

inline double segmentToSegment(const PlanPoint& a, const PlanPoint& b, const PlanPoint& c, const PlanPoint& d)
{
    if (segmentsMeet(a, b, c, d))
        return 0.0;
    return std::min({pointToSegment(a, c, d), pointToSegment(b, c, d), pointToSegment(c, a, b),
                     pointToSegment(d, a, b)});
}

// No two edges of the ring meet but neighbours at their shared corner.
inline bool isSimple(const std::vector<PlanPoint>& ring)
{
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
        {
            if (j == i + 1 || (i == 0 && j == n - 1))
                continue;
            if (segmentsMeet(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n]))
                return false;
        }
    return true;
}

// Where the line through a along u meets the line through b along v, as the
// parameters along each; false when they are parallel.
inline bool meet(const PlanPoint& a, const PlanPoint& u, const PlanPoint& b, const PlanPoint& v, double& s, double& t)
{
    const double denominator = u.x * v.y - u.y * v.x;
    if (std::fabs(denominator) < 1e-12)
        return false;
    const double wx = b.x - a.x;
    const double wy = b.y - a.y;
    s = (wx * v.y - wy * v.x) / denominator;
    t = (wx * u.y - wy * u.x) / denominator;
    return true;
}
} // namespace wall_faces_detail

// The floor inside walls centred on the edges of a simple contour (edge i
// from corner i to corner i + 1, its wall thickness[i] thick): the contour
// with each edge moved inwards by half its wall's thickness, consecutive
// moved edges meeting where the walls' mitred faces do. False for the shapes
// where that is not the floor the walls leave: a contour that crosses
// itself or has a straight corner, a corner where the faces on the inner
// side of the turn meet off either wall's length (the walls are not mitred
// there), edges that are not neighbours closer than their half walls, and a
// moved polygon that crosses itself or turns an edge round.
inline bool floorInsideCentredWalls(std::vector<PlanPoint> corners, std::vector<double> thickness, double& area)
{
    using namespace wall_faces_detail;
    const size_t n = corners.size();
    if (n < 3 || thickness.size() != n || !isSimple(corners))
        return false;
    if (signedArea(corners) < 0.0)
    {
        // Counter-clockwise; edge i keeps its wall.
        std::reverse(corners.begin(), corners.end());
        std::reverse(thickness.begin(), thickness.end());
        std::rotate(thickness.begin(), thickness.begin() + 1, thickness.end());
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j)
        {
            if (i == 0 && j == n - 1)
                continue;
            const double apart = segmentToSegment(corners[i], corners[(i + 1) % n], corners[j], corners[(j + 1) % n]);
            if (apart <= (thickness[i] + thickness[j]) / 2.0 + 0.01)
                return false;
        }
    // Each edge's start, direction and left (inward) unit normal.
    std::vector<PlanPoint> start(n);
    std::vector<PlanPoint> along(n);
    std::vector<PlanPoint> inward(n);
    for (size_t i = 0; i < n; ++i)
    {
        const PlanPoint& a = corners[i];
        const PlanPoint& b = corners[(i + 1) % n];
        along[i] = {b.x - a.x, b.y - a.y};
        const double length = std::hypot(along[i].x, along[i].y);
        inward[i] = {-along[i].y / length, along[i].x / length};
        start[i] = a;
    }
    std::vector<PlanPoint> floor(n);
    for (size_t i = 0; i < n; ++i)
    {
        const size_t previous = (i + n - 1) % n;
        const double turn = along[previous].x * along[i].y - along[previous].y * along[i].x;
        const double length = std::hypot(along[previous].x, along[previous].y) * std::hypot(along[i].x, along[i].y);
        if (std::fabs(turn) <= 1e-3 * length)
            return false;
        // The faces on the inner side of the turn meet within both walls.
        const double side = turn > 0.0 ? 1.0 : -1.0;
        auto face = [&](size_t edge, double towards) {
            const double h = thickness[edge] / 2.0 * towards;
            return PlanPoint{start[edge].x + inward[edge].x * h, start[edge].y + inward[edge].y * h};
        };
        double s = 0.0;
        double t = 0.0;
        if (!meet(face(previous, side), along[previous], face(i, side), along[i], s, t) || s <= 0.002 ||
            s >= 0.998 || t <= 0.002 || t >= 0.998)
            return false;
        // The room's faces.
        const PlanPoint a = face(previous, 1.0);
        if (!meet(a, along[previous], face(i, 1.0), along[i], s, t))
            return false;
        floor[i] = {a.x + along[previous].x * s, a.y + along[previous].y * s};
    }
    for (size_t i = 0; i < n; ++i)
    {
        const PlanPoint& a = floor[i];
        const PlanPoint& b = floor[(i + 1) % n];
        if ((b.x - a.x) * along[i].x + (b.y - a.y) * along[i].y <= 1e-6)
            return false;
    }
    if (!isSimple(floor))
        return false;
    area = signedArea(floor);
    return area > 0.0;
}
} // namespace arch_test
