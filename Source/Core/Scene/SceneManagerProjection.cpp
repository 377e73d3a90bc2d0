// Projection, picking and snapping of the scene manager.

#include "Core/Scene/SceneManager.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/EConstraintType.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyDesc.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/Grid.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Settings/Settings.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/AreaPickResult.h"
#include "Engine3D/Camera.h"
#include "Engine3D/RenderTarget.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/Scene.h"
#include "Math/AABB2.h"
#include "Platform/PlatformSpecifications.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

constexpr float kEpsilon = FLT_EPSILON;
// Doubles as a marker: rayPlaneDistance returns exactly this value for a ray without a hit, so
// callers can compare with ==. It is also the starting value of the nearest-hit search in
// pickTracePoint.
constexpr float kNoHit = FLT_MAX;
// Half the side of the square a site's plan may use.
constexpr float kSiteHalfSide = 50.0f;
// Tolerance of the altitude and polygon tests.

struct TargetSize
{
    int32_t width = 0;
    int32_t height = 0;
};

// The application's render target size; zero without one.
TargetSize renderTargetSize()
{
    const Application* application = Application::instance();
    const engine3D::RenderTarget* target = application ? application->renderTarget() : nullptr;
    if (!target)
        return {};
    return {target->getWidth(), target->getHeight()};
}

// The skin's points-to-pixels factor; 1 until the skin has measured it.
float skinPointsToPixels()
{
    const Application* application = Application::instance();
    const SkinManager* skin = application ? application->skinManager() : nullptr;
    // The factor is used as a divisor in pixelsPerUnit and screenDistance, so a zero or negative
    // value must not get out of here.
    return skin && skin->pointsToPixels > 0.0 ? static_cast<float>(skin->pointsToPixels) : 1.0f;
}

// The unit vector of v, or zero when v is too short to give a direction.
V3 unitOrZero(const V3& v)
{
    const float length = v.length();
    return length > kEpsilon ? v / length : V3(0.0f, 0.0f, 0.0f);
}

// The distance along the ray to the plane; kNoHit when they run parallel.
float rayPlaneDistance(const math::Ray& ray, const math::Plane& plane)
{
    // Both vectors are normalised first, so the result is a length in world units. plane.d is
    // taken as it stands and therefore has to belong to a unit normal.
    const V3 n = unitOrZero(plane.normal);
    const V3 u = unitOrZero(ray.direction);
    const float facing = n.dot(u);
    // A zero normal or a zero direction ends up here too, because unitOrZero turns it into the
    // zero vector and the dot product is then 0.
    if (std::fabs(facing) <= kEpsilon)
        return kNoHit;
    // n * -d is the plane's point nearest the world origin. For the plane z = 0 and a ray from
    // height 10 straight down, this is -10 / -1 = 10. A plane behind the origin of the ray gives a
    // negative distance, which callers must check for.
    return n.dot(n * -plane.d - ray.origin) / facing;
}

// Normal (rotated a quarter turn clockwise from the edge, zero for an edge
// too short) and distance of the vertical plane through the edge p0 to p1.
void verticalPlaneThrough(const V2& p0, const V2& p1, V3& normal, float& d)
{
    const V2 e = p1 - p0;
    const float length = std::sqrt(e.x * e.x + e.y * e.y);
    // With a counter-clockwise outline this normal points outwards. The edge from (0, 2) to (4, 2)
    // gives the normal (0, -1, 0) and d = 2, so that normal · p + d is 0 on the edge. A zero
    // normal is later reported by rayPlaneDistance as no hit.
    normal = length > kEpsilon ? V3(e.y / length, -e.x / length, 0.0f) : V3(0.0f, 0.0f, 0.0f);
    d = -(normal.x * p0.x + normal.y * p0.y);
}

math::Polygon2 squarePolygon(float half)
{
    math::Polygon2 polygon;
    polygon.outer = {V2(-half, -half), V2(half, -half), V2(half, half), V2(-half, half)};
    return polygon;
}

math::Ring2<float> regionRing(const std::vector<V2>& region)
{
    math::Ring2<float> ring;
    ring.assign(region.begin(), region.end());
    return ring;
}

