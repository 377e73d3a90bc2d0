// The shapes of a room and what is measured on them.

#include "Architecture/Room.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Wall.h"
#include "Math/BoostGeometryRegistration.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>

namespace arch
{
namespace bg = boost::geometry;

namespace
{
// Even-odd crossing test, strict at the borders; a ring of fewer than two
// points holds nothing.
bool ringContains(const math::Ring2<float>& ring, const math::Vector2<float>& point)
{
    const size_t count = ring.size();
    if (count < 2)
        return false;
    bool inside = false;
    // Starting j at the last point makes the closing edge the first one tested; a repeated closing
    // point only adds an edge of no length, which never crosses.
    for (size_t i = 0, j = count - 1; i < count; j = i++)
    {
        const math::Vector2<float>& a = ring[i];
        const math::Vector2<float>& b = ring[j];
        // The first test also rules out a.y == b.y, so the division is never by zero. For the
        // square from (0,0) to (4,4) and the point (1,2), the edge at x = 4 flips the flag and the
        // one at x = 0 does not, which leaves it inside.
        if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// The signed areas of the rings as the geometry library gives them (holes
// negative), summed in double.
double shapeArea(const math::MultiPolygon2& shape)
{
    double area = 0.0;
    for (const math::Polygon2& polygon : shape)
    {
        area += static_cast<double>(bg::area(polygon.outer));
        for (const math::Ring2<float>& hole : polygon.inners)
            area += static_cast<double>(bg::area(hole));
    }
    return area;
}
} // namespace

// The caller picks the outline by passing the NodeList getter. An empty result means there is no
// contour or it has no nodes, and callers return early on it.
math::MultiPolygon2 Room::contourShape(const math::Ring2<float>& (NodeList::*ring)() const) const
{
    math::MultiPolygon2 shape;
    if (!mContour || !mContour->firstNode())
        return shape;
    math::Polygon2 outline;
    outline.outer = (mContour->*ring)();
    shape.push_back(outline);
    return shape;
}

// Takes the room's outline from one getter and cuts out the closed lists constrained to its
// contour, with their outlines from the other getter.
math::MultiPolygon2 Room::cutEnclosedLists(const math::Ring2<float>& (NodeList::*outer)() const,
                                           const math::Ring2<float>& (NodeList::*enclosed)() const) const
{
    // Every list's polygon is read before the one overlay: reading it may
    // evaluate another room's shapes in between.
    math::MultiPolygon2 shape = contourShape(outer);
    if (shape.empty())
        return shape;
    const float altitude = mContour->altitude();
    math::PolygonList holes;
    math::Polygon2 hole;
    for (const NodeList* list : mContour->constrainedNodeLists())
    {
        if (!list->closed())
            continue;
        const float listAltitude = list->altitude();
        // Only lists level with the room are cut: for a room at 3.0, one at 3.0005 is cut and one
        // at 3.002 is left alone.
        if (listAltitude < altitude - 0.001f || listAltitude > altitude + 0.001f)
            continue;
        hole.outer = list->polygon();
        // The area is measured on the axis polygon, whichever getter supplies the cut, and its
        // sign does not matter here.
        const float area = math::signedArea(hole.outer);
        if (area >= -0.001f && area <= 0.001f)
        {
            // No area to cut (a polygon of points on a line is kept empty):
            // the list's points name it in the log.
            math::Ring2<float> points;
            std::vector<Node*> nodes;
            list->nodes(nodes);
            for (const Node* node : nodes)
                points.push_back(node->position());
            utilities::log(eLogLevelWarning, __FILE__, __LINE__, "constrainedNodeListContour isAligned %s",
                           points.toPolygonCommand().c_str());
            continue;
        }
        // A ring that grows no outline (one crossing itself) is cut along
        // its axis.
        const math::Ring2<float>& cut = (list->*enclosed)();
        if (!cut.empty())
            hole.outer = cut;
        holes.push_back(hole);
    }
    if (holes.empty())
        return shape;
    // The difference can split the outline into several polygons or leave none, so the whole shape
    // is replaced.
    math::PolygonList difference;
    math::computeDifferenceOfAll(shape, holes, difference);
    shape.assign(difference.begin(), difference.end());
    return shape;
}

// Both outlines run along the axis here, unlike the fill geometry below.
math::MultiPolygon2 Room::geometryBinding()
{
    return cutEnclosedLists(&NodeList::polygon, &NodeList::polygon);
}

math::MultiPolygon2 Room::fillGeometryBinding()
{
    // The floor stops at the outer faces of the walls round an enclosed
    // list, as it stops at the faces of the room's own walls: cut along the
    // axis, the outer half of those walls would count as floor.
    return cutEnclosedLists(&NodeList::floorPolygon, &NodeList::externalPolygon);
}

math::MultiPolygon2 Room::ceilingGeometryBinding()
{
    math::MultiPolygon2 ceiling = contourShape(&NodeList::ceilingPolygon);
    if (ceiling.empty())
        return ceiling;
    const float top = mContour->altitude() + getHeight();
    // The enclosed rooms whose top slab reaches the ceiling.
    math::PolygonList holes;
    for (const NodeList* list : mContour->constrainedNodeLists())
    {
        if (!list->closed())
            continue;
        const Room* enclosed = list->room();
        // Unlike in cutEnclosedLists, the list need not be level with the room; what counts is how
        // high its slab reaches. With this ceiling at 5.5, an enclosed room at 3 with height 2.4
        // and slab 0.2 reaches 5.6 and is cut out, while one with height 2.2 stops at 5.4 and
        // leaves the ceiling whole.
        if (!enclosed || list->altitude() + enclosed->getHeight() + enclosed->topSlabThickness() < top)
            continue;
        // The outdoor geometry already lacks the floors of rooms enclosed in that room, so this
        // hole does not cover them.
        const math::MultiPolygon2& outdoor = enclosed->getOutdoorGeometry();
        holes.insert(holes.end(), outdoor.begin(), outdoor.end());
    }
    if (holes.empty())
        return ceiling;
    math::PolygonList remaining;
    math::computeDifferenceOfAll(ceiling, holes, remaining);
    ceiling.assign(remaining.begin(), remaining.end());
    return ceiling;
}

math::MultiPolygon2 Room::outdoorGeometryBinding()
{
    math::MultiPolygon2 outdoor = contourShape(&NodeList::externalPolygon);
    if (outdoor.empty())
        return outdoor;
    // The enclosed rooms' floors, taken off in one overlay.
    math::PolygonList floors;
    // Tracks whether a closed list with a room was met, not whether it had a floor, so the overlay
    // also runs when all the fills are empty.
    bool enclosesRooms = false;
    for (const NodeList* list : mContour->constrainedNodeLists())
    {
        if (!list->closed() || !list->room())
            continue;
        const math::MultiPolygon2& fill = list->room()->getFillGeometry();
        floors.insert(floors.end(), fill.begin(), fill.end());
        enclosesRooms = true;
    }
    if (!enclosesRooms)
        return outdoor;
    math::PolygonList difference;
    math::computeDifferenceOfAll(outdoor, floors, difference);
    outdoor.assign(difference.begin(), difference.end());
    return outdoor;
}

// Just the outline is given: enclosed lists are not cut from the slab.
math::Polygon2 Room::topSlabGeometryBinding()
{
    math::Polygon2 slab;
    if (mContour && mContour->firstNode())
        slab.outer = mContour->topSlabPolygon();
    return slab;
}

math::Polygon2 Room::bottomSlabGeometryBinding()
{
    math::Polygon2 slab;
    if (mContour && mContour->firstNode())
        slab.outer = mContour->bottomSlabPolygon();
    return slab;
}

// Holes count as negative, so a floor outline of 20 with a hole of 4 gives 16.
float Room::indoorAreaSizeBinding()
{
    return static_cast<float>(shapeArea(getFillGeometry()));
}

float Room::outdoorAreaSizeBinding()
{
    return static_cast<float>(shapeArea(getOutdoorGeometry()));
}

// A cached shape that reads the contour's rings has to be marked here, because a change behind the
// contour pointer does not reach it by itself.
void Room::setShapesDirty()
{
    mGeometry.setDirty();
    mFillGeometry.setDirty();
    mCeilingGeometry.setDirty();
    mOutdoorGeometry.setDirty();
    mTopSlabGeometry.setDirty();
    mBottomSlabGeometry.setDirty();
    // Read through the contour pointer, which the property system does not see.
    mCollidingObjectsQuery.geometry.setDirty();
    mIndoorAreaExcludingBooleansSize.setDirty();
    mIndoorCeilingAreaExcludingBooleansSize.setDirty();
}

math::Vector2<float> Room::getGravityCenter() const
{
    const math::MultiPolygon2& shape = getGeometry();
    // This also holds for a shape with no polygons at all, so both cases give the origin.
    if (std::all_of(shape.begin(), shape.end(), [](const math::Polygon2& polygon) { return math::isEmpty(polygon); }))
        return math::Vector2<float>(0.0f, 0.0f);
    // A shape of zero area skips the centroid and falls through to its first point.
    if (shapeArea(shape) != 0.0)
    {
        try
        {
            math::Vector2<float> centre(0.0f, 0.0f);
            bg::centroid(shape, centre);
            return centre;
        }
        catch (const bg::centroid_exception&)
        {
            // No centroid to form: the first point below.
        }
    }
    for (const math::Polygon2& polygon : shape)
        if (!polygon.outer.empty())
            return polygon.outer.front();
    return math::Vector2<float>(0.0f, 0.0f);
}

// The test runs on the axis geometry, so a point within an enclosed list that was cut out is not
// in the room.
bool Room::containsPoint(const math::Vector2<float>& point) const
{
    return shapeContains(getGeometry(), point);
}

bool Room::shapeContains(const math::MultiPolygon2& shape, const math::Vector2<float>& point)
{
    for (const math::Polygon2& polygon : shape)
    {
        // A hole rules out its own polygon only; another polygon, such as an island within that
        // hole, can still contain the point.
        bool inHole = false;
        for (const math::Ring2<float>& hole : polygon.inners)
            if (ringContains(hole, point))
            {
                inHole = true;
                break;
            }
        if (!inHole && ringContains(polygon.outer, point))
            return true;
    }
    return false;
}

// Each point of a wall's outline is merged at the wall's bottom and top, so the box reaches the
// walls' faces rather than stopping at the axis. Without walls it stays as default-constructed.
math::AABB3 Room::computeWorldAABB() const
{
    math::AABB3 box;
    std::vector<Wall*> walls;
    getWalls(walls, true);
    for (const Wall* wall : walls)
    {
        const float bottom = wall->getAltitude();
        const float top = bottom + wall->getHeight();
        for (const math::Vector2<float>& point : wall->getGeometry().outer)
        {
            box.merge(math::Vector3<float>(point.x, point.y, bottom));
            box.merge(math::Vector3<float>(point.x, point.y, top));
        }
    }
    return box;
}

math::Vector2<float> Room::getContourCentroid() const
{
    math::Ring2<float> ring;
    getContour(ring);
    return computeContourCentroid(ring);
}

// Weights each edge by its cross product. The square (0,0), (2,0), (2,2), (0,2) has area 4 and
// sumX 24, so x is 24 / (6 * 4) = 1.
math::Vector2<float> Room::computeContourCentroid(const math::Ring2<float>& ring)
{
    const size_t count = ring.size();
    if (count == 0)
        return math::Vector2<float>(0.0f, 0.0f);
    float area = 0.0f;
    if (count >= 3)
    {
        for (size_t i = 0; i + 1 < count; ++i)
            area += ring[i].x * ring[i + 1].y - ring[i].y * ring[i + 1].x;
        // A ring that repeats its first point at the end is already closed by the loop above.
        if (!(ring.back() == ring.front()))
            area += ring.back().x * ring.front().y - ring.front().x * ring.back().y;
        area *= 0.5f;
    }
    // Rings of one or two points arrive here with area 0. The early return also keeps the division
    // below away from zero.
    if (std::fabs(area) < 0.001f)
    {
        // Points on a line: their mean.
        math::Vector2<float> sum(0.0f, 0.0f);
        for (const math::Vector2<float>& point : ring)
            sum += point;
        return sum * (1.0f / static_cast<float>(count));
    }
    double sumX = 0.0;
    double sumY = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const math::Vector2<float>& a = ring[i];
        // The index wraps for open and closed rings alike: a repeated end point gives a cross
        // product of zero and adds nothing.
        const math::Vector2<float>& b = ring[(i + 1) % count];
        const double cross = static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        sumX += (static_cast<double>(a.x) + b.x) * cross;
        sumY += (static_cast<double>(a.y) + b.y) * cross;
    }
    // The area keeps its sign, so a clockwise ring has negative sums and a negative scale, which
    // cancel out.
    const double scale = 1.0 / (6.0 * static_cast<double>(area));
    return math::Vector2<float>(static_cast<float>(sumX * scale), static_cast<float>(sumY * scale));
}

void Room::getWalls(std::vector<Wall*>& out, bool withSlabs) const
{
    if (mContour)
        mContour->collectWalls(out, withSlabs);
}

bool Room::hasWall(const Wall* wall) const
{
    if (!mContour || !wall)
        return false;
    std::vector<Node*> nodes;
    mContour->nodes(nodes);
    for (const Node* node : nodes)
    {
        const Node* next = node->nextNode();
        // The wall is matched by the control points of two neighbouring nodes, not by its pointer.
        // The last node of an open contour has no next one and is skipped.
        if (next && wall->hasControlPoint(node->controlPoint(), next->controlPoint()))
            return true;
    }
    return false;
}

// The ring is overwritten or cleared, so none of the caller's earlier points survive.
void Room::getContour(math::Ring2<float>& contour) const
{
    if (mContour)
        contour = mContour->polygon();
    else
        contour.clear();
}

// Gives code outside this file access to shapeArea, which is local to it.
double Room::multiPolygonArea(const math::MultiPolygon2& shape)
{
    return shapeArea(shape);
}
} // namespace arch
