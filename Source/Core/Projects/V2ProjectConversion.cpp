// The older format's building (control points, walls and rooms) as the
// control points, node lists, nodes and rooms of one storey of the current
// scene message, and the writing of the converted project into its archive.
#include "Core/Projects/V2ProjectImporter.h"

#include "Architecture/architecture.pb.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/core.pb.h"
#include "Core/projectV2.pb.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/Uuid.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <unordered_map>

namespace core
{
namespace
{
using ControlPointInfo = V2ProjectImporter::ControlPointInfo;
using MaterialInfo = V2ProjectImporter::MaterialInfo;
using OpeningInfo = V2ProjectImporter::OpeningInfo;
using RoomInfo = V2ProjectImporter::RoomInfo;
using WallInfo = V2ProjectImporter::WallInfo;

// The scene version of a converted project: the storey's loader repairs and
// completes what this version lacks.
constexpr uint32_t kSceneVersion = 2;
constexpr uint32_t kEnvironmentId = 1;
constexpr uint32_t kFirstElementId = 2;
constexpr float kDefaultHeight = 2.7f;
constexpr float kDefaultWallThickness = 0.2f;
constexpr float kBottomSlabThickness = 0.25f;
const char* const kMaterialKey = "material";
// The older wall names its sides after their places seen from its start:
// "sb" on the left, "sa" on the right.
const char* const kLeftSideMaterial = "sb.material";
const char* const kRightSideMaterial = "sa.material";
const char* const kTerrainKey = "isTerrain";
const char* const kNameKey = "name";

void setId(proto::arch::Element* element, uint32_t id)
{
    element->mutable_super()->mutable_id()->set_value(id);
}

void addEntry(proto::arch::MetaData* metaData, const std::string& key, const std::string& value)
{
    proto::arch::MetaDataKeyValue* entry = metaData->add_custom_data();
    entry->set_key(key);
    entry->set_value_string(value);
}

// One side of the wall: half its thickness, and the texture of each of the
// wall's materials named for that side.
void fillSide(proto::arch::NodeAnchorSide* side, const WallInfo& wall, const char* materialName)
{
    side->set_height(wall.height);
    side->set_thickness(wall.thickness * 0.5f);
    side->set_visible(wall.visible);
    proto::arch::MetaData* metaData = side->mutable_meta_data();
    for (const MaterialInfo& material : wall.materials)
        if (material.name == materialName)
            addEntry(metaData, kMaterialKey, material.texture);
}

void fillAnchor(proto::arch::NodeAnchor* anchor, const WallInfo& wall)
{
    // A wall reversed in its room's chain sees its sides the other way round.
    fillSide(anchor->mutable_left_side(), wall, wall.reversed ? kRightSideMaterial : kLeftSideMaterial);
    fillSide(anchor->mutable_right_side(), wall, wall.reversed ? kLeftSideMaterial : kRightSideMaterial);
}

// Chains the room's walls, taken from `walls` by id, into room.sortedWalls:
// from the first wall on, each next wall starts where the last one ends, or
// ends there and is taken reversed. The remaining walls are scanned for each
// link. `named` receives the places in `walls` of the walls the room names
// that exist. False, the chain empty, when a named wall does not exist or the
// walls do not chain.
bool sortWalls(RoomInfo& room, const std::vector<WallInfo>& walls,
               const std::unordered_map<int32_t, size_t>& wallPlaces, std::vector<size_t>& named)
{
    room.sortedWalls.clear();
    named.clear();
    for (const int32_t id : room.wallIds)
        if (const auto found = wallPlaces.find(id); found != wallPlaces.end())
            named.push_back(found->second);
    if (named.size() < room.wallIds.size())
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Can't find all walls for room");
        return false;
    }
    if (named.empty())
        return false;

