// Writes the sample house as a project archive:
//   make_sample_project ARCHIVE
// One storey of four named rooms side by side (living room, kitchen,
// bedroom, bathroom), doors and windows of the sample catalogue set in the
// walls and each room furnished from the catalogue, drawn with the model's
// own operations. The archive holds the type marker, the metadata, the scene
// and the tile's picture, each with a fixed date, so that every run gives the
// same bytes.

#include "Architecture/Architecture.h"
#include "Architecture/EConstraintType.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Projects/Project.h"
#include "Core/core.pb.h"
#include "PlanThumbnail.h"
#include "ProjectScene.h"
#include "Utilities/UndoStack.h"

#include <google/protobuf/stubs/common.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t kProtoVersion = 9;
constexpr const char* kName = "The Modern Farmhouse";
constexpr const char* kUuid = "3f6b2a10-5c4d-4e8f-9a1b-2c3d4e5f6a7b";
// 1 March 2024, 12:00 UTC: the date of every entry and of the metadata.
constexpr time_t kDate = 1709294400;
constexpr float kWallHeight = 2.5f;
constexpr float kWallThickness = 0.2f;
constexpr float kOrthoZoom = 24.0f;

using Point = math::Vector2<float>;

bool fail(const std::string& message)
{
    std::fprintf(stderr, "make_sample_project: %s\n", message.c_str());
    return false;
}

// Draws closed node lists of walls; a corner drawn before is shared, so
// that rooms side by side stand on the same control points.
class Drawing
{
public:
    explicit Drawing(arch::Storey& storey) : mStorey(storey) {}

    arch::NodeList* closedWalls(const std::vector<Point>& corners)
    {
        arch::NodeList* list = mStorey.createNodeList();
        if (!list)
            return nullptr;
        for (const Point& corner : corners)
        {
            arch::NodeSnapshot snapshot;
            snapshot.position = corner;
            snapshot.flags = arch::eNodeFlagCustomized;
            const auto shared = mControlPoints.find({corner.x, corner.y});
            if (shared != mControlPoints.end())
                snapshot.controlPointId = shared->second;
            arch::Node* node = mStorey.createNode(snapshot);
            if (!node)
                return nullptr;
            mControlPoints.emplace(std::make_pair(corner.x, corner.y), snapshot.controlPointId);
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            {
                node->anchor(anchor)->setHeight(kWallHeight);
                node->anchor(anchor)->setThickness(kWallThickness);
            }
            list->appendNode(node);
        }
        list->close();
        return list;
    }

private:
    arch::Storey& mStorey;
    std::map<std::pair<float, float>, arch::Id> mControlPoints;
};

// A named room on the contour, floored with a catalogue material: an
// ordinary room, its ceiling shown, so that it counts in the indoor area
// and in the VR viewer's checks as a room the user draws does.
bool addRoom(arch::Architecture& architecture, arch::Storey& storey, const arch::NodeList* contour,
             const std::string& name, const std::string& floor)
{
    if (!contour)
        return false;
    arch::RoomSnapshot snapshot;
    snapshot.id = architecture.newId();
    snapshot.contourId = contour->getId();
    snapshot.name = name;
    arch::Room* room = storey.createRoomWithoutCommand(snapshot);
    if (!room)
        return false;
    room->setFloorMaterialWithoutCommand(floor);
    return true;
}

// A catalogue object at a point of the plan, with the box of its model
// (width, depth and height in metres, centred on the point, from its
// altitude up), the catalogue's attachment rule and its turn about the
// vertical in degrees (0: its front faces -y; 90: +x).
struct SampleObject
{
    const char* type;
    arch::EConstraintType constraint;
    math::Vector3<float> position;
    math::Vector3<float> size;
    float turn = 0.0f;
};