// The region must hold at least one point, since the search starts from its front.
// objectEntitiesIn asks for the box only after checking that.
math::AABB2 regionBox(const std::vector<V2>& region)
{
    V2 lo = region.front();
    V2 hi = region.front();
    for (const V2& p : region)
    {
        lo = V2(std::min(lo.x, p.x), std::min(lo.y, p.y));
        hi = V2(std::max(hi.x, p.x), std::max(hi.y, p.y));
    }
    return math::AABB2(lo, hi);
}

void appendRoomPolygons(const arch::Room& room, std::vector<math::Polygon2>& polygons)
{
    const math::MultiPolygon2& geometry = room.getGeometry();
    polygons.insert(polygons.end(), geometry.begin(), geometry.end());
}

// True when the room's top slab is seen from above and the room does not cross the current storey.
// computeProjectionPlane leaves out the room's floor under the same condition. A null room, or one
// without an entity, hides nothing.
bool roomHidesWallFace(const ArchitectureSite& site, const arch::Room* room)
{
    const RoomEntity* entity = room ? site.getRoomEntity(room) : nullptr;
    return entity && entity->isTopSlabTopVisible.get() &&
           entity->visibilityByCurrentStoreyAltitude() != StructureEntity::eStructureCrossesStorey;
}

using ProjectionPlanes = std::vector<SceneManager::ProjectionPlane>;

// The wall entities to consider: the current storey's, or with a region
// those of the walls the storey's nodes in the region reach, each once.
std::vector<WallEntity*> wallEntitiesIn(const StoreyNode& node, arch::Storey& storey, const std::vector<V2>& region)
{
    const std::vector<WallEntity*>& all = node.wallEntities();
    if (region.empty())
        return all;
    // The region is resolved through nodes rather than walls: the storey gives the nodes inside
    // the ring, and each of them gives the walls leading to its next node. A wall without an
    // entity in this storey node is dropped.
    std::vector<arch::Node*> nodes;
    storey.queryNodesInRing(regionRing(region), nodes);
    std::vector<WallEntity*> found;
    std::vector<arch::Wall*> walls;
    for (const arch::Node* regionNode : nodes)
    {
        walls.clear();
        regionNode->collectWallsToNextNode(walls, true);
        for (const arch::Wall* wall : walls)
        {
            const auto entity = std::find_if(all.begin(), all.end(),
                                             [wall](const WallEntity* candidate) { return candidate->wall() == wall; });
            // Two nodes can lead to the same wall, so the list is searched before adding. Without
            // this the wall's faces would be appended twice.
            if (entity != all.end() && std::find(found.begin(), found.end(), *entity) == found.end())
                found.push_back(*entity);
        }
    }
    return found;
}

// Appends one vertical plane per kept edge of every displayed wall. The index of an edge in the
// outline is also read as its arch::EWallSide, so the order of the outline's points must match
// that enum.
void appendWallFaces(ProjectionPlanes& out, const ArchitectureSite& site, const StoreyNode& node,
                     arch::Storey& storey, bool withAllWallSides, bool withPolygons, bool dropBackFaces,
                     const V3& cameraPosition, const std::vector<V2>& region)
{
    for (const WallEntity* entity : wallEntitiesIn(node, storey, region))
    {
        arch::Wall* wall = entity->wall();
        if (!wall || entity->visibility() != WallEntity::VisibleAndDisplayed)
            continue;
        const math::Polygon2& outline = wall->getGeometry();
        const size_t count = outline.outer.size();
        for (size_t face = 0; face < count; ++face)
        {
            const bool longSide = face == arch::eWallSideRight || face == arch::eWallSideLeft;
            if (!withAllWallSides && !longSide)
                continue;
            // Just the two long sides are checked against a room; the end faces of a wall are not
            // looked up.
            if (longSide && roomHidesWallFace(site, wall->getRoomByWallSide(static_cast<arch::EWallSide>(face))))
                continue;
            const V2 p0 = outline.outer[face];
            // The modulo closes the ring: in an outline of four points, face 3 runs from point 3
            // back to point 0.
            const V2 p1 = outline.outer[(face + 1) % count];
            SceneManager::ProjectionPlane record;
            verticalPlaneThrough(p0, p1, record.normal, record.d);
            if (dropBackFaces)
            {
                // The view goes to the plane's point nearest the world origin, not to the wall
                // itself. That is enough, because the sign of the dot product is the same for
                // every point of a plane. With the plane x = 5 and the normal (1, 0, 0), a camera
                // at (9, 0, 0) keeps the face and one at (2, 0, 0) drops it.
                const V3 view = unitOrZero(record.normal * -record.d - cameraPosition);
                // Written as a negation so that a face seen edge-on, one with a zero normal and a
                // NaN are dropped as well.
                if (!(-record.normal.dot(view) > 0.0f))
                    continue;
            }
            record.wall = wall;
            // The polygon is the outline of the whole wall, not of this face. pickTracePoint moves
            // its hit slightly inwards and then looks for it in there.
            if (withPolygons)
                record.polygons.push_back(outline);
            record.altitude = wall->getAltitude();
            record.height = wall->getHeight();
            record.segment[0] = p0;
            record.segment[1] = p1;
            out.push_back(std::move(record));
        }
    }
}

