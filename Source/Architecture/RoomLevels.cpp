// The surfaces a room offers and the levels that stand on it.

#include "Architecture/Room.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"
#include "Math/Polygon3.h"

#include <algorithm>
#include <set>

namespace arch {
namespace {
constexpr float kTolerance = 0.001f;

const char *const kFloor = "floor";
const char *const kCeiling = "ceiling";
const char *const kTopSlabTop = "topSlabTop";

// What stands on the room, recursively, each room followed once: rooms of
// almost no rise can stand on each other in a cycle.
void collectNested(const Room &room, std::vector<NodeList *> &lists,
                   float window, std::set<const Room *> &visited) {
  std::vector<NodeList *> inner;
  room.getInnerNodeLists(inner, window);
  for (const NodeList *list : inner)
    if (list->room() && visited.insert(list->room()).second)
      collectNested(*list->room(), lists, window, visited);
  lists.insert(lists.begin(), inner.begin(), inner.end());
}

// Moves each list of `above` to at least newTop, resting a lowered one on
// the slab top it meets within the drop; a room goes with what stands on it.
// A list already moved in this operation is not moved again.
void moveLevelsAbove(const std::vector<NodeList *> &above, float newTop,
                     float drop, const std::vector<NodeList *> &exclude,
                     std::set<const NodeList *> &moved);

void moveRoom(Room &room, float newAltitude,
              const std::vector<NodeList *> &exclude,
              std::set<const NodeList *> &moved) {
  NodeList *contour = room.contour();
  const float altitude = contour->altitude();
  const float newTop = room.getHeight() + newAltitude + room.topSlabThickness();
  std::vector<NodeList *> above;
  room.getNodeListsAbove(above, std::max(0.0f, newAltitude - altitude));
  std::vector<NodeList *> inner = exclude;
  inner.push_back(contour);
  moveLevelsAbove(above, newTop, std::max(0.0f, altitude - newAltitude), inner,
                  moved);
  contour->setAltitude(newAltitude);
}

void moveLevelsAbove(const std::vector<NodeList *> &above, float newTop,
                     float drop, const std::vector<NodeList *> &exclude,
                     std::set<const NodeList *> &moved) {
  for (NodeList *list : above) {
    if (!moved.insert(list).second)
      continue;
    const float target = std::max(list->supportAltitude(drop, exclude), newTop);
    if (Room *carried = list->room())
      moveRoom(*carried, target, exclude, moved);
    else
      list->setAltitude(target);
  }
}
} // namespace

float Room::getTopSlabTopAltitude() const {
  return (mContour ? mContour->altitude() : 0.0f) + getHeight() +
         topSlabThickness();
}

// Surfaces -------------------------------------------------------------------

namespace {
ConstraintSurface horizontalSurface(const Room &room, const char *id, float z) {
  ConstraintSurface surface;
  surface.element = const_cast<Room *>(&room);
  surface.id = id;
  surface.plane = math::Plane(math::Vector3<float>(0.0f, 0.0f, 1.0f), -z);
  for (const math::Polygon2 &polygon : room.getGeometry()) {
    surface.polygons.emplace_back();
    math::toPolygon3(polygon, surface.polygons.back(), z);
  }
  const math::Vector2<float> centroid = room.getContourCentroid();
  surface.center = math::Vector3<float>(centroid.x, centroid.y, z);
  return surface;
}

// A contour without nodes gives the room no height to stand surfaces on.
bool hasSurfaces(const Room &room) {
  return room.contour() && room.contour()->firstNode();
}
} // namespace

ConstraintSurface Room::getFloorConstraintSurface() const {
  if (!hasSurfaces(*this))
    return ConstraintSurface();
  return horizontalSurface(*this, kFloor, mContour->altitude());
}

ConstraintSurface Room::getCeilingConstraintSurface() const {
  if (!hasSurfaces(*this))
    return ConstraintSurface();
  return horizontalSurface(*this, kCeiling, mContour->altitude() + getHeight());
}

ConstraintSurface Room::getTopSlabTopConstraintSurface() const {
  if (!hasSurfaces(*this))
    return ConstraintSurface();
  return horizontalSurface(*this, kTopSlabTop, getTopSlabTopAltitude());
}

void Room::getConstraintSurfaces(std::vector<ConstraintSurface> &out) const {
  if (!hasSurfaces(*this))
    return;
  out.push_back(getFloorConstraintSurface());
  out.push_back(getCeilingConstraintSurface());
  out.push_back(getTopSlabTopConstraintSurface());
}

void Room::getConstraintSurfacesNamed(
    const std::string &name, std::vector<ConstraintSurface> &out) const {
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

void Room::getInnerNodeLists(std::vector<NodeList *> &lists,
                             float window) const {
  if (!mContour)
    return;
  const math::Ring2<float> &contour = mContour->polygon();
  const float top = getTopSlabTopAltitude();
  std::vector<NodeList *> candidates;
  storey()->queryNodeLists(math::AABB2::fromPoints(contour), candidates);
  lists.reserve(lists.size() + candidates.size());
  std::vector<Node *> nodes;
  for (NodeList *list : candidates) {
    const float altitude = list->altitude();
    if (list == mContour ||
        !(altitude > top - kTolerance && altitude < top + window + kTolerance))
      continue;
    if (list->room()) {
      if (list->polygon().interiorsIntersect(contour))
        lists.push_back(list);
      continue;
    }
    nodes.clear();
    list->nodes(nodes);
    for (const Node *node : nodes) {
      const Node *next = node->nextNode();
      if (next && NodeList::segmentReachesInto(contour, node->position(),
                                               next->position())) {
        lists.push_back(list);
        break;
      }
    }
  }
}

void Room::getNestedRooms(std::vector<NodeList *> &lists, float window) const {
  std::set<const Room *> visited{this};
  collectNested(*this, lists, window, visited);
}

void Room::getNodeListsAbove(std::vector<NodeList *> &out, float rise) const {
  std::vector<NodeList *> onTop;
  getInnerNodeLists(onTop, rise);
  out = onTop;
  std::vector<NodeList *> nested;
  for (const NodeList *list : onTop) {
    if (!list->room())
      continue;
    nested.clear();
    list->room()->getNestedRooms(nested, rise);
    for (const NodeList *carried : nested) {
      auto found = std::find(out.begin(), out.end(), carried);
      if (found != out.end())
        out.erase(found);
    }
  }
}

void Room::setWallHeightWithLevelsAbove(float newHeight) {
  if (!hasSurfaces(*this))
    return;
  const float height = getHeight();
  const float newTop = mContour->altitude() + newHeight + topSlabThickness();
  std::vector<NodeList *> above;
  getNodeListsAbove(above, std::max(0.0f, newHeight - height));
  std::set<const NodeList *> moved{mContour};
  moveLevelsAbove(above, newTop, std::max(0.0f, height - newHeight), {mContour},
                  moved);
  setWallHeight(newHeight);
}

void Room::setAltitudeWithLevelsAbove(float newAltitude,
                                      const std::vector<NodeList *> &exclude) {
  if (!mContour)
    return;
  std::set<const NodeList *> moved{mContour};
  moveRoom(*this, newAltitude, exclude, moved);
}
} // namespace arch