bool addObject(arch::Architecture& architecture, arch::Storey& storey, const SampleObject& object)
{
    arch::ObjectSnapshot snapshot;
    snapshot.id = architecture.newId();
    snapshot.typeName = object.type;
    snapshot.constraintType = object.constraint;
    snapshot.transform.position = object.position;
    constexpr float kDegree = 3.14159265f / 180.0f;
    if (object.turn != 0.0f)
        snapshot.transform.rotation =
            math::Quaternion::fromAxisAngle(math::Vector3<float>(0.0f, 0.0f, 1.0f), object.turn * kDegree);
    const math::Vector3<float> half(object.size.x / 2.0f, object.size.y / 2.0f, 0.0f);
    snapshot.localBox = math::AABB3(math::Vector3<float>(-half.x, -half.y, 0.0f),
                                    math::Vector3<float>(half.x, half.y, object.size.z));
    arch::Object* made = storey.createObjectWithoutCommand(snapshot);
    if (!made)
        return false;
    if (object.constraint == arch::ConstraintTypeWall && !sampleproject::setInWall(*made))
        return fail(std::string("no wall holds the ") + object.type);
    return true;
}

// The catalogue's objects the house is furnished with (their sizes are
// those of the catalogue's models).
using arch::ConstraintTypeWall;
using arch::ConstraintTypeWallCollision;
using arch::ConstraintTypeWallSideOriented;
const SampleObject kOpenings[] = {
    {"door_01", ConstraintTypeWall, {-2.0f, -3.0f, 0.0f}, {0.9f, 0.2f, 2.1f}},
    {"window_01", ConstraintTypeWall, {2.25f, -3.0f, 0.9f}, {1.2f, 0.2f, 1.35f}},
    {"window_01", ConstraintTypeWall, {-2.0f, 4.5f, 0.9f}, {1.2f, 0.2f, 1.35f}},
    {"window_small_01", ConstraintTypeWall, {1.5f, 4.5f, 1.3f}, {0.6f, 0.2f, 0.75f}},
    {"door_interior_01", ConstraintTypeWall, {-0.1f, 1.0f, 0.0f}, {0.83f, 0.2f, 2.04f}},
    {"door_interior_01", ConstraintTypeWall, {0.5f, 1.7f, 0.0f}, {0.83f, 0.2f, 2.04f}, 90.0f},
};
const SampleObject kFurniture[] = {
    // The living room.
    {"sofa_01", ConstraintTypeWallCollision, {-1.9f, 0.43f, 0.0f}, {2.1f, 0.9f, 0.85f}},
    {"rug_01", arch::ConstraintTypeCarpet, {-1.9f, -0.7f, 0.0f}, {2.0f, 1.4f, 0.01f}},
    {"table_01", ConstraintTypeWallCollision, {-1.9f, -0.7f, 0.0f}, {1.1f, 0.6f, 0.45f}},
    {"armchair_01", ConstraintTypeWallCollision, {-3.35f, -0.9f, 0.0f}, {0.85f, 0.85f, 0.8f}, 90.0f},
    {"tv_unit_01", ConstraintTypeWallSideOriented, {-0.5f, -2.68f, 0.0f}, {1.6f, 0.4f, 0.5f}, 180.0f},
    {"bookcase_01", ConstraintTypeWallSideOriented, {-3.72f, -2.2f, 0.0f}, {0.9f, 0.35f, 2.0f}, 90.0f},
    {"floor_lamp_01", ConstraintTypeWallCollision, {-3.55f, 0.55f, 0.0f}, {0.4f, 0.4f, 1.65f}},
    {"plant_01", ConstraintTypeWallCollision, {0.1f, -1.6f, 0.0f}, {0.45f, 0.45f, 1.2f}},
    {"ceiling_lamp_01", arch::ConstraintTypeRoomCeiling, {-1.9f, -0.7f, 1.9f}, {0.45f, 0.45f, 0.6f}},
    // The kitchen and its table.
    {"kitchen_base_01", ConstraintTypeWallSideOriented, {0.9f, 0.6f, 0.0f}, {0.6f, 0.6f, 0.9f}},
    {"kitchen_sink_01", ConstraintTypeWallSideOriented, {1.8f, 0.6f, 0.0f}, {1.2f, 0.6f, 1.12f}},
    {"cooker_01", ConstraintTypeWallSideOriented, {2.7f, 0.6f, 0.0f}, {0.6f, 0.6f, 0.91f}},
    {"fridge_01", ConstraintTypeWallSideOriented, {3.3f, 0.575f, 0.0f}, {0.6f, 0.65f, 1.8f}},
    {"wall_cupboard_01", ConstraintTypeWallSideOriented, {1.5f, 0.725f, 1.45f}, {0.6f, 0.35f, 0.7f}},
    {"wall_cupboard_01", ConstraintTypeWallSideOriented, {2.1f, 0.725f, 1.45f}, {0.6f, 0.35f, 0.7f}},
    {"dining_table_01", ConstraintTypeWallCollision, {2.25f, -1.4f, 0.0f}, {1.6f, 0.9f, 0.75f}},
    {"dining_chair_01", ConstraintTypeWallCollision, {1.8f, -0.72f, 0.0f}, {0.45f, 0.5f, 0.9f}},
    {"dining_chair_01", ConstraintTypeWallCollision, {2.7f, -0.72f, 0.0f}, {0.45f, 0.5f, 0.9f}},
    {"dining_chair_01", ConstraintTypeWallCollision, {1.8f, -2.08f, 0.0f}, {0.45f, 0.5f, 0.9f}, 180.0f},
    {"dining_chair_01", ConstraintTypeWallCollision, {2.7f, -2.08f, 0.0f}, {0.45f, 0.5f, 0.9f}, 180.0f},
    // The bedroom.
    {"bed_double_01", ConstraintTypeWallCollision, {-1.75f, 3.35f, 0.0f}, {1.6f, 2.1f, 1.0f}},
    {"bedside_01", ConstraintTypeWallCollision, {-2.85f, 4.2f, 0.0f}, {0.45f, 0.4f, 0.55f}},
    {"bedside_01", ConstraintTypeWallCollision, {-0.65f, 4.2f, 0.0f}, {0.45f, 0.4f, 0.55f}},
    {"wardrobe_01", ConstraintTypeWallSideOriented, {-3.6f, 2.0f, 0.0f}, {1.2f, 0.6f, 2.0f}, 90.0f},
    {"drawers_01", ConstraintTypeWallSideOriented, {-3.675f, 3.5f, 0.0f}, {0.8f, 0.45f, 0.85f}, 90.0f},
    // The bathroom.
    {"bathtub_01", ConstraintTypeWallSideOriented, {3.05f, 4.025f, 0.0f}, {1.7f, 0.75f, 0.58f}},
    {"washbasin_01", ConstraintTypeWallSideOriented, {3.67f, 2.3f, 0.0f}, {0.6f, 0.46f, 0.85f}, -90.0f},
    {"toilet_01", ConstraintTypeWallSideOriented, {0.925f, 3.9f, 0.0f}, {0.38f, 0.65f, 0.78f}, 90.0f},
    {"towel_rail_01", ConstraintTypeWallSideOriented, {2.6f, 1.15f, 0.9f}, {0.5f, 0.1f, 0.8f}, 180.0f},
};