// The current storey's object entities, or with a region those of the
// objects the storey finds there.
std::vector<ObjectEntity*> objectEntitiesIn(const StoreyNode& node, arch::Storey& storey,
                                            const std::vector<V2>& region)
{
    std::vector<arch::Object*> inRegion;
    // The storey is asked with the bounding box of the region and no limit in height. With an
    // empty region inRegion stays empty and the test in the loop below is skipped.
    if (!region.empty())
        storey.queryObjects(regionBox(region), -FLT_MAX, std::numeric_limits<float>::infinity(),
                            inRegion);
    std::vector<ObjectEntity*> found;
    for (ElementEntity* element : node.entities())
    {
        auto* entity = dynamic_cast<ObjectEntity*>(element);
        if (!entity || !entity->getObject())
            continue;
        if (!region.empty() && std::find(inRegion.begin(), inRegion.end(), entity->getObject()) == inRegion.end())
            continue;
        found.push_back(entity);
    }
    return found;
}

// Appends four vertical planes for every visible object, one per side of its local box, after
// turning and scaling that box in plan. Objects bound to a room's ceiling or to the roof are left
// out. Unlike the walls, sides facing away from the camera are kept.
void appendObjectSides(ProjectionPlanes& out, const StoreyNode& node, arch::Storey& storey, bool withPolygons,
                       const std::vector<V2>& region)
{
    for (const ObjectEntity* entity : objectEntitiesIn(node, storey, region))
    {
        arch::Object* object = entity->getObject();
        const arch::EConstraintType type = object->constraintType();
        if (!entity->isVisible() || type == arch::ConstraintTypeRoomCeiling || type == arch::ConstraintTypeRoof)
            continue;
        const math::AABB3& box = object->localBox();
        const math::Transform3& transform = entity->getTransform();
        const math::Quaternion& q = transform.rotation;
        // The rotation about the vertical axis alone, taken from the quaternion; any tilt is
        // ignored in plan. A quarter turn has w = z = 0.7071, which gives atan2(1, 0), or 90
        // degrees.
        const float yaw = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        // Absolute values keep a mirrored object from reversing the order of the corners, which
        // would turn the side normals inwards.
        const float sx = std::fabs(transform.scale.x);
        const float sy = std::fabs(transform.scale.y);
        const float c = std::cos(yaw);
        const float s = std::sin(yaw);
        // Scales, then turns, then moves a local point. With a yaw of 90 degrees, scale 1 and
        // position (10, 0), the local point (2, 0) lands on (10, 2).
        const auto place = [&](float u, float v) {
            return V2(c * sx * u - s * sy * v + transform.position.x, s * sx * u + c * sy * v + transform.position.y);
        };
        const V2 lo(box.minimum.x, box.minimum.y);
        const V2 hi(box.maximum.x, box.maximum.y);
        math::Polygon2 footprint;
        // A box whose minimum exceeds its maximum gets an empty footprint, which no hit can fall
        // into. Its side records are still appended.
        if (lo.x <= hi.x && lo.y <= hi.y)
            footprint.outer = {place(lo.x, lo.y), place(hi.x, lo.y), place(hi.x, hi.y), place(lo.x, hi.y)};
        // The index becomes objectSide: 0 is low x, 1 high x, 2 low y and 3 high y, in the
        // object's own axes. Each pair runs counter-clockwise round the box, so
        // verticalPlaneThrough gives an outward normal. Swapping two ends would flip it.
        const V2 ends[4][2] = {{{lo.x, hi.y}, {lo.x, lo.y}},
                               {{hi.x, lo.y}, {hi.x, hi.y}},
                               {{lo.x, lo.y}, {hi.x, lo.y}},
                               {{hi.x, hi.y}, {lo.x, hi.y}}};
        for (uint8_t side = 0; side < 4; ++side)
        {
            SceneManager::ProjectionPlane record;
            const V2 p0 = place(ends[side][0].x, ends[side][0].y);
            const V2 p1 = place(ends[side][1].x, ends[side][1].y);
            verticalPlaneThrough(p0, p1, record.normal, record.d);
            record.object = object;
            record.objectSide = side;
            if (withPolygons)
                record.polygons.push_back(footprint);
            record.altitude = transform.scale.z * box.minimum.z + transform.position.z;
            record.height = std::fabs(box.maximum.z - box.minimum.z) * transform.scale.z;
            record.segment[0] = p0;
            record.segment[1] = p1;
            out.push_back(std::move(record));
        }
    }
}
} // namespace

