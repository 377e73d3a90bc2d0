// The 3D surfaces of a room: the floor, the ceiling, the top face of the slab
// above and the bottom face of the slab below, cut by the floor and ceiling
// volumes of nearby objects and by the rooms that share the slabs.
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/RoomEntitySurfaces.h"

#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Entities/Boolean3D.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Math/GeometryQueries.h"
#include "Math/PointLists.h"
#include "Math/PolygonBooleans.h"
#include "Math/Quaternion.h"
#include "Math/Triangulation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace core
{
namespace
{
constexpr float kCornerOnEdgeTolerance = 1.1920929e-07f;
// Shared by the ring check and the top slab faces: an area must exceed this to count.
constexpr float kMinimumArea = 1.0000001e-06f;
constexpr float kMovingLift = 0.01f;

// An empty input returns no triangles without calling the triangulation.
std::vector<math::Triangle2> triangulated(const math::MultiPolygon2& polygons)
{
    std::vector<math::Triangle2> triangles;
    if (!polygons.empty())
        math::triangulatePolygons(std::vector<math::Polygon2>(polygons.begin(), polygons.end()), triangles);
    return triangles;
}

// A fresh triangle stream with normals, texture coordinates and tangents.
void beginSurface(engine3D::DynamicStorage& storage)
{
    storage.begin(engine3D::kPrimitiveModeTriangles, 0, true, true, true);
}

// The triangles at the altitude, in order or (reversed) from the last to the
// first with their corners turned round.
void addTriangles(engine3D::DynamicStorage& storage, const std::vector<math::Triangle2>& triangles, float z,
                  bool reversed)
{
    std::vector<math::Vector3<float>> points;
    points.reserve(triangles.size() * 3);
    for (size_t index = 0; index < triangles.size(); ++index)
    {
        // For triangles T0 (a, b, c) and T1 (d, e, f), the reversed order gives f, e, d and then
        // c, b, a. Swapping the corners flips the winding, so the surface faces the other way.
        const math::Triangle2& t = triangles[reversed ? triangles.size() - 1 - index : index];
        for (int corner = 0; corner < 3; ++corner)
        {
            const math::Vector2<float>& p = t.corners[reversed ? 2 - corner : corner];
            points.emplace_back(p.x, p.y, z);
        }
    }
    if (!points.empty())
        storage.addTriangles(points);
}

// Points at the caller's two volume lists without owning them, so it must not outlive them. Both
// pointers are dereferenced unchecked in finishSurface.
struct RoofVolumes
{
    std::vector<math::ConvexVolume>* remove;
    std::vector<math::ConvexVolume>* keep;
};

// Clips the surface by the roof volumes, sets its normals (flat ones for a
// zero normal), computes tangents and uploads it into the part's first
// renderable.
void finishSurface(SubEntity* part, const engine3D::DynamicStorage& storage, const RoofVolumes& volumes,
                   const math::Vector3<float>& normal)
{
    engine3D::Renderable* renderable = part ? part->renderable(0) : nullptr;
    if (!renderable || !renderable->getVertexData())
        return;
    // An empty surface skips the clipping but still gets a begun stream of the same format, so the
    // upload replaces the triangles of the previous rebuild instead of leaving them on screen.
    engine3D::DynamicStorage clipped;
    if (storage.getVertexCount() == 0)
        beginSurface(clipped);
    else
        storage.clip(*volumes.remove, *volumes.keep, clipped, nullptr);
    if (normal == math::Vector3<float>())
        clipped.computeFlatNormals();
    else
        clipped.setAllNormals(normal);
    // Follows the normals in both branches, as tangents are built to go with them; the upload
    // comes last and takes the finished stream.
    clipped.computeTangents();
    clipped.updateVertexData(*renderable->getVertexData());
    renderable->updateAABB();
    part->refreshRenderable(0);
}

// Relies on holes winding against the outer ring, so that adding their signed areas subtracts
// them: an outer 10 with a hole of -2 gives 8.
float netArea(const math::Polygon2& polygon)
{
    float area = math::signedArea(polygon.outer);
    for (const math::Ring2<float>& inner : polygon.inners)
        area += math::signedArea(inner);
    return area;
}

// Holds the outer contour alone, without holes, so cutting with it takes away the other room's
// whole outline.
math::MultiPolygon2 contourOf(const arch::Room& room)
{
    math::Polygon2 polygon;
    room.getContour(polygon.outer);
    return math::MultiPolygon2{polygon};
}
bool edgesCross(const math::Vector2<float>& a0, const math::Vector2<float>& a1, const math::Vector2<float>& b0,
                const math::Vector2<float>& b1)
{
    // Edges with a common corner do not count as crossing, or each pair of neighbours in a ring
    // would.
    if (a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1)
        return false;
    const math::Vector2<float> da = a1 - a0;
    const math::Vector2<float> db = b1 - b0;
    const float denominator = da.x * db.y - da.y * db.x;
    // Parallel edges have no single crossing point, and dividing by zero is avoided; edges lying
    // on one another are left to edgesOverlap.
    if (denominator == 0.0f)
        return false;
    // Solves a0 + t * da = b0 + u * db. For a from (0, 0) to (2, 0) and b from (1, -1) to (1, 1),
    // the denominator is 4 and t = u = 0.5, so they cross.
    const math::Vector2<float> w = b0 - a0;
    const float t = (w.x * db.y - w.y * db.x) / denominator;
    const float u = (w.x * da.y - w.y * da.x) / denominator;
    // The end of b is excluded, because the next edge of the ring starts at that point and has u =
    // 0 there.
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u < 1.0f;
}

bool edgesOverlap(const math::Vector2<float>& a0, const math::Vector2<float>& a1, const math::Vector2<float>& b0,
                  const math::Vector2<float>& b1)
{
    const math::Vector2<float> da = a1 - a0;
    const math::Vector2<float> db = b1 - b0;
    const float la = std::sqrt(da.x * da.x + da.y * da.y);
    const float lb = std::sqrt(db.x * db.x + db.y * db.y);
    // An edge without length overlaps nothing, and returning here keeps the divisions below from
    // dividing by zero.
    if (la == 0.0f || lb == 0.0f)
        return false;
    if (std::fabs(da.x * db.y - da.y * db.x) > kAltitudeTolerance)
        return false;
    // This is the cosine of the angle between the edges. Just the same direction, a cosine of 1,
    // goes on; opposite directions give -1 and stop here.
    if (std::fabs((da.x * db.x + da.y * db.y) / (la * lb) - 1.0f) > kAltitudeTolerance)
        return false;
    // On one line: the start of b lies on a's line, and the spans share more
    // than the tolerance. Two edges meeting end to end share one point, which
    // rounding may turn into a sliver of overlap: that does not count, or an
    // outline of many short, nearly aligned edges (a curved wall) would be
    // refused.
    const math::Vector2<float> w = b0 - a0;
    if (std::fabs(w.x * da.y - w.y * da.x) / la > kAltitudeTolerance)
        return false;
    // Positions are measured along a from its start; since both edges point the same way, b ends
    // at s0 + lb. With la = 4, an edge of length 2 starting at 3 spans 3 to 5 and overlaps by 1,
    // while one starting at 4 merely touches and is let through.
    const float s0 = (w.x * da.x + w.y * da.y) / la;
    const float s1 = s0 + lb;
    return s1 > kAltitudeTolerance && s0 < la - kAltitudeTolerance;
}
} // namespace

namespace roomsurfaces
{
math::MultiPolygon2 differenceOf(const math::MultiPolygon2& a, const math::MultiPolygon2& b)
{
    // Nothing to cut, so the polygons come back unchanged and no boolean is computed.
    if (b.empty())
        return a;
    math::PolygonList out;
    math::computeDifference(a, b, out);
    return math::MultiPolygon2(out.begin(), out.end());
}

math::MultiPolygon2 unionOf(const math::MultiPolygon2& a, const math::MultiPolygon2& b)
{
    // An empty side yields the other one as it is, so callers can collect into an initially empty
    // result. Two empty inputs give an empty result.
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    math::PolygonList out;
    math::computeUnion(a, b, out);
    return math::MultiPolygon2(out.begin(), out.end());
}

void removeSlivers(std::vector<math::Triangle2>& triangles)
{
    // Drops a triangle when one of its corners lies on the opposite edge, which leaves it without
    // area. For (0, 0), (1, 0), (2, 0) the third test finds the middle corner on the edge between
    // the other two.
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                   [](const math::Triangle2& t) {
                                       const math::Vector2<float>* c = t.corners;
                                       return math::segmentContainsPoint(math::Segment2<float>(c[0], c[1]), c[2],
                                                                         kCornerOnEdgeTolerance) ||
                                              math::segmentContainsPoint(math::Segment2<float>(c[1], c[2]), c[0],
                                                                         kCornerOnEdgeTolerance) ||
                                              math::segmentContainsPoint(math::Segment2<float>(c[2], c[0]), c[1],
                                                                         kCornerOnEdgeTolerance);
                                   }),
                    triangles.end());
}

