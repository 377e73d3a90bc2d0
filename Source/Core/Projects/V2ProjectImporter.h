#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace archi_pb
{
class CtrlPoint;
class Furniture;
class JoineryWork;
class Material;
class Project;
class Room;
class Wall;
} // namespace archi_pb

namespace proto::arch
{
class Storey;
}

namespace proto::core
{
class SceneManager;
}

namespace core
{
class Project;

// Turns projects of the previous product generation (archi_pb messages) into
// the scene message of the current format. The working records below are read
// from the older messages and live for one conversion; the importer keeps
// nothing between calls. Positions are converted on reading: the older plan's
// y axis points the other way, so (x, y) becomes (x, -y).
class V2ProjectImporter
{
public:
    // A material named by the older surface name and a texture file.
    struct MaterialInfo
    {
        std::string name;
        // The texture name, the file's first ".jpg" taken out.
        std::string texture;
    };

    // A piece of furniture.
    struct ObjectInfo
    {
        float x = 0.0f;
        float y = 0.0f;
        // Radians about +Z, the object's quarter turn included.
        float rotation = 0.0f;
        std::string catalogueId;
        std::array<float, 3> scale{{1.0f, 1.0f, 1.0f}};
        std::vector<MaterialInfo> materials;
        bool mirrored = false;
    };

    // An opening (door or window) of a wall.
    struct OpeningInfo
    {
        std::string catalogueId;
        float x = 0.0f;
        float y = 0.0f;
        std::array<float, 3> scale{{1.0f, 1.0f, 1.0f}};
        std::vector<MaterialInfo> materials;
        bool mirrored = false;
        bool orientationChanged = false;
    };

    // A control point of the older plan.
    struct ControlPointInfo
    {
        int32_t id = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    // A wall between two control points (by their older ids).
    struct WallInfo
    {
        int32_t id = 0;
        int32_t start = 0;
        int32_t end = 0;
        std::vector<OpeningInfo> openings;
        bool visible = true;
        float thickness = 0.2f;
        std::vector<MaterialInfo> materials;
        float height = 2.55f;
        // Named by a room: the wall is no free wall.
        bool inRoom = false;
        // Start and end exchanged in a room's wall chain.
        bool reversed = false;
    };

    // A room: a closed chain of walls named by their older ids.
    struct RoomInfo
    {
        int32_t id = 0;
        std::vector<int32_t> wallIds;
        // The walls of wallIds chained end to start; empty until sorted, and
        // when they do not chain.
        std::vector<WallInfo> sortedWalls;
        std::string caption;
        std::vector<MaterialInfo> materials;
    };

    // The suffix of a surface name in the current format's meta data keys.
    static constexpr const char* kMaterialSuffix = ".material";

    // The material as the older file names it; logs a uv_scale, which is not
    // converted.
    static MaterialInfo convertMaterial(const archi_pb::Material& message);
    // A material of a piece of furniture, an opening or a wall: converted, its
    // name followed by ".material".
    static MaterialInfo convertOwnedMaterial(const archi_pb::Material& message);
    // A material of a room: converted, "ceiling_bottom" named "ceiling", then
    // ".material" appended.
    static MaterialInfo convertRoomMaterial(const archi_pb::Material& message);

    // Scales are read as (y, x, z): the quarter turn added to every object's
    // rotation exchanges the first two axes. An absent scale reads as
    // (1, 1, 1): a zero scale would make the object invisible.
    static ObjectInfo convertFurniture(const archi_pb::Furniture& message);
    static OpeningInfo convertOpening(const archi_pb::JoineryWork& message);

    // Appends the object of the furniture to the storey.
    static void addFurnitureObject(proto::arch::Storey& storey, const ObjectInfo& info);
    // Appends the object of the opening of the wall between its start and end
    // control points: set 0.05 off the wall's line to its right (seen from
    // start to end; the other side when the wall runs reversed in its room's
    // chain, and once more the other way when the opening's orientation was
    // changed), always turned by -pi/2.
    static void addOpeningObject(proto::arch::Storey& storey, const OpeningInfo& opening, const WallInfo& wall,
                                 const ControlPointInfo& start, const ControlPointInfo& end);

    static ControlPointInfo convertControlPoint(const archi_pb::CtrlPoint& message);
    // Heights, thicknesses and visibility the older wall leaves out take the
    // older program's defaults (2.55, 0.2, visible).
    static WallInfo convertWall(const archi_pb::Wall& message);
    static RoomInfo convertRoom(const archi_pb::Room& message);

    // The scene message of the older project: one site of one storey, marked
    // as imported so that the storey's loader completes it. Rooms whose walls
    // cannot be chained or name a missing control point are left out, and
    // their walls come as free walls; walls naming a missing control point
    // are left out (each with an INFO line).
    static void buildScene(const archi_pb::Project& older, proto::core::SceneManager& scene);

    // Writes the scene of the older project, fresh metadata and the older
    // thumbnail into the archive of the registered target project, then
    // tells the project manager's listener. False, with a log line, when any
    // of them was not written; what was written before stays.
    static bool convert(const archi_pb::Project& older, Project& target);
};
} // namespace core
