// The plan outline of a wall chunk, mitred against its neighbours, and what
// is drawn and measured from it.

#include "Architecture/Wall.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/Room.h"
#include "Math/Constants.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/Profiler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace arch
{
namespace
{
using Point = math::Vector2<float>;

// Every normalisation of the outline treats a length of 2^-23 or less as zero.
Point unit(const Point& v)
{
    return v.normalized(math::LENGTH_THRESHOLD);
}


// The unsigned angle between two directions, 0 or pi near the ends.
float angleBetween(const Point& a, const Point& b)
{
    // For unit vectors the dot product is the cosine. Rounding can carry it just past 1 or -1,
    // where acos returns NaN, so both ends are pinned before the call.
    const float cosine = unit(a).dot(unit(b));
    if (cosine >= 0.99999988f)
        return 0.0f;
    if (cosine <= -0.99999988f)
        return math::Constants<float>::PI;
    return std::acos(cosine);
}

// Projects p onto the line through a and b and clamps the parameter to the segment. With a = (0,
// 0), b = (4, 0) and p = (6, 0), t is 24 / 16 = 1.5, clamped to 1, so the distance is 2. A segment
// of no length takes t = 0, which avoids the division and measures to a.
float distanceToSegment(const Point& p, const Point& a, const Point& b)
{
    const Point ab = b - a;
    const float squared = ab.dot(ab);
    const float t = squared > 0.0f ? std::min(1.0f, std::max(0.0f, (p - a).dot(ab) / squared)) : 0.0f;
    return p.distance(a + ab * t);
}

// Where the line through a along u meets the line through b along v; false
// when they are parallel within the tolerance on the cross product.
bool intersectLines(const Point& a, const Point& u, const Point& b, const Point& v, float tolerance, Point& at)
{
    const float cross = u.cross(v);
    if (std::fabs(cross) <= tolerance)
        return false;
    // Crossing both line equations with v removes the unknown along v and leaves the distance
    // along u. With a = (0, 0), u = (1, 0), b = (3, -2) and v = (0, 1), that is 3 / 1, so the
    // lines meet at (3, 0). On the parallel path above, `at` keeps the caller's value, and
    // getLimitPoints relies on that.
    at = a + u * ((b - a).cross(v) / cross);
    return true;
}

// The long edge (4 to 5, else 1 to 2) of a six-point outline that lies
// farther from the point; the left one on a tie.
void fartherLongEdge(const math::Ring2<float>& ring, const Point& point, Point& start, Point& direction)
{
    const bool left = distanceToSegment(point, ring[4], ring[5]) >= distanceToSegment(point, ring[1], ring[2]);
    start = left ? ring[4] : ring[1];
    direction = unit(left ? ring[5] - ring[4] : ring[2] - ring[1]);
}

// Points 1, 2, 4 and 5 of a six-point outline: its body without the axis.
math::Ring2<float> bodyOf(const math::Ring2<float>& ring)
{
    return math::Ring2<float>{ring[1], ring[2], ring[4], ring[5]};
}

// Edges a and b (point i to point i + 1) of the outline run in line.
bool inLine(const math::Ring2<float>& ring, int a, int b)
{
    // The absolute value below accepts edges running the same way or opposite ways; 0.999 allows
    // about 2.5 degrees between them. The modulo lets edge 5 close the ring back to point 0.
    const Point u = unit(ring[(a + 1) % 6] - ring[a]);
    const Point v = unit(ring[(b + 1) % 6] - ring[b]);
    return std::fabs(u.dot(v)) >= 0.999f;
}

// Edges a and b are perpendicular to within about 0.06 degrees, much tighter than the tolerance of
// inLine.
bool square(const math::Ring2<float>& ring, int a, int b)
{
    const Point u = unit(ring[(a + 1) % 6] - ring[a]);
    const Point v = unit(ring[(b + 1) % 6] - ring[b]);
    return std::fabs(u.dot(v)) <= 0.001f;
}
} // namespace

// Sets the point numbering the rest of the outline code depends on: 0 and 3 are the axis ends, 1
// and 2 the right corners at start and end, 4 and 5 the left corners at end and start. Edge i runs
// from point i to i + 1, so edge 1 is the right long side and edge 4 the left. The extension
// widens both long sides but does not lengthen the wall.
void Wall::computeVirtualGeometry(float left, float right, float extension, math::Ring2<float>& ring) const
{
    const math::Segment2<float> axis = getSegment();
    const Point u = unit(axis.end - axis.start);
    const Point rightNormal(u.y, -u.x);
    const Point leftNormal(-u.y, u.x);
    const Point toRight = rightNormal * (right + extension);
    const Point toLeft = leftNormal * (left + extension);
    ring.assign({axis.start, axis.start + toRight, axis.end + toRight, axis.end, axis.end + toLeft,
                 axis.start + toLeft});
}

void Wall::virtualWidths(float& left, float& right) const
{
    if (isSlab() && !isAnchorsVisible())
    {
        // Zero widths fold the ring onto the axis but keep its six points, so callers that test
        // for a size of six still accept it.
        left = right = 0.0f;
        return;
    }
    const NodeAnchorSide* leftSide = getNodeAnchorSide(eControlPointStart, eWallSideLeft);
    const NodeAnchorSide* rightSide = getNodeAnchorSide(eControlPointStart, eWallSideRight);
    left = leftSide ? leftSide->thickness() : 0.1f;
    right = rightSide ? rightSide->thickness() : 0.1f;
}

math::Ring2<float> Wall::virtualGeometryBinding()
{
    float left = 0.0f;
    float right = 0.0f;
    virtualWidths(left, right);
    math::Ring2<float> ring;
    computeVirtualGeometry(left, right, 0.0f, ring);
    return ring;
}

// An invisible wall still gets a strip, 0.001 to each side of its axis, instead of its real
// thickness.
math::Ring2<float> Wall::virtualGeometryWithInvisibleBinding()
{
    math::Ring2<float> ring;
    if (isVisible())
        computeVirtualGeometry(getThickness(eWallSideLeft), getThickness(eWallSideRight), 0.0f, ring);
    else
        computeVirtualGeometry(0.001f, 0.001f, 0.0f, ring);
    return ring;
}

// The line through the shared control point, along half the sum of the two unit directions leading
// away from it. Directions (1, 0) and (0, 1) give (0.5, 0.5), so the result is not of unit length.
// Without a shared point, both origin and direction are zero.
math::Line2<float> Wall::getBisector(const Wall* other) const
{
    math::Line2<float> line{Point(0.0f, 0.0f), Point(0.0f, 0.0f)};
    const ControlPoint* shared = getSharedControlPoint(other);
    if (!shared)
        return line;
    // Must be set before awayTo runs, because the lambda measures from line.origin through its
    // reference.
    line.origin = shared->planPosition();
    auto awayTo = [&line, shared](const Wall& wall) {
        const ControlPoint* far = wall.getControlPoint(eControlPointStart) == shared
                                      ? wall.getControlPoint(eControlPointEnd)
                                      : wall.getControlPoint(eControlPointStart);
        Point direction = far ? far->planPosition() - line.origin : Point(0.0f, 0.0f);
        direction.normalize(math::LENGTH_THRESHOLD);
        return direction;
    };
    const Point u = awayTo(*this);
    const Point v = awayTo(*other);
    line.direction = (u + v) * 0.5f;
    // Walls that continue each other: the left normal of this one.
    if (std::fabs(line.direction.x) <= 0.001f && std::fabs(line.direction.y) <= 0.001f)
        line.direction = Point(-u.y, u.x);
    return line;
}

// Starts from the plain rectangle and moves up to four corners, points 5, 4, 1 and 2, to where
// they meet the visible neighbours; points 0 and 3 stay on the axis ends. Without the fallback, a
// corner moves only if the facing long edges really cross and the turn has the expected sign.
void Wall::computeOutline(float extension, int kind, math::Ring2<float>& ring, bool fallback) const
{
    math::Ring2<float> simple;
    if (extension == 0.0f)
        simple = getVirtualGeometry();
    else
    {
        float left = 0.0f;
        float right = 0.0f;
        virtualWidths(left, right);
        computeVirtualGeometry(left, right, extension, simple);
    }
    // Filled first, so every corner skipped below keeps its plain position.
    ring = simple;
    if (simple.size() != 6)
        return;

    // Copies, because the lists are filtered and sorted below and the members must keep their own
    // order and content.
    std::vector<Wall*> atStart = mStartConnectedWalls.get();
    std::vector<Wall*> atEnd = mEndConnectedWalls.get();
    if (kind == eOutlineTopSlab)
    {
        // The band under the slabs mitres only where a room's ceiling shows.
        auto noShownCeiling = [](const Wall* wall) {
            // One side with a visible ceiling is enough to keep the neighbour. A neighbour with no
            // room on either side is dropped.
            for (EWallSide side : {eWallSideLeft, eWallSideRight})
                if (const Room* room = wall->getRoomByWallSide(side))
                    if (room->isCeilingVisible())
                        return false;
            return true;
        };
        atStart.erase(std::remove_if(atStart.begin(), atStart.end(), noShownCeiling), atStart.end());
        atEnd.erase(std::remove_if(atEnd.begin(), atEnd.end(), noShownCeiling), atEnd.end());
    }
    auto byAngle = [this](const Wall* a, const Wall* b) { return getOrientedAngleTo(a) < getOrientedAngleTo(b); };
    std::sort(atStart.begin(), atStart.end(), byAngle);
    std::sort(atEnd.begin(), atEnd.end(), byAngle);
    // Invisible neighbours are passed over, so a corner mitres against the next visible wall in
    // angle order.
    auto firstVisible = [](const std::vector<Wall*>& walls) -> const Wall* {
        for (const Wall* wall : walls)
            if (wall->isVisible())
                return wall;
        return nullptr;
    };
    auto lastVisible = [](const std::vector<Wall*>& walls) -> const Wall* {
        for (auto wall = walls.rbegin(); wall != walls.rend(); ++wall)
            if ((*wall)->isVisible())
                return *wall;
        return nullptr;
    };

    // Seen from the start the first neighbour is the nearest on the left;
    // seen from the end, the nearest on the right.
    struct Case
    {
        // The wall to mitre against, the index of our long edge, the ring point to move, the sign
        // of the turn that makes this an inner corner, and the end where the walls meet.
        const Wall* neighbour;
        int edge;
        int output;
        bool turnsLeft;
        EControlPoint end;
    };
    // The side enumerators double as ring edge indices here, left being edge 4 and right edge 1.
    // Each long side appears twice, once for each of its end points.
    const Case cases[] = {
        {firstVisible(atStart), eWallSideLeft, 5, true, eControlPointStart},
        {lastVisible(atEnd), eWallSideLeft, 4, false, eControlPointEnd},
        {lastVisible(atStart), eWallSideRight, 1, false, eControlPointStart},
        {firstVisible(atEnd), eWallSideRight, 2, true, eControlPointEnd},
    };
    const math::Ring2<float> body = bodyOf(simple);
    std::vector<Point> candidates;
    for (const Case& c : cases)
    {
        const ControlPoint* corner = getControlPoint(c.end);
        if (!c.neighbour || !corner)
            continue;
        const math::Ring2<float>& other = c.neighbour->getVirtualGeometry();
        if (other.size() != 6)
            continue;
        // True when both walls have their start at the corner, or both have their end there. They
        // then run in opposite senses through it, so our left faces the neighbour's right: edge 4
        // pairs with (4 + 3) % 6 = 1. When one wall's end meets the other's start, left faces left
        // and the index stays.
        const bool sameEnd =
            (c.neighbour->getControlPoint(eControlPointStart) == corner) == (c.end == eControlPointStart);
        const int otherEdge = sameEnd ? (c.edge + 3) % 6 : c.edge;

        // Our long edge against the neighbour's facing long edge.
        candidates.clear();
        const Point start = simple[c.edge];
        const Point d = simple[c.edge + 1] - start;
        // Taken backwards, from the edge's second point to its first, so that the crossing becomes
        // d * t + e * s = w, which the two quotients below solve by Cramer's rule.
        const Point e = other[otherEdge] - other[(otherEdge + 1) % 6];
        const float denominator = e.y * d.x - e.x * d.y;
        if (std::fabs(denominator) > 0.001f)
        {
            const Point w = other[otherEdge] - start;
            // Take walls from (0, 0) to (4, 0) and from (0, 0) to (0, 4), each 0.1 wide per side.
            // Our left edge runs from (4, 0.1) with d = (-4, 0), and the facing right edge gives e
            // = (0, -4) and w = (-3.9, -0.1). The denominator is 16, t is 0.975 and s is 0.025, so
            // the crossing is (0.1, 0.1).
            const float t = (w.x * e.y - w.y * e.x) / denominator;
            const float s = (d.x * w.y - d.y * w.x) / denominator;
            // The crossing must lie inside both edges, clear of their ends by a thousandth of
            // their length. One on the extension of an edge is left to the fallback.
            if (t > 0.001f && t < 0.999f && s > 0.001f && s < 0.999f)
                candidates.push_back(start + d * t);
        }
        // At an outer corner the long edges usually miss each other, so the crossings of the two
        // rectangles stand in. In the right-angle example our right edge gets (0.1, 0.1) and (0,
        // 0) this way.
        if (candidates.empty() && fallback)
            body.intersectionPoints(bodyOf(other), &candidates, 0.001f);
        if (candidates.empty())
            continue;

        // The candidate lying closest to the bisector's direction.
        const Point origin = corner->planPosition();
        const Point bisector = getBisector(c.neighbour).direction;
        const Point* chosen = nullptr;
        float chosenAngle = 0.0f;
        for (const Point& candidate : candidates)
        {
            const Point offset = candidate - origin;
            // A candidate on the control point itself has no direction to compare with the
            // bisector. This drops the (0, 0) of the example.
            if (std::fabs(offset.x) <= 0.001f && std::fabs(offset.y) <= 0.001f)
                continue;
            const float angle = angleBetween(offset, bisector);
            if (!chosen || angle < chosenAngle)
            {
                // Points into `candidates`, which stays unchanged until the next case clears it.
                chosen = &candidate;
                chosenAngle = angle;
            }
        }
        if (!chosen)
            continue;

        const float turn = getAngleTo(c.neighbour);
        // With the expected sign the candidate is the inner corner and is used as it is. Otherwise
        // it only serves below to tell which long edges lie on the far side.
        if (c.turnsLeft ? turn > 0.0f : turn < 0.0f)
        {
            ring[c.output] = *chosen;
            continue;
        }
        if (!fallback)
            continue;
        // The outer corner: where the two outer long edges meet.
        Point otherStart;
        Point otherDirection;
        // In the example (0.1, 0.1) lies on the neighbour's right edge and on our left one, so the
        // farther edges are x = -0.1 and y = -0.1. They meet at (-0.1, -0.1), which becomes point
        // 1. Parallel edges leave the plain corner in place.
        fartherLongEdge(other, *chosen, otherStart, otherDirection);
        Point ownStart;
        Point ownDirection;
        fartherLongEdge(simple, *chosen, ownStart, ownDirection);
        Point meeting;
        if (intersectLines(ownStart, ownDirection, otherStart, otherDirection, 0.001f, meeting))
            ring[c.output] = meeting;
    }
}

// Uses the mitred outline only if it has a real area and does not cross itself; otherwise the
// plain rectangle stands in. Slabs of zero width take that second path, since their area is zero.
void Wall::computeGeometry(int kind, math::Polygon2& polygon) const
{
    utilities::ProfileScope profile("Wall::computeGeometry");
    math::Ring2<float> ring;
    computeOutline(0.0f, kind, ring, true);
    const float area = math::signedArea(ring);
    if (!ring.empty() && std::fabs(area) > 1.0000001e-6f && !ring.isSelfIntersecting(0.001f))
    {
        // Gives the accepted outline a positive signed area, whichever way it came out.
        if (area < -1.0000001e-6f)
            std::reverse(ring.begin(), ring.end());
        polygon.outer = ring;
    }
    else
        polygon.outer = getVirtualGeometry();
}

math::Polygon2 Wall::geometryBinding()
{
    math::Polygon2 polygon;
    computeGeometry(eOutlineWall, polygon);
    return polygon;
}

math::Polygon2 Wall::topSlabGeometryBinding()
{
    math::Polygon2 polygon;
    computeGeometry(eOutlineTopSlab, polygon);
    return polygon;
}

// computeOutline singles out only the top slab kind, so this outline is built with the same
// neighbours and steps as the wall's own.
math::Polygon2 Wall::bottomSlabGeometryBinding()
{
    math::Polygon2 polygon;
    computeGeometry(eOutlineBottomSlab, polygon);
    return polygon;
}

// One edge of the mitred outline, from point `side` to the next. Without a six-point outline it
// returns a segment of no length at the origin, which callers cannot tell apart by any flag.
math::Segment2<float> Wall::getSideSegment(EWallSide side) const
{
    const math::Ring2<float>& ring = getGeometry().outer;
    if (ring.size() != 6)
        return math::Segment2<float>(Point(0.0f, 0.0f), Point(0.0f, 0.0f));
    const int index = static_cast<int>(side) % 6;
    return math::Segment2<float>(ring[index], ring[(index + 1) % 6]);
}

// Every side other than the left long one is answered with the right corner of that end.
math::Vector2<float> Wall::getCornerPoint(EControlPoint end, EWallSide side) const
{
    const math::Ring2<float>& ring = getGeometry().outer;
    if (ring.size() != 6)
        return Point(0.0f, 0.0f);
    if (end == eControlPointEnd)
        return ring[side == eWallSideLeft ? 4 : 2];
    return ring[side == eWallSideLeft ? 5 : 1];
}

math::Segment2<float> Wall::getLimitPoints() const
{
    const math::Ring2<float>& ring = getGeometry().outer;
    if (ring.size() != 6)
        return math::Segment2<float>(Point(0.0f, 0.0f), Point(0.0f, 0.0f));
    const math::Segment2<float> axis = getSegment();
    const Point u = unit(axis.end - axis.start);
    // The axis ends are the preset answer and remain wherever intersectLines finds the end line
    // parallel to the axis.
    math::Segment2<float> limits(ring[0], ring[3]);
    // The line joining the two start corners is cut with the axis. If point 5 was mitred to (0.1,
    // 0.1) and point 1 stayed at (0, -0.1), the limit lies at (0.05, 0), not at the control point.
    intersectLines(axis.start, u, ring[5], unit(ring[1] - ring[5]), 0.001f, limits.start);
    intersectLines(axis.start, u, ring[2], unit(ring[4] - ring[2]), 0.001f, limits.end);
    return limits;
}

// Both tests are needed. Moving one corner bends the end at point 0 and fails inLine; moving both
// to (0.1, 0.1) and (-0.1, -0.1) keeps the end in line but slants it, and fails the square test
// against the left long edge.
bool Wall::hasSquareStart() const
{
    const math::Ring2<float>& ring = getGeometry().outer;
    return ring.size() == 6 && inLine(ring, 5, 0) && square(ring, 5, 4);
}

bool Wall::hasSquareEnd() const
{
    const math::Ring2<float>& ring = getGeometry().outer;
    return ring.size() == 6 && inLine(ring, 2, 3) && square(ring, 3, 4);
}

// The front sides are the two halves of the start and the back sides those of the end. The long
// sides count as square, so computeWallFaceLine can ask about any neighbouring edge.
bool Wall::hasSquareSide(EWallSide side) const
{
    switch (side)
    {
    case eWallSideFrontRight:
    case eWallSideFrontLeft:
        return hasSquareStart();
    case eWallSideBackRight:
    case eWallSideBackLeft:
        return hasSquareEnd();
    default:
        return true;
    }
}

// Appends points in pairs, one pair per stroke. Both long sides are drawn, but an end gets its two
// strokes only while it is square, so a mitred joint has no line across it.
void Wall::getVisibleStrokeSegments(std::vector<math::Vector2<float>>& points) const
{
    const math::Ring2<float>& ring = getGeometry().outer;
    if (!isVisible() || ring.size() != 6)
        return;
    auto stroke = [&points, &ring](int a, int b) {
        points.push_back(ring[a]);
        points.push_back(ring[b]);
    };
    if (hasSquareEnd())
    {
        stroke(3, 4);
        stroke(2, 3);
    }
    if (hasSquareStart())
    {
        stroke(5, 0);
        stroke(0, 1);
    }
    stroke(4, 5);
    stroke(1, 2);
}

// The top and bottom faces append two contours to the list, while a side face first clears it. The
// non-straight form follows the cut geometry, the straight one spans the whole side.
void Wall::computeWallFaceContour(unsigned face, bool straight,
                                  std::vector<std::vector<math::Vector3<float>>>& contours) const
{
    const math::Ring2<float>& ring = getGeometry().outer;
    if (ring.size() != 6 || face > eWallFaceBottom)
        return;
    const float bottom = getAltitude();
    const float top = bottom + getHeight();
    auto contour = [&ring](std::initializer_list<int> indexes, float z) {
        std::vector<math::Vector3<float>> points;
        for (int index : indexes)
            points.emplace_back(ring[index].x, ring[index].y, z);
        return points;
    };
    if (face == eWallFaceTop)
    {
        // The outline is split along its axis, points 0 to 3, into two quads. The bottom face
        // lists the same quads in reverse order, so that it faces the opposite way.
        contours.push_back(contour({0, 1, 2, 3}, top));
        contours.push_back(contour({0, 3, 4, 5}, top));
        return;
    }
    if (face == eWallFaceBottom)
    {
        contours.push_back(contour({3, 2, 1, 0}, bottom));
        contours.push_back(contour({5, 4, 3, 0}, bottom));
        return;
    }
    contours.clear();
    if (!straight)
    {
        // One band per line left of the side once touching slabs cut it.
        for (const math::LineString2<float>& line : getCutGeometry()[face])
        {
            // Goes along the line at the bottom and back along it at the top, which closes the
            // loop. A line of two points gives four corners in the same order as the straight face
            // below.
            std::vector<math::Vector3<float>> band;
            band.reserve(line.size() * 2);
            for (const Point& p : line)
                band.emplace_back(p.x, p.y, bottom);
            for (auto p = line.rbegin(); p != line.rend(); ++p)
                band.emplace_back(p->x, p->y, top);
            contours.push_back(std::move(band));
        }
        return;
    }
    math::Segment2<float> base = getSideSegment(static_cast<EWallSide>(face));
    // The lowest slab's faces stand a millimetre out, clear of the faces of
    // what stands on it.
    if (isSlab())
    {
        const Wall* lowest = getBottomMostWallChunk(true);
        if (lowest && std::fabs(getAltitude() - lowest->getAltitude()) <= 0.001f)
        {
            const Point u = unit(base.end - base.start);
            // The ring keeps the wall's body to the left of each edge, so the right normal points
            // out. For the right long edge, u = (1, 0) gives (0, -0.001).
            const Point outward = Point(u.y, -u.x) * 0.001f;
            base.start += outward;
            base.end += outward;
        }
    }
    contours.push_back({math::Vector3<float>(base.start.x, base.start.y, bottom),
                        math::Vector3<float>(base.end.x, base.end.y, bottom),
                        math::Vector3<float>(base.end.x, base.end.y, top),
                        math::Vector3<float>(base.start.x, base.start.y, top)});
}

// Appends the four corners of a band centred on one side of the outline, or nothing at all. A
// mitred end has no band, and an invisible wall has one only for its long sides, laid along the
// axis.
void Wall::computeWallFaceLine(EWallSide side, float width, std::vector<math::Vector2<float>>& points) const
{
    const math::Ring2<float>& ring = getGeometry().outer;
    if (ring.size() != 6)
        return;
    const int index = static_cast<int>(side) % 6;
    if (((index == 0 || index == 5) && !hasSquareStart()) || ((index == 2 || index == 3) && !hasSquareEnd()))
        return;
    math::Segment2<float> edge;
    if (isVisible())
        edge = getSideSegment(side);
    else if (index == eWallSideRight || index == eWallSideLeft)
        edge = getSegment();
    else
        return;
    if (edge.start.distance(edge.end) <= 0.001f)
        return;
    const Point u = unit(edge.end - edge.start);
    auto directionOf = [&ring](int i) { return unit(ring[(i + 1) % 6] - ring[i]); };
    auto nearZero = [](const Point& v) { return std::fabs(v.x) <= 0.001f && std::fabs(v.y) <= 0.001f; };
    // The neighbouring edges' directions, stepping over edges of no length.
    int previousIndex = (index + 5) % 6;
    // Stops at the edge itself if every other edge has no length, so the loop ends even on a
    // collapsed outline.
    while (previousIndex != index && nearZero(directionOf(previousIndex)))
        previousIndex = (previousIndex + 5) % 6;
    int nextIndex = (index + 1) % 6;
    while (nextIndex != index && nearZero(directionOf(nextIndex)))
        nextIndex = (nextIndex + 1) % 6;
    const Point previous = directionOf(previousIndex);
    const Point next = directionOf(nextIndex);

    Point startBisector = previous;
    if (hasSquareSide(static_cast<EWallSide>(previousIndex)))
    {
        // Square neighbours are joined by a mitre halfway between the two edges. When the previous
        // edge continues this one, the halves cancel out, and the normal is used for a straight
        // cut. Beside a slanted edge the band instead ends along that edge.
        startBisector = (previous - u) * 0.5f;
        if (nearZero(startBisector))
            startBisector = Point(u.y, -u.x);
    }
    Point endBisector = next;
    if (hasSquareSide(static_cast<EWallSide>(nextIndex)))
    {
        endBisector = (next - u) * 0.5f;
        if (nearZero(endBisector))
            endBisector = Point(-u.y, u.x);
    }
    // Each end offset lies half the width away from the edge's line. A
    // bisector along the edge gives no such offset: no band then, rather
    // than one reaching to the end of the float range.
    const float startCross = startBisector.cross(u);
    const float endCross = endBisector.cross(u);
    if (startCross == 0.0f || endCross == 0.0f)
        return;
    // Dividing by the cross product with u makes the offset's distance from the edge exactly half
    // the width. For u = (1, 0), a previous edge along (0, -1) and a width of 0.02, the bisector
    // is (-0.5, -0.5), the cross product 0.5 and the offset (-0.01, -0.01).
    const Point startOffset = startBisector * ((width * 0.5f) / std::fabs(startCross));
    const Point endOffset = endBisector * ((width * 0.5f) / std::fabs(endCross));
    // The start offset points out of the wall and the end offset into it, hence the opposite
    // signs. The corners run along the outer line first and return along the inner one.
    points.push_back(edge.start + startOffset);
    points.push_back(edge.end - endOffset);
    points.push_back(edge.end + endOffset);
    points.push_back(edge.start - startOffset);
}

math::AABB3 Wall::computeWorldAABB() const
{
    math::AABB3 box;
    const math::Ring2<float>& ring = getGeometry().outer;
    const float bottom = getAltitude();
    const float top = bottom + getHeight();
    for (const Point& point : ring)
    {
        // Each outline point is merged at both heights, so the box covers the mitred corners as
        // well as the full height.
        box.merge(math::Vector3<float>(point.x, point.y, top));
        box.merge(math::Vector3<float>(point.x, point.y, bottom));
    }
    return box;
}

// Compares the plan outlines only; altitudes and heights play no part. An empty outline on either
// side counts as intersecting.
bool Wall::isIntersecting(const Wall* other) const
{
    const math::Ring2<float>& ring = getGeometry().outer;
    const math::Ring2<float>& otherRing = other->getGeometry().outer;
    if (ring.empty() || otherRing.empty())
        return true;
    return ring.intersectionPoints(otherRing, nullptr, FLT_EPSILON);
}
} // namespace arch