// The floor is taken by value because its outer ring is cleaned of duplicate points here, and the
// caller's polygons must not change.
std::vector<math::Triangle2> floorTriangles(math::MultiPolygon2 floor, bool printing)
{
    if (!floor.empty())
        floor.front().outer.removeDuplicatePoints(kAltitudeTolerance);
    std::vector<math::Triangle2> triangles = triangulated(floor);
    removeSlivers(triangles);
    // For printing, the triangles are also split at the polygon vertices, one polygon after
    // another over the whole list. The slivers are gone by then, so they are not split into
    // further ones.
    if (printing)
        for (const math::Polygon2& polygon : floor)
            math::splitTrianglesAtPolygonVertices(triangles, polygon);
    return triangles;
}

// Compares each pair of edges once, so the cost grows with the square of the ring size: 100 points
// make 4950 pairs. An empty ring is refused.
bool isValidOuterRing(const math::Ring2<float>& ring)
{
    const size_t n = ring.size();
    if (n == 0)
        return false;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
        {
            // The modulo gives the closing edge from the last point to the first. Neighbouring
            // edges reach both tests too; they pass because a shared corner is no crossing and an
            // end-to-end contact is no overlap.
            const math::Vector2<float>& a0 = ring[i];
            const math::Vector2<float>& a1 = ring[(i + 1) % n];
            const math::Vector2<float>& b0 = ring[j];
            const math::Vector2<float>& b1 = ring[(j + 1) % n];
            if (edgesCross(a0, a1, b0, b1) || edgesOverlap(a0, a1, b0, b1))
                return false;
        }
    // The area is signed, so a ring wound the other way has a negative one and is refused along
    // with those that are too small.
    return math::signedArea(ring) > kMinimumArea;
}

