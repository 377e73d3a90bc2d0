// The cutting data of roof, chimney and dormer objects: the roof's pans split
// by the rooms under it, and the convex volumes given by the roof's own
// rooms, by the roofs next to it, by its roof windows and dormers, and by the
// roof under a chimney or dormer.

#include "Core/Entities/ObjectEntity.h"

#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Core/Entities/Boolean3D.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/DynamicStorage.h"
#include "Math/AABB3.h"
#include "Math/Constants.h"
#include "Math/GeometryQueries.h"
#include "Math/PlaneClipping.h"
#include "Math/PolygonBooleans.h"
#include "Math/Triangulation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace core
{
namespace
{
using Vector3 = math::Vector3<float>;

// Half the side of the square plan area the outside-rooms entry covers.
constexpr float kPlanHalfSize = 50.0f;
constexpr float kPlanCleanTolerance = 0.001f;
// A pan piece whose cleaned outline encloses no more than this is too small
// to bound a volume.
constexpr float kSmallestPieceArea = 0.01f;
// Pan pieces grow by 0.002 (a negative offset grows a counter-clockwise ring).
constexpr float kPieceGrowth = -0.002f;
// The determinant threshold of the overhang crossing test, (float)cos(1.0).
constexpr float kCrossingEpsilon = 0.5403023f;
// A crossing this close to the roof's own free edges is where the two roofs
// meet, not one roof running through the other.
constexpr float kOverhangDistance = 0.05f;
// 10 degrees: a roof window further from every pan lies in none.
constexpr float kWindowAngle = 0.17453292f;
constexpr float kRingGrowth = -0.001f;
constexpr float kWindowFrontDepth = 0.01f;
constexpr float kWindowBackDepth = 0.1f;

bool isRoof(const arch::Object& object)
{
    return object.constraintType() == arch::ConstraintTypeRoof;
}

// x and y from the object's box, z from its world bottom up its world height.
math::AABB3 worldBoxOf(const arch::Object& object)
{
    math::AABB3 box = object.aabb();
    box.minimum.z = object.getWorldBottom();
    box.maximum.z = box.minimum.z + object.getWorldHeight();
    return box;
}

// The plane through point with the normal as given (not normalised).
math::Plane planeThrough(const Vector3& normal, const Vector3& point)
{
    return math::Plane(normal, -normal.dot(point));
}

// One plane per edge of the ring, last -> first, then p0 -> p1, ..., each
// with the normal edge(e) made by the caller's rule.
template <typename EdgeNormal>
void appendRingEdgePlanes(const std::vector<Vector3>& ring, EdgeNormal&& edgeNormal, std::vector<math::Plane>& planes)
{
    for (size_t i = 0; i < ring.size(); ++i)
    {
        const Vector3& p = ring[(i + ring.size() - 1) % ring.size()];
        const Vector3 normal = edgeNormal((ring[i] - p).normalized(math::LENGTH_THRESHOLD));
        planes.emplace_back(normal, -normal.dot(p));
    }
}

Vector3 besideUp(const Vector3& e)
{
    return e.cross(Vector3(0.0f, 0.0f, 1.0f)).normalized(math::LENGTH_THRESHOLD);
}

// The convex rings of the volume carried by the transform, turned back to
// their own orientation when the transform mirrors along x.
void transformedRings(const Boolean3D& volume, const math::Transform3& transform,
                      std::vector<std::vector<Vector3>>& rings)
{
    volume.getTransformedRings(transform, rings);
    if (std::signbit(transform.scale.x))
        for (std::vector<Vector3>& ring : rings)
            std::reverse(ring.begin(), ring.end());
}

// The rings grown by 0.001 in their own plane; rings left with fewer than
// three points are dropped.
void growRings(std::vector<std::vector<Vector3>>& rings)
{
    thread_local math::Ring3<float> grown;
    size_t kept = 0;
    for (std::vector<Vector3>& ring : rings)
    {
        grown.assign(ring.begin(), ring.end());
        grown.offset(kRingGrowth);
        if (grown.size() < 3)
            continue;
        rings[kept++].assign(grown.begin(), grown.end());
    }
    rings.resize(kept);
}

// Appends to volumes the part of every usable pan inside the area, in the
// order of the records.
void appendPanPieces(const ObjectEntity::RoofBooleans& records, const math::MultiPolygon2& area,
                     std::vector<ObjectEntity::RoofBooleansByRoom::Volume>& volumes)
{
    thread_local math::PolygonList pieces;
    for (const ObjectEntity::RoofBoolean& record : records)
    {
        // A degenerate, flat or clockwise pan bounds no volume: its planes
        // would face the wrong way or not at all.
        if (!ObjectEntity::isUsableRoofOutline(record.ring2))
            continue;
        pieces.clear();
        math::computeIntersection(record.ring2, area, pieces);
        if (pieces.empty())
            continue;
        volumes.emplace_back();
        volumes.back().boolean = record.boolean;
        volumes.back().multiPolygon.assign(pieces.begin(), pieces.end());
    }
}
} // namespace

math::Plane ObjectEntity::outwardEdgePlane(const math::Vector2<float>& p, const math::Vector2<float>& q)
{
    const Vector3 u = Vector3(q.x - p.x, q.y - p.y, 0.0f).normalized(math::LENGTH_THRESHOLD);
    const Vector3 normal(u.y, -u.x, 0.0f);
    return math::Plane(normal, -(normal.x * p.x + normal.y * p.y));
}

bool ObjectEntity::RoofClipVolume::contains(const math::Vector3<float>& point) const
{
    return std::all_of(planes.begin(), planes.end(), [&point](const math::Plane& p) { return p.distance(point) < 0; });
}

ObjectEntity::RoofBooleansByRooms ObjectEntity::roofBooleansByRoomBinding()
{
    thread_local RoofBooleansByRooms entries;
    thread_local math::MultiPolygon2 remaining;
    thread_local math::MultiPolygon2 roomArea;
    thread_local math::PolygonList pieces;
    entries.clear();
    const arch::Object* object = getObject();
    if (!object || !isRoof(*object))
        return entries;

    remaining.assign(1, math::Polygon2());
    remaining.front().outer = {{-kPlanHalfSize, -kPlanHalfSize},
                               {kPlanHalfSize, -kPlanHalfSize},
                               {kPlanHalfSize, kPlanHalfSize},
                               {-kPlanHalfSize, kPlanHalfSize}};
    const math::AABB3 roofBox = worldBoxOf(*object);
    const RoofBooleans& records = roofBooleans();

    const ArchitectureSite* site = architectureSite();
    const StoreyNode* node = site ? site->firstStoreyNode() : nullptr;
    const arch::Storey* storey = node ? node->storey() : nullptr;
    if (storey)
    {
        const std::vector<arch::NodeList*>& nodeLists = storey->nodeLists();
        entries.reserve(nodeLists.size() + 1);
        for (const arch::NodeList* nodeList : nodeLists)
        {
            const arch::Room* room = nodeList->room();
            if (!room)
                continue;
            math::AABB3 roomBox = room->aabb();
            roomBox.maximum.z = nodeList->altitude() + room->getHeight() + room->topSlabThickness();
            if (!roomBox.intersects(roofBox))
                continue;
            roomArea.assign(1, math::Polygon2());
            roomArea.front().outer = nodeList->externalPolygon();
            entries.emplace_back();
            entries.back().room = room;
            appendPanPieces(records, roomArea, entries.back().volumes);
            pieces.clear();
            math::computeDifference(remaining, roomArea, pieces);
            remaining.assign(pieces.begin(), pieces.end());
        }
    }
    entries.emplace_back();
    appendPanPieces(records, remaining, entries.back().volumes);
    return entries;
}

ObjectEntity::RoofClipVolumes ObjectEntity::roofClipVolumesBinding()
{
    thread_local RoofClipVolumes result;
    result.clear();
    const arch::Object* self = getObject();
    if (!self)
        return result;
    const arch::EConstraintType type = self->constraintType();
    if (type != arch::ConstraintTypeRoof && type != arch::eConstraintTypeChimney &&
        type != arch::eConstraintTypeDormer)
        return result;
    const arch::Storey* storey = storeyNode() ? storeyNode()->storey() : nullptr;
    const ArchitectureSite* site = architectureSite();
    if (!storey || !site)
        return result;

    // A copy: reading the other entities' properties may run their bindings.
    const std::vector<arch::Object*> objects = storey->objects();
    // Only a roof has pans to split; a chimney or dormer skips the entries.
    const bool hasPans = roofBooleans2DUnified().size() >= 3;
    for (const arch::Object* other : objects)
    {
        const ObjectEntity* entity = site->getObjectEntity(other);
        if (!entity)
            continue;
        for (const RoofBooleansByRoom& entry : entity->roofBooleansByRoom())
            if (hasPans)
                appendEntryVolumes(*other, *entity, entry, result);
        appendObjectVolumes(*other, *entity, type, result);
    }
    return result;
}

void ObjectEntity::appendEntryVolumes(const arch::Object& other, const ObjectEntity& entity,
                                      const RoofBooleansByRoom& entry, RoofClipVolumes& result) const
{
    thread_local RoofClipVolumes candidates;
    thread_local std::vector<math::ConvexVolume> prisms;
    thread_local math::PolygonList pieces;
    thread_local math::Polygon2 piece;
    thread_local std::vector<math::Triangle2> triangles;
    const bool own = &entity == this;
    float ceiling = 0.0f;
    if (own)
    {
        // The roof's own rooms: those whose visible ceiling stands within it.
        const arch::NodeList* contour = entry.room ? entry.room->contour() : nullptr;
        if (!contour || !entry.room->isCeilingVisible())
            return;
        const float altitude = contour->altitude();
        if (altitude < getObject()->getWorldBottom() - kAltitudeTolerance)
            return;
        ceiling = altitude + entry.room->getHeight();
    }

    candidates.clear();
    prisms.clear();
    const math::Ring2<float>& unified = roofBooleans2DUnified();
    for (const RoofBooleansByRoom::Volume& volume : entry.volumes)
    {
        pieces.clear();
        math::computeIntersection(unified, volume.multiPolygon, pieces);
        if (pieces.empty())
            continue;
        const math::Plane cap = own ? math::Plane(Vector3(0.0f, 0.0f, 1.0f), -ceiling)
                                    : volume.boolean->getTransformedPlane(other.transform());
        for (const math::Polygon2& polygon : pieces)
        {
            piece.outer = polygon.outer;
            piece.outer.removeDuplicatePoints(kPlanCleanTolerance);
            const float area = math::signedArea(piece.outer);
            if (piece.outer.size() < 3 || (area >= -kSmallestPieceArea && area <= kSmallestPieceArea))
                continue;
            piece.outer.offset(kPieceGrowth);
            if (piece.outer.size() < 3)
                continue;
            triangles.clear();
            math::triangulatePolygonShared(piece, triangles);
            for (const math::Triangle2& triangle : triangles)
            {
                // The side planes face out of a counter-clockwise triangle.
                const math::Vector2<float> ab = triangle[1] - triangle[0];
                const math::Vector2<float> ac = triangle[2] - triangle[0];
                const bool clockwise = ab.x * ac.y - ab.y * ac.x < 0.0f;
                const math::Vector2<float>& a = triangle[0];
                const math::Vector2<float>& b = clockwise ? triangle[2] : triangle[1];
                const math::Vector2<float>& c = clockwise ? triangle[1] : triangle[2];
                candidates.emplace_back();
                candidates.back().object = &other;
                candidates.back().planes = {cap, outwardEdgePlane(c, a), outwardEdgePlane(a, b),
                                            outwardEdgePlane(b, c)};
                prisms.emplace_back(candidates.back().planes.begin() + 1, candidates.back().planes.end());
            }
        }
    }
    if (candidates.empty())
        return;
    if (!own)
    {
        if (crossesOtherRoof(entity, prisms))
            return;
        if (!entry.room && !overlapsOtherRoof(entity, prisms))
            return;
    }
    result.insert(result.end(), candidates.begin(), candidates.end());
}

bool ObjectEntity::crossesOtherRoof(const ObjectEntity& other, const std::vector<math::ConvexVolume>& prisms) const
{
    thread_local Segments3 kept;
    thread_local Segments3 one(1);
    thread_local std::vector<Vector3> triangle(3);
    kept.clear();
    math::clipSegmentsByVolumes(other.roofOverhangsWorld(), {}, prisms, kept);
    if (kept.empty())
        return false;
    const Segments3& ownEdges = roofOverhangsWorld();
    Vector3 point;
    for (const std::vector<Vector3>& list : roofBooleans3DTrianglesWorldSmaller())
        for (size_t k = 0; k + 2 < list.size(); k += 3)
        {
            triangle.assign(list.begin() + static_cast<std::ptrdiff_t>(k),
                            list.begin() + static_cast<std::ptrdiff_t>(k + 3));
            for (const math::Segment3<float>& piece : kept)
            {
                one.front() = piece;
                if (math::segmentsIntersectTriangles(one, triangle, kCrossingEpsilon, point) &&
                    math::distanceToSegments(ownEdges, point) > kOverhangDistance)
                    return true;
            }
        }
    return false;
}

bool ObjectEntity::overlapsOtherRoof(const ObjectEntity& other, const std::vector<math::ConvexVolume>& prisms) const
{
    thread_local std::vector<Vector3> clipped;
    const TriangleLists& otherLists = other.roofBooleans3DTrianglesWorld();
    for (const std::vector<Vector3>& list : roofBooleans3DTrianglesWorld())
    {
        clipped.clear();
        engine3D::DynamicStorage::clipPolygons(list, {}, prisms, clipped, nullptr);
        if (clipped.empty())
            continue;
        for (const std::vector<Vector3>& otherList : otherLists)
            if (math::trianglesOverlap(clipped, otherList))
                return true;
    }
    return false;
}

void ObjectEntity::appendObjectVolumes(const arch::Object& other, const ObjectEntity& entity,
                                       arch::EConstraintType type, RoofClipVolumes& result) const
{
    thread_local std::vector<std::vector<Vector3>> rings;
    const arch::EConstraintType otherType = other.constraintType();
    const math::Transform3& world = other.transform();
    const auto append = [&](const math::Plane* first, const math::Plane* second, const std::vector<Vector3>& ring,
                            auto&& edgeNormal) {
        result.emplace_back();
        result.back().object = &other;
        std::vector<math::Plane>& planes = result.back().planes;
        planes.reserve(ring.size() + 2);
        planes.push_back(*first);
        if (second)
            planes.push_back(*second);
        appendRingEdgePlanes(ring, edgeNormal, planes);
    };

    if (type == arch::ConstraintTypeRoof && otherType == arch::ConstraintTypeHole)
    {
        const Vector3 reference = world.position + Vector3(0.0f, 0.0f, other.getLocalBottom());
        for (const Boolean3D& opening : entity.getModelBooleans())
        {
            const Vector3 n = opening.getTransformedPlane(world).normal;
            // Set by the first pan found; initialised for the optimiser,
            // which cannot see that no pan found means no use.
            Vector3 onPan = reference;
            float farthest = -1.0f;
            for (const Boolean3D& pan : getModelBooleans())
            {
                if (pan.type != Boolean3D::Roof)
                    continue;
                const math::Plane plane = pan.getTransformedPlane(getTransform());
                const float cosine = std::max(-1.0f, std::min(1.0f, plane.normal.dot(n)));
                if (!(std::acos(cosine) < kWindowAngle))
                    continue;
                const Vector3 projected = reference - plane.normal * plane.distance(reference);
                const float distance = (projected - reference).length();
                if (distance > farthest)
                {
                    farthest = distance;
                    onPan = projected;
                }
            }
            if (farthest < 0.0f)
                continue;
            const math::Plane front = planeThrough(-n, onPan - n * kWindowFrontDepth);
            const math::Plane back =
                planeThrough(n, world.position + world.rotation.rotate(world.scale * (n * kWindowBackDepth)));
            transformedRings(opening, world, rings);
            growRings(rings);
            for (const std::vector<Vector3>& ring : rings)
                append(&front, &back, ring, [&n](const Vector3& e) { return e.cross(n); });
        }
    }
    else if (type == arch::ConstraintTypeRoof && otherType == arch::eConstraintTypeDormer)
    {
        for (const Boolean3D& volume : entity.getModelBooleans())
        {
            const math::Plane plane = volume.getTransformedPlane(world);
            transformedRings(volume, world, rings);
            for (const std::vector<Vector3>& ring : rings)
                append(&plane, nullptr, ring, besideUp);
        }
    }
    else if ((type == arch::eConstraintTypeChimney || type == arch::eConstraintTypeDormer) &&
             otherType == arch::ConstraintTypeRoof)
    {
        // Only what lies above the roof's bottom is inside.
        const math::Plane above(Vector3(0.0f, 0.0f, -1.0f), other.getWorldBottom());
        for (const Boolean3D& pan : entity.getModelBooleans())
        {
            if (pan.type != Boolean3D::Roof)
                continue;
            const math::Plane plane = pan.getTransformedPlane(world);
            transformedRings(pan, world, rings);
            growRings(rings);
            for (const std::vector<Vector3>& ring : rings)
                append(&plane, &above, ring, besideUp);
        }
    }
}
} // namespace core
