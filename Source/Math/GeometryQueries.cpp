/*
 * Answers yes-or-no and distance questions about points, segments, rays, triangles and boxes,
 * without keeping any state. The ray and segment tests share rayPlaneHit and each apply their own
 * range of t to its result. trianglesOverlap first turns both lists into filtered double
 * triangles, then compares every pair by bounding box before the costlier exact test. The planar
 * and spatial segment distances widen their input to double and share one routine, and the
 * closest-approach distance is evaluated at the time its sibling computes.
 */
#include "Math/GeometryQueries.h"

#include "Math/AABB3.h"
#include "Math/Constants.h"
#include "Math/Plane.h"
#include "Math/TriTriOverlapTest3d.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace math
{
namespace
{
// The Möller–Trumbore test without the range check on t: false when the
// determinant is within epsilon of zero or the ray passes outside the
// triangle, otherwise t along the direction.
bool rayPlaneHit(const Vector3<float>& k0, const Vector3<float>& k1, const Vector3<float>& k2,
                 const Vector3<float>& origin, const Vector3<float>& direction, float epsilon, float& t)
{
    // Solves for the hit in barycentric coordinates u and w and the ray parameter t. For the
    // triangle (0,0,0), (1,0,0), (0,1,0), origin (0.25,0.25,1) and direction (0,0,-2), det is 2, u
    // and w are 0.25 and t is 0.5.
    const Vector3<float> e1 = k1 - k0;
    const Vector3<float> e2 = k2 - k0;
    const Vector3<float> p = direction.cross(e2);
    const float det = e1.dot(p);
    // Written as a negation so that a NaN determinant is rejected too. The determinant grows with
    // the edges and the direction, so epsilon is not a pure angle limit. It must be above zero, or
    // a zero determinant would reach the divisions.
    if (!(std::abs(det) >= epsilon))
        return false;
    const Vector3<float> s = origin - k0;
    const float u = s.dot(p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3<float> q = s.cross(e1);
    const float w = direction.dot(q) / det;
    if (w < 0.0f || u + w > 1.0f)
        return false;
    t = e2.dot(q) / det;
    return true;
}

// A triangle of the overlap test in double, with its bounding box.
struct DoubleTriangle
{
    // Indexed by corner, then by coordinate, so that each row can be passed to the overlap test as
    // the address of three doubles.
    double corners[3][3];
    double minimum[3];
    double maximum[3];
};

// Appends the triangles that the exact test can judge: finite and of
// non-zero area. Float differences and products are exact in double, so the
// area test has no rounding error to speak of.
void collectTriangles(const std::vector<Vector3<float>>& points, std::vector<DoubleTriangle>& out)
{
    // Adding to i rather than subtracting from size() keeps lists shorter than three points from
    // wrapping the unsigned count.
    for (size_t i = 0; i + 2 < points.size(); i += 3)
    {
        DoubleTriangle t;
        bool finite = true;
        for (int k = 0; k < 3; ++k)
        {
            for (int c = 0; c < 3; ++c)
            {
                const double value = points[i + static_cast<size_t>(k)][static_cast<size_t>(c)];
                finite = finite && std::isfinite(value);
                t.corners[k][c] = value;
            }
        }
        // Has to come before the bounds and the area: minima, maxima and comparisons with NaN
        // would give meaningless answers.
        if (!finite)
            continue;
        double e1[3];
        double e2[3];
        for (int c = 0; c < 3; ++c)
        {
            e1[c] = t.corners[1][c] - t.corners[0][c];
            e2[c] = t.corners[2][c] - t.corners[0][c];
            t.minimum[c] = std::min({t.corners[0][c], t.corners[1][c], t.corners[2][c]});
            t.maximum[c] = std::max({t.corners[0][c], t.corners[1][c], t.corners[2][c]});
        }
        const double nx = e1[1] * e2[2] - e1[2] * e2[1];
        const double ny = e1[2] * e2[0] - e1[0] * e2[2];
        const double nz = e1[0] * e2[1] - e1[1] * e2[0];
        // Compares with exact zero, so a very thin triangle is still kept.
        if (nx == 0.0 && ny == 0.0 && nz == 0.0)
            continue;
        out.push_back(t);
    }
}

bool boxesMeet(const DoubleTriangle& a, const DoubleTriangle& b)
{
    for (int c = 0; c < 3; ++c)
    {
        // Strict comparisons let boxes that only touch pass, because triangles that only touch
        // count as overlapping.
        if (a.maximum[c] < b.minimum[c] || b.maximum[c] < a.minimum[c])
            return false;
    }
    return true;
}

double clamp01(double v)
{
    return std::min(std::max(v, 0.0), 1.0);
}

// Closest points of p0 + s u and q0 + t v, s and t in [0, 1], computed in
// double. The parallel test is relative: D = a c sin^2 of the angle between
// the segments, so short segments are not mistaken for parallel ones.
double segmentDistance(const Vector3<double>& p0, const Vector3<double>& p1, const Vector3<double>& q0,
                       const Vector3<double>& q1)
{
    // Minimises |w + s u - t v|. The five dot products are all that the solution needs; a and c
    // are the squared lengths.
    const Vector3<double> u = p1 - p0;
    const Vector3<double> v = q1 - q0;
    const Vector3<double> w = p0 - q0;
    const double a = u.dot(u);
    const double b = u.dot(v);
    const double c = v.dot(v);
    const double d = u.dot(w);
    const double e = v.dot(w);

    double sc = 0.0;
    double tc = 0.0;
    if (a == 0.0 || c == 0.0)
    {
        // One or both segments are points: the distance from a point to a segment.
        if (a > 0.0)
            sc = clamp01(-d / a);
        else if (c > 0.0)
            tc = clamp01(e / c);
        return (w + u * sc - v * tc).length();
    }

    const double D = a * c - b * b;
    double sN;
    double sD;
    double tN;
    double tD;
    // For parallel segments s is not determined by the equations, so it is fixed at 0 and t
    // follows as e / c. The code below still moves s if that t falls outside the segment.
    if (D <= 1e-12 * a * c)
    {
        sN = 0.0;
        sD = 1.0;
        tN = e;
        tD = c;
    }
    else
    {
        // Numerators and denominators stay apart so that the range checks need no division. If s
        // leaves [0, 1] it is pinned to that end and t is solved again for it: e / c at s = 0, (e
        // + b) / c at s = 1.
        sD = tD = D;
        sN = b * e - c * d;
        tN = a * e - b * d;
        if (sN < 0.0)
        {
            sN = 0.0;
            tN = e;
            tD = c;
        }
        else if (sN > sD)
        {
            sN = sD;
            tN = e + b;
            tD = c;
        }
    }
    // Now t is pinned in the same way and s solved again: -d / a at t = 0, (b - d) / a at t = 1.
    // For (0,0)-(1,0) against (2,1)-(2,3), s is first pinned to 1, which gives t = -2/4. Pinning t
    // to 0 then gives s = 2, held at 1, and the distance is the square root of 2.
    if (tN < 0.0)
    {
        tN = 0.0;
        if (-d < 0.0)
            sN = 0.0;
        else if (-d > a)
            sN = sD;
        else
        {
            sN = -d;
            sD = a;
        }
    }
    else if (tN > tD)
    {
        tN = tD;
        if (b - d < 0.0)
            sN = 0.0;
        else if (b - d > a)
            sN = sD;
        else
        {
            sN = b - d;
            sD = a;
        }
    }
    sc = clamp01(sN / sD);
    tc = clamp01(tN / tD);
    return (w + u * sc - v * tc).length();
}

Vector3<double> toDouble(const Vector3<float>& p)
{
    return Vector3<double>(p.x, p.y, p.z);
}

Vector3<double> toDouble(const Vector2<float>& p)
{
    return Vector3<double>(p.x, p.y, 0.0);
}
} // namespace

bool segmentContainsPoint(const Segment2<float>& segment, const Vector2<float>& point, float tolerance)
{
    // Uses the direction from the start point, so the sideways offset allowed grows with the
    // distance from start, and exchanging the two ends can change the answer. For (0,0)-(10,0) and
    // tolerance 0.01, the point (5,0.1) passes with a cosine of about 0.9998, and (5,1) fails with
    // about 0.981.
    const Vector2<float>& p0 = segment.start;
    const Vector2<float>& p1 = segment.end;
    if (point.equals(p0, tolerance) || point.equals(p1, tolerance))
        return false;
    const Vector2<float> direction = p1 - p0;
    const Vector2<float> toPoint = point - p0;
    const float len = direction.length();
    // Guards the division by len below.
    if (len == 0.0f)
        return false;
    const float proj = direction.dot(toPoint) / len;
    if (!(tolerance < proj && proj < len))
        return false;
    return proj / toPoint.length() > 1.0f - tolerance;
}

bool rayTriangleIntersection(const Vector3<float>& k0, const Vector3<float>& k1, const Vector3<float>& k2,
                             const Vector3<float>& origin, const Vector3<float>& direction, float epsilon, float& t)
{
    // rayPlaneHit also writes t for hits behind or too near the origin, so a local keeps the
    // caller's t untouched until the hit is accepted.
    float hit = 0.0f;
    if (!rayPlaneHit(k0, k1, k2, origin, direction, epsilon, hit) || !(hit > 0.001f))
        return false;
    t = hit;
    return true;
}

bool segmentsIntersectTriangles(const std::vector<Segment3<float>>& segments,
                                const std::vector<Vector3<float>>& triangles, float epsilon, Vector3<float>& point)
{
    for (const Segment3<float>& segment : segments)
    {
        // Left unnormalised so that t is a fraction of the segment. On a segment 10 long, the
        // limits below leave out 0.01 at each end.
        const Vector3<float> d = segment.end - segment.start;
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        {
            float t = 0.0f;
            if (rayPlaneHit(triangles[i], triangles[i + 1], triangles[i + 2], segment.start, d, epsilon, t) &&
                t > 0.001f && t < 0.999f)
            {
                point = segment.start + d * t;
                return true;
            }
        }
    }
    return false;
}

bool trianglesOverlap(const std::vector<Vector3<float>>& a, const std::vector<Vector3<float>>& b)
{
    std::vector<DoubleTriangle> first;
    std::vector<DoubleTriangle> second;
    collectTriangles(a, first);
    // Spares converting b when a has no triangle to test.
    if (first.empty())
        return false;
    collectTriangles(b, second);
    for (const DoubleTriangle& s : first)
    {
        for (const DoubleTriangle& t : second)
        {
            // Disjoint bounding boxes cannot share a point; the exact test
            // would say the same, only slower.
            if (!boxesMeet(s, t))
                continue;
            if (triTriOverlapTest3d(s.corners[0], s.corners[1], s.corners[2], t.corners[0], t.corners[1],
                                    t.corners[2]) > 0)
                return true;
        }
    }
    return false;
}

bool boxIntersectsPlanes(const AABB3& box, const std::vector<Plane>& planes)
{
    const Vector3<float>& lo = box.minimum;
    const Vector3<float>& hi = box.maximum;
    const Vector3<float> corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z},
                                       {hi.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                                       {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
    for (const Plane& plane : planes)
    {
        // One plane with no corner behind it is enough to separate the box. A box that reaches no
        // more than 0.001 behind a plane still counts as being in front of it.
        bool someBehind = false;
        for (const Vector3<float>& corner : corners)
            someBehind = someBehind || plane.distance(corner) < -0.001f;
        if (!someBehind)
            return false;
    }
    return true;
}

float distanceToSegments(const std::vector<Segment3<float>>& segments, const Vector3<float>& point)
{
    float best = FLT_MAX;
    for (const Segment3<float>& segment : segments)
    {
        const Vector3<float>& a = segment.start;
        const Vector3<float>& b = segment.end;
        const Vector3<float> ab = b - a;
        const float lengthSquared = ab.squaredLength();
        float distance;
        if (lengthSquared == 0.0f)
        {
            // Without this a point on a zero-length segment would be reported
            // as infinitely far (0 / 0 never compares).
            distance = (point - a).length();
        }
        else
        {
            // The position of the point's foot along the segment, with values outside [0, 1]
            // belonging to the nearer end. For a = (0,0,0), b = (4,0,0) and the point (6,0,0), t
            // is 24 / 16 = 1.5 and the distance to b, 2, is used.
            const float t = (point - a).dot(ab) / lengthSquared;
            if (t < 0.0f)
                distance = (point - a).length();
            else if (t > 1.0f)
                distance = (point - b).length();
            else
                distance = (point - (a + ab * t)).length();
        }
        if (distance < best)
            best = distance;
    }
    return best;
}

float segmentDistance2(const Vector2<float>& p0, const Vector2<float>& p1, const Vector2<float>& q0,
                       const Vector2<float>& q1)
{
    return static_cast<float>(segmentDistance(toDouble(p0), toDouble(p1), toDouble(q0), toDouble(q1)));
}

float segmentDistance3(const Vector3<float>& p0, const Vector3<float>& p1, const Vector3<float>& q0,
                       const Vector3<float>& q1)
{
    return static_cast<float>(segmentDistance(toDouble(p0), toDouble(p1), toDouble(q0), toDouble(q1)));
}

float closestApproachTime(const Vector3<float>& p, const Vector3<float>& u, const Vector3<float>& q,
                          const Vector3<float>& v)
{
    // Only the relative velocity matters: the gap at time t is (p - q) + t r, and its length is
    // least where that gap is perpendicular to r.
    const Vector3<float> r = u - v;
    const float rr = r.dot(r);
    // Relative to the speeds: an absolute threshold would freeze slow
    // movers at t = 0.
    if (!(rr > LENGTH_THRESHOLD * std::max(u.dot(u), v.dot(v))))
        return 0.0f;
    // With p = (0,0,0), u = (1,0,0), q = (10,3,0) and v = (-1,0,0), this is 20 / 4 = 5, and the
    // points are then 3 apart. A negative result means that the closest approach lies in the past.
    return -(p - q).dot(r) / rr;
}

float closestApproachDistance(const Vector3<float>& p, const Vector3<float>& u, const Vector3<float>& q,
                              const Vector3<float>& v)
{
    const float t = closestApproachTime(p, u, q, v);
    return ((p + u * t) - (q + v * t)).length();
}

void projectTriangle2(const Vector2<float>& a, const Vector2<float>& b, const Vector2<float>& c,
                      const Vector2<float>& axis, float& minimum, float& maximum)
{
    // The axis is not normalised, so the interval scales with its length and can only be compared
    // with one taken along the same axis.
    minimum = FLT_MAX;
    maximum = -FLT_MAX;
    for (const Vector2<float>* corner : {&a, &b, &c})
    {
        const float value = corner->dot(axis);
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
}
} // namespace math