// Builds the upright faces around the openings: the rings of the cuts become lines, the lines are
// trimmed to the area, and each remaining piece becomes one quad between the two altitudes.
void addOpeningSides(engine3D::DynamicStorage& storage, const math::MultiPolygon2& cuts,
                     const math::MultiPolygon2& area, float upper, float lower)
{
    math::MultiLineString2<float> outlines;
    for (const math::Polygon2& polygon : cuts)
    {
        std::vector<const math::Ring2<float>*> rings{&polygon.outer};
        for (const math::Ring2<float>& inner : polygon.inners)
            rings.push_back(&inner);
        for (const math::Ring2<float>* ring : rings)
        {
            // Works on a copy, since the offset moves the ring by the tolerance and the cuts are
            // used again by the caller.
            math::Ring2<float> inset = *ring;
            inset.offset(-kAltitudeTolerance);
            math::PointList2<float> closed;
            // The loop below joins consecutive points, so the ring has to be closed for its last
            // edge to get a side as well. A square then gives 4 quads.
            math::closeRing(inset, closed);
            outlines.emplace_back(closed.begin(), closed.end());
        }
    }
    math::MultiLineString2<float> inside;
    // An opening that reaches beyond the area gets no sides out there.
    math::intersectLinesWithArea(outlines, area, inside);
    // Written as index + 1 < size so that an empty line is skipped; size - 1 would wrap round for
    // an unsigned 0.
    for (const math::LineString2<float>& line : inside)
        for (size_t index = 0; index + 1 < line.size(); ++index)
        {
            const math::Vector2<float>& p0 = line[index];
            const math::Vector2<float>& p1 = line[index + 1];
            // The corners run down at p1, across to p0 and up again. This order decides which way
            // the quad faces, and the callers rely on it by asking for flat normals.
            storage.addQuad(math::Vector3<float>(p1.x, p1.y, upper), math::Vector3<float>(p1.x, p1.y, lower),
                            math::Vector3<float>(p0.x, p0.y, lower), math::Vector3<float>(p0.x, p0.y, upper));
        }
}
} // namespace roomsurfaces

