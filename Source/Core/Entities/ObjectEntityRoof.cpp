// The roof data of an object entity: its model's Roof volumes (the pans)
// carried into world space, their unified plan outline, grown and shrunk
// triangle lists, and the pans' free edges.

#include "Core/Entities/ObjectEntity.h"

#include "Architecture/Object.h"
#include "Core/Entities/Boolean3D.h"
#include "Engine3D/PolygonTessellation.h"
#include "Math/Constants.h"
#include "Math/GeometryTransforms.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace core
{
namespace
{
// Outlines grow by this much so that pans sharing an edge overlap.
constexpr float kRoofOutlineGrowth = -0.0001f;
constexpr float kDegenerateTolerance = 0.001f;
// A signed area within this bound is a pan seen edge-on.
constexpr float kAlignedArea = 0.1f;
constexpr float kClockwiseArea = -0.000001f;
// Triangles grow, and outlines shrink, by this much.
constexpr float kTriangleGrowth = 0.1f;
constexpr float kRoofOutlineShrink = 0.1f;
constexpr float kEdgeTolerance = 0.001f;

std::string catalogueIdOf(const arch::Object* object)
{
    return object ? object->typeName() : std::string();
}

// The first fault of a pan's plan outline, as a print label and a message
// taking the catalogue id; both null for a sound outline.
struct RoofOutlineFault
{
    const char* label = nullptr;
    const char* message = nullptr;
};

RoofOutlineFault findRoofOutlineFault(const math::Ring2<float>& ring)
{
    const float area = math::signedArea(ring);
    if (ring.isDegenerated(kDegenerateTolerance))
        return {"isDegenerated newRoofBoolean.ring2", "Roof %s has a degenerated boolean"};
    if (area >= -kAlignedArea && area <= kAlignedArea)
        return {"isAligned newRoofBoolean.ring2", "Roof %s has an aligned boolean"};
    if (area < kClockwiseArea)
        return {"isClockWise newRoofBoolean.ring2", "Roof %s has a clockwise boolean"};
    return {};
}

// Logs what is wrong with a pan's plan outline, first fault only; the pan is
// kept in the records all the same.
void reportRoofOutline(const math::Ring2<float>& ring, const std::string& catalogueId)
{
    const RoofOutlineFault fault = findRoofOutlineFault(ring);
    if (!fault.label)
        return;
    ring.print(fault.label);
    utilities::log(eLogLevelError, __FILE__, __LINE__, fault.message, catalogueId.c_str());
}

// Whether the two segments join the same points within the tolerance, in
// the same or in the opposite direction.
bool sameEdge(const math::Segment3<float>& a, const math::Segment3<float>& b)
{
    return (a.start.equals(b.start, kEdgeTolerance) && a.end.equals(b.end, kEdgeTolerance)) ||
           (a.start.equals(b.end, kEdgeTolerance) && a.end.equals(b.start, kEdgeTolerance));
}
} // namespace

bool ObjectEntity::isUsableRoofOutline(const math::Ring2<float>& ring)
{
    return findRoofOutlineFault(ring).label == nullptr;
}

ObjectEntity::RoofBooleans ObjectEntity::roofBooleansBinding()
{
    thread_local RoofBooleans records;
    thread_local std::vector<math::Polygon3> polygons;
    records.clear();
    const std::deque<Boolean3D>& booleans = getModelBooleans();
    records.reserve(booleans.size());
    const arch::Object* object = getObject();
    if (!object)
        return records;
    const math::Transform3 world = object->transform();
    const std::string catalogueId = catalogueIdOf(object);
    for (const Boolean3D& volume : booleans)
    {
        if (volume.type != Boolean3D::Roof)
            continue;
        volume.getTransformedPolygons3D(world, polygons);
        // Every outline piece of the volume is a pan of its own; a volume
        // whose triangles close on themselves has none.
        for (const math::Polygon3& polygon : polygons)
        {
            if (polygon.outer.empty())
                continue;
            records.emplace_back();
            RoofBoolean& record = records.back();
            record.boolean = &volume;
            record.ring3 = polygon.outer;
            record.ring3.offset(kRoofOutlineGrowth);
            record.ring2.reserve(record.ring3.size());
            for (const math::Vector3<float>& p : record.ring3)
                record.ring2.emplace_back(p.x, p.y);
            reportRoofOutline(record.ring2, catalogueId);
        }
    }
    return records;
}

math::Ring2<float> ObjectEntity::roofBooleans2DUnifiedBinding()
{
    thread_local math::Ring2<float> unified;
    thread_local math::PolygonList pieces;
    thread_local math::Polygon2 current;
    thread_local math::Polygon2 pan;
    unified.clear();
    const RoofBooleans& records = roofBooleans();
    if (records.empty())
        return unified;
    for (const RoofBoolean& record : records)
    {
        pieces.clear();
        current.outer = unified;
        pan.outer = record.ring2;
        math::computeUnion(current, pan, pieces);
        if (pieces.size() != 1)
        {
            unified.clear();
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "Roof %s has a boolean in zero or multiple pieces (multiple rings)",
                           catalogueIdOf(getObject()).c_str());
            return unified;
        }
        // A hole the pans leave between them is not part of the outline.
        unified = pieces.front().outer;
    }
    return unified;
}

