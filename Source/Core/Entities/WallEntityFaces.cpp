// The 3D faces of a wall entity: the six outline edges extruded over the
// wall's height, the top and the bottom; openings cut by the booleans of the
// objects set in the wall and closed by reveals running to the wall's axis;
// roof cuts closed by caps on the top face.
#include "Architecture/EConstraintType.h"
#include "Architecture/Object.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Entities/Boolean3D.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/CutCaps.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/PolygonTessellation.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Constants.h"
#include "Math/Ring3.h"
#include "Math/Transform3.h"
#include "Utilities/Profiler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace core
{
namespace
{
using Point3 = math::Vector3<float>;
using Contours = std::vector<std::vector<Point3>>;

constexpr const char* kFaceRenderableNames[WallEntity::kFaceCount] = {
    "WallFaceFrontRight", "WallFaceRight", "WallFaceBackRight", "WallFaceBackLeft",
    "WallFaceLeft",       "WallFaceFrontLeft", "WallFaceTop",    "WallFaceBottom"};
// Duplicate ring points closer than this are merged.
constexpr float kRingPointTolerance = 0.002f;
// Openings are cut 1 mm wider than the boolean on every side.
constexpr float kOpeningGrowth = 0.001f;
// Points of neighbouring faces closer than this are one.
constexpr float kWeldTolerance = 1e-5f;

void beginFaceStorage(engine3D::DynamicStorage& storage)
{
    storage.begin(engine3D::kPrimitiveModeTriangles, 0, true, true, true);
}

void addPositions(engine3D::DynamicStorage& storage, const std::vector<Point3>& positions)
{
    if (!positions.empty())
        storage.addGeometry(positions, {}, {}, {});
}

bool isPrinting(EEditionModeState mode)
{
    return mode == eEditionModeStatePrint3D || mode == eEditionModeStateTransition2DToPrint3D ||
           mode == eEditionModeStateTransition3DToPrint3D;
}

// True while the selection tool's pressed entity is the scene's move
// grip; nothing is pressed without a tool or a grip.
bool isControlPointMoving(const Application& application)
{
    const ISelectionTool* tool = application.selectionTool();
    const ISceneManager* scene = application.sceneManager();
    const Entity* grip = scene ? scene->moveGrip() : nullptr;
    return tool && grip && tool->pressedEntity() == grip;
}

// The ring's normal from its first point and the first pair of points
// that spans a triangle of some size; zero for a degenerate ring.
Point3 ringNormal(const std::vector<Point3>& ring)
{
    for (size_t k = 1; k + 1 < ring.size(); ++k)
    {
        const Point3 c = (ring[k] - ring[0]).cross(ring[k + 1] - ring[0]);
        if (c.squaredLength() > 1.0000001e-6f)
            return c.normalized(math::LENGTH_THRESHOLD);
    }
    return Point3::ZERO;
}

// Moves every point 1 mm out of the ring, along the sum of the outward
// normals of its two edges.
std::vector<Point3> grownRing(const std::vector<Point3>& ring, const Point3& normal)
{
    std::vector<Point3> grown(ring.size());
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Point3& a = ring[(i + n - 1) % n];
        const Point3& p = ring[i];
        const Point3& b = ring[(i + 1) % n];
        const Point3 u1 = (p - a).normalized(math::LENGTH_THRESHOLD).cross(normal);
        const Point3 u2 = (b - p).normalized(math::LENGTH_THRESHOLD).cross(normal);
        grown[i] = p + (u1 + u2) * kOpeningGrowth;
    }
    return grown;
}

// One plane per edge of the ring, holding the edge and the direction n,
// with the ring's inside behind it (the clip routine's inside). The
// orientation is taken from the ring itself: a mirrored object reverses its
// rings, and flipping the components of each normal by the signs of the
// object's scale turns only the planes whose normals lie along a mirrored
// axis, leaving the others facing into the ring, so that nothing is cut.
math::ConvexVolume edgePlanes(const std::vector<Point3>& ring, const Point3& n)
{
    math::ConvexVolume planes;
    Point3 centre = Point3::ZERO;
    for (const Point3& p : ring)
        centre += p;
    centre = centre * (1.0f / float(ring.size()));
    const size_t count = ring.size();
    for (size_t i = 0; i < count; ++i)
    {
        const Point3& start = ring[(i + count - 1) % count];
        const Point3& end = ring[i];
        Point3 normal = (end - start).normalized(math::LENGTH_THRESHOLD).cross(n);
        if (normal.squaredLength() <= math::LENGTH_THRESHOLD)
            continue;
        normal = normal.normalized(math::LENGTH_THRESHOLD);
        float d = -normal.dot(start);
        if (normal.dot(centre) + d > 0.0f)
        {
            normal = -normal;
            d = -d;
        }
        planes.emplace_back(normal, d);
    }
    return planes;
}

// The opening volumes of the objects set in the wall. A ring that keeps
// fewer than three distinct points gives no volume: the clip routine takes
// a volume without planes for one containing everything.
void collectOpeningVolumes(const arch::Wall& wall, const ArchitectureSite* site,
                           std::vector<math::ConvexVolume>& volumes)
{
    volumes.clear();
    if (!site)
        return;
    Contours rings;
    for (const arch::Object* object : wall.getBooleanObjects())
    {
        if (!object || object->constraintType() != arch::ConstraintTypeWall)
            continue;
        const ObjectEntity* entity = site->getObjectEntity(object);
        if (!entity)
            continue;
        const math::Transform3& transform = object->transform();
        for (const Boolean3D& boolean : entity->getModelBooleans())
        {
            const Point3 n = boolean.getTransformedPlane(transform).normal;
            if (n.squaredLength() <= math::LENGTH_THRESHOLD)
                continue;
            rings.clear();
            boolean.getTransformedRings(transform, rings);
            for (const std::vector<Point3>& points : rings)
            {
                math::Ring3<float> ring{points};
                ring.removeDuplicatePoints(kRingPointTolerance);
                if (ring.size() < 3)
                    continue;
                const Point3 normal = ringNormal(ring);
                const std::vector<Point3> grown = normal == Point3::ZERO ? std::vector<Point3>(ring) : grownRing(ring, normal);
                math::ConvexVolume planes = edgePlanes(grown, n);
                if (planes.size() >= 3)
                    volumes.push_back(std::move(planes));
            }
        }
    }
}

// Closes the cut of each opening on a long face with quads running from the
// face to the wall's vertical axis plane.
void addReveals(const math::Plane& axisPlane, const std::vector<math::ConvexVolume>& volumes,
                const engine3D::DynamicStorage::CutRecord& cuts, std::vector<Point3>& triangles)
{
    std::vector<Point3> quad(6);
    const auto project = [&axisPlane](const Point3& p) {
        return p - axisPlane.normal * (axisPlane.normal.dot(p) + axisPlane.d);
    };
    for (size_t v = 0; v < volumes.size() && v < cuts.size(); ++v)
        for (size_t k = 0; k < volumes[v].size() && k < cuts[v].size(); ++k)
            for (const math::Segment3<float>& segment : cuts[v][k])
            {
                const Point3 a = segment.start;
                const Point3 b = segment.end;
                const Point3 a2 = project(a);
                const Point3 b2 = project(b);
                quad = {a, b, b2, a, b2, a2};
                // The reveal faces into the opening, against its plane's normal.
                const Point3 normal = (b - a).cross(b2 - a).normalized(math::LENGTH_THRESHOLD);
                if (normal.equals(volumes[v][k].normal, 0.001f))
                    std::reverse(quad.begin(), quad.end());
                triangles.insert(triangles.end(), quad.begin(), quad.end());
            }
}

math::Plane axisPlaneOf(const arch::Wall& wall)
{
    const math::Segment2<float> axis = wall.getSegment();
    const math::Vector2<float> delta = axis.end - axis.start;
    const float length = delta.length();
    const math::Vector2<float> d = length > math::LENGTH_THRESHOLD ? delta * (1.0f / length) : math::Vector2<float>(0.0f, 0.0f);
    const Point3 normal(d.y, -d.x, 0.0f);
    return math::Plane(normal, -normal.dot(Point3(axis.start.x, axis.start.y, 0.0f)));
}

// Splits the triangles of every face at the points of all the faces lying
// inside their edges. The clip cuts a face's edge where the neighbouring
// face keeps it whole, the caps end on points of the cut faces and the two
// long faces cut their reveals at different points of the axis: once split,
// neighbouring faces share their edges end to end and the wall's surface
// has no cracks. Each face is split with the points of the other faces that
// lie within its box, given as triangles without area, which the split uses
// as points and then drops.
void closeTJunctions(std::array<std::vector<Point3>, WallEntity::kFaceCount>& faces)
{
    std::vector<Point3> split;
    for (size_t index = 0; index < faces.size(); ++index)
    {
        std::vector<Point3>& triangles = faces[index];
        if (triangles.empty())
            continue;
        Point3 low = triangles.front();
        Point3 high = triangles.front();
        for (const Point3& p : triangles)
        {
            low = Point3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Point3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        low -= Point3(kWeldTolerance, kWeldTolerance, kWeldTolerance);
        high += Point3(kWeldTolerance, kWeldTolerance, kWeldTolerance);
        split.assign(triangles.begin(), triangles.end());
        for (size_t other = 0; other < faces.size(); ++other)
        {
            if (other == index)
                continue;
            for (const Point3& p : faces[other])
                if (p.x >= low.x && p.y >= low.y && p.z >= low.z && p.x <= high.x && p.y <= high.y && p.z <= high.z)
                    split.insert(split.end(), {p, p, p});
        }
        engine3D::splitTJunctions(split, kWeldTolerance);
        triangles.swap(split);
    }
}

float trianglesArea(const std::vector<Point3>& points)
{
    double area = 0.0;
    for (size_t i = 0; i + 2 < points.size(); i += 3)
        area += double((points[i + 1] - points[i]).cross(points[i + 2] - points[i]).length());
    return float(area * 0.5);
}
} // namespace

unsigned int WallEntity::wallFacesDirtyBinding()
{
    utilities::ProfileScope profile("WallEntity::wallFacesDirtyBinding");
    const Application* application = Application::instance();
    const EEditionModeState mode = application ? application->getEditionModeState() : eEditionModeState2D;
    updateFaceRenderables(mode == eEditionModeState2D, isPrinting(mode));
    if (mode != eEditionModeState2D)
        fillFaces();
    return nextRebuildCount(wallFacesDirty);
}

void WallEntity::updateFaceRenderables(bool plan, bool printing)
{
    const Application* application = Application::instance();
    for (size_t index = 0; index < mFaces.size(); ++index)
    {
        SubEntity& face = *mFaces[index];
        // In the plan every face is hidden: the renderables stay, holding
        // their meshes for the next switch out of the plan.
        if (!face.isVisible() && !printing && !plan)
        {
            for (size_t r = face.renderableCount(); r-- > 0;)
                if (engine3D::Renderable* renderable = face.renderable(r))
                    renderable->setScene(nullptr);
            face.clearRenderables();
            continue;
        }
        if (face.renderable(0) || plan)
            continue;
        // The face keeps its geometry in its own storage: the scene batches
        // opaque faces from the renderables' storages, not from their vertex
        // data, and leaves out a renderable without one.
        const bool withGL = engine3D::RenderEngine::instance() != nullptr;
        auto* renderable = new engine3D::Renderable(kFaceRenderableNames[index]);
        engine3D::DynamicStorage& storage = *renderable->createDynamicStorage();
        beginFaceStorage(storage);
        renderable->setVertexData(storage.createVertexData(true, withGL, true).release(), true);
        face.addRenderable(renderable);
        renderable->setScene(application ? application->architectureScene() : nullptr);
        const bool transparent = face.material() && face.material()->isTransparent();
        renderable->setRenderFlags(transparent ? kTransparentLayer : kOpaqueLayer);
        mFilledMeshes[index] = 0;
    }
}

void WallEntity::fillFaces()
{
    if (!wall())
        return;
    subEntititesVisibleDirty.get();
    const auto shown = [this](size_t index) -> engine3D::Renderable* {
        SubEntity& face = *mFaces[index];
        return face.isVisible() ? face.renderable(0) : nullptr;
    };
    bool anyShown = false;
    for (size_t index = 0; index < mFaces.size(); ++index)
        anyShown = anyShown || shown(index) != nullptr;
    // The meshes are read, and so rebuilt, only while a face shows.
    if (!anyShown)
        return;
    // Fill marks are the meshes' rebuild count plus one: 0 means none.
    const unsigned int meshes = faceMeshesDirty.get() + 1u;
    for (size_t index = 0; index < mFaces.size(); ++index)
    {
        engine3D::Renderable* renderable = shown(index);
        if (!renderable || mFilledMeshes[index] == meshes)
            continue;
        engine3D::DynamicStorage* storage = renderable->getDynamicStorage();
        if (!storage)
        {
            storage = renderable->createDynamicStorage();
            beginFaceStorage(*storage);
        }
        storage->setVertexCount(0);
        addPositions(*storage, mFaceMeshes[index]);
        if (engine3D::VertexData* vertexData = renderable->getVertexData())
            storage->updateVertexData(*vertexData);
        renderable->updateAABB();
        mFaces[index]->refreshRenderable(0);
        mFilledMeshes[index] = meshes;
    }
}

unsigned int WallEntity::faceMeshesDirtyBinding()
{
    utilities::ProfileScope profile("WallEntity::faceMeshesDirtyBinding");
    for (std::vector<Point3>& mesh : mFaceMeshes)
        mesh.clear();
    if (const arch::Wall* bound = wall())
        rebuildFaceMeshes(*bound);
    return nextRebuildCount(faceMeshesDirty);
}

void WallEntity::rebuildFaceMeshes(const arch::Wall& bound)
{
    // Whatever the faces' visibility: they show all together or none, but
    // for the top and the bottom of a slab, which never show.
    const auto built = [&bound](size_t index) {
        return index < size_t(kFaceTop) || !bound.isSlab();
    };
    const Application* application = Application::instance();
    const bool moving = application && isControlPointMoving(*application);

    std::vector<math::ConvexVolume> openings;
    collectOpeningVolumes(bound, architectureSite(), openings);
    const RoofClipVolumes& roofs = roofClipVolumes();
    const math::Plane axisPlane = axisPlaneOf(bound);

    std::vector<math::Plane> capPlanes;
    std::vector<bool> capKeepBits;
    std::vector<std::vector<math::Segment3<float>>> capSegments;
    std::vector<math::Plane> facePlanes;
    std::vector<bool> faceKeepBits;
    std::vector<std::vector<math::Segment3<float>>> faceSegments;
    std::array<std::vector<Point3>, kFaceCount> faces;
    Contours contours;
    std::vector<Point3> raw;
    std::vector<Point3> opened;
    std::vector<Point3> triangles;

    for (size_t index = 0; index < mFaces.size(); ++index)
    {
        if (!built(index))
            continue;
        contours.clear();
        bound.computeWallFaceContour(unsigned(index), moving, contours);
        raw.clear();
        for (const std::vector<Point3>& polygon : contours)
        {
            triangles.clear();
            engine3D::tessellatePolygon(polygon, triangles);
            raw.insert(raw.end(), triangles.begin(), triangles.end());
        }

        engine3D::DynamicStorage::CutRecord openingCuts;
        engine3D::DynamicStorage::clipPolygons(raw, openings, {}, opened, &openingCuts);
        if (index == size_t(arch::eWallSideRight) || index == size_t(arch::eWallSideLeft))
            addReveals(axisPlane, openings, openingCuts, opened);

        engine3D::DynamicStorage::CutRecord roofCuts;
        engine3D::DynamicStorage::clipPolygons(opened, roofs.first, roofs.second, faces[index], &roofCuts);
        engine3D::collectVolumePlanes(roofs.first, roofs.second, roofCuts, facePlanes, faceKeepBits, faceSegments);
        // Planes shared by several faces gather their segments under one
        // entry, so that an outline running over two faces is chained whole.
        for (size_t p = 0; p < facePlanes.size(); ++p)
        {
            size_t found = 0;
            while (found < capPlanes.size() &&
                   !(capPlanes[found].normal == facePlanes[p].normal && capPlanes[found].d == facePlanes[p].d &&
                     capKeepBits[found] == faceKeepBits[p]))
                ++found;
            if (found == capPlanes.size())
            {
                capPlanes.push_back(facePlanes[p]);
                capKeepBits.push_back(faceKeepBits[p]);
                capSegments.emplace_back();
            }
            capSegments[found].insert(capSegments[found].end(), faceSegments[p].begin(), faceSegments[p].end());
        }
        facePlanes.clear();
        faceKeepBits.clear();
        faceSegments.clear();
    }

    if (!capPlanes.empty() && built(size_t(kFaceTop)))
    {
        triangles.clear();
        engine3D::buildJoinedCutCaps(capPlanes, capKeepBits, capSegments, triangles);
        faces[kFaceTop].insert(faces[kFaceTop].end(), triangles.begin(), triangles.end());
    }
    closeTJunctions(faces);
    mFaceMeshes.swap(faces);
}

float WallEntity::faceArea(int face)
{
    if (face < 0 || face >= kFaceCount)
        return 0.0f;
    wallFacesDirty.get();
    const SubEntity& part = *mFaces[size_t(face)];
    if (!part.isVisible())
        return 0.0f;
    const engine3D::VertexData* vertexData = part.vertexData(0);
    if (!vertexData)
        return 0.0f;
    std::vector<Point3> points;
    vertexData->appendTriangles(points);
    return trianglesArea(points);
}
} // namespace core
