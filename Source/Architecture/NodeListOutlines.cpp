// The outlines of a closed node list shaped by the walls along it.

#include "Architecture/NodeList.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/LengthTolerance.h"
#include "Architecture/Node.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/Log.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>
#include <cmath>

namespace arch
{
namespace
{
// The area below which a ring counts as turning clockwise.
constexpr float kClockwiseArea = -1.0000001e-6f;

// The area of a polygon, its holes taken off.
float areaOf(const math::Polygon2& polygon)
{
    float area = std::fabs(math::signedArea(polygon.outer));
    for (const math::Ring2<float>& hole : polygon.inners)
        area -= std::fabs(math::signedArea(hole));
    return area;
}

// A ring whose area is too small, or that crosses itself, grows no outline.
bool isDegenerate(const math::Ring2<float>& ring)
{
    return std::fabs(math::signedArea(ring)) <= 1.0000001e-6f || ring.isSelfIntersecting(kTolerance);
}

// The ring less every polygon of the list, or the ring alone when no polygon
// has an outer ring.
std::vector<math::Polygon2> subtractAll(const math::Ring2<float>& ring, const math::PolygonList& polygons)
{
    std::vector<math::Polygon2> shape(1);
    shape[0].outer = ring;
    math::PolygonList removed;
    for (const math::Polygon2& polygon : polygons)
        if (!polygon.outer.empty())
            removed.push_back(polygon);
    if (removed.empty())
        return shape;
    math::PolygonList out;
    math::computeDifferenceOfAll(math::MultiPolygon2(shape.begin(), shape.end()), removed, out);
    return out;
}

// The ring united with every polygon of the list, or the ring alone when no
// polygon has an outer ring.
std::vector<math::Polygon2> uniteAll(const math::Ring2<float>& ring, const math::PolygonList& polygons)
{
    math::PolygonList parts(1);
    parts[0].outer = ring;
    for (const math::Polygon2& polygon : polygons)
        if (!polygon.outer.empty())
            parts.push_back(polygon);
    if (parts.size() == 1)
        return parts;
    math::PolygonList out;
    math::computeUnionOfAll(parts, out);
    return out;
}

// Calls visit(wall) for the walls along each segment of the list, in walk
// order: those whose band overlaps the segment's.
template <typename Visit>
void forEachSegmentWall(const NodeList& list, Visit visit)
{
    std::vector<Node*> all;
    list.nodes(all);
    for (const Node* node : all)
        for (const Wall* wall : node->wallsToNextNode(false))
            visit(*wall);
}

// Walls closer than this to a side of the room at a node (in radians) run
// along it.
constexpr float kAngleTolerance = 1e-4f;

// The angle swept counter-clockwise from one direction to another, in
// [0, 2 pi).
float sweep(float from, float to)
{
    const float twoPi = 2.0f * static_cast<float>(M_PI);
    float angle = std::fmod(to - from, twoPi);
    return angle < 0.0f ? angle + twoPi : angle;
}

// The first chunk towards the next node that the outline takes off, with its
// six-point outline, or null.
template <typename Picks>
const Wall* segmentWall(const Node& node, Picks picks)
{
    for (const Wall* wall : node.wallsToNextNode(false))
        if (picks(*wall) && wall->getGeometry().outer.size() == 6)
            return wall;
    return nullptr;
}

// The corner at the control point of the chunk's face on the room's side: the
// walk's left when the room lies left of it. alongWalk: the chunk runs from
// the walk's earlier node to its later one.
math::Vector2<float> roomFaceCorner(const Wall& wall, const ControlPoint* at, bool alongWalk, bool roomOnLeft)
{
    const EControlPoint end = wall.getControlPoint(eControlPointStart) == at ? eControlPointStart : eControlPointEnd;
    return wall.getCornerPoint(end, alongWalk == roomOnLeft ? eWallSideLeft : eWallSideRight);
}

// Where the chunks along the list meet at a node that a wall on the room's
// side also reaches, each of them stops at that wall's faces: the
// outline less those chunks keeps a notch from their faces' ends to the node
// (a triangle at a T junction). The notch is the polygon between the faces'
// ends, the node and the corner where the faces' lines meet (left out where
// they run on in one line); none where that corner lies past either chunk.
template <typename Picks>
void addJunctionNotches(const std::vector<Node*>& nodes, bool roomOnLeft, Picks picks, math::PolygonList& out)
{
    const size_t count = nodes.size();
    for (size_t i = 0; count > 2 && i < count; ++i)
    {
        const Node& previous = *nodes[(i + count - 1) % count];
        const Node& node = *nodes[i];
        const Node& next = *nodes[(i + 1) % count];
        const ControlPoint* here = node.controlPoint();
        const Wall* before = segmentWall(previous, picks);
        const Wall* after = segmentWall(node, picks);
        if (!here || !before || !after || before == after)
            continue;
        const math::Vector2<float> centre = node.position();
        const math::Vector2<float> u = centre - previous.position();
        const math::Vector2<float> v = next.position() - centre;
        // The room's side at the node, swept counter-clockwise from the way
        // out of the node to the way in, backwards; for a room on the walk's
        // right, as if walked the other way: out towards the previous node,
        // in from the next one.
        const math::Vector2<float> wayOut = roomOnLeft ? v : -u;
        const math::Vector2<float> wayIn = roomOnLeft ? u : -v;
        const float outward = std::atan2(wayOut.y, wayOut.x);
        const float inward = std::atan2(-wayIn.y, -wayIn.x);
        const float sector = sweep(outward, inward);
        const bool reached = std::any_of(here->walls().begin(), here->walls().end(), [&](const Wall* wall) {
            if (!picks(*wall) || wall->hasControlPoint(here, previous.controlPoint()) ||
                wall->hasControlPoint(here, next.controlPoint()))
                return false;
            const ControlPoint* other = wall->getControlPoint(eControlPointStart) == here
                                            ? wall->getControlPoint(eControlPointEnd)
                                            : wall->getControlPoint(eControlPointStart);
            const math::Vector2<float> d(other->position().x - centre.x, other->position().y - centre.y);
            const float angle = sweep(outward, std::atan2(d.y, d.x));
            return angle > kAngleTolerance && angle < sector - kAngleTolerance;
        });
        if (!reached)
            continue;
        const math::Vector2<float> p =
            roomFaceCorner(*before, here, before->getControlPoint(eControlPointEnd) == here, roomOnLeft);
        const math::Vector2<float> q =
            roomFaceCorner(*after, here, after->getControlPoint(eControlPointStart) == here, roomOnLeft);
        if ((q - p).length() <= kTolerance)
            continue;
        math::Polygon2 notch;
        notch.outer = {p, centre, q};
        const float turn = u.x * v.y - u.y * v.x;
        if (std::fabs(turn) > 1e-3f * u.length() * v.length())
        {
            // The faces' lines meet at p + u s, which must not lie past
            // either chunk's far end.
            const math::Vector2<float> w = q - p;
            const math::Vector2<float> corner = p + u * ((w.x * v.y - w.y * v.x) / turn);
            if (!((centre - corner).dot(u) < u.dot(u) && (corner - centre).dot(v) < v.dot(v)))
                continue;
            if ((corner - p).length() > kTolerance && (corner - q).length() > kTolerance)
                notch.outer.push_back(corner);
        }
        if (math::signedArea(notch.outer) < 0.0f)
            std::reverse(notch.outer.begin(), notch.outer.end());
        out.push_back(notch);
    }
}

// Regenerates every stale chunk of the storey before an outline reads the
// walls: a chunk regenerated while the outline is being computed would
// change what the outline already read without making it dirty again.
void bringWallsUpToDate(Storey* storey)
{
    if (storey)
        storey->walls();
}

// The closing steps every outline shares after its parts are chosen.
void cleanRing(math::Ring2<float>& ring)
{
    ring.removeDuplicatePoints(kTolerance);
    const float area = math::signedArea(ring);
    if (std::fabs(area) <= kTolerance)
        ring.clear();
    else if (area < kClockwiseArea)
        std::reverse(ring.begin(), ring.end());
}
} // namespace

math::Ring2<float> NodeList::finishRing(const std::vector<math::Polygon2>& parts, const char* what) const
{
    math::Ring2<float> ring;
    if (!parts.empty())
    {
        // Walls meeting across a narrow passage split the outline: the
        // largest part is the outline, and what is left out is said.
        size_t largest = 0;
        float largestArea = areaOf(parts[0]);
        float totalArea = largestArea;
        for (size_t i = 1; i < parts.size(); ++i)
        {
            const float area = areaOf(parts[i]);
            totalArea += area;
            if (area > largestArea)
            {
                largest = i;
                largestArea = area;
            }
        }
        if (parts.size() > 1)
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "Node list %u: %s split in %zu parts, the largest kept, %zu dropped (%.4f m2)",
                           mId.value(), what, parts.size(), parts.size() - 1,
                           static_cast<double>(totalArea - largestArea));
        ring = parts[largest].outer;
    }
    cleanRing(ring);
    return ring;
}

