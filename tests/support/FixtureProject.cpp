#include "FixtureProject.h"

#include "Architecture/Architecture.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/architecture.pb.h"
#include "Core/Projects/Project.h"
#include "Core/core.pb.h"
#include "PlanBuilder.h"
#include "Platform/FileHelper.h"
#include "Utilities/UndoStack.h"

#include <filesystem>
#include <fstream>

namespace testsupport
{
namespace
{
// The scene message of the program's current format around the model,
// with the plan's camera.
std::string sceneBytes(const arch::Architecture& architecture)
{
    proto::core::SceneManager scene;
    scene.set_protoversion(9);
    scene.set_creationprotoversion(9);
    proto::core::ArchitectureSiteManager& sites = *scene.mutable_architecture_site_manager();
    sites.set_active_architecture_site_index(0);
    proto::core::ArchitectureSite& site = *sites.add_architecture_sites();
    architecture.save(*site.mutable_architecture());
    site.set_current_storey_altitude(0.0f);
    proto::core::CameraManager& camera = *scene.mutable_camera_manager();
    camera.set_perspective_camera_state(1);
    camera.set_ortho_zoom(10.0f);
    camera.set_perspective_yaw(0.0f);
    camera.set_orbit_pitch(0.6f);
    camera.set_orbit_distance(15.0f);
    camera.set_fps_pitch(0.0f);
    return scene.SerializeAsString();
}

std::string metaDataBytes(const std::string& name)
{
    proto::core::ProjectMetaData message;
    message.set_name(name);
    message.set_description("");
    message.set_is_public(true);
    message.set_protoversion(9);
    message.set_uuid("9d2c4e1a-7b3f-4c6d-8e5a-0f1b2c3d4e5f");
    message.set_camera_mode("2D");
    return message.SerializePartialAsString();
}
} // namespace

std::string writeFixtureProject(const std::string& home, const std::string& name,
                                const std::vector<FixtureObject>& objects)
{
    arch::Architecture architecture(9);
    architecture.createDefaultEnvironment();
    arch::Storey& storey = *architecture.createStorey();
    utilities::UndoStack history;
    utilities::UndoCommandGroup* group = new utilities::UndoCommandGroup();
    history.push(group);
    architecture.setCurrentCommandGroup(group);
    arch_test::PlanBuilder plan(storey);
    plan.shareControlPoints = true;
    arch::NodeList* contour = plan.draw({{{0.0f, 0.0f}, {5.0f, 0.0f}, {5.0f, 4.0f}, {0.0f, 4.0f}}, true, 2.5f, 0.2f});
    architecture.setCurrentCommandGroup(nullptr);
    if (!contour)
        return std::string();
    arch::RoomSnapshot room;
    room.id = architecture.newId();
    room.contourId = contour->getId();
    if (!storey.createRoomWithoutCommand(room))
        return std::string();
    for (const FixtureObject& object : objects)
    {
        arch::ObjectSnapshot snapshot;
        snapshot.id = architecture.newId();
        snapshot.typeName = object.id;
        snapshot.transform.position = math::Vector3<float>(object.x, object.y, 0.0f);
        if (!storey.createObjectWithoutCommand(snapshot))
            return std::string();
    }

    namespace fs = std::filesystem;
    const fs::path folder = fs::path(home) / "Documents/Casabloc";
    const std::string path = (folder / "projects" / (name + ".cblk")).string();
    std::error_code error;
    fs::create_directories(folder / "projects", error);
    fs::remove(path, error);
    const std::string mimetype = core::Project::kMimetype;
    const bool written =
        platform::FileHelper::addToArchive(path, core::Project::kMimetypeEntry, mimetype.data(), mimetype.size(),
                                           false, true) &&
        platform::FileHelper::addStringToArchive(path, "project.meta", metaDataBytes(name), true, true) &&
        platform::FileHelper::addStringToArchive(path, core::Project::kSceneEntry, sceneBytes(architecture), true,
                                                 true);
    architecture.clearCurrentStorey();
    if (!written)
        return std::string();

    // The first start's values, the window where every test expects it.
    proto::core::Settings settings;
    settings.set_camera_control("Arrow");
    settings.set_skin("AlderThemeMilli");
    settings.set_room_name_displayed(false);
    settings.set_wall_cotations_displayed(true);
    settings.set_snap(true);
    settings.set_window_x(0);
    settings.set_window_y(0);
    settings.set_window_width(1024);
    settings.set_window_height(600);
    settings.set_project_path_to_load_at_start(path);
    std::ofstream file(folder / "settings.proto", std::ios::binary | std::ios::trunc);
    if (!file || !settings.SerializeToOstream(&file))
        return std::string();
    return path;
}
} // namespace testsupport