    // The first wall starts the chain and stays in the pool, where no link
    // looks for it.
    std::vector<size_t> pool = named;
    room.sortedWalls.push_back(walls[pool.front()]);
    while (room.sortedWalls.size() < room.wallIds.size())
    {
        const int32_t end = room.sortedWalls.back().end;
        bool reversed = false;
        auto next = std::find_if(pool.begin() + 1, pool.end(), [&](size_t i) { return walls[i].start == end; });
        if (next == pool.end())
        {
            next = std::find_if(pool.begin() + 1, pool.end(), [&](size_t i) { return walls[i].end == end; });
            reversed = true;
        }
        if (next == pool.end())
        {
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Can't sort all walls for room");
            room.sortedWalls.clear();
            return false;
        }
        WallInfo wall = walls[*next];
        if (reversed)
        {
            std::swap(wall.start, wall.end);
            wall.reversed = true;
        }
        room.sortedWalls.push_back(std::move(wall));
        pool.erase(next);
    }
    return true;
}

// Appends the storey's elements, numbering them in the order they are made.
class StoreyBuilder
{
public:
    explicit StoreyBuilder(proto::arch::Storey& storey) : mStorey(storey) {}

    // One control point each; a later point with an id already taken takes
    // the id over, and the earlier one stays without nodes.
    void addControlPoints(const std::vector<ControlPointInfo>& points)
    {
        for (const ControlPointInfo& info : points)
        {
            proto::arch::ControlPoint* element = mStorey.add_control_points();
            setId(element->mutable_super(), nextId());
            mPoints[info.id] = Point{info, element};
        }
    }

    bool hasEnds(const WallInfo& wall) const { return mPoints.count(wall.start) && mPoints.count(wall.end); }

    // The room, its closed contour and one node per wall of its chain, each
    // at its wall's start. Every wall of the chain has both ends.
    void addRoom(const RoomInfo& room)
    {
        proto::arch::Room* element = mStorey.add_rooms();
        setId(element->mutable_super()->mutable_super(), nextId());
        element->set_floor_thickness(0.0f);
        element->set_bottom_slab_thickness(kBottomSlabThickness);
        proto::arch::MetaData* metaData = element->mutable_meta_data();
        for (const MaterialInfo& material : room.materials)
            addEntry(metaData, material.name, material.texture);
        proto::arch::MetaDataKeyValue* terrain = metaData->add_custom_data();
        terrain->set_key(kTerrainKey);
        terrain->set_value_int(0);
        addEntry(metaData, kNameKey, room.caption);

        proto::arch::NodeList& contour = addNodeList(true);
        element->mutable_contour_id()->set_value(contour.super().super().id().value());
        const size_t count = room.sortedWalls.size();
        for (size_t k = 0; k < count; ++k)
        {
            const WallInfo& wall = room.sortedWalls[k];
            const WallInfo& previous = room.sortedWalls[k == 0 ? count - 1 : k - 1];
            const Point& start = mPoints.at(wall.start);
            const ControlPointInfo& end = mPoints.at(wall.end).info;
            // A wall between two rooms lists its openings in both.
            for (const OpeningInfo& opening : wall.openings)
                if (firstSeen(opening))
                    V2ProjectImporter::addOpeningObject(mStorey, opening, wall, start.info, end);
            addNode(contour, start, previous, wall);
        }
    }

    // An open node list of two nodes, both anchored on the wall. The wall
    // has both ends.
    void addFreeWall(const WallInfo& wall)
    {
        proto::arch::NodeList& list = addNodeList(false);
        const Point& start = mPoints.at(wall.start);
        const Point& end = mPoints.at(wall.end);
        for (const OpeningInfo& opening : wall.openings)
            V2ProjectImporter::addOpeningObject(mStorey, opening, wall, start.info, end.info);
        addNode(list, start, wall, wall);
        addNode(list, end, wall, wall);
    }

private:
    struct Point
    {
        ControlPointInfo info;
        proto::arch::ControlPoint* element = nullptr;
    };

    uint32_t nextId() { return mNextId++; }

