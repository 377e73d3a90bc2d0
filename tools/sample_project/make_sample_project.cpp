// Writes the sample house as a project archive:
//   make_sample_project ARCHIVE
// One storey whose outer ring of walls is split by an inner wall into two
// named rooms, a door and a window of the sample catalogue set in the walls
// and a sofa in the living room, drawn with the model's own operations. The
// archive holds the type marker, the metadata, the scene and the tile's
// picture, each with a fixed date, so that every run gives the same bytes.

#include "Architecture/Architecture.h"
#include "Architecture/EConstraintType.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Projects/Project.h"
#include "Core/core.pb.h"
#include "PlanThumbnail.h"
#include "ProjectScene.h"
#include "Utilities/UndoStack.h"

#include <google/protobuf/stubs/common.h>
#include <zip.h>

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

bool addRoom(arch::Architecture& architecture, arch::Storey& storey, const arch::NodeList* contour,
             const std::string& name)
{
    if (!contour)
        return false;
    arch::RoomSnapshot room;
    room.id = architecture.newId();
    room.contourId = contour->getId();
    room.name = name;
    return storey.createRoomWithoutCommand(room) != nullptr;
}

// A catalogue object at a point of the plan, with the box of its model
// (width, depth and height in metres, centred on the point, from the floor
// up) and the catalogue's attachment rule.
struct SampleObject
{
    const char* type;
    arch::EConstraintType constraint;
    math::Vector3<float> position;
    math::Vector3<float> size;
};

bool addObject(arch::Architecture& architecture, arch::Storey& storey, const SampleObject& object)
{
    arch::ObjectSnapshot snapshot;
    snapshot.id = architecture.newId();
    snapshot.typeName = object.type;
    snapshot.constraintType = object.constraint;
    snapshot.transform.position = object.position;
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

// The house, centred on the plan's origin: a living room of 4.5 by 6 m
// beside a kitchen of 3.5 by 6 m.
bool drawHouse(arch::Architecture& architecture, arch::Storey& storey)
{
    utilities::UndoStack history;
    auto* group = new utilities::UndoCommandGroup();
    history.push(group);
    architecture.setCurrentCommandGroup(group);
    Drawing drawing(storey);
    arch::NodeList* living = drawing.closedWalls({{-4.0f, -3.0f}, {0.5f, -3.0f}, {0.5f, 3.0f}, {-4.0f, 3.0f}});
    arch::NodeList* kitchen = drawing.closedWalls({{0.5f, -3.0f}, {4.0f, -3.0f}, {4.0f, 3.0f}, {0.5f, 3.0f}});
    architecture.setCurrentCommandGroup(nullptr);
    return addRoom(architecture, storey, living, "Living room") && addRoom(architecture, storey, kitchen, "Kitchen") &&
           addObject(architecture, storey,
                     {"door_01", arch::ConstraintTypeWall, {-2.0f, -3.0f, 0.0f}, {0.9f, 0.2f, 2.1f}}) &&
           addObject(architecture, storey,
                     {"window_01", arch::ConstraintTypeWall, {2.25f, 3.0f, 0.9f}, {1.2f, 0.2f, 1.35f}}) &&
           addObject(architecture, storey,
                     {"sofa_01", arch::ConstraintTypeWallCollision, {-1.75f, 0.5f, 0.0f}, {2.1f, 0.9f, 0.85f}});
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
    message.set_rooms_number(2);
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
