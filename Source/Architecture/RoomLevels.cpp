// The surfaces a room offers and the levels that stand on it.

#include "Architecture/Room.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/LengthTolerance.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"
#include "Math/Polygon3.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>
#include <set>

namespace arch
{
namespace
{

const char* const kFloor = "floor";
const char* const kCeiling = "ceiling";
const char* const kTopSlabTop = "topSlabTop";

// What stands on the room, recursively, each room followed once: rooms of
// almost no rise can stand on each other in a cycle.
void collectNested(const Room& room, std::vector<NodeList*>& lists, float window, std::set<const Room*>& visited)
{
    std::vector<NodeList*> inner;
    room.getInnerNodeLists(inner, window);
    for (const NodeList* list : inner)
        if (list->room() && visited.insert(list->room()).second)
            collectNested(*list->room(), lists, window, visited);
    lists.insert(lists.begin(), inner.begin(), inner.end());
}

// Moves each list of `above` to at least newTop, resting a lowered one on
// the slab top it meets within the drop; a room goes with what stands on it.
// The excluded lists are the contours of the rooms being moved on the way
// here: rooms of almost no rise can stand on each other in a cycle, and a
// room already on the way is not moved again. A list reached along two ways
// (standing on two moved rooms) is placed by each, the last placement
// holding, as each sees the other room where it is by then.
void moveLevelsAbove(const std::vector<NodeList*>& above, float newTop, float drop,
                     const std::vector<NodeList*>& exclude);

void moveRoom(Room& room, float newAltitude, const std::vector<NodeList*>& exclude)
{
    NodeList* contour = room.contour();
    const float altitude = contour->altitude();
    const float newTop = room.getHeight() + newAltitude + room.topSlabThickness();
    std::vector<NodeList*> above;
    room.getNodeListsAbove(above, std::max(0.0f, newAltitude - altitude));
    std::vector<NodeList*> inner = exclude;
    inner.push_back(contour);
    moveLevelsAbove(above, newTop, std::max(0.0f, altitude - newAltitude), inner);
    contour->setAltitude(newAltitude);
}

void moveLevelsAbove(const std::vector<NodeList*>& above, float newTop, float drop,
                     const std::vector<NodeList*>& exclude)
{
    for (NodeList* list : above)
    {
        Room* carried = list->room();
        if (carried && std::find(exclude.begin(), exclude.end(), list) != exclude.end())
            continue;
        const float target = std::max(list->supportAltitude(drop, exclude), newTop);
        if (carried)
            moveRoom(*carried, target, exclude);
        else
            list->setAltitude(target);
    }
}
} // namespace

float Room::getTopSlabTopAltitude() const
{
    return (mContour ? mContour->altitude() : 0.0f) + getHeight() + topSlabThickness();
}

// Surfaces -------------------------------------------------------------------

namespace
{
ConstraintSurface horizontalSurface(const Room& room, const char* id, float z)
{
    ConstraintSurface surface;
    surface.element = const_cast<Room*>(&room);
    surface.id = id;
    surface.plane = math::Plane(math::Vector3<float>(0.0f, 0.0f, 1.0f), -z);
    for (const math::Polygon2& polygon : room.getGeometry())
    {
        surface.polygons.emplace_back();
        math::toPolygon3(polygon, surface.polygons.back(), z);
    }
    const math::Vector2<float> centroid = room.getContourCentroid();
    surface.center = math::Vector3<float>(centroid.x, centroid.y, z);
    return surface;
}

// A contour without nodes gives the room no height to stand surfaces on.
bool hasSurfaces(const Room& room)
{
    return room.contour() && room.contour()->firstNode();
}
} // namespace

ConstraintSurface Room::getFloorConstraintSurface() const
{
    if (!hasSurfaces(*this))
        return ConstraintSurface();
    return horizontalSurface(*this, kFloor, mContour->altitude());
}

ConstraintSurface Room::getCeilingConstraintSurface() const
{
    if (!hasSurfaces(*this))
        return ConstraintSurface();
    return horizontalSurface(*this, kCeiling, mContour->altitude() + getHeight());
}

ConstraintSurface Room::getTopSlabTopConstraintSurface() const
{
    if (!hasSurfaces(*this))
        return ConstraintSurface();
    return horizontalSurface(*this, kTopSlabTop, getTopSlabTopAltitude());
}

void Room::getConstraintSurfaces(std::vector<ConstraintSurface>& out) const
{
    if (!hasSurfaces(*this))
        return;
    out.push_back(getFloorConstraintSurface());
    out.push_back(getCeilingConstraintSurface());
    out.push_back(getTopSlabTopConstraintSurface());
}

void Room::getConstraintSurfacesNamed(const std::string& name, std::vector<ConstraintSurface>& out) const
{
    if (!hasSurfaces(*this))
        return;
    if (name == kFloor)
        out.push_back(getFloorConstraintSurface());
    else if (name == kCeiling)
        out.push_back(getCeilingConstraintSurface());
    else if (name == kTopSlabTop)
        out.push_back(getTopSlabTopConstraintSurface());
}

// Levels above ---------------------------------------------------------------

void Room::getInnerNodeLists(std::vector<NodeList*>& lists, float window) const
{
    if (!mContour)
        return;
    const math::Ring2<float>& contour = mContour->polygon();
    const float top = getTopSlabTopAltitude();
    std::vector<NodeList*> candidates;
    storey()->queryNodeLists(math::AABB2::fromPoints(contour), candidates);
    utilities::reserveForAppend(lists, candidates.size());
    std::vector<Node*> nodes;
    for (NodeList* list : candidates)
    {
        const float altitude = list->altitude();
        if (list == mContour || !(altitude > top - kTolerance && altitude < top + window + kTolerance))
            continue;
        if (list->room())
        {
            if (list->polygon().interiorsIntersect(contour))
                lists.push_back(list);
            continue;
        }
        nodes.clear();
        list->nodes(nodes);
        for (const Node* node : nodes)
        {
            const Node* next = node->nextNode();
            if (next && NodeList::segmentReachesInto(contour, node->position(), next->position()))
            {
                lists.push_back(list);
                break;
            }
        }
    }
}

void Room::getNestedRooms(std::vector<NodeList*>& lists, float window) const
{
    std::set<const Room*> visited{this};
    collectNested(*this, lists, window, visited);
}

void Room::getNodeListsAbove(std::vector<NodeList*>& out, float rise) const
{
    std::vector<NodeList*> onTop;
    getInnerNodeLists(onTop, rise);
    out = onTop;
    std::vector<NodeList*> nested;
    for (const NodeList* list : onTop)
    {
        if (!list->room())
            continue;
        nested.clear();
        list->room()->getNestedRooms(nested, rise);
        for (const NodeList* carried : nested)
        {
            auto found = std::find(out.begin(), out.end(), carried);
            if (found != out.end())
                out.erase(found);
        }
    }
}

void Room::setWallHeightWithLevelsAbove(float newHeight)
{
    if (!hasSurfaces(*this))
        return;
    const float height = getHeight();
    const float newTop = mContour->altitude() + newHeight + topSlabThickness();
    std::vector<NodeList*> above;
    getNodeListsAbove(above, std::max(0.0f, newHeight - height));
    moveLevelsAbove(above, newTop, std::max(0.0f, height - newHeight), {mContour});
    setWallHeight(newHeight);
}

void Room::setAltitudeWithLevelsAbove(float newAltitude, const std::vector<NodeList*>& exclude)
{
    if (!mContour || std::find(exclude.begin(), exclude.end(), mContour) != exclude.end())
        return;
    moveRoom(*this, newAltitude, exclude);
}
} // namespace arch
