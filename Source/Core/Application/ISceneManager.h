#pragma once

#include "Core/EEditionModeState.h"
#include "Math/AABB3.h"
#include "Math/Plane.h"
#include "Math/PlaneClipping.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace arch
{
class Element;
class Object;
struct ConstraintSurface;
class ControlPoint;
class Storey;
} // namespace arch

namespace engine3D
{
class Light;
class SceneNode;
}

namespace core
{
class Entity;
class ObjectCotationEntity;

// What the application and the scene entities ask of the scene manager. The
// defaults do nothing.
class ISceneManager
{
public:
    virtual ~ISceneManager() = default;

    // The scene's frame step in the edition mode, dt seconds after the last.
    virtual void updateApplicationEditionModeState(EEditionModeState /*state*/, float /*dt*/, int /*flags*/) {}

    // Moves the texture (or material) name to the front of the recently used
    // textures.
    virtual void addRecentTexture(const std::string& /*name*/) {}
    // An entity has joined the scene, or is about to leave it.
    virtual void entityAddedToScene(Entity* /*entity*/) {}
    virtual void entityRemovedFromScene(Entity* /*entity*/) {}

    // The height of the wall translate grip, in metres; 0 while it is hidden.
    virtual float wallTranslateGripHeight() const { return 0.0f; }
    // The move handle of a selected room (kind move grip), or null while none
    // exists. Rooms and wall faces compare it with the selection tool's
    // pressed entity to know the selected structure is being dragged.
    virtual const Entity* moveGrip() const { return nullptr; }

    // Appends to the two lists the convex volumes that the roofs of the
    // current storey whose boxes meet the box cut out of a wall (toRemove)
    // and keep of it (toKeep). isGable cuts the box horizontally, isFree
    // includes the low objects, hasCommandGroup (when it answers true) adds
    // the side volumes. hasCommandGroup is asked only when a roof meets the
    // box, so that a caller reading a property there depends on it only then.
    virtual void computeRoofClipVolumes(const math::AABB3& /*box*/, bool /*isGable*/, bool /*isFree*/,
                                        const std::function<bool()>& /*hasCommandGroup*/,
                                        std::vector<math::ConvexVolume>& /*toRemove*/,
                                        std::vector<math::ConvexVolume>& /*toKeep*/)
    {
    }
    // The same from the roofs among the given objects: horizontalCut cuts the
    // box horizontally, includeLowObjects takes the low objects too,
    // withSideVolumes (asked only when a roof is among them) adds the side
    // volumes.
    virtual void computeRoofClipVolumesForObjects(const std::vector<arch::Object*>& /*objects*/,
                                                  const math::AABB3& /*box*/, bool /*horizontalCut*/,
                                                  bool /*includeLowObjects*/,
                                                  const std::function<bool()>& /*withSideVolumes*/,
                                                  std::vector<math::ConvexVolume>& /*toRemove*/,
                                                  std::vector<math::ConvexVolume>& /*toKeep*/)
    {
    }
    // The world point where the camera ray through the pixel meets the plane,
    // written to point and returned. distance, when given, receives the
    // distance along the ray: negative when the plane lies behind the camera.
    // The default meets nothing: the point stays and the distance is -1.
    virtual math::Vector3<float>& projectScreenPoint(math::Vector3<float>& point,
                                                     const math::Vector2<int32_t>& /*pixel*/,
                                                     const math::Plane& /*plane*/, float* distance = nullptr)
    {
        if (distance)
            *distance = -1.0f;
        return point;
    }
    // The world distance within which a point near the given one snaps; the
    // default snaps nothing.
    virtual float snapDistance(const math::Vector3<float>& /*point*/) { return 0.0f; }
    // The surfaces shown as snapping feedback; an empty list hides them.
    virtual void setConstraintSurfaces(const std::vector<arch::ConstraintSurface>& /*surfaces*/) {}
    // The move handle of the selected objects, or null while none exists.
    // The ground compares it with the selection tool's pressed entity to know
    // objects are being dragged.
    virtual Entity* objectTranslateGrip() const { return nullptr; }
    // The object grips' distance line of the kind (3 to 6), or null.
    virtual ObjectCotationEntity* objectCotationEntity(int /*type*/) const { return nullptr; }
    // The light that casts the scene's shadows, or null.
    virtual engine3D::Light* mainLight() const { return nullptr; }
    // The scene's root node, under which the wall dimension lines hang; null
    // by default, and the lines are then made but attached nowhere.
    virtual engine3D::SceneNode* rootNode() const { return nullptr; }
    // The distance in screen pixels between where the two world points are
    // drawn; 0 by default.
    virtual float screenDistance(const math::Vector3<float>& /*a*/, const math::Vector3<float>& /*b*/) const
    {
        return 0.0f;
    }
    // The scene's active sun light, or null.
    virtual engine3D::Light* sunLight() const { return nullptr; }
    // True while one of the constraint surfaces shown as snapping feedback
    // belongs to the element. Observable: read with dependency recording.
    virtual bool hasConstraintSurfaceOf(const arch::Element* /*element*/) const { return false; }

    // Where a point snaps to the control points, axis by axis: the snapped
    // coordinates, an offset field the caller may fill, and whether each axis
    // snapped.
    struct AlignmentSnap
    {
        float x = 0.0f;
        float y = 0.0f;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        bool snappedX = false;
        bool snappedY = false;
    };
    // Snaps x and y separately to the nearest control point within distance
    // among the candidates that span the altitude; the ignored ones never
    // attract. The default snaps nothing: the point itself, snapped on no axis.
    virtual AlignmentSnap snapToControlPoints(arch::Storey* /*storey*/,
                                              const std::vector<arch::ControlPoint*>& /*candidates*/,
                                              const std::vector<arch::ControlPoint*>& /*ignored*/,
                                              float /*distance*/, const math::Vector2<float>& point,
                                              float /*altitude*/)
    {
        AlignmentSnap snap;
        snap.x = point.x;
        snap.y = point.y;
        return snap;
    }
};
} // namespace core