using roomsurfaces::addOpeningSides;
using roomsurfaces::differenceOf;
using roomsurfaces::isValidOuterRing;
using roomsurfaces::unionOf;

bool RoomEntity::isMoveGripPressed()
{
    const Application* application = Application::instance();
    const ISceneManager* sceneManager = application ? application->sceneManager() : nullptr;
    const ISelectionTool* tool = application ? application->selectionTool() : nullptr;
    if (!sceneManager || !tool)
        return false;
    const Entity* grip = sceneManager->moveGrip();
    // The grip is tested for null first; otherwise no grip and no pressed entity would compare
    // equal and count as a press.
    return grip && tool->pressedEntity() == grip;
}

math::MultiPolygon2 RoomEntity::floorObjectsBooleansBinding()
{
    const arch::Room* bound = room();
    if (!bound || !bound->contour())
        return math::MultiPolygon2();
    // The range is the slab under the floor: with the floor at 3 and a thickness of 0.3 it runs
    // from 2.7 to 3.
    const float alt = bound->contour()->altitude();
    return objectsBooleansBetween(alt - bound->bottomSlabThickness(), alt);
}

math::MultiPolygon2 RoomEntity::ceilingObjectsBooleansBinding()
{
    const arch::Room* bound = room();
    if (!bound || !bound->contour())
        return math::MultiPolygon2();
    // Here the range is the slab over the room, from the ceiling up to the top of the slab.
    const float ceiling = bound->contour()->altitude() + bound->getHeight();
    return objectsBooleansBetween(ceiling, ceiling + bound->topSlabThickness());
}

// Unites the floor and ceiling footprints of the objects that pass the altitude test below.
// Without a room or a site the result is empty, which the callers treat as nothing to cut.
math::MultiPolygon2 RoomEntity::objectsBooleansBetween(float zMin, float zMax)
{
    math::MultiPolygon2 result;
    const arch::Room* bound = room();
    const ArchitectureSite* site = architectureSite();
    if (!bound || !site)
        return result;
    // While the move grip is pressed the room's own object list replaces the collision query.
    const std::vector<arch::Object*> candidates =
        isMoveGripPressed() ? bound->objects() : collidingObjectsQuery.getCollidingElements();
    bool first = true;
    for (const arch::Object* object : candidates)
    {
        const arch::EConstraintType type = object->constraintType();
        if (type == arch::eConstraintTypeDormer)
            continue;
        const ObjectEntity* entity = site->getObjectEntity(object);
        if (!entity)
            continue;
        const float bottom = object->getWorldBottom();
        const float top = bottom + object->getWorldHeight();
        // A hole must have its bottom level with the upper bound. Other objects must pass through
        // the lower bound by more than the tolerance: for 2.7 to 3, an object from 2.5 to 4 cuts,
        // while one standing at 3 or ending at 2.7 does not.
        const bool crosses = type == arch::ConstraintTypeHole
                                 ? std::fabs(zMax - bottom) <= kAltitudeTolerance
                                 : bottom + kAltitudeTolerance < zMin && zMin < top - kAltitudeTolerance;
        if (!crosses)
            continue;
        for (const Boolean3D& volume : entity->getModelBooleans())
        {
            // Both kinds of volume are accepted for either slab; which objects cut is decided by
            // the altitudes above, not by the kind.
            if (volume.type != Boolean3D::Ceiling && volume.type != Boolean3D::Floor)
                continue;
            math::MultiPolygon2 footprint;
            volume.appendTransformedPolygons(object->transform(), math::Quaternion(), footprint);
            result = first ? footprint : unionOf(result, footprint);
            first = false;
        }
    }
    return result;
}