ObjectEntity::TriangleLists ObjectEntity::roofBooleans3DTrianglesWorldBinding()
{
    thread_local TriangleLists lists;
    lists.clear();
    const std::deque<Boolean3D>& booleans = getModelBooleans();
    lists.reserve(booleans.size());
    const arch::Object* object = getObject();
    if (!object)
        return lists;
    const math::Transform3 world = object->transform();
    for (const Boolean3D& volume : booleans)
    {
        if (volume.type != Boolean3D::Roof)
            continue;
        lists.emplace_back();
        std::vector<math::Vector3<float>>& corners = lists.back();
        corners.reserve(volume.points.size());
        for (size_t k = 0; k + 2 < volume.points.size(); k += 3)
        {
            const math::Vector3<float> triangle[3] = {world.transformPoint(volume.points[k]),
                                                      world.transformPoint(volume.points[k + 1]),
                                                      world.transformPoint(volume.points[k + 2])};
            const math::Vector3<float> centroid = (triangle[0] + triangle[1] + triangle[2]) * 0.33333334f;
            for (const math::Vector3<float>& corner : triangle)
                corners.push_back(corner + (corner - centroid).normalized(math::LENGTH_THRESHOLD) * kTriangleGrowth);
        }
    }
    return lists;
}

ObjectEntity::TriangleLists ObjectEntity::roofBooleans3DTrianglesWorldSmallerBinding()
{
    thread_local TriangleLists lists;
    thread_local math::Ring3<float> shrunk;
    lists.clear();
    const RoofBooleans& records = roofBooleans();
    lists.reserve(records.size());
    for (const RoofBoolean& record : records)
    {
        shrunk = record.ring3;
        shrunk.offset(kRoofOutlineShrink);
        lists.emplace_back();
        // A pan narrower than the shrink has nothing left to triangulate.
        if (shrunk.size() >= 3)
            engine3D::tessellatePolygon(shrunk, lists.back());
    }
    return lists;
}

void ObjectEntity::computeFreeRoofEdges(const std::deque<Boolean3D>& booleans, Segments3& edges)
{
    // A scan of the list per edge: on a roof whose pans share their edges the
    // list holds only the edges still open and stays short.
    edges.clear();
    for (const Boolean3D& volume : booleans)
    {
        if (volume.type != Boolean3D::Roof)
            continue;
        for (const math::Polygon3& polygon : volume.getPolygons3D())
        {
            const math::Ring3<float>& ring = polygon.outer;
            if (ring.size() <= 2)
                continue;
            for (size_t i = 0; i < ring.size(); ++i)
            {
                const math::Segment3<float> edge(ring[(i + ring.size() - 1) % ring.size()], ring[i]);
                const auto found = std::find_if(edges.begin(), edges.end(),
                                                [&edge](const math::Segment3<float>& e) { return sameEdge(e, edge); });
                if (found != edges.end())
                    edges.erase(found);
                else
                    edges.push_back(edge);
            }
        }
    }
}

ObjectEntity::Segments3 ObjectEntity::roofOverhangsLocalBinding()
{
    thread_local Segments3 edges;
    edges.clear();
    // Read for its dependency: another object gives other volumes.
    if (!getObject())
        return edges;
    computeFreeRoofEdges(getModelBooleans(), edges);
    return edges;
}

ObjectEntity::Segments3 ObjectEntity::roofOverhangsWorldBinding()
{
    thread_local Segments3 edges;
    edges = roofOverhangsLocal();
    const arch::Object* object = getObject();
    if (!object)
        return edges;
    math::transformSegments3(edges, object->transform());
    return edges;
}
} // namespace core