// The house, centred near the plan's origin: a living room of 4.5 by 4 m
// beside a kitchen of 3.5 by 4 m, and behind them a bedroom of 4.5 by
// 3.5 m beside a bathroom of 3.5 by 3.5 m.
bool drawHouse(arch::Architecture& architecture, arch::Storey& storey)
{
    utilities::UndoStack history;
    auto* group = new utilities::UndoCommandGroup();
    history.push(group);
    architecture.setCurrentCommandGroup(group);
    Drawing drawing(storey);
    arch::NodeList* living = drawing.closedWalls({{-4.0f, -3.0f}, {0.5f, -3.0f}, {0.5f, 1.0f}, {-4.0f, 1.0f}});
    arch::NodeList* kitchen = drawing.closedWalls({{0.5f, -3.0f}, {4.0f, -3.0f}, {4.0f, 1.0f}, {0.5f, 1.0f}});
    arch::NodeList* bedroom = drawing.closedWalls({{-4.0f, 1.0f}, {0.5f, 1.0f}, {0.5f, 4.5f}, {-4.0f, 4.5f}});
    arch::NodeList* bathroom = drawing.closedWalls({{0.5f, 1.0f}, {4.0f, 1.0f}, {4.0f, 4.5f}, {0.5f, 4.5f}});
    architecture.setCurrentCommandGroup(nullptr);
    if (!addRoom(architecture, storey, living, "Living room", "oak") ||
        !addRoom(architecture, storey, kitchen, "Kitchen", "tile_beige") ||
        !addRoom(architecture, storey, bedroom, "Bedroom", "carpet_beige") ||
        !addRoom(architecture, storey, bathroom, "Bathroom", "tile_white"))
        return false;
    for (const SampleObject& object : kOpenings)
        if (!addObject(architecture, storey, object))
            return false;
    for (const SampleObject& object : kFurniture)
        if (!addObject(architecture, storey, object))
            return false;
    return true;
}

