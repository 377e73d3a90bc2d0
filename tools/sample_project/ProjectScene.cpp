#include "ProjectScene.h"

#include "Architecture/Architecture.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/architecture.pb.h"
#include "Core/core.pb.h"

#include <vector>

namespace sampleproject
{
namespace
{
constexpr uint32_t kProtoVersion = 9;
// How far from a wall object's box the wall it is set in is looked for.
constexpr float kWallSearchDistance = 0.1f;
} // namespace

std::string sceneBytes(const arch::Architecture& architecture, float orthoZoom)
{
    proto::core::SceneManager scene;
    scene.set_protoversion(kProtoVersion);
    scene.set_creationprotoversion(kProtoVersion);
    proto::core::ArchitectureSiteManager& sites = *scene.mutable_architecture_site_manager();
    sites.set_active_architecture_site_index(0);
    proto::core::ArchitectureSite& site = *sites.add_architecture_sites();
    architecture.save(*site.mutable_architecture());
    site.set_current_storey_altitude(0.0f);
    proto::core::CameraManager& camera = *scene.mutable_camera_manager();
    camera.set_perspective_camera_state(1);
    camera.set_ortho_zoom(orthoZoom);
    camera.set_perspective_yaw(0.0f);
    camera.set_orbit_pitch(0.6f);
    camera.set_orbit_distance(15.0f);
    camera.set_fps_pitch(0.0f);
    return scene.SerializeAsString();
}

bool setInWall(arch::Object& object)
{
    // The choices of a drop in the plan: walls are searched on both sides of
    // a free object and on its own side once attached, the box must overlap
    // the wall, the walls need not face the viewer (looking down from
    // above), and the object is placed and turned square to the wall. There
    // is no scene to hide walls here: every wall counts as shown.
    const bool oneSidedWhenFree = false;
    const bool oneSidedWhenAttached = true;
    const bool requireOverlap = true;
    const bool facingWallsOnly = false;
    const bool visibleOnly = false;
    const bool forPlacement = true;
    const bool orientToWalls = true;
    const math::Transform3 placed = object.transform();
    const math::Vector3<float> viewer(placed.position.x, placed.position.y, placed.position.z + 10.0f);
    math::Transform3 result;
    std::vector<arch::ConstraintSurface> contacts;
    std::vector<arch::ObjectConstraint2> records;
    object.computeConstraints2ForTransform(result, placed, placed, arch::ConstraintSurface(), {}, kWallSearchDistance,
                                           oneSidedWhenFree, oneSidedWhenAttached, requireOverlap, facingWallsOnly,
                                           viewer, visibleOnly, forPlacement, orientToWalls, contacts, records);
    if (records.empty())
        return false;
    object.setConstraints2WithoutCommand(records);
    return object.getAttachedWall() != nullptr;
}
} // namespace sampleproject
