#include "Architecture/Storey.h"

#include "Architecture/Architecture.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Environment.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/SceneQuery.h"
#include "Architecture/Wall.h"
#include "Math/AABB2.h"
#include "Math/Constants.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>

namespace arch
{
namespace
{
bool idHas(const std::string& id, const char* part)
{
    return id.find(part) != std::string::npos;
}

// How much the surface faces the point: positive when the point lies on the
// side the normal points to. The direction from the point to the plane's
// point nearest the origin stands in for the distance, so a point on the
// plane elsewhere than there gives a small non-zero value of either sign
// and only the point itself gives 0.
float facing(const ConstraintSurface& surface, const math::Vector3<float>& point)
{
    const math::Vector3<float>& n = surface.plane.normal;
    const math::Vector3<float> v = n * -surface.plane.d - point;
    const float length = v.length();
    const math::Vector3<float> u =
        length > math::LENGTH_THRESHOLD ? v * (1.0f / length) : math::Vector3<float>(0.0f, 0.0f, 1.0f);
    return -n.dot(u);
}

// How far behind the plane of an object's volume a point may lie and still
// count as on it: the placed planes hold the placed points only to within
// rounding.
constexpr float ON_VOLUME_PLANE = 1e-4f;

// Whether the point lies behind the plane. Unlike the facing value, which
// the walls keep, a point on the plane is never behind it, also where the
// plane comes nearest the origin.
bool behind(const ConstraintSurface& surface, const math::Vector3<float>& point)
{
    return surface.plane.distance(point) < -ON_VOLUME_PLANE;
}

// What the collection asks of the scene, answered as "everything shown, 3D
// edition at altitude 0" when no scene is installed.
class SceneView
{
public:
    SceneView(const SceneQuery* query, bool visibleOnly) : mQuery(visibleOnly ? query : nullptr)
    {
        if (visibleOnly && !query)
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "Collecting the visible constraint surfaces without a scene: every element counts as "
                           "shown");
    }
    bool wallShown(const Wall& wall) const
    {
        return !mQuery || mQuery->wallVisibility(wall) == SceneQuery::VisibleAndDisplayed;
    }
    bool objectShown(const Object& object) const { return !mQuery || mQuery->isObjectVisible(object); }
    bool roomShown(const Room& room) const { return !mQuery || mQuery->isRoomVisible(room); }
    bool ceilingShown(const Room& room) const { return !mQuery || mQuery->isRoomCeilingVisible(room); }
    bool topSlabTopShown(const Room& room) const { return !mQuery || mQuery->isRoomTopSlabTopVisible(room); }
    // The altitude of the viewed level when the 2D edition shows a level
    // other than the ground's; 0 otherwise.
    float virtualGroundAltitude() const
    {
        if (!mQuery || mQuery->editionMode() != SceneQuery::EDITION_MODE_2D)
            return 0.0f;
        const float altitude = mQuery->currentStoreyAltitude();
        return std::abs(altitude) <= 0.001f ? 0.0f : altitude;
    }

private:
    const SceneQuery* mQuery;
};
} // namespace

