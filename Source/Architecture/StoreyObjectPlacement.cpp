// The placement solver of the storey: how an object's transform is brought
// against the surfaces it may rest on or lean against.
#include "Architecture/Storey.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Element.h"
#include "Architecture/Object.h"
#include "Math/AABB2.h"
#include "Math/Constants.h"
#include "Math/PolygonBooleans.h"
#include "Math/Transform3.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace arch
{
namespace
{
using V3 = math::Vector3<float>;

constexpr float EPSILON = math::LENGTH_THRESHOLD;
constexpr float TOLERANCE = 0.001f;
const V3 UP(0.0f, 0.0f, 1.0f);

// A unit copy; (0, 0, 1) for a vector too short to have a direction.
V3 unitOrUp(const V3& v)
{
    const float length = v.length();
    return length > EPSILON ? v * (1.0f / length) : UP;
}

bool isWallFace(const ConstraintSurface& surface)
{
    return surface.element && surface.element->asNode();
}

bool isWallObject(EConstraintType type)
{
    return type == ConstraintTypeWall || type == ConstraintTypeWallAttached;
}

// The corners of the box, x max before x min, then y, then z likewise.
void boxCorners(const math::AABB3& box, V3 (&corners)[8])
{
    for (int i = 0; i < 8; ++i)
        corners[i] = V3(i < 4 ? box.maximum.x : box.minimum.x, (i & 2) ? box.minimum.y : box.maximum.y,
                        (i & 1) ? box.minimum.z : box.maximum.z);
}

// The direction in which the object may move towards a surface with the
// normal: the normal, brought into the plane of each attached surface in
// turn so that the object does not leave what it already touches; straight
// up where a plane leaves no direction.
V3 slideDirection(const V3& normal, const std::vector<ConstraintSurface>& attached)
{
    V3 direction = normal;
    for (const ConstraintSurface& surface : attached)
    {
        const V3& m = surface.plane.normal;
        const V3 across = m.cross(direction);
        if (across.length() <= EPSILON)
        {
            direction = UP;
            continue;
        }
        const V3 inPlane = across.cross(m);
        const float length = inPlane.length();
        direction = length <= EPSILON ? UP : inPlane * (1.0f / length);
    }
    return direction;
}

// The ground reaches the float limit on every side: no hull test can be
// run against it without overflowing, and the object is over it anywhere.
bool spansWholePlane(const ConstraintSurface::Polygons& polygons)
{
    for (const math::Polygon3& polygon : polygons)
        for (const V3& point : polygon.outer)
            for (int axis = 0; axis < 3; ++axis)
                if (std::abs(point[axis]) >= FLT_MAX)
                    return true;
    return false;
}

math::Ring2<float> flatRing(const math::Ring3<float>& ring, const math::Quaternion& rotation)
{
    math::Ring2<float> flat;
    flat.reserve(ring.size());
    for (const V3& point : ring)
        flat.push_back(rotation.rotate(point).xy());
    return flat;
}

// Whether the box corners, seen along the normal, cover any part of the
// polygons.
bool footprintOverlaps(const ConstraintSurface::Polygons& polygons, const V3& normal, const V3 (&corners)[8])
{
    if (polygons.empty())
        return false;
    if (spansWholePlane(polygons))
        return true;
    math::Quaternion toPlane = math::Quaternion::IDENTITY;
    if (std::abs(normal.z) < 0.999f)
    {
        math::Transform3 frame;
        frame.lookAt(normal, V3::ZERO, UP);
        toPlane = frame.rotation.inverse();
    }

    std::vector<math::Vector2<float>> points;
    points.reserve(8);
    math::AABB2 footprintBox;
    for (const V3& corner : corners)
    {
        points.push_back(toPlane.rotate(corner).xy());
        footprintBox.merge(points.back());
    }
    math::MultiPolygon2 flat;
    flat.reserve(polygons.size());
    math::AABB2 polygonsBox;
    for (const math::Polygon3& polygon : polygons)
    {
        math::Polygon2 flatPolygon;
        flatPolygon.outer = flatRing(polygon.outer, toPlane);
        for (const math::Vector2<float>& point : flatPolygon.outer)
            polygonsBox.merge(point);
        for (const math::Ring3<float>& hole : polygon.inners)
            flatPolygon.inners.push_back(flatRing(hole, toPlane));
        flat.push_back(std::move(flatPolygon));
    }
    // Most surfaces of a storey lie far from the object: their boxes tell so
    // without building a hull.
    if (!footprintBox.intersects(polygonsBox))
        return false;
    math::Ring2<float> hull;
    math::convexHull(points, hull);
    return math::intersects(hull, flat);
}

// The best surface of a pass so far, and what it would do to the object.
struct Choice
{
    const ConstraintSurface* surface = nullptr;
    bool overlap = false;
    int score = -1;
    float t = -1e8f;
    V3 translation{0.0f, 0.0f, 0.0f};
    math::Quaternion rotation = math::Quaternion::IDENTITY;
};

// Whether the candidate replaces the best: footprint overlap first, then
// the slab rule of the type (roofs sit on top slabs, other objects on
// floors), then the score, then the shorter move (one-sided: the one
// reaching furthest forward).
bool beats(const Choice& candidate, const Choice& best, EConstraintType type, bool oneSided)
{
    if (candidate.overlap != best.overlap)
        return candidate.overlap;
    const std::string& id = candidate.surface->id;
    const bool bestIsTopSlab = best.surface && best.surface->id == "topSlabTop";
    if (type == ConstraintTypeRoof)
    {
        if (id == "topSlabTop" && !bestIsTopSlab)
            return true;
        if (id != "topSlabTop" && bestIsTopSlab)
            return false;
    }
    else
    {
        if (id == "floor" && bestIsTopSlab)
            return true;
        if (id == "topSlabTop" && best.surface && best.surface->id == "floor")
            return false;
    }
    if (candidate.score != best.score)
        return candidate.score > best.score;
    if (oneSided)
        return candidate.t >= best.t - TOLERANCE;
    return std::abs(candidate.t) <= std::abs(best.t) + TOLERANCE;
}

// The inputs that stay the same through every pass.
struct Placement
{
    const Storey::ObjectBoxFunction& boxWhenFree;
    const Storey::ObjectBoxFunction& boxWhenAttached;
    const math::Transform3& reference;
    const math::Transform3& start;
    const ConstraintSurface& currentSurface;
    const std::vector<Element*>& ignoredElements;
    float snapDistance;
    bool oneSidedWhenFree;
    bool oneSidedWhenAttached;
    bool requireOverlap;
    EConstraintType type;
    bool orientToWalls;
    bool useCollisionPolygons;

    // Weighs one candidate against the pass's best and takes its place when
    // it wins.
    void consider(const ConstraintSurface& surface, const math::Transform3& result,
                  const std::vector<ConstraintSurface>& attached, Choice& best) const
    {
        const V3& normal = surface.plane.normal;
        if (std::find(ignoredElements.begin(), ignoredElements.end(), surface.element) != ignoredElements.end())
            return;
        for (const ConstraintSurface& done : attached)
            if (done.plane.normal.equals(normal, TOLERANCE))
                return;
        const V3 direction = slideDirection(normal, attached);
        // Nothing is ever lifted onto a surface.
        if (direction.equals(UP, TOLERANCE))
            return;

        const math::AABB3 box = (attached.empty() ? boxWhenFree : boxWhenAttached)(surface, result);
        Choice candidate;
        candidate.surface = &surface;
        candidate.score = std::abs(direction.x) <= TOLERANCE && std::abs(direction.y) <= TOLERANCE ? -1 : 0;
        const EObjectSide axis = Object::getAttachmentAxis(-normal, start.rotation, type);
        if (axis == eObjectSideBack)
            candidate.score += 1;

        candidate.rotation = result.rotation;
        if (orientToWalls && attached.empty() && isWallFace(surface) && isWallObject(type) &&
            (std::abs(normal.x) > TOLERANCE || std::abs(normal.y) > TOLERANCE))
            candidate.rotation = Object::computeAttachmentRotation(-normal, start.rotation, box, axis, type);

        // How far the object moves along the direction until its deepest
        // corner lies on the plane.
        V3 local[8];
        boxCorners(box, local);
        const math::Transform3 placed(result.position, candidate.rotation, result.scale);
        const V3 unitNormal = unitOrUp(normal);
        const V3 onPlane = unitNormal * -surface.plane.d;
        const float along = unitNormal.dot(unitOrUp(direction));
        V3 corners[8];
        int deepest = 0;
        candidate.t = -FLT_MAX;
        for (int i = 0; i < 8; ++i)
        {
            corners[i] = placed.transformPoint(local[i]);
            const float t = std::abs(along) <= EPSILON ? FLT_MAX : unitNormal.dot(onPlane - corners[i]) / along;
            if (t > candidate.t || i == 0)
            {
                candidate.t = t;
                deepest = i;
            }
        }

        const bool isCurrent = surface == currentSurface;
        const bool oneSided = !isCurrent && (attached.empty() ? oneSidedWhenFree : oneSidedWhenAttached);
        const bool inReach = oneSided ? (candidate.t > -TOLERANCE && candidate.t < snapDistance)
                                      : std::abs(candidate.t) < snapDistance / 2.0f;
        if (!inReach)
            return;
        if (oneSided)
        {
            // Only a surface the object stood in front of before the move
            // may push it back out.
            const V3 before = reference.transformPoint(local[deepest]) + direction * TOLERANCE;
            const float back = unitNormal.dot(unitOrUp(-direction));
            if (std::abs(back) > EPSILON && unitNormal.dot(onPlane - before) / back <= 0.0f)
                return;
        }

        for (V3& corner : corners)
            corner += direction * (candidate.t + TOLERANCE);
        const bool ownClippedTop = useCollisionPolygons && type != ConstraintTypeRoof && surface.id == "topSlabTop" &&
                                   surface.element && surface.element->asRoom();
        candidate.overlap = ownClippedTop ? footprintOverlaps(surface.getClippedMultiPolygon(), normal, corners)
                                          : footprintOverlaps(surface.polygons, normal, corners);
        if (requireOverlap && !candidate.overlap)
            return;

        if (!beats(candidate, best, type, oneSided))
            return;
        candidate.translation = direction * candidate.t;
        best = candidate;
    }
};
} // namespace

math::Transform3 Storey::placeObjectOnSurfaces(
    const ObjectBoxFunction& boxWhenFree, const ObjectBoxFunction& boxWhenAttached,
    const math::Transform3* referenceTransform, const math::Transform3* startTransform,
    const ConstraintSurface& currentSurface, const std::vector<Element*>& ignoredElements, float snapDistance,
    bool oneSidedWhenFree, bool oneSidedWhenAttached, bool requireOverlap, EConstraintType constraintType,
    bool orientToWalls, bool useCollisionPolygons, const std::vector<ConstraintSurface>& candidates,
    std::vector<ConstraintSurface>& attached)
{
    attached.clear();
    if (!boxWhenFree || !boxWhenAttached || !referenceTransform || !startTransform)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Object placement needs both box functions and both transforms; the object stays where "
                       "it is");
        return startTransform ? *startTransform : math::Transform3();
    }
    math::Transform3 result = *startTransform;
    const Placement placement{boxWhenFree,      boxWhenAttached,      *referenceTransform, *startTransform,
                              currentSurface,   ignoredElements,      snapDistance,        oneSidedWhenFree,
                              oneSidedWhenAttached, requireOverlap,   constraintType,      orientToWalls,
                              useCollisionPolygons};
    // Every pass attaches a surface of a normal direction not yet attached,
    // so the passes end.
    while (!candidates.empty())
    {
        Choice best;
        for (const ConstraintSurface& surface : candidates)
            placement.consider(surface, result, attached, best);
        if (!best.surface)
            break;
        result.position += best.translation;
        result.rotation = best.rotation;
        attached.push_back(*best.surface);
        if (constraintType == ConstraintTypeHole)
            break;
    }

    const bool wallFacesFirst = isWallObject(constraintType);
    std::stable_partition(attached.begin(), attached.end(), [wallFacesFirst](const ConstraintSurface& surface) {
        return isWallFace(surface) == wallFacesFirst;
    });
    return result;
}
} // namespace arch