unsigned int RoomEntity::threeDSubEntitiesDirtyBinding()
{
    // In the plan the surfaces are left as they are. Returning the cached value keeps the count
    // unchanged, and 0 is used before the first evaluation, when there is no cached value yet.
    if (editionModeState.get() == eEditionModeState2D)
        return threeDSubEntitiesDirty.isNeverEvaluated() ? 0u : threeDSubEntitiesDirty.cachedValue();
    // Read for its dependency, with the value dropped: rebuildSurfaces skips hidden parts, so a
    // part that becomes visible needs a new run.
    subEntititesVisibleDirty.get();
    if (const arch::Room* bound = room())
        rebuildSurfaces(*bound);
    return nextRebuildCount(threeDSubEntitiesDirty);
}

// Rebuilds the floor each time and the other surfaces when they, or the part sharing their slab,
// are visible. Cuts, roof volumes and neighbours are gathered once up front and shared by the
// surfaces.
void RoomEntity::rebuildSurfaces(const arch::Room& bound)
{
    const math::AABB3 box = bound.aabb();
    const bool moving = isMoveGripPressed();
    Application* application = Application::instance();
    // Read only when a roof collides with the room: opening a command group
    // does not rebuild every room.
    const auto hasCommandGroup = [application] { return application && application->hasCommandGroup(); };

    // With the floor at 3, a height of 2.5, a top slab of 0.3 and a bottom slab of 0.2, the
    // ceiling is at 5.5, the slab top at 5.8 and the underside at 2.8.
    const float alt = bound.contour() ? bound.contour()->altitude() : 0.0f;
    const float ceilingAlt = alt + bound.getHeight();
    const float topSlabTopAlt = ceilingAlt + bound.topSlabThickness();
    const float bottomSlabBottomAlt = alt - bound.bottomSlabThickness();
    const math::MultiPolygon2& geometry = bound.getGeometry();
    const math::MultiPolygon2 floorCuts = floorObjectsBooleans.get();
    const math::MultiPolygon2 ceilingCuts = ceilingObjectsBooleans.get();

    // Kept per thread and reused: rooms rebuild often.
    thread_local std::vector<math::ConvexVolume> removeVolumes;
    thread_local std::vector<math::ConvexVolume> keepVolumes;
    // Clearing matters most without a scene manager: nothing fills the lists then, and the volumes
    // of the room built before would clip this one.
    removeVolumes.clear();
    keepVolumes.clear();
    if (ISceneManager* sceneManager = application ? application->sceneManager() : nullptr)
        sceneManager->computeRoofClipVolumesForObjects(bound.getCollidingObjects(), box, false, false,
                                                       hasCommandGroup, removeVolumes, keepVolumes);
    const RoofVolumes volumes{&removeVolumes, &keepVolumes};

    // The floor, shown or not. A floor cut away whole is left empty.
    {
        const std::vector<math::Triangle2> triangles =
            roomsurfaces::floorTriangles(differenceOf(geometry, floorCuts), visibilityInputs().printMode());
        engine3D::DynamicStorage storage;
        beginSurface(storage);
        // The floor is raised by 0.01 while the grip is pressed; the other surfaces stay at their
        // altitudes.
        addTriangles(storage, triangles, alt + (moving ? kMovingLift : 0.0f), false);
        finishSurface(part(ePartFloor), storage, volumes, math::Vector3<float>(0.0f, 0.0f, 1.0f));
    }

    const math::Vector3<float> down(0.0f, 0.0f, -1.0f);
    const math::Vector3<float> up(0.0f, 0.0f, 1.0f);
    // While the grip is pressed the neighbours are left out, so the slabs are not cut by other
    // rooms and the collision query is not run.
    const std::vector<arch::NodeList*> neighbours =
        moving ? std::vector<arch::NodeList*>() : collidingNodeListsQuery.getCollidingElements();

    if (part(ePartBottomSlabBottom)->isVisible() || part(ePartBottomSlabOpenings)->isVisible())
    {
        math::MultiPolygon2 slab{bound.getBottomSlabGeometry()};
        for (const arch::NodeList* nodeList : neighbours)
        {
            const arch::Room* other = nodeList->room();
            if (!other || other == &bound)
                continue;
            const float otherAlt = nodeList->altitude();
            // Another room cuts the underside when its visible ceiling lies in the same plane. For
            // an underside at 2.8, a room at altitude 0 with a height of 2.8 does.
            const bool onCeiling = other->isCeilingVisible() &&
                                   std::fabs(bottomSlabBottomAlt - (otherAlt + other->getHeight())) <=
                                       kAltitudeTolerance;
            // A room whose own underside is at the same level cuts as well, whether or not its
            // ceiling is visible.
            const bool onSlab = std::fabs(bottomSlabBottomAlt - (otherAlt - other->bottomSlabThickness())) <=
                                kAltitudeTolerance;
            if (onCeiling || onSlab)
                slab = differenceOf(slab, contourOf(*other));
        }
        if (part(ePartBottomSlabBottom)->isVisible())
        {
            engine3D::DynamicStorage storage;
            beginSurface(storage);
            // The reversed order turns the triangles to face down, which has to agree with the
            // down normal passed next.
            addTriangles(storage, triangulated(differenceOf(slab, floorCuts)), bottomSlabBottomAlt, true);
            finishSurface(part(ePartBottomSlabBottom), storage, volumes, down);
        }
        if (part(ePartBottomSlabOpenings)->isVisible())
        {
            engine3D::DynamicStorage storage;
            beginSurface(storage);
            // The sides are trimmed to the room's geometry rather than to the slab, so the cuts
            // made by neighbours do not shorten them.
            addOpeningSides(storage, floorCuts, geometry, alt, bottomSlabBottomAlt);
            finishSurface(part(ePartBottomSlabOpenings), storage, volumes, math::Vector3<float>());
        }
    }

    if (part(ePartCeiling)->isVisible())
    {
        engine3D::DynamicStorage storage;
        beginSurface(storage);
        // Outside the first-person view the ceiling is seen from above, as
        // the room's top: it faces up there, so that the sun lights it and
        // the room's lamp under it does not.
        const bool seenFromAbove = !visibilityInputs().firstPerson();
        // Winding and normal must switch together: the plain order goes with up, the reversed one
        // with down.
        addTriangles(storage, triangulated(differenceOf(bound.getCeilingGeometry(), ceilingCuts)), ceilingAlt,
                     !seenFromAbove);
        finishSurface(part(ePartCeiling), storage, volumes, seenFromAbove ? up : down);
    }

    if (part(ePartTopSlabTop)->isVisible() || part(ePartTopSlabOpenings)->isVisible())
    {
        // Collects what covers the top of the slab, in two passes: rooms whose own top slab meets
        // this level, then rooms standing on it.
        math::MultiPolygon2 above;
        for (const arch::NodeList* nodeList : neighbours)
        {
            const arch::Room* other = nodeList->room();
            if (!other || other == &bound || !other->isCeilingVisible())
                continue;
            // Take a slab top at 5.8. A neighbour with its slab from 5.5 to 5.8 is level and
            // contributes its geometry; one with a slab from 5.6 to 6 encloses this level and
            // contributes its outdoor geometry instead.
            const float ceil2 = nodeList->altitude() + other->getHeight();
            const float top2 = ceil2 + other->topSlabThickness();
            // Level slabs within the tolerance every other altitude test uses.
            if (std::fabs(top2 - topSlabTopAlt) <= kAltitudeTolerance)
                above = unionOf(above, other->getGeometry());
            else if (ceil2 < topSlabTopAlt && topSlabTopAlt < top2)
                above = unionOf(above, other->getOutdoorGeometry());
        }
        for (const arch::NodeList* nodeList : neighbours)
        {
            const arch::Room* other = nodeList->room();
            // Rooms whose floor is level with the slab top stand on it. Their ceiling need not be
            // visible, unlike in the pass above.
            if (!other || other == &bound || std::fabs(nodeList->altitude() - topSlabTopAlt) > kAltitudeTolerance)
                continue;
            const math::MultiPolygon2& otherGeometry = other->getGeometry();
            // One bad outer ring leaves the whole room out of the union, so the slab stays uncut
            // beneath it.
            bool valid = true;
            for (const math::Polygon2& polygon : otherGeometry)
                valid = valid && isValidOuterRing(polygon.outer);
            if (valid)
                above = unionOf(above, otherGeometry);
        }
        // Computed when either part is visible, because the openings use this slab as the area
        // that trims their sides.
        const math::MultiPolygon2 slab = differenceOf(math::MultiPolygon2{bound.getTopSlabGeometry()}, above);
        if (part(ePartTopSlabTop)->isVisible())
        {
            math::MultiPolygon2 faces;
            // The booleans can leave tiny remnants; a face whose area net of holes does not exceed
            // the minimum is dropped before triangulation.
            for (const math::Polygon2& polygon : differenceOf(slab, ceilingCuts))
                if (netArea(polygon) > kMinimumArea)
                    faces.push_back(polygon);
            engine3D::DynamicStorage storage;
            beginSurface(storage);
            addTriangles(storage, triangulated(faces), topSlabTopAlt, false);
            finishSurface(part(ePartTopSlabTop), storage, volumes, up);
        }
        if (part(ePartTopSlabOpenings)->isVisible())
        {
            engine3D::DynamicStorage storage;
            beginSurface(storage);
            // Trimmed to the slab without what covers it, so an opening gets no sides where
            // another room lies on top. They reach from the slab top down to the ceiling.
            addOpeningSides(storage, ceilingCuts, slab, topSlabTopAlt, ceilingAlt);
            finishSurface(part(ePartTopSlabOpenings), storage, volumes, math::Vector3<float>());
        }
    }
}

// The caller supplies the triangles, and its storage is changed: normals first, then the tangents.
// An empty storage returns before the mesh and the lights are touched.
void RoomEntity::setFloorThicknessMesh(engine3D::DynamicStorage& storage)
{
    storage.computeFlatNormals();
    storage.computeTangents();
    if (storage.getVertexCount() == 0)
        return;
    SubEntity* thickness = part(ePartFloorThickness);
    engine3D::Renderable* renderable = thickness->renderable(0);
    if (renderable && renderable->getVertexData())
    {
        storage.updateVertexData(*renderable->getVertexData());
        renderable->updateAABB();
        thickness->refreshRenderable(0);
    }
    // The light settings are applied even when there is no renderable to upload into.
    thickness->setSunLightAmbientRatio(0.35f);
    thickness->setSunLightEnabled(true);
    const Application* application = Application::instance();
    const ISceneManager* sceneManager = application ? application->sceneManager() : nullptr;
    // Checked before adding, since this method can run again for the same part and the main light
    // should be attached once.
    if (engine3D::Light* light = sceneManager ? sceneManager->mainLight() : nullptr)
        if (!thickness->hasLight(light))
            thickness->addLight(light);
}
} // namespace core