std::string metaDataBytes()
{
    proto::core::ProjectMetaData message;
    message.set_name(kName);
    message.set_description("");
    message.set_is_public(true);
    message.set_protoversion(kProtoVersion);
    message.set_uuid(kUuid);
    message.set_last_modification_date(static_cast<uint64_t>(kDate));
    message.set_camera_mode("2D");
    message.set_rooms_number(4);
    return message.SerializeAsString();
}

// Adds one entry with the fixed date; the type marker is stored as it is.
bool addEntry(zip_t* zip, const char* name, const std::string& bytes, bool compress)
{
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (!source)
        return false;
    const zip_int64_t index = zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8);
    if (index < 0)
    {
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                    0) == 0 &&
           zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), kDate, 0) == 0;
}

// Writes the archive to a temporary file beside the target and renames it
// into place: the target is whole or left as it was.
bool writeArchive(const std::filesystem::path& target, const std::string& meta, const std::string& scene,
                  const std::string& thumbnail)
{
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    const std::filesystem::path partial = target.string() + ".partial";
    std::filesystem::remove(partial, error);
    int code = 0;
    zip_t* zip = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return fail("cannot create " + partial.string());
    const std::string mimetype = core::Project::kMimetype;
    // The buffers must live until the archive is closed.
    if (!addEntry(zip, core::Project::kMimetypeEntry, mimetype, false) ||
        !addEntry(zip, core::Project::kMetaDataEntry, meta, true) ||
        !addEntry(zip, core::Project::kSceneEntry, scene, true) ||
        !addEntry(zip, core::Project::kThumbnailEntry, thumbnail, false) || zip_close(zip) != 0)
    {
        zip_discard(zip);
        std::filesystem::remove(partial, error);
        return fail("cannot write " + partial.string());
    }
    std::filesystem::rename(partial, target, error);
    return !error || fail("cannot move " + partial.string() + " to " + target.string());
}

bool makeSampleProject(const std::filesystem::path& target)
{
    arch::Architecture architecture(kProtoVersion);
    architecture.createDefaultEnvironment();
    arch::Storey* storey = architecture.createStorey();
    if (!storey || !drawHouse(architecture, *storey))
    {
        architecture.clearCurrentStorey();
        return fail("cannot draw the house");
    }
    const std::string scene = sampleproject::sceneBytes(architecture, kOrthoZoom);
    // The tile's picture, drawn from the house as it now stands.
    const std::string thumbnail = sampleproject::planThumbnailPng(*storey);
    architecture.clearCurrentStorey();
    if (thumbnail.empty())
        return fail("cannot draw the thumbnail");
    return writeArchive(target, metaDataBytes(), scene, thumbnail);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_sample_project ARCHIVE\n");
        return 2;
    }
    const bool made = makeSampleProject(argv[1]);
    google::protobuf::ShutdownProtobufLibrary();
    return made ? 0 : 1;
}
