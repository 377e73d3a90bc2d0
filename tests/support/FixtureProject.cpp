/*
 * Builds a small house in memory, writes it as a project archive and then points the settings file
 * at it. The plan is drawn first, its contours become rooms, and the objects follow, since an
 * opening needs its wall to be there. Two further functions work on stored data: one counts the
 * node lists of a scene, the other rewrites the metadata inside an archive.
 */
#include "FixtureProject.h"

#include "Architecture/Architecture.h"
#include "Architecture/EConstraintType.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Projects/Project.h"
#include "Core/core.pb.h"
#include "PlanBuilder.h"
#include "Platform/FileHelper.h"
#include "ProgramHarness.h"
#include "ProjectScene.h"
#include "Utilities/UndoStack.h"

#include <filesystem>

namespace testsupport
{
namespace
{
// The plan's zoom the tests that click the plan expect.
constexpr float kOrthoZoom = 10.0f;
// The thickness of the fixture's walls, which an opening fills.
constexpr float kWallThickness = 0.2f;

std::string metaDataBytes(const std::string& name)
{
    proto::core::ProjectMetaData message;
    message.set_name(name);
    message.set_description("");
    message.set_is_public(true);
    message.set_protoversion(9);
    // The identifier is the same for every name, so two fixture projects differ in their metadata
    // by name alone.
    message.set_uuid("9d2c4e1a-7b3f-4c6d-8e5a-0f1b2c3d4e5f");
    message.set_camera_mode("2D");
    return message.SerializePartialAsString();
}
} // namespace

std::string writeFixtureProject(const std::string& home, const std::string& name,
                                const std::vector<FixtureObject>& objects, const std::vector<FixtureRoom>& moreRooms)
{
    arch::Architecture architecture(9);
    architecture.createDefaultEnvironment();
    arch::Storey& storey = *architecture.createStorey();
    utilities::UndoStack history;
    // The group must be current while the plan is drawn, because PlanBuilder goes through the
    // undoable operations; the rooms and objects after it use the calls without commands.
    utilities::UndoCommandGroup* group = new utilities::UndoCommandGroup();
    history.push(group);
    architecture.setCurrentCommandGroup(group);
    arch_test::PlanBuilder plan(storey);
    // Corners with exactly equal coordinates share one control point: a further room around (5,
    // 0)-(9, 4) reuses (5, 0) and (5, 4) of the first room.
    plan.shareControlPoints = true;
    std::vector<FixtureRoom> rooms{{0.0f, 0.0f, 5.0f, 4.0f}};
    rooms.insert(rooms.end(), moreRooms.begin(), moreRooms.end());
    std::vector<arch::NodeList*> contours;
    for (const FixtureRoom& walls : rooms)
        contours.push_back(plan.draw({{{walls.left, walls.bottom},
                                       {walls.right, walls.bottom},
                                       {walls.right, walls.top},
                                       {walls.left, walls.top}},
                                      true,
                                      2.5f,
                                      kWallThickness}));
    architecture.setCurrentCommandGroup(nullptr);
    for (arch::NodeList* contour : contours)
    {
        // Failures from here to the last object return before the disk is touched, so an archive
        // already at the path stays as it was.
        if (!contour)
            return std::string();
        arch::RoomSnapshot room;
        room.id = architecture.newId();
        room.contourId = contour->getId();
        if (!storey.createRoomWithoutCommand(room))
            return std::string();
    }
    for (const FixtureObject& object : objects)
    {
        arch::ObjectSnapshot snapshot;
        snapshot.id = architecture.newId();
        snapshot.typeName = object.id;
        snapshot.transform.position = math::Vector3<float>(object.x, object.y, 0.0f);
        // Both sizes must be above zero; with only one given, the object is placed as a plain one,
        // without the box and wall constraint set here.
        const bool opening = object.openingWidth > 0.0f && object.openingHeight > 0.0f;
        if (opening)
        {
            snapshot.constraintType = arch::ConstraintTypeWall;
            // The box is centred on the object's point and starts at its height: an opening of 0.9
            // by 2.1 m gets (-0.45, -0.1, 0) to (0.45, 0.1, 2.1).
            snapshot.localBox =
                math::AABB3(math::Vector3<float>(-object.openingWidth / 2.0f, -kWallThickness / 2.0f, 0.0f),
                            math::Vector3<float>(object.openingWidth / 2.0f, kWallThickness / 2.0f,
                                                 object.openingHeight));
        }
        arch::Object* made = storey.createObjectWithoutCommand(snapshot);
        if (!made || (opening && !sampleproject::setInWall(*made)))
            return std::string();
    }

    namespace fs = std::filesystem;
    const fs::path folder = fs::path(home) / "Documents/Casabloc";
    const std::string path = (folder / "projects" / (name + ".cblk")).string();
    std::error_code error;
    fs::create_directories(folder / "projects", error);
    fs::remove(path, error);
    const std::string mimetype = core::Project::kMimetype;
    // The chain stops at the first entry that fails, and the type marker goes in first.
    const bool written =
        platform::FileHelper::addToArchive(path, core::Project::kMimetypeEntry, mimetype.data(), mimetype.size(),
                                           false, true) &&
        platform::FileHelper::addStringToArchive(path, "project.meta", metaDataBytes(name), true, true) &&
        platform::FileHelper::addStringToArchive(path, core::Project::kSceneEntry,
                                                 sampleproject::sceneBytes(architecture, kOrthoZoom), true, true);
    architecture.clearCurrentStorey();
    if (!written)
        return std::string();

    // Written last, so the settings name the archive only once all three entries are in it.
    if (!writeSettingsFile(settingsFilePath(home), path))
        return std::string();
    return path;
}

int savedNodeLists(const proto::core::SceneManager& scene)
{
    const proto::core::ArchitectureSiteManager& sites = scene.architecture_site_manager();
    int lists = 0;
    // A scene without a site counts as 0; storeys with 4 and 8 lists give 12.
    if (sites.architecture_sites_size() > 0)
        for (const proto::arch::Storey& storey : sites.architecture_sites(0).architecture().storeys())
            lists += storey.node_lists_size();
    return lists;
}

bool changeStoredMetaData(const std::string& archive,
                          const std::function<void(proto::core::ProjectMetaData&)>& change)
{
    std::string bytes;
    proto::core::ProjectMetaData message;
    // If the entry cannot be read or parsed, change is not called and the archive is not written.
    if (!platform::FileHelper::readFileFromArchive(archive, core::Project::kMetaDataEntry, bytes, true) ||
        !message.ParseFromString(bytes))
        return false;
    change(message);
    return platform::FileHelper::addStringToArchive(archive, core::Project::kMetaDataEntry,
                                                    message.SerializeAsString(), true, true);
}
} // namespace testsupport