// Writes the result into the caller's point and returns a reference to that same point. Without a
// camera or a render target the point keeps its old value and the distance is kNoHit.
math::Vector3<float>& SceneManager::projectScreenPoint(math::Vector3<float>& point,
                                                       const math::Vector2<int32_t>& pixel,
                                                       const math::Plane& plane, float* distance)
{
    engine3D::Camera* camera = mCameraManager ? mCameraManager->currentCamera() : nullptr;
    const TargetSize size = renderTargetSize();
    if (!camera || size.width <= 0 || size.height <= 0)
    {
        if (distance)
            *distance = kNoHit;
        return point;
    }
    // Pixels count down from the top while the camera's coordinates run up from -1 to 1, hence
    // height minus y. On an 800 by 600 target the pixel (400, 150) becomes (0, 0.5).
    const V2 ndc(static_cast<float>(pixel.x) / static_cast<float>(size.width) * 2.0f - 1.0f,
                 static_cast<float>(size.height - pixel.y) / static_cast<float>(size.height) * 2.0f - 1.0f);
    const math::Ray ray = camera->unproject(ndc);
    const float t = rayPlaneDistance(ray, plane);
    // The distance is handed out before the fallback is chosen. A caller that needs a real hit
    // must test it for kNoHit and for negative values, as pickTracePoint does.
    if (distance)
        *distance = t;
    if (t == kNoHit || t < 0.0f)
        point = camera->position.get() + camera->getDirection() * mFallbackDistance;
    else
        point = ray.origin + ray.direction * t;
    return point;
}

// Goes through the results and their records in the order the application delivers them and
// answers with the first one the filter does not skip. The filter must cope with null, as it is
// also asked about records that belong to no sub-entity.
SubEntity* SceneManager::pickSubEntityWithFilter(const math::Vector2<int32_t>& pixel, const SubEntitySkip& skip,
                                                 math::Vector3<float>* point)
{
    Application* application = Application::instance();
    if (!application)
        return nullptr;
    const TargetSize size = renderTargetSize();
    engine3D::ViewportRect viewport;
    viewport.width = size.width;
    viewport.height = size.height;
    Application::AreaPickResults results;
    application->pickFiltered(pixel.x, pixel.y, viewport, results);
    for (const std::unique_ptr<engine3D::AreaPickResult>& result : results)
    {
        for (const engine3D::PickRecord& record : result->records)
        {
            SubEntity* candidate = record.renderable ? record.renderable->owner.get<SubEntity>() : nullptr;
            if (skip && skip(candidate))
                continue;
            // A hit of no sub-entity answers null and, like a pick that
            // hits nothing, leaves the point alone.
            if (point && candidate)
                *point = result->worldPosition;
            return candidate;
        }
    }
    return nullptr;
}

SubEntity* SceneManager::pickSubEntity(const math::Vector2<int32_t>& pixel, math::Vector3<float>* point)
{
    return pickSubEntityWithFilter(pixel, SubEntitySkip(), point);
}