    proto::arch::NodeList& addNodeList(bool closed)
    {
        proto::arch::NodeList* list = mStorey.add_node_lists();
        setId(list->mutable_super(), nextId());
        list->set_closed(closed);
        return *list;
    }

    void addNode(proto::arch::NodeList& list, const Point& at, const WallInfo& previous, const WallInfo& next)
    {
        proto::arch::Node* node = mStorey.add_nodes();
        const uint32_t id = nextId();
        setId(node->mutable_super(), id);
        node->mutable_position()->set_x(at.info.x);
        node->mutable_position()->set_y(at.info.y);
        fillAnchor(node->mutable_next_anchor(), next);
        fillAnchor(node->mutable_prev_anchor(), previous);
        node->set_flags(0);
        list.add_node_ids()->set_value(id);
        at.element->add_node_ids()->set_value(id);
    }

    // Whether no opening of the same catalogue id at exactly the same place
    // was converted by a room before; remembers it.
    bool firstSeen(const OpeningInfo& opening)
    {
        std::vector<std::pair<float, float>>& places = mRoomOpenings[opening.catalogueId];
        const auto same = [&opening](const std::pair<float, float>& p) {
            return p.first == opening.x && p.second == opening.y;
        };
        if (std::any_of(places.begin(), places.end(), same))
            return false;
        places.emplace_back(opening.x, opening.y);
        return true;
    }

    proto::arch::Storey& mStorey;
    uint32_t mNextId = kFirstElementId;
    std::map<int32_t, Point> mPoints;
    std::unordered_map<std::string, std::vector<std::pair<float, float>>> mRoomOpenings;
};
} // namespace

V2ProjectImporter::ControlPointInfo V2ProjectImporter::convertControlPoint(const archi_pb::CtrlPoint& message)
{
    ControlPointInfo info;
    info.id = message.id();
    info.x = message.point().x();
    info.y = -message.point().y();
    return info;
}

V2ProjectImporter::WallInfo V2ProjectImporter::convertWall(const archi_pb::Wall& message)
{
    WallInfo info;
    info.id = message.id();
    info.start = message.start_point();
    info.end = message.end_point();
    for (const archi_pb::JoineryWork& opening : message.joinery_works())
        info.openings.push_back(convertOpening(opening));
    if (message.has_visibility())
        info.visible = message.visibility();
    if (message.has_thickness())
        info.thickness = message.thickness();
    for (const archi_pb::Material& material : message.materials())
        info.materials.push_back(convertOwnedMaterial(material));
    if (message.has_height())
        info.height = message.height();
    return info;
}

V2ProjectImporter::RoomInfo V2ProjectImporter::convertRoom(const archi_pb::Room& message)
{
    RoomInfo info;
    info.id = message.id();
    info.wallIds.assign(message.walls().begin(), message.walls().end());
    if (message.has_caption())
        info.caption = message.caption();
    for (const archi_pb::Material& material : message.materials())
        info.materials.push_back(convertRoomMaterial(material));
    return info;
}