math::Ring2<float> NodeList::polygonWithoutWallsAt(float wallAltitude, const char* what) const
{
    const math::Ring2<float>& outline = polygon();
    if (!closed() || !firstNode() || outline.empty())
        return math::Ring2<float>();
    bringWallsUpToDate(mStorey);
    const auto standsThere = [wallAltitude](const Wall& wall) {
        return wall.isVisible() && std::fabs(wall.getAltitude() - wallAltitude) <= kTolerance;
    };
    math::PolygonList walls;
    forEachSegmentWall(*this, [&walls, &standsThere](const Wall& wall) {
        if (standsThere(wall))
            walls.push_back(wall.getGeometry());
    });
    std::vector<Node*> all;
    nodes(all);
    addJunctionNotches(all, math::signedArea(unorderedPolygon()) >= kClockwiseArea, standsThere, walls);
    return finishRing(subtractAll(outline, walls), what);
}

math::Ring2<float> NodeList::floorPolygonBinding()
{
    return polygonWithoutWallsAt(altitude(), "floor outline");
}

math::Ring2<float> NodeList::ceilingPolygonBinding()
{
    // Without a room there is no ceiling.
    const Room* carried = room();
    if (!carried)
        return math::Ring2<float>();
    return polygonWithoutWallsAt(altitude() + carried->getHeight(), "ceiling outline");
}