// Adds to the list without clearing it, in a fixed order: ground, room levels, walls, objects. The
// region narrows the walls and objects but not the levels. Without an architecture just the ground
// is added, and without a current storey there are neither walls nor objects.
void SceneManager::computeProjectionPlane(std::vector<ProjectionPlane>& out, bool withWalls, bool withAllWallSides,
                                          bool withPolygons, bool ceilings, bool withObjects,
                                          const std::vector<math::Vector2<float>>& region)
{
    engine3D::Camera* camera = mCameraManager ? mCameraManager->currentCamera() : nullptr;
    V3 cameraPosition(0.0f, 0.0f, 0.0f);
    if (camera)
    {
        camera->getDirection();
        cameraPosition = camera->position.get();
    }
    const ArchitectureSite* site = mArchitectureSiteManager ? mArchitectureSiteManager->architectureSite() : nullptr;
    const EEditionModeState mode = currentEditionMode();
    const bool in2D = mode == eEditionModeState2D;
    const float storeyAltitude = site ? site->currentStoreyAltitude() : 0.0f;
    out.reserve(std::max<size_t>(out.capacity(), out.size() + 1000));

    ProjectionPlane ground;
    // In 2D the ground lies at the current storey, elsewhere at height 0. A horizontal plane at
    // height h has d = -h, so a storey at 3 gives d = -3.
    const float groundAltitude = in2D ? storeyAltitude : 0.0f;
    ground.normal = V3(0.0f, 0.0f, 1.0f);
    ground.d = -groundAltitude;
    if (withPolygons)
        ground.polygons.push_back(squarePolygon(kSiteHalfSide));
    ground.altitude = groundAltitude;
    ground.isGround = true;
    out.push_back(ground);

    arch::Architecture* architecture = site ? site->architecture() : nullptr;
    if (!architecture)
        return;
    const auto addLevel = [&](const arch::Room& room, float altitude, bool overtopSlab) {
        ProjectionPlane record;
        record.normal = V3(0.0f, 0.0f, 1.0f);
        record.d = -altitude;
        if (withPolygons)
            appendRoomPolygons(room, record.polygons);
        record.altitude = altitude;
        record.room = const_cast<arch::Room*>(&room);
        record.isOvertopSlab = overtopSlab;
        out.push_back(std::move(record));
    };
    const std::vector<arch::Architecture::StoreyDesc*>& levels = architecture->storeyDescs();
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
    {
        const float altitude = (*level)->mAltitude;
        // Levels above the current storey are passed over. The tolerance keeps the current level
        // itself from being lost to rounding.
        if (altitude > storeyAltitude + kAltitudeTolerance)
            continue;
        // These rooms contribute the upper face of their top slab at this level's altitude,
        // whatever the ceilings flag says.
        for (const arch::NodeList* list : (*level)->mNodeListsBelow.get())
        {
            const arch::Room* room = list ? list->room() : nullptr;
            const RoomEntity* entity = room ? site->getRoomEntity(room) : nullptr;
            if (entity && entity->isTopSlabTopVisible.get())
                addLevel(*room, altitude, true);
        }
        for (const arch::NodeList* list : (*level)->mNodeListsAt.get())
        {
            const arch::Room* room = list ? list->room() : nullptr;
            const RoomEntity* entity = room ? site->getRoomEntity(room) : nullptr;
            if (!entity)
                continue;
            const bool crossesStorey =
                entity->visibilityByCurrentStoreyAltitude() == StructureEntity::eStructureCrossesStorey;
            // Without ceilings a room gives its floor, unless its top slab is seen from above and
            // it does not cross the storey. With ceilings, only crossing rooms count, and at
            // ceiling height: a level at 3 with a room 2.5 high gives 5.5.
            if (!ceilings && (!entity->isTopSlabTopVisible.get() || crossesStorey))
                addLevel(*room, altitude, false);
            else if (ceilings && crossesStorey)
                addLevel(*room, altitude + room->getHeight(), false);
        }
    }

    const StoreyNode* node = site->currentStoreyNode();
    arch::Storey* storey = node ? node->storey() : nullptr;
    if (!storey)
        return;
    if (withWalls)
        appendWallFaces(out, *site, *node, *storey, withAllWallSides, withPolygons, !in2D, cameraPosition, region);
    if (withObjects)
        appendObjectSides(out, *node, *storey, withPolygons, region);
}

