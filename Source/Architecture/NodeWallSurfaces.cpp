// The surfaces that the wall chunks along a node's segment offer to attached
// objects, and the bottom slab along the segment.

#include "Architecture/Node.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Math/Constants.h"

namespace arch
{
namespace
{
// A centre surface shorter than this has no direction of its own: its ends,
// projections of a side cut down to nothing, differ only by rounding.
constexpr float CUT_TO_NOTHING = 0.001f;

// The point of the segment a-b nearest to p; a for a segment of no length.
math::Vector2<float> closestOnSegment(const math::Vector2<float>& a, const math::Vector2<float>& b,
                                      const math::Vector2<float>& p)
{
    const float length = (b - a).length();
    const math::Vector2<float> direction = (b - a).normalized(math::LENGTH_THRESHOLD);
    const float along = (p - a).dot(direction);
    if (along < 0.0f)
        return a;
    if (along > length)
        return b;
    return a + direction * along;
}
} // namespace

Wall* Node::lowestSlabWallToNextNode() const
{
    const Node* next = nextNode();
    const ControlPoint* here = controlPoint();
    if (!next || !here)
        return nullptr;
    const ControlPoint* there = next->controlPoint();
    if (!there || there == here)
        return nullptr;
    for (Wall* wall : here->attachedWalls())
        if (wall->hasControlPoint(there) && wall->isBottomSlabChunk())
            return wall;
    return nullptr;
}

std::vector<ConstraintSurface> Node::constraintSurfacesBinding()
{
    std::vector<ConstraintSurface> surfaces;
    std::vector<Wall*> walls;
    collectWallsToNextNode(walls, true);
    for (Wall* wall : walls)
    {
        addWallConstraintSurfaces(wall, surfaces, true, false);
        addWallConstraintSurfaces(wall, surfaces, false, false);
        addWallConstraintSurfaces(wall, surfaces, false, true);
    }
    return surfaces;
}

void Node::getConstraintSurfaces(std::vector<ConstraintSurface>& out) const
{
    const std::vector<ConstraintSurface>& surfaces = constraintSurfaces();
    out.insert(out.end(), surfaces.begin(), surfaces.end());
}

void Node::addWallConstraintSurfaces(Wall* wall, std::vector<ConstraintSurface>& out, bool centre,
                                     bool roofEdge) const
{
    const NodeList* list = nodeList();
    const float listAltitude = list ? list->altitude() : 0.0f;
    const math::Vector2<float>& start = position();
    for (EWallSide side : {eWallSideLeft, eWallSideRight})
    {
        if (wall->isSlabAlignedWithRoom(side))
            continue;
        const ENodeAnchorSide nodeSide = Wall::isNodeAnchorSideOfWall(*wall, *this, side);
        if (roofEdge && wall->getRoomByWallSideWithoutContaining(side))
            continue;
        const math::Segment2<float> edge = wall->getSideSegment(side);
        math::Vector2<float> a = edge.start;
        math::Vector2<float> b = edge.end;
        // On a centre surface, the way from a to b along the axis, of unit
        // length; none elsewhere.
        math::Vector2<float> way(0.0f, 0.0f);
        if (centre)
        {
            const math::Segment2<float> axis = wall->getSegment();
            a = closestOnSegment(axis.start, axis.end, a);
            b = closestOnSegment(axis.start, axis.end, b);
            const math::Vector2<float> run = axis.end - axis.start;
            const float runLength = run.length();
            const math::Vector2<float> outward =
                runLength > 0.0f ? math::Vector2<float>(run.y / runLength, -run.x / runLength)
                                 : math::Vector2<float>(0.0f, 0.0f);
            // Which side of the axis the side lies on: positive on the right.
            const float offset = outward.dot((edge.start + edge.end) * 0.5f - axis.start);
            // The surface faces its own side, and its frame turns with the
            // axis alone. Taken from the projected ends, a side cut short by
            // the walls around (its ends a few millimetres apart, or past
            // each other) would carry the roundings of the corners they come
            // from, which change with the order the walls' outlines are
            // brought up to date in: what hangs on it would turn and shift
            // between an edit and a reload, or turn round.
            if (runLength > math::LENGTH_THRESHOLD)
            {
                const math::Vector2<float> along(run.x / runLength, run.y / runLength);
                if (offset > math::LENGTH_THRESHOLD)
                    way = along;
                else if (offset < -math::LENGTH_THRESHOLD)
                    way = -along;
                else
                    way = (b - a).dot(along) >= 0.0f ? along : -along;
                if ((b - a).dot(way) < 0.0f)
                    std::swap(a, b);
            }
            // A side cut down to nothing by the walls around (its ends
            // meeting past each other) falls on one point of the axis, or
            // on two a rounding apart: the whole axis stands in for it then,
            // turned to face that side, so that what hangs on the wall keeps
            // its frame.
            if ((b - a).length() <= CUT_TO_NOTHING && runLength > CUT_TO_NOTHING)
            {
                if (offset > math::LENGTH_THRESHOLD)
                {
                    a = axis.start;
                    b = axis.end;
                }
                else if (offset < -math::LENGTH_THRESHOLD)
                {
                    a = axis.end;
                    b = axis.start;
                }
            }
        }
        else if (roofEdge)
        {
            std::swap(a, b);
        }

        ConstraintSurface surface;
        surface.element = const_cast<Node*>(this);
        surface.id = NODE_ANCHOR_SIDE_NAMES[nodeSide];
        surface.id += centre ? "_center" : roofEdge ? "_roof_edge" : "_side";
        if (wall->isGable())
            surface.id += "_gable";

        const float bottom = wall->getAltitude();
        const float top = bottom + wall->getHeight();
        const math::Vector2<float> d = b - a;
        const float length = d.length();
        if (length > math::LENGTH_THRESHOLD && way == math::Vector2<float>(0.0f, 0.0f))
            way = math::Vector2<float>(d.x / length, d.y / length);
        const math::Vector3<float> normal =
            length > math::LENGTH_THRESHOLD ? math::Vector3<float>(way.y, -way.x, 0.0f)
                                            : math::Vector3<float>(0.0f, 0.0f, 0.0f);
        surface.plane = math::Plane(normal, -(normal.x * a.x + normal.y * a.y));
        math::Polygon3 polygon;
        polygon.outer = {{b.x, b.y, bottom}, {a.x, a.y, bottom}, {a.x, a.y, top}, {b.x, b.y, top}};
        surface.polygons.push_back(std::move(polygon));

        // Objects on a wall measure their altitude from the list's floor; on
        // a gable, from where the gable starts: the room's top slab, or the
        // chunk's own bottom on a list without a room (which must not lose
        // the gable's surfaces, nor those of the side still to come).
        float reference = listAltitude;
        if (wall->isGable())
        {
            const Room* room = list ? list->room() : nullptr;
            reference = room ? (room->getHeight() + listAltitude) + room->topSlabThickness() : bottom;
        }
        surface.center = math::Vector3<float>(start.x, start.y, reference);
        out.push_back(std::move(surface));
    }
}

bool Node::isLeftSideSurfaceName(const std::string& id)
{
    return id.find("Left") != std::string::npos;
}
} // namespace arch