void V2ProjectImporter::buildScene(const archi_pb::Project& older, proto::core::SceneManager& scene)
{
    scene.Clear();
    scene.set_protoversion(kSceneVersion);
    proto::core::CameraManager* camera = scene.mutable_camera_manager();
    const CameraManager* cameras = CameraManager::instance();
    camera->set_perspective_camera_state(
        static_cast<int32_t>(cameras ? cameras->getPerspectiveCameraState() : OrbitalCamera));
    // As read: the camera manager clamps the zoom when it loads the scene.
    camera->set_ortho_zoom(older.camera_2d().zoom());
    camera->set_perspective_yaw(0.0f);
    camera->set_orbit_pitch(0.0f);
    camera->set_orbit_distance(0.0f);
    camera->set_fps_pitch(0.0f);

    proto::core::ArchitectureSiteManager* sites = scene.mutable_architecture_site_manager();
    sites->set_active_architecture_site_index(0);
    proto::arch::Architecture* architecture = sites->add_architecture_sites()->mutable_architecture();
    architecture->set_default_height(kDefaultHeight);
    architecture->set_default_wall_thickness(kDefaultWallThickness);
    architecture->set_v2project(true);
    proto::arch::Environment* environment = architecture->mutable_environment();
    environment->mutable_super()->mutable_id()->set_value(kEnvironmentId);
    addEntry(environment->mutable_meta_data(), kMaterialKey,
             older.has_ground_material() ? convertMaterial(older.ground_material()).texture : std::string());
    proto::arch::Storey& storey = *architecture->add_storeys();

    for (const archi_pb::Furniture& furniture : older.furnitures())
        addFurnitureObject(storey, convertFurniture(furniture));

    std::vector<ControlPointInfo> points;
    points.reserve(static_cast<size_t>(older.ctrl_points_size() + older.owned_ctrl_points_size()));
    for (const archi_pb::CtrlPoint& point : older.ctrl_points())
        points.push_back(convertControlPoint(point));
    for (const archi_pb::CtrlPoint& point : older.owned_ctrl_points())
        points.push_back(convertControlPoint(point));
    std::vector<WallInfo> walls;
    walls.reserve(static_cast<size_t>(older.walls_size()));
    // A room names a wall by id; the first wall of an id is the one named.
    std::unordered_map<int32_t, size_t> wallPlaces;
    for (const archi_pb::Wall& wall : older.walls())
    {
        wallPlaces.emplace(wall.id(), walls.size());
        walls.push_back(convertWall(wall));
    }
    std::vector<RoomInfo> rooms;
    rooms.reserve(static_cast<size_t>(older.rooms_size()));
    for (const archi_pb::Room& room : older.rooms())
        rooms.push_back(convertRoom(room));

    StoreyBuilder builder(storey);
    builder.addControlPoints(points);
    std::vector<size_t> named;
    for (RoomInfo& room : rooms)
    {
        // A room left out does not take its walls along: they stay free
        // walls, or they would vanish from the house.
        if (!sortWalls(room, walls, wallPlaces, named))
            continue;
        if (!std::all_of(room.sortedWalls.begin(), room.sortedWalls.end(),
                         [&builder](const WallInfo& wall) { return builder.hasEnds(wall); }))
        {
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Can't find all control points for room %d", room.id);
            continue;
        }
        builder.addRoom(room);
        for (const size_t place : named)
            walls[place].inRoom = true;
    }
    for (const WallInfo& wall : walls)
    {
        if (wall.inRoom)
            continue;
        if (!builder.hasEnds(wall))
        {
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Can't find the control points of wall %d", wall.id);
            continue;
        }
        builder.addFreeWall(wall);
    }
}

bool V2ProjectImporter::convert(const archi_pb::Project& older, Project& target)
{
    const std::string archive = target.getFilePath();
    if (archive.empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "V2ProjectImporter::convert the project has no archive");
        return false;
    }
    proto::core::SceneManager scene;
    buildScene(older, scene);
    std::string bytes;
    if (!scene.SerializeToString(&bytes))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Error serializing project");
        return false;
    }
    if (!platform::FileHelper::addStringToArchive(archive, Project::kSceneEntry, bytes, true, true))
        return false;

    target.setUuid(utilities::generateUuid());
    std::ostringstream metaData;
    if (!target.writeMetaData(metaData))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "serializedProject.SerializeToOstream failed");
        return false;
    }
    if (!platform::FileHelper::addStringToArchive(archive, Project::kMetaDataEntry, metaData.str(), true, true))
        return false;
    // Whatever its picture format: the project list shows what it can read.
    if (older.has_thumbnail() &&
        !platform::FileHelper::addStringToArchive(archive, Project::kThumbnailEntry, older.thumbnail(), true, true))
        return false;
    if (ProjectManager* projects = ProjectManager::instance())
        projects->notifyProjectsReset();
    return true;
}
} // namespace core