// Projects the pixel onto each candidate plane and keeps the accepted hit nearest to the camera.
// In 2D the walls are left out, so the ground and the room levels compete alone. If nothing is hit
// the result is the world origin, which a caller cannot tell from a real hit there.
math::Vector3<float> SceneManager::pickTracePoint(const math::Vector2<int32_t>& pixel)
{
    const bool in2D = currentEditionMode() == eEditionModeState2D;
    std::vector<ProjectionPlane> candidates;
    computeProjectionPlane(candidates, !in2D, !in2D, true, false, false, {});
    engine3D::Camera* camera = mCameraManager ? mCameraManager->currentCamera() : nullptr;
    const V3 cameraPosition = camera ? camera->position.get() : V3(0.0f, 0.0f, 0.0f);
    float best = kNoHit;
    V3 result(0.0f, 0.0f, 0.0f);
    for (const ProjectionPlane& candidate : candidates)
    {
        V3 p(0.0f, 0.0f, 0.0f);
        float t = 0.0f;
        projectScreenPoint(p, pixel, math::Plane(candidate.normal, candidate.d), &t);
        // The fallback point lies on no surface: a ray that misses a plane
        // must not start a trace 100 m away.
        if (t == kNoHit || t < 0.0f)
            continue;
        const float squared = (p - cameraPosition).squaredLength();
        // On a tie the earlier candidate stays. The ground is first in the list, so it wins over a
        // room level at the same height.
        if (!(squared < best))
            continue;
        bool accepted = candidate.isGround;
        if (!accepted)
        {
            // A hit on a wall face lies right on the edge of the outline, where rounding could put
            // it on either side. A small step against the outward normal brings it inside. For
            // horizontal planes the step is vertical and leaves x and y unchanged.
            const V3 q = p - candidate.normal * kAltitudeTolerance;
            const V2 plan(q.x, q.y);
            for (const math::Polygon2& polygon : candidate.polygons)
            {
                if (!polygon.containsPoint(plan))
                    continue;
                // The plane has no upper or lower end, so the height is checked separately. On a
                // wall from 0 to 2.5 a hit at 1 counts, while a ray passing well above the wall
                // goes on to what lies behind.
                accepted = p.z >= candidate.altitude - kAltitudeTolerance &&
                           p.z <= candidate.altitude + candidate.height + kAltitudeTolerance;
                break;
            }
        }
        if (accepted)
        {
            best = squared;
            // The height is that of the surface's base, not of the hit: a click at 1.2 on a wall
            // standing at 0 gives z = 0.
            result = V3(p.x, p.y, candidate.altitude);
        }
    }
    return result;
}

float SceneManager::snapDistance(const math::Vector3<float>& point)
{
    if (!mCameraManager)
        return 0.0f;
    const float factor = currentEditionMode() == eEditionModeState2D ? 0.01f : 0.015f;
    // This comes to 40 times the world scale at the point in 2D and 60 times otherwise. The 0
    // returned without a camera manager makes snapToControlPoints snap to nothing, since its
    // comparison is strict.
    return mCameraManager->getWorldScale(point, 1.0f) * 4000.0f * factor;
}

void SceneManager::snapPoint(const arch::Wire* ignored, math::Vector3<float>& point, float distance)
{
    const Application* application = Application::instance();
    const Settings* settings = application ? application->settings() : nullptr;
    if (!settings || !settings->getSnap())
        return;
    const ArchitectureSite* site = mArchitectureSiteManager ? mArchitectureSiteManager->architectureSite() : nullptr;
    const StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    if (const arch::Storey* storey = node ? node->storey() : nullptr)
        storey->snapToWireEnds(ignored, point, distance);
}

