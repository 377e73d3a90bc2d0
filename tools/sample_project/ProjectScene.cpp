#include "ProjectScene.h"

#include "Architecture/Architecture.h"
#include "Architecture/architecture.pb.h"
#include "Core/core.pb.h"

namespace sampleproject
{
namespace
{
constexpr uint32_t kProtoVersion = 9;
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
} // namespace sampleproject