void Storey::collectConstraintSurfaces(bool wallSides, bool wallCenters, bool ceilingSidesOnly, bool roofEdges,
                                       bool gables, bool objectSidesOut, bool objectCentersOut, bool objectSidesIn,
                                       bool objectBooleans, bool roofTops, bool roofs, bool otherObjects,
                                       bool floors, bool ceilings, bool facingWallsOnly,
                                       const math::Vector3<float>& point, bool visibleOnly,
                                       const Object* excludedObject, std::vector<ConstraintSurface>& surfaces,
                                       const math::AABB2* region)
{
    const SceneView scene(mArchitecture ? mArchitecture->sceneQuery() : nullptr, visibleOnly);
    // The node at the start of a side's segment carries the side's surfaces.
    const auto carrierOf = [](Wall& wall, EWallSide side) -> const Node* {
        const NodeAnchorSide* anchorSide = wall.getNodeAnchorSide(eControlPointStart, side);
        if (!anchorSide)
            return nullptr;
        const NodeAnchor* anchor = anchorSide->anchor();
        if (anchor && anchor->index() != eNodeAnchorNext)
            anchor = anchor->linkedAnchor();
        return anchor ? anchor->node() : nullptr;
    };
    std::unordered_set<const Node*> nearNodes;
    if (region && (wallSides || wallCenters || roofEdges))
    {
        std::vector<Node*> found;
        queryNodes(*region, found);
        nearNodes.insert(found.begin(), found.end());
    }
    const auto isNear = [&](const Node* carrier) { return !region || nearNodes.count(carrier) > 0; };

    if (wallSides || wallCenters || roofEdges)
    {
        // A node carries the sides of every wall it starts, so several walls
        // reach the same surfaces; each is kept once. Only the surfaces of
        // the list with the same element and id need the full comparison.
        std::map<std::pair<const Element*, std::string>, std::vector<size_t>> listed;
        for (size_t i = 0; i < surfaces.size(); ++i)
            listed[{surfaces[i].element, surfaces[i].id}].push_back(i);
        // Read first: the storey's list brings the chunks up to date.
        const std::vector<Wall*>& storeyWalls = walls();
        // A side's carrier stands on one of its wall's two control points, so
        // only the walls on the near nodes' points can be near: the others
        // are passed over without asking for their carriers.
        std::unordered_set<const Wall*> nearWalls;
        if (region)
            for (const Node* node : nearNodes)
                if (const ControlPoint* point = node->controlPoint())
                {
                    const std::vector<Wall*>& attached = point->attachedWalls();
                    nearWalls.insert(attached.begin(), attached.end());
                }
        for (Wall* wall : storeyWalls)
        {
            if (region && nearWalls.count(wall) == 0)
                continue;
            if (region && !isNear(carrierOf(*wall, eWallSideLeft)) && !isNear(carrierOf(*wall, eWallSideRight)))
                continue;
            if (wall->isSlab() || !scene.wallShown(*wall))
                continue;
            bool ceilingVisible[2];
            for (EWallSide side : {eWallSideLeft, eWallSideRight})
            {
                const Room* room = wall->getRoomByWallSide(side);
                ceilingVisible[side == eWallSideLeft ? 0 : 1] = room && room->isCeilingVisible();
            }
            const bool restrict = ceilingSidesOnly && (ceilingVisible[0] || ceilingVisible[1]);
            for (EWallSide side : {eWallSideLeft, eWallSideRight})
            {
                if (restrict && !ceilingVisible[side == eWallSideLeft ? 0 : 1])
                    continue;
                const Node* carrier = carrierOf(*wall, side);
                if (!carrier || !isNear(carrier))
                    continue;
                const char* sideName = Wall::isNodeAnchorSideOfWall(*wall, *carrier, side) == eNodeAnchorSideLeft
                                           ? "eNodeAnchorSideLeft"
                                           : "eNodeAnchorSideRight";
                for (const ConstraintSurface& surface : carrier->constraintSurfaces())
                {
                    const std::string& id = surface.id;
                    const bool admitted = (wallCenters && idHas(id, "_center")) ||
                                          (wallSides && idHas(id, "_side")) ||
                                          (roofEdges && idHas(id, "_roof_edge"));
                    if (!admitted || (!gables && idHas(id, "_gable")) || !idHas(id, sideName))
                        continue;
                    if (facingWallsOnly && !(facing(surface, point) > 0.0f))
                        continue;
                    std::vector<size_t>& same = listed[{surface.element, id}];
                    const bool known = std::any_of(same.begin(), same.end(),
                                                   [&](size_t i) { return surfaces[i] == surface; });
                    if (known)
                        continue;
                    same.push_back(surfaces.size());
                    surfaces.push_back(surface);
                }
            }
        }
    }

    if (objectSidesOut || objectCentersOut || objectSidesIn || objectBooleans)
    {
        std::vector<ConstraintSurface> objectSurfaces;
        for (Object* object : objects())
        {
            const bool roof = object->constraintType() == ConstraintTypeRoof;
            if (!(roof ? (roofTops || roofs) : otherObjects))
                continue;
            if (object == excludedObject || !scene.objectShown(*object))
                continue;
            objectSurfaces.clear();
            object->getConstraintSurfaces(objectSurfaces);
            for (ConstraintSurface& surface : objectSurfaces)
            {
                const std::string& id = surface.id;
                const bool admitted = (objectCentersOut && idHas(id, "_centerOut")) ||
                                      (objectSidesIn && idHas(id, "_sideIn")) ||
                                      (objectSidesOut && idHas(id, "_sideOut")) ||
                                      (objectBooleans && idHas(id, "Boolean_"));
                if (!admitted)
                    continue;
                // A roof's top and pan volumes are chosen by their own flags;
                // its other volumes only when the point is not behind them.
                if (idHas(id, "Boolean_b_rooftop"))
                {
                    if (!roofTops)
                        continue;
                }
                else if (idHas(id, "Boolean_b_roof"))
                {
                    if (!roofs)
                        continue;
                }
                else if (idHas(id, "Boolean_") && behind(surface, point))
                    continue;
                surfaces.push_back(std::move(surface));
            }
        }
    }

    ConstraintSurface ground = Environment::groundConstraintSurface();
    const float altitude = scene.virtualGroundAltitude();
    if (altitude != 0.0f)
    {
        ground.id = "Virtual2D";
        ground.plane.d = -altitude;
        ground.center.z = altitude;
    }
    surfaces.push_back(std::move(ground));

    const auto appendNamed = [&surfaces](ConstraintSurface surface) {
        // A room without a contour offers a surface without id: no surface.
        if (!surface.id.empty())
            surfaces.push_back(std::move(surface));
    };
    for (Room* room : rooms())
    {
        if (!scene.roomShown(*room))
            continue;
        if (floors)
            appendNamed(room->getFloorConstraintSurface());
        if (scene.topSlabTopShown(*room))
            appendNamed(room->getTopSlabTopConstraintSurface());
        if (ceilings && scene.ceilingShown(*room))
            appendNamed(room->getCeilingConstraintSurface());
    }
}
} // namespace arch