// Aligns x and y independently, so the two may come from different control points. An axis without
// a match keeps the coordinate of the given point, and its flag tells whether it was snapped.
SceneManager::AlignmentSnap SceneManager::snapToControlPoints(arch::Storey* storey,
                                                              const std::vector<arch::ControlPoint*>& candidates,
                                                              const std::vector<arch::ControlPoint*>& ignored,
                                                              float distance, const math::Vector2<float>& point,
                                                              float altitude)
{
    AlignmentSnap snap;
    snap.x = point.x;
    snap.y = point.y;
    float toleranceX = distance;
    float toleranceY = distance;
    // A copy, so that the queries below cannot change the caller's list.
    std::vector<arch::ControlPoint*> points = candidates;
    if (storey && mGrid && mGrid->isSnapEnabled())
    {
        // Two strips across the site, one along x and one along y, each reaching the snap distance
        // to either side of the point. A control point lying in both may come up twice, which does
        // no harm because an equal gap never replaces an earlier one.
        storey->queryControlPoints(math::AABB2(V2(-kSiteHalfSide, point.y - distance),
                                               V2(kSiteHalfSide, point.y + distance)),
                                   points);
        storey->queryControlPoints(math::AABB2(V2(point.x - distance, -kSiteHalfSide),
                                               V2(point.x + distance, kSiteHalfSide)),
                                   points);
    }
    for (const arch::ControlPoint* controlPoint : points)
    {
        if (!controlPoint)
            continue;
        const V3& position = controlPoint->position();
        float top = position.z + controlPoint->height();
        for (const arch::Node* node : controlPoint->nodes())
        {
            const arch::NodeList* list = node ? node->nodeList() : nullptr;
            // The control point reaches as high as the tallest room at its nodes, slab included: a
            // list at 0 with a room of 2.5 and a slab of 0.2 gives 2.7.
            if (const arch::Room* room = list ? list->room() : nullptr)
                top = std::max(top, room->getHeight() + list->altitude() + room->topSlabThickness());
        }
        // Only control points whose vertical span takes in the given altitude may attract the
        // point; those of other heights are ignored.
        if (!(position.z < altitude + kAltitudeTolerance && top > altitude - kAltitudeTolerance))
            continue;
        if (std::find(ignored.begin(), ignored.end(), controlPoint) != ignored.end())
            continue;
        const float gapY = std::fabs(position.y - point.y);
        // The tolerance shrinks to the gap of each match, so the nearest one wins in any order.
        // With a distance of 0.5 and y = 2, a control point at 2.3 is taken first and then
        // replaced by one at 2.1.
        if (toleranceY > gapY)
        {
            snap.y = position.y;
            snap.snappedY = true;
            toleranceY = gapY;
        }
        const float gapX = std::fabs(position.x - point.x);
        if (toleranceX > gapX)
        {
            snap.x = position.x;
            snap.snappedX = true;
            toleranceX = gapX;
        }
    }
    return snap;
}

float SceneManager::pixelsPerUnit()
{
    const Application* application = Application::instance();
    const Settings* settings = application ? application->settings() : nullptr;
    // One foot is 0.3048 m, so the result is per foot when the settings are not metric. Without
    // settings metres are assumed.
    const float unit = !settings || settings->getInMeters() ? 1.0f : 0.3048f;
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const float pixelRatio = platform ? static_cast<float>(platform->devicePixelRatio()) : 1.0f;
    const float orthoHeight = mCameraManager ? mCameraManager->getOrthoHeight() : 0.0f;
    // Both values are divisors below. The 0 returned here means that there is no scale, so callers
    // should not divide by it unchecked.
    if (orthoHeight <= 0.0f || pixelRatio <= 0.0f)
        return 0.0f;
    // For a target 1200 high, an ortho height of 10, a skin factor of 1 and a pixel ratio of 2
    // this gives 60 per metre, or about 18.3 per foot.
    return static_cast<float>(renderTargetSize().height) * unit / orthoHeight / skinPointsToPixels() / pixelRatio;
}

float SceneManager::screenDistance(const math::Vector3<float>& a, const math::Vector3<float>& b) const
{
    engine3D::Camera* camera = mCameraManager ? mCameraManager->currentCamera() : nullptr;
    if (!camera)
        return 0.0f;
    engine3D::Frustum& frustum = camera->getFrustum();
    // The projection matrix is read directly from the frustum, so a pending change has to be
    // applied first or the distance would follow the old projection.
    if (frustum.dirtyFlags & engine3D::Frustum::kProjectionDirty)
        frustum.updateProjection();
    // The view matrix is applied first and the projection second; toNdc multiplies by column
    // vectors, so the order of the factors matters.
    const math::Matrix4 viewProjection = frustum.projectionMatrix * camera->getViewMatrix();
    // The depth row is left out, as just x and y count on the screen. Dividing by w applies the
    // perspective, so neither point may lie where w is 0.
    const auto toNdc = [&viewProjection](const V3& p) {
        const math::Matrix4& m = viewProjection;
        const float x = m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3);
        const float y = m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3);
        const float w = m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3);
        return V2(x / w, y / w);
    };
    const TargetSize size = renderTargetSize();
    const V2 na = toNdc(a);
    const V2 nb = toNdc(b);
    // The normalised difference over the full size: the wall dimension
    // labels are laid out against this measure.
    const float dx = (na.x - nb.x) * static_cast<float>(size.width);
    const float dy = (na.y - nb.y) * static_cast<float>(size.height);
    // The normalised range is 2 wide, so two points at opposite side edges of an 800 wide target
    // measure 1600 before the skin's factor. Comparisons with this value have to use the same
    // measure.
    return std::sqrt(dx * dx + dy * dy) / skinPointsToPixels();
}
} // namespace core