math::Ring2<float> NodeList::externalPolygonBinding()
{
    const math::Ring2<float>& outline = polygon();
    if (!closed() || !firstNode() || outline.empty() || isDegenerate(outline))
        return math::Ring2<float>();
    bringWallsUpToDate(mStorey);
    math::PolygonList walls;
    forEachSegmentWall(*this, [&walls](const Wall& wall) {
        if (wall.isAnchorsVisible())
            walls.push_back(wall.getGeometry());
    });
    return finishRing(uniteAll(outline, walls), "outer outline");
}

math::AABB2 NodeList::externalPolygonAABBBinding()
{
    return math::AABB2::fromPoints(externalPolygon());
}

math::Ring2<float> NodeList::topSlabPolygonBinding()
{
    const math::Ring2<float>& outline = polygon();
    const Room* carried = room();
    if (!carried || !closed() || !firstNode() || outline.empty() || isDegenerate(outline))
        return math::Ring2<float>();
    const float slabTop = altitude() + carried->getHeight() + carried->topSlabThickness();
    bringWallsUpToDate(mStorey);
    math::PolygonList slabs;
    forEachSegmentWall(*this, [&slabs, slabTop](const Wall& wall) {
        // The first chunk of the stack that reaches the slab's top.
        for (const Wall* chunk : wall.getAllWallChunks())
            if (chunk->isAnchorsVisible() &&
                std::fabs(chunk->getAltitude() + chunk->getHeight() - slabTop) <= kTolerance)
            {
                slabs.push_back(chunk->getTopSlabGeometry());
                return;
            }
    });
    return finishRing(uniteAll(outline, slabs), "top slab outline");
}

math::Ring2<float> NodeList::bottomSlabPolygonBinding()
{
    const math::Ring2<float>& traced = unorderedPolygon();
    const Room* carried = room();
    if (!carried || !closed() || !firstNode() || traced.empty() || isDegenerate(traced))
        return math::Ring2<float>();
    const bool clockwise = math::signedArea(traced) < kClockwiseArea;
    const float level = altitude() - carried->bottomSlabThickness();
    bringWallsUpToDate(mStorey);
    std::vector<Node*> all;
    nodes(all);
    math::Ring2<float> ring;
    ring.reserve(4 * all.size());
    for (const Node* node : all)
    {
        const std::vector<Wall*> walls = node->wallsToNextNode(false);
        if (walls.empty())
            continue;
        const ControlPoint* here = node->controlPoint();
        for (const Wall* chunk : walls.front()->getAllWallChunks())
        {
            if (std::fabs(chunk->getAltitude() - level) > kTolerance)
                continue;
            const bool fromStart = chunk->getControlPoint(eControlPointStart) == here;
            if (!chunk->isAnchorsVisible())
            {
                // The axis, from this node's end.
                const math::Segment2<float> axis = chunk->getSegment();
                ring.push_back(fromStart ? axis.start : axis.end);
                ring.push_back(fromStart ? axis.end : axis.start);
                continue;
            }
            // The face on the ring's outer side.
            static const int kOrders[2][2][4] = {{{0, 1, 2, 3}, {0, 5, 4, 3}}, {{3, 4, 5, 0}, {3, 2, 1, 0}}};
            const math::Ring2<float>& outline = chunk->getGeometry().outer;
            if (outline.size() != 6)
                continue;
            for (int index : kOrders[fromStart ? 0 : 1][clockwise ? 1 : 0])
                ring.push_back(outline[index]);
        }
    }
    if (ring.size() < 3)
        return math::Ring2<float>();
    cleanRing(ring);
    return ring;
}

void NodeList::collectWalls(std::vector<Wall*>& out, bool withSlabs) const
{
    if (!firstNode())
        return;
    const Room* carried = room();
    const bool throughSlabs = withSlabs && carried;
    const float bottom = altitude() - (throughSlabs ? carried->floorThickness() : 0.0f);
    std::vector<Node*> all;
    nodes(all);
    utilities::reserveForAppend(out, all.size());
    for (const Node* node : all)
    {
        const Node* next = node->nextNode();
        const ControlPoint* here = node->controlPoint();
        const ControlPoint* there = next ? next->controlPoint() : nullptr;
        if (!here || !there || here == there)
            continue;
        const float top =
            node->anchor(eNodeAnchorNext)->height() + bottom + (throughSlabs ? carried->topSlabThickness() : 0.0f);
        for (Wall* wall : here->walls())
        {
            if (!wall->hasControlPoint(here, there))
                continue;
            const float wallBottom = wall->getAltitude() + kTolerance;
            const float wallTop = wall->getAltitude() + wall->getHeight() - kTolerance;
            if (std::min(wallTop, top) - std::max(wallBottom, bottom) > 0.0f &&
                std::find(out.begin(), out.end(), wall) == out.end())
                out.push_back(wall);
        }
    }
}
} // namespace arch
