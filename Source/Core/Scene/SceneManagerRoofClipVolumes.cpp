// The scene manager's roof query: the convex volumes by which the roof
// objects over a box cut the walls, rooms and slabs in it.

#include "Core/Scene/SceneManager.h"

#include "Architecture/Object.h"
#include "Core/Entities/Boolean3D.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Math/Constants.h"
#include "Math/GeometryQueries.h"
#include "Math/Quaternion.h"

#include <cmath>

namespace core
{
namespace
{
// Pan outlines grow by 0.001 (a negative offset grows a counter-clockwise
// ring), so that pans sharing an edge leave no gap between their volumes.
constexpr float kOutlineGrowth = -0.001f;

// One outward plane per edge of every polygon's grown outer ring, from the
// last point to the first and then between consecutive points.
void appendOutlinePlanes(const math::MultiPolygon2& polygons, math::ConvexVolume& planes,
                         math::ConvexVolume* alsoTo)
{
    thread_local math::Ring2<float> ring;
    for (const math::Polygon2& polygon : polygons)
    {
        ring = polygon.outer;
        ring.offset(kOutlineGrowth);
        for (size_t i = 0; i < ring.size(); ++i)
        {
            const math::Vector2<float>& previous = ring[(i + ring.size() - 1) % ring.size()];
            const math::Plane plane = ObjectEntity::outwardEdgePlane(previous, ring[i]);
            planes.push_back(plane);
            if (alsoTo)
                alsoTo->push_back(plane);
        }
    }
}
} // namespace

void SceneManager::collectRoofClipVolumes(const std::vector<arch::Object*>& objects, const math::AABB3& box,
                                          bool horizontalCut, bool includeLowObjects, bool withSideVolumes,
                                          std::vector<math::ConvexVolume>& cuts,
                                          std::vector<math::ConvexVolume>& sides) const
{
    // Reused from call to call: walls and rooms ask often.
    thread_local math::ConvexVolume cutPlanes;
    thread_local math::ConvexVolume sidePlanes;
    thread_local math::MultiPolygon2 polygons;
    const ArchitectureSite* site = mArchitectureSiteManager ? mArchitectureSiteManager->architectureSite() : nullptr;
    for (const arch::Object* object : objects)
    {
        if (!object || object->constraintType() != arch::ConstraintTypeRoof)
            continue;
        const math::AABB3& objectBox = object->aabb();
        if (!objectBox.intersects(box))
            continue;
        const bool reachesBelow = objectBox.minimum.z - kAltitudeTolerance < box.minimum.z;
        if (!horizontalCut && !includeLowObjects && !(box.minimum.z + kAltitudeTolerance < objectBox.minimum.z))
            continue;
        const ObjectEntity* entity = site ? site->getObjectEntity(object) : nullptr;
        if (!entity)
            continue;
        const math::Transform3& transform = entity->getTransform();
        for (const Boolean3D& volume : entity->getModelBooleans())
        {
            if (volume.type != Boolean3D::Roof)
                continue;
            const math::Plane plane = volume.getTransformedPlane(transform);
            // A flattened object (a zero scale) leaves the pan no plane: a
            // volume bounded by a zero normal would hold everything or nothing.
            const bool hasPlane = plane.normal.length() > math::LENGTH_THRESHOLD;
            if (!hasPlane && !horizontalCut)
                continue;
            cutPlanes.clear();
            sidePlanes.clear();
            const bool needsOutline = hasPlane && (!horizontalCut || reachesBelow);
            if (needsOutline)
            {
                polygons.clear();
                volume.appendTransformedPolygons(transform, math::Quaternion::IDENTITY, polygons);
            }
            if (!horizontalCut)
            {
                cutPlanes.emplace_back(-plane.normal, -plane.d);
                if (withSideVolumes)
                    sidePlanes.push_back(plane);
                appendOutlinePlanes(polygons, cutPlanes, withSideVolumes ? &sidePlanes : nullptr);
            }
            else
            {
                cutPlanes.emplace_back(math::Vector3<float>(0.0f, 0.0f, -1.0f), -0.0f);
                if (needsOutline)
                {
                    sidePlanes.push_back(plane);
                    appendOutlinePlanes(polygons, sidePlanes, nullptr);
                }
            }
            if (!cutPlanes.empty())
                cuts.push_back(cutPlanes);
            if (!sidePlanes.empty())
                sides.push_back(sidePlanes);
        }
        if (horizontalCut || withSideVolumes)
            continue;
        for (const ObjectEntity::RoofClipVolume& volume : entity->roofClipVolumes())
            if (math::boxIntersectsPlanes(box, volume.planes))
                sides.push_back(volume.planes);
    }
}
} // namespace core
