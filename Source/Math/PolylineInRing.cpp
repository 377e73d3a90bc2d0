#include "Math/PolylineInRing.h"

#include "Math/GeometryQueries.h"

#include <algorithm>
#include <cfloat>

namespace math
{
namespace
{
enum class Stand
{
    Outside,
    OnOutline,
    Inside
};

float distanceToOutline(const Ring2<float>& ring, const Vector2<float>& point)
{
    float nearest = FLT_MAX;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        nearest = std::min(nearest, segmentDistance2(point, point, ring[j], ring[i]));
    return nearest;
}

// Where the segment a-b stands against the ring. A piece whose midpoint lies
// within tol of an edge runs along the outline or is a sliver at a joint: it
// counts for neither side. The cuts are kept in double: in float, the cuts
// near an end would misplace the short pieces there.
Stand standOfSegment(const Ring2<float>& ring, const Vector2<float>& a, const Vector2<float>& b, float tol)
{
    const Vector2<double> d(double(b.x) - double(a.x), double(b.y) - double(a.y));
    const double length2 = d.dot(d);
    std::vector<double> cuts = {0.0, 1.0};
    for (size_t i = 0, j = ring.size() - 1; length2 > 0.0 && i < ring.size(); j = i++)
    {
        const Vector2<double> w(double(ring[j].x) - double(a.x), double(ring[j].y) - double(a.y));
        const Vector2<double> e(double(ring[i].x) - double(ring[j].x), double(ring[i].y) - double(ring[j].y));
        if (segmentDistance2(ring[j], ring[j], a, b) <= tol)
            cuts.push_back(std::min(1.0, std::max(0.0, w.dot(d) / length2)));
        const double den = d.cross(e);
        if (den == 0.0)
            continue;
        const double t = w.cross(e) / den;
        const double u = w.cross(d) / den;
        if (0.0 < t && t < 1.0 && 0.0 <= u && u <= 1.0)
            cuts.push_back(t);
    }
    std::sort(cuts.begin(), cuts.end());
    Stand stand = Stand::OnOutline;
    for (size_t k = 0; k + 1 < cuts.size(); ++k)
    {
        // A segment of no length is judged at its point.
        if (!(cuts[k + 1] > cuts[k]) && length2 > 0.0)
            continue;
        const double t = 0.5 * (cuts[k] + cuts[k + 1]);
        const Vector2<float> middle(float(double(a.x) + d.x * t), float(double(a.y) + d.y * t));
        if (distanceToOutline(ring, middle) <= tol)
            continue;
        if (!ring.containsPoint(middle))
            return Stand::Outside;
        stand = Stand::Inside;
    }
    return stand;
}
} // namespace

bool ringContainsPolyline(const Ring2<float>& ring, const std::vector<Vector2<float>>& line, float tol)
{
    if (ring.size() < 3 || line.size() < 2)
        return false;
    bool inside = false;
    for (size_t k = 0; k + 1 < line.size(); ++k)
    {
        const Stand stand = standOfSegment(ring, line[k], line[k + 1], tol);
        if (stand == Stand::Outside)
            return false;
        inside = inside || stand == Stand::Inside;
    }
    return inside;
}
} // namespace math
