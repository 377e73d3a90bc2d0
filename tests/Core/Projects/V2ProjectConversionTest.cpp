// Projects of the previous product generation converted into new projects:
// the identifiers and topology of the written scene, the walls' chaining, the
// import that creates the project and removes it again when the older file
// does not convert, and the opened result. The older files are written in
// protoc's text form and encoded by protoc; the identifier fixture's scene is
// read back by protoc's decoder.
#include "ProjectFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Architecture/architecture.pb.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Projects/V2ProjectImporter.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Core/core.pb.h"
#include "OlderProjectFile.h"

#include <algorithm>
#include <functional>
#include <set>

namespace
{
using projecttest::ProjectHarness;
using projecttest::filesBelow;
using projecttest::occurrences;

// Appended by writeOlder to texts that name no camera_2d. The older format requires both cameras,
// as the "no cameras" case of MalformedInputsLeaveNoProject shows, so a fixture text can leave
// them out and still convert.
const char* const kCameras = " camera_2d { position { x: 0 y: 0 } zoom: 1 } camera_3d { }";

// Five control points (three listed, two owned); a room of three walls over
// the first three, a free wall between the last two.
const char* const kIdentifierFixture = R"(
    ctrl_points { id: 1 point { x: 3 y: 4 } }
    ctrl_points { id: 2 point { x: 7 y: 4 } }
    ctrl_points { id: 3 point { x: 7 y: 8 } }
    owned_ctrl_points { id: 4 point { x: 10 y: 0 } }
    owned_ctrl_points { id: 5 point { x: 12 y: 0 } }
    walls { id: 1 start_point: 1 end_point: 2 }
    walls { id: 2 start_point: 2 end_point: 3 }
    walls { id: 3 start_point: 3 end_point: 1 }
    walls { id: 4 start_point: 4 end_point: 5 }
    rooms { id: 1 walls: 1 walls: 2 walls: 3 caption: "Kitchen" }
)";

// Three control points of a triangle, in its corners' order.
const char* const kTriangle = R"(
    ctrl_points { id: 1 point { x: 0 y: 0 } }
    ctrl_points { id: 2 point { x: 4 y: 0 } }
    ctrl_points { id: 3 point { x: 0 y: 4 } }
)";


// The argument is the element's own base message, so the caller passes x.super() of a node or a
// node list. Rooms nest their identifier one level deeper in the written scene.
uint32_t idOf(const proto::arch::Element& element)
{
    return element.super().id().value();
}

// Keeps the order of the repeated field, because callers compare the result with an expected
// sequence and not with a set.
std::vector<uint32_t> idsOf(const google::protobuf::RepeatedPtrField<proto::arch::Id>& ids)
{
    std::vector<uint32_t> values;
    for (const proto::arch::Id& id : ids)
        values.push_back(id.value());
    return values;
}

// The "material" values of the side's meta data, in order.
std::vector<std::string> sideMaterials(const proto::arch::NodeAnchorSide& side)
{
    std::vector<std::string> textures;
    for (const proto::arch::MetaDataKeyValue& entry : side.meta_data().custom_data())
    {
        // Another key records a failure, but its value is still collected, so the caller's
        // comparison shows the whole list.
        EXPECT_EQ(entry.key(), "material");
        textures.push_back(entry.value_string());
    }
    return textures;
}

// The comparison is exact, which works because the fixtures use small whole coordinates. Negative
// zero equals zero here, so a node written as y: -0 is found with y 0. With several nodes on one
// spot the first one wins. The pointer goes into the given storey, which must outlive it.
const proto::arch::Node* nodeAt(const proto::arch::Storey& storey, float x, float y)
{
    for (const proto::arch::Node& node : storey.nodes())
        if (node.position().x() == x && node.position().y() == y)
            return &node;
    return nullptr;
}

// GoogleTest builds a new fixture object for each test, so each test has its own harness and the
// imports of one test run share one project list. The usual path is writeOlder, then import, then
// sceneOf on the archive's path; importedStorey runs all three.
class V2ProjectConversion : public ::testing::Test
{
protected:
    core::ProjectManager& manager() { return harness.manager(); }
    // Lies in the harness's home but not below the projects folder, so the older files written
    // here do not count when a test checks that nothing was left in that folder.
    std::string outside() { return harness.environment().home() + "/Downloads"; }

    // The older file of the text, the cameras it lacks appended, at
    // Downloads/<name>.cblk.
    std::string writeOlder(const std::string& name, const std::string& text)
    {
        const std::string path = outside() + "/" + name + ".cblk";
        std::filesystem::create_directories(outside());
        // A text with its own camera_2d gets only the missing camera_3d. Appending the whole of
        // kCameras would give the 2D camera a second time and spoil the values the zoom case wants
        // to read back.
        const bool hasCamera2d = text.find("camera_2d") != std::string::npos;
        const std::string full = hasCamera2d ? text + " camera_3d { }" : text + kCameras;
        std::string error;
        // A failed encoding is recorded with protoc's message but does not stop the test, as
        // ASSERT macros cannot be used in a function that returns a value. The path comes back
        // either way, and the import that follows then fails too.
        EXPECT_TRUE(testsupport::writeOlderProjectFile(HD_PROTOC, HD_SCHEMA_ROOT, full, path, &error)) << error;
        return path;
    }

    // Imports the file; the new project's archive, or "" when the import
    // failed.
    std::string import(const std::string& path)
    {
        // The index is negative when the import is refused. It is used at once to get the
        // archive's path, so no test depends on the position staying the same after further
        // imports.
        const int index = manager().importCompressedProject(path, false);
        return index < 0 ? std::string() : manager().getProjectAt(index)->getFilePath();
    }

    // The archive's scene entry, parsed.
    static proto::core::SceneManager sceneOf(const std::string& archive)
    {
        // Parsing fails on missing required fields as well as on broken bytes, so this also checks
        // that the written scene is complete. The message is returned even then, with whatever was
        // read.
        proto::core::SceneManager scene;
        EXPECT_TRUE(scene.ParseFromString(projecttest::entryBytes(archive, core::Project::kSceneEntry))) << archive;
        return scene;
    }

    // The storey the older text converts into, imported as a project.
    proto::arch::Storey importedStorey(const std::string& name, const std::string& text)
    {
        const std::string archive = import(writeOlder(name, text));
        EXPECT_FALSE(archive.empty()) << name;
        const proto::core::SceneManager scene = sceneOf(archive);
        // architecture_sites(0) must not be read when there is no site. The default storey
        // returned instead has no rooms, lists or nodes, so a caller has to assert the sizes it
        // needs before it indexes anything.
        if (scene.architecture_site_manager().architecture_sites_size() != 1)
            return proto::arch::Storey();
        const proto::arch::Architecture& architecture =
            scene.architecture_site_manager().architecture_sites(0).architecture();
        EXPECT_EQ(architecture.storeys_size(), 1);
        // Returned by value, since the architecture is only a reference into the local scene,
        // which ends with this function.
        return architecture.storeys_size() ? architecture.storeys(0) : proto::arch::Storey();
    }

    // The ERROR lines logged after the first `from` ones.
    std::vector<std::string> errorsSince(size_t from)
    {
        const std::vector<std::string> logged = harness.environment().logged(eLogLevelError);
        // The clamp keeps the begin iterator within the vector if `from` is larger than the number
        // of lines; begin would otherwise pass end, which is undefined.
        return std::vector<std::string>(logged.begin() + static_cast<std::ptrdiff_t>(std::min(from, logged.size())),
                                        logged.end());
    }

    ProjectHarness harness;
};
} // namespace

// The identifiers are given in one sequence: control points, then each room
// with its contour and nodes, then each free wall with its nodes; the scene
// as protoc reads it.
TEST_F(V2ProjectConversion, IdentifiersFollowTheConversionOrder)
{
    // The environment holds identifier 1, so the five control points get 2 to 6 and older control
    // point 1 becomes 2. The room takes 7, its contour 8 and its corners 9 to 11. The free wall's
    // list takes 12 and its two ends 13 and 14. Walls have no identifier of their own in this
    // sequence; they live in the nodes' anchors.
    const std::string archive = import(writeOlder("Identifiers", kIdentifierFixture));
    ASSERT_FALSE(archive.empty());
    const std::string scenePath = harness.environment().home() + "/project.proto";
    // The decoder reads from a file, so the scene entry is unpacked beside the archive first. It
    // is removed again before the assertion below, which could leave the test early.
    testsupport::writeText(scenePath, projecttest::entryBytes(archive, core::Project::kSceneEntry));
    const std::string text = statefiles::oneLine(statefiles::decodeFile("proto.core.SceneManager", scenePath));
    std::remove(scenePath.c_str());
    ASSERT_FALSE(text.empty()) << "protoc refused the scene";

    // Each part is a piece of the decoded text on one line. The node parts stop after the position
    // because the anchors follow there. Since y is negated, the free wall's y of 0 is printed as
    // -0. Some parts also span the border between two messages and so fix what stands next to each
    // other.
    const char* const expected[] = {
        // Each control point lists the nodes standing on it.
        "control_points { super { super { id { value: 2 } } } node_ids { value: 9 } }",
        "control_points { super { super { id { value: 3 } } } node_ids { value: 10 } }",
        "control_points { super { super { id { value: 4 } } } node_ids { value: 11 } }",
        "control_points { super { super { id { value: 5 } } } node_ids { value: 13 } }",
        "control_points { super { super { id { value: 6 } } } node_ids { value: 14 } }",
        "rooms { super { super { super { id { value: 7 } } } } floor_thickness: 0 meta_data { custom_data { key: "
        "\"isTerrain\" value_int: 0 } custom_data { key: \"name\" value_string: \"Kitchen\" } } contour_id { value: "
        "8 } bottom_slab_thickness: 0.25 }",
        "node_lists { super { super { id { value: 8 } } } closed: true node_ids { value: 9 } node_ids { value: 10 } "
        "node_ids { value: 11 } }",
        "node_lists { super { super { id { value: 12 } } } closed: false node_ids { value: 13 } node_ids { value: 14 "
        "} }",
        // The older plan's y axis points the other way.
        "nodes { super { super { id { value: 9 } } } position { x: 3 y: -4 }",
        "nodes { super { super { id { value: 10 } } } position { x: 7 y: -4 }",
        "nodes { super { super { id { value: 11 } } } position { x: 7 y: -8 }",
        "nodes { super { super { id { value: 13 } } } position { x: 10 y: -0 }",
        "nodes { super { super { id { value: 14 } } } position { x: 12 y: -0 }",
        "default_height: 2.7 default_wall_thickness: 0.2 environment { super { id { value: 1 } } meta_data { "
        "custom_data { key: \"material\" value_string: \"\" } } } v2project: true",
        "active_architecture_site_index: 0 } camera_manager {",
        "protoVersion: 2",
    };
    // Exactly one occurrence is asked for, so an element written twice fails just as a missing one
    // does.
    for (const char* part : expected)
        EXPECT_EQ(occurrences(text, part), 1) << part << "\nin " << text;
    // The parts above only prove that the listed elements exist. These totals rule out extra ones:
    // five control points, five nodes (three corners and two wall ends) and two lists (the contour
    // and the free wall).
    EXPECT_EQ(occurrences(text, "control_points {"), 5);
    EXPECT_EQ(occurrences(text, "nodes {"), 5);
    EXPECT_EQ(occurrences(text, "node_lists {"), 2);
    EXPECT_EQ(occurrences(text, "storeys {"), 1);
    EXPECT_EQ(occurrences(text, "architecture_sites {"), 1);
}

// The chain runs from the first wall on, each next wall starting where the
// last one ends or, reversed, ending there. A reversed wall keeps its sides:
// its anchors see its left material on the right.
TEST_F(V2ProjectConversion, WallChainOrdersAndTurnsWalls)
{
    // The room lists its walls as 1, 3, 2, and wall 2 is drawn from 3 to 2. Wall 1 ends at control
    // point 2; wall 3 does not touch that point, so wall 2 follows, reversed, and leads to 3,
    // where wall 3 starts and closes the triangle. The heights 2.1, 2.2 and 2.3 are different so
    // that each anchor shows which wall it was filled from.
    const proto::arch::Storey storey = importedStorey("Chain", std::string(kTriangle) + R"(
        walls { id: 1 start_point: 1 end_point: 2 height: 2.1 }
        walls { id: 3 start_point: 3 end_point: 1 height: 2.3 }
        walls { id: 2 start_point: 3 end_point: 2 height: 2.2
                materials { key: "sa" diffuse_map: "brick.jpg" } materials { key: "sb" diffuse_map: "plaster.jpg" }
                materials { key: "top" diffuse_map: "roof.jpg" } }
        rooms { id: 1 walls: 1 walls: 3 walls: 2 }
    )");
    // The three sizes are asserted because the code below indexes room 0 and list 0, and because
    // importedStorey may hand back an empty storey.
    ASSERT_EQ(storey.rooms_size(), 1);
    ASSERT_EQ(storey.node_lists_size(), 1);
    ASSERT_EQ(storey.nodes_size(), 3);
    const proto::arch::NodeList& contour = storey.node_lists(0);
    EXPECT_TRUE(contour.closed());
    EXPECT_EQ(storey.rooms(0).contour_id().value(), idOf(contour.super()));
    // w1 (1 to 2), w2 reversed (2 to 3), w3 (3 to 1): the nodes at the walls'
    // starts, each next anchor from its own wall, each previous anchor from
    // the wall before.
    const struct
    {
        // The place of the corner in the new scene, so older (0, 4) is looked up as (0, -4). At
        // (4, 0) the wall arriving is wall 1 with 2.1 and the wall leaving is wall 2 with 2.2.
        float x, y;
        float previousHeight, nextHeight;
    } chain[] = {{0, -0, 2.3f, 2.1f}, {4, -0, 2.1f, 2.2f}, {0, -4, 2.2f, 2.3f}};
    // Collected in the order of the chain table and compared with the contour's node_ids after the
    // loop, which proves the order of the corners and not just their presence.
    std::vector<uint32_t> ids;
    for (const auto& link : chain)
    {
        const proto::arch::Node* node = nodeAt(storey, link.x, link.y);
        ASSERT_NE(node, nullptr) << link.x << ", " << link.y;
        ids.push_back(idOf(node->super()));
        // Both sides of an anchor must carry the wall's height, so all four values at a corner are
        // checked: two from the wall before and two from the wall after.
        EXPECT_FLOAT_EQ(node->prev_anchor().left_side().height(), link.previousHeight);
        EXPECT_FLOAT_EQ(node->prev_anchor().right_side().height(), link.previousHeight);
        EXPECT_FLOAT_EQ(node->next_anchor().left_side().height(), link.nextHeight);
        EXPECT_FLOAT_EQ(node->next_anchor().right_side().height(), link.nextHeight);
        EXPECT_EQ(node->flags(), 0);
    }
    EXPECT_EQ(idsOf(contour.node_ids()), ids);

    // The loop above has already asserted a node at each of these places, so the pointer can be
    // dereferenced without another check.
    const proto::arch::Node& atTwo = *nodeAt(storey, 4, -0);
    // For the reversed wall the "sa" material arrives on the left side and "sb" on the right. The
    // picture's extension is dropped, "brick.jpg" becoming "brick". The lists are compared whole,
    // so the wall's "top" material must not turn up among the side materials.
    EXPECT_EQ(sideMaterials(atTwo.next_anchor().left_side()), std::vector<std::string>{"brick"});
    EXPECT_EQ(sideMaterials(atTwo.next_anchor().right_side()), std::vector<std::string>{"plaster"});
    // At control point 3 the same wall is the previous one, seen the same way.
    const proto::arch::Node& atThree = *nodeAt(storey, 0, -4);
    EXPECT_EQ(sideMaterials(atThree.prev_anchor().left_side()), std::vector<std::string>{"brick"});
    EXPECT_EQ(sideMaterials(atThree.prev_anchor().right_side()), std::vector<std::string>{"plaster"});
    // Walls without side materials give empty sides.
    EXPECT_TRUE(sideMaterials(atTwo.prev_anchor().left_side()).empty());
}

// One older project per case, imported; each check reads the written scene.
TEST_F(V2ProjectConversion, FurtherCasesTable)
{
    using Check = std::function<void(const proto::core::SceneManager&, const std::string& archive)>;
    // The explicit return type keeps this a reference into the scene; a deduced one would copy the
    // storey, and references taken from the result could dangle. Index 0 is valid for both levels
    // because the loop asserts one site and one storey before it calls a check.
    const auto storeyOf = [](const proto::core::SceneManager& scene) -> const proto::arch::Storey& {
        return scene.architecture_site_manager().architecture_sites(0).architecture().storeys(0);
    };
    // Follows the order in which the objects were written, which the furniture case depends on.
    const auto typeNames = [](const proto::arch::Storey& storey) {
        std::vector<std::string> names;
        for (const proto::arch::Object& object : storey.objects())
            names.push_back(object.type_name());
        return names;
    };
    // Bytes no picture format starts with, a zero byte among them.
    const std::string thumbnail("\x01\x00\xff" "GIF89a\r\n", 11);

    // The checks capture the helpers and the thumbnail by reference, so the table has to stay in
    // the scope that declares them. An ASSERT inside a check leaves only that lambda, and the loop
    // goes on with the next case.
    const struct
    {
        const char* what;
        std::string text;
        Check check;
    } cases[] = {
        {"an empty project", R"(thumbnail: "\001\000\377GIF89a\r\n")",
         [&](const proto::core::SceneManager& scene, const std::string& archive) {
             const proto::arch::Architecture& architecture =
                 scene.architecture_site_manager().architecture_sites(0).architecture();
             ASSERT_EQ(architecture.storeys_size(), 1);
             // A size of zero means that no field was set at all, not even one explicitly set to
             // its default value.
             EXPECT_EQ(architecture.storeys(0).ByteSizeLong(), 0u);
             ASSERT_EQ(architecture.environment().meta_data().custom_data_size(), 1);
             EXPECT_EQ(architecture.environment().meta_data().custom_data(0).key(), "material");
             // value_string() gives "" for an absent field as well, so only the has_ call proves
             // that the empty material was really written.
             EXPECT_TRUE(architecture.environment().meta_data().custom_data(0).has_value_string());
             EXPECT_EQ(architecture.environment().meta_data().custom_data(0).value_string(), "");
             EXPECT_EQ(scene.protoversion(), 2u);
             EXPECT_TRUE(architecture.v2project());
             // The picture must arrive byte for byte, all 11 bytes with the zero among them. The
             // text form above is a raw string, so protoc and not the C++ compiler resolves its
             // escapes.
             EXPECT_EQ(projecttest::entryBytes(archive, core::Project::kThumbnailEntry), thumbnail);
             EXPECT_TRUE(projecttest::metaDataOf(archive).IsInitialized());
         }},
        {"the ground's texture", R"(ground_material { key: "ground" diffuse_map: "grass.jpg" })",
         [&](const proto::core::SceneManager& scene, const std::string& archive) {
             const proto::arch::MetaData& meta =
                 scene.architecture_site_manager().architecture_sites(0).architecture().environment().meta_data();
             ASSERT_EQ(meta.custom_data_size(), 1);
             // As with the wall sides, the material is stored without its extension: "grass.jpg"
             // becomes "grass".
             EXPECT_EQ(meta.custom_data(0).value_string(), "grass");
             // No older thumbnail: the template's picture stays, if any.
             EXPECT_EQ(occurrences(projecttest::entryBytes(archive, core::Project::kThumbnailEntry), "GIF89a"), 0);
         }},
        {"a wall shared by two rooms", std::string(kTriangle) + R"(
            ctrl_points { id: 4 point { x: 4 y: 4 } }
            walls { id: 1 start_point: 1 end_point: 2 }
            walls { id: 2 start_point: 2 end_point: 3
                    joinery_works { position { x: 2 y: 2 } database_id: "door" } }
            walls { id: 3 start_point: 3 end_point: 1 }
            walls { id: 4 start_point: 2 end_point: 4 }
            walls { id: 5 start_point: 4 end_point: 3 }
            rooms { id: 1 walls: 1 walls: 2 walls: 3 }
            rooms { id: 2 walls: 2 walls: 5 walls: 4 })",
         [&](const proto::core::SceneManager& scene, const std::string&) {
             const proto::arch::Storey& storey = storeyOf(scene);
             ASSERT_EQ(storey.rooms_size(), 2);
             ASSERT_EQ(storey.node_lists_size(), 2);
             // Corners are not shared between contours. Each room has three nodes of its own,
             // which gives six for four control points, and the two ends of the shared wall have
             // two nodes each.
             EXPECT_EQ(storey.node_lists(0).node_ids_size(), 3);
             EXPECT_EQ(storey.node_lists(1).node_ids_size(), 3);
             EXPECT_EQ(storey.nodes_size(), 6);
             // Control point 2 starts the shared wall in both rooms (the
             // second room runs it reversed, from 3).
             EXPECT_EQ(storey.control_points(1).node_ids_size(), 2);
             // Index 2 is older control point 3, the other end of the shared wall. Index and older
             // identifier differ by one here, since the points are listed from 1 in order.
             EXPECT_EQ(storey.control_points(2).node_ids_size(), 2);
             // The door stands on the wall both rooms use, yet it must be written once and not
             // once for each room.
             EXPECT_EQ(typeNames(storey), std::vector<std::string>{"door"});
         }},
        {"a wall without height, thickness or visibility", std::string(kTriangle) + R"(
            walls { id: 1 start_point: 1 end_point: 2 }
            walls { id: 2 start_point: 2 end_point: 3 height: 3 thickness: 0.3 visibility: false })",
         [&](const proto::core::SceneManager& scene, const std::string&) {
             const proto::arch::Storey& storey = storeyOf(scene);
             // Both walls are free, so each gets two nodes, even though they meet at control point
             // 2.
             ASSERT_EQ(storey.nodes_size(), 4);
             const struct
             {
                 // What each side of an anchor must hold. The thickness is split over the two
                 // sides, 0.3 giving 0.15 each; an unset thickness gives 0.1 each, so 0.2 in all.
                 // An unset height gives 2.55, which is not the 2.7 written as the storey's
                 // default_height. An unset visibility counts as visible.
                 float height, thickness;
                 bool visible;
             } walls[] = {{2.55f, 0.1f, true}, {3.0f, 0.15f, false}};
             for (int node = 0; node < 4; ++node)
             {
                 // Nodes come wall by wall, so nodes 0 and 1 belong to the first wall and nodes 2
                 // and 3 to the second.
                 const auto& wall = walls[node / 2];
                 // A free wall's end has just one wall, and both its anchors carry that wall's
                 // values. Two anchors with two sides each make four sides to check per node.
                 for (const proto::arch::NodeAnchor* anchor :
                      {&storey.nodes(node).prev_anchor(), &storey.nodes(node).next_anchor()})
                     for (const proto::arch::NodeAnchorSide* side : {&anchor->left_side(), &anchor->right_side()})
                     {
                         EXPECT_FLOAT_EQ(side->height(), wall.height) << node;
                         EXPECT_FLOAT_EQ(side->thickness(), wall.thickness) << node;
                         EXPECT_EQ(side->visible(), wall.visible) << node;
                     }
             }
         }},
        {"the 2D zoom, as read", "camera_2d { position { x: 0 y: 0 } zoom: 12345.5 }",
         [&](const proto::core::SceneManager& scene, const std::string&) {
             const proto::core::CameraManager& camera = scene.camera_manager();
             // Compared exactly, which works because 12345.5 has an exact float form. A zoom that
             // was limited or scaled on the way would fail. The 3D angles and distance below stay
             // 0, as the older camera_3d is empty.
             EXPECT_EQ(camera.ortho_zoom(), 12345.5f);
             EXPECT_EQ(camera.perspective_yaw(), 0.0f);
             EXPECT_EQ(camera.orbit_pitch(), 0.0f);
             EXPECT_EQ(camera.orbit_distance(), 0.0f);
             EXPECT_EQ(camera.fps_pitch(), 0.0f);
         }},
        {"furniture, then the rooms' openings, then the free walls'", std::string(kTriangle) + R"(
            ctrl_points { id: 4 point { x: 9 y: 9 } }
            walls { id: 1 start_point: 3 end_point: 4 joinery_works { position { x: 5 y: 5 } database_id: "free" } }
            walls { id: 2 start_point: 1 end_point: 2 joinery_works { position { x: 1 y: 0 } database_id: "first" } }
            walls { id: 3 start_point: 2 end_point: 3 joinery_works { position { x: 2 y: 2 } database_id: "second" } }
            walls { id: 4 start_point: 3 end_point: 1 }
            furnitures { id: 1 position { x: 1 y: 1 } rotation: 0 database_id: "sofa" }
            furnitures { id: 2 position { x: 2 y: 1 } rotation: 0 database_id: "lamp" }
            rooms { id: 1 walls: 2 walls: 3 walls: 4 })",
         [&](const proto::core::SceneManager& scene, const std::string&) {
             // The free wall comes first in the older text, but its opening must come last, behind
             // the furniture and the openings of the room's walls. The extra parentheses are
             // needed because the macro would split its arguments at the commas inside the braces.
             EXPECT_EQ(typeNames(storeyOf(scene)),
                       (std::vector<std::string>{"sofa", "lamp", "first", "second", "free"}));
         }},
        {"a room that cannot be chained", std::string(kTriangle) + R"(
            ctrl_points { id: 4 point { x: 9 y: 9 } }
            walls { id: 1 start_point: 1 end_point: 2 }
            walls { id: 2 start_point: 3 end_point: 4 joinery_works { position { x: 5 y: 5 } database_id: "door" } }
            rooms { id: 1 walls: 1 walls: 2 })",
         [&](const proto::core::SceneManager& scene, const std::string&) {
             // The chain starts with wall 1 and stands at control point 2, but wall 2 joins 3 and
             // 4, so it cannot go on.
             const proto::arch::Storey& storey = storeyOf(scene);
             EXPECT_EQ(storey.rooms_size(), 0);
             // Its walls stay in the house, as free walls.
             ASSERT_EQ(storey.node_lists_size(), 2);
             EXPECT_FALSE(storey.node_lists(0).closed());
             EXPECT_FALSE(storey.node_lists(1).closed());
             EXPECT_EQ(storey.nodes_size(), 4);
             // The opening of a wall must survive when its room is dropped and the wall becomes a
             // free one.
             EXPECT_EQ(typeNames(storey), std::vector<std::string>{"door"});
         }},
        {"a room naming a missing wall", std::string(kTriangle) + R"(
            walls { id: 1 start_point: 1 end_point: 2 }
            walls { id: 2 start_point: 2 end_point: 3 }
            walls { id: 3 start_point: 3 end_point: 1 }
            rooms { id: 1 walls: 1 walls: 2 walls: 3 walls: 9 })",
         [&](const proto::core::SceneManager& scene, const std::string&) {
             // Walls 1 to 3 would form a closed triangle on their own, but one missing wall drops
             // the whole room instead of building it from the rest. The three walls then become
             // free walls, with one list and two nodes each, hence 3 and 6.
             const proto::arch::Storey& storey = storeyOf(scene);
             EXPECT_EQ(storey.rooms_size(), 0);
             EXPECT_EQ(storey.node_lists_size(), 3);
             EXPECT_EQ(storey.nodes_size(), 6);
         }},
        {"a wall naming a missing control point", std::string(kTriangle) + R"(
            walls { id: 1 start_point: 1 end_point: 2 }
            walls { id: 2 start_point: 2 end_point: 7 }
            walls { id: 3 start_point: 7 end_point: 1 }
            walls { id: 4 start_point: 2 end_point: 3 }
            rooms { id: 1 walls: 1 walls: 2 walls: 3 })",
         [&](const proto::core::SceneManager& scene, const std::string&) {
             // By identifiers alone the room's walls do chain, 1 to 2 to 7 to 1; it is the absent
             // control point 7 that rules the room out. Walls 2 and 3 both name it and are
             // dropped, while walls 1 and 4 remain.
             const proto::arch::Storey& storey = storeyOf(scene);
             // The room goes; of its walls only the one with both ends stays,
             // beside the free wall.
             EXPECT_EQ(storey.rooms_size(), 0);
             EXPECT_EQ(storey.node_lists_size(), 2);
             EXPECT_EQ(storey.nodes_size(), 4);
         }},
    };
    // Iterating by reference matters: the case number is computed from the element's address, and
    // with a copy the subtraction below would have no meaning.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The case number goes into the file name, so each case has its own older file and its own
        // project, and the projects of earlier cases may stay in the list.
        const std::string archive = import(writeOlder("Case " + std::to_string(&c - cases), c.text));
        ASSERT_FALSE(archive.empty());
        const proto::core::SceneManager scene = sceneOf(archive);
        // Asserted here and not in each check, because storeyOf and the checks index site 0 and
        // storey 0 directly. A failure at this point ends the whole table, unlike one inside a
        // check.
        ASSERT_EQ(scene.architecture_site_manager().architecture_sites_size(), 1);
        ASSERT_EQ(scene.architecture_site_manager().architecture_sites(0).architecture().storeys_size(), 1);
        c.check(scene, archive);
    }
}

// Rooms and walls left out say so in the log.
TEST_F(V2ProjectConversion, LeftOutRoomsAndWallsAreLogged)
{
    apptest::ApplicationEnvironment& environment = harness.environment();
    // In the second case the two walls share control point 1, but the chain starts with wall 1 and
    // has arrived at 2, which wall 2 does not touch. In the third the walls chain by identifier, 1
    // to 8 to 1, so that the missing control point is what gets reported.
    const struct
    {
        const char* what;
        std::string text;
        // The expected lines in the order they are logged. A missing control point gives three:
        // the room is reported first, then each of its walls, which are tried again as free walls
        // and fail for the same reason.
        std::vector<std::string> lines;
    } cases[] = {
        {"a missing wall",
         std::string(kTriangle) + "walls { id: 1 start_point: 1 end_point: 2 } rooms { id: 5 walls: 1 walls: 4 }",
         {"Can't find all walls for room"}},
        {"walls that do not chain", std::string(kTriangle) + R"(
            walls { id: 1 start_point: 1 end_point: 2 } walls { id: 2 start_point: 1 end_point: 3 }
            rooms { id: 5 walls: 1 walls: 2 })",
         {"Can't sort all walls for room"}},
        {"a missing control point", std::string(kTriangle) + R"(
            walls { id: 1 start_point: 1 end_point: 8 } walls { id: 2 start_point: 8 end_point: 1 }
            rooms { id: 5 walls: 1 walls: 2 })",
         {"Can't find all control points for room 5", "Can't find the control points of wall 1",
          "Can't find the control points of wall 2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only the lines after this mark belong to the case, since the log keeps growing over the
        // whole table. Both readings must ask for the same level, or the index would not fit the
        // second list.
        const size_t before = environment.logged(eLogLevelInfo).size();
        ASSERT_FALSE(import(writeOlder("Case " + std::to_string(&c - cases), c.text)).empty());
        const std::vector<std::string> logged = environment.logged(eLogLevelInfo);
        std::vector<std::string> lines;
        // An import logs other lines too, so only those that start with "Can't" are kept.
        for (size_t i = before; i < logged.size(); ++i)
            if (logged[i].rfind("Can't", 0) == 0)
                lines.push_back(logged[i]);
        // Whole lines and their order are compared, so an additional message fails as well. The
        // first two messages carry no room number, while the one for missing control points does.
        EXPECT_EQ(lines, c.lines);
    }
}

// Files that do not convert are refused, and the project made for them goes
// again: nothing is left in the projects folder or in the list.
TEST_F(V2ProjectConversion, MalformedInputsLeaveNoProject)
{
    std::filesystem::create_directories(outside());
    // Written now for its bytes but imported only after the loop, as the checks for an empty
    // folder and an empty list would fail once a project exists.
    const std::string good = writeOlder("Good", kIdentifierFixture);
    const std::string bytes = testsupport::readText(good);
    // An older file is a length of four bytes followed by the message. The cases put wrong lengths
    // before this good message, or a fitting frame around bad content.
    const std::string message = bytes.substr(4);
    const struct
    {
        const char* what;
        std::string file;
    } cases[] = {
        {"a length of 0", testsupport::lengthPrefixed(0, message)},
        {"a negative length", testsupport::lengthPrefixed(-5, message)},
        {"a length past the end", testsupport::lengthPrefixed(int32_t(message.size() + 1), message)},
        {"a truncated message", testsupport::olderProjectFile(message.substr(0, message.size() / 2))},
        {"the length alone", bytes.substr(0, 4)},
        {"random bytes", testsupport::olderProjectFile(std::string("\x0a\xff\xff\xff\x0f\x12\x80", 7))},
        // A wall, but none of the required cameras.
        {"no cameras", testsupport::olderProjectFile(std::string("\x0a\x06\x08\x01\x10\x01\x18\x02", 8))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = outside() + "/Bad.cblk";
        // Each case overwrites the same file, so nothing of the case before is read again.
        testsupport::writeText(path, c.file);
        // The file must be recognised as an older project, even when it holds only the four length
        // bytes. Otherwise the import could refuse it for another reason and the conversion's
        // clean-up would not be tested.
        ASSERT_TRUE(core::ProjectManager::isV2Project(path));
        const size_t errors = harness.environment().logged(eLogLevelError).size();
        EXPECT_EQ(manager().importCompressedProject(path, false), -1);
        // The import creates the project before it converts the file, so a refusal has to take
        // back both the files on disk and the entry in the list.
        EXPECT_TRUE(filesBelow(harness.projectsPath()).empty());
        EXPECT_TRUE(manager().getProjects().empty());
        // The reader's line, then the import's.
        const std::vector<std::string> lines = errorsSince(errors);
        // Asserted, since both lines are read by index below. The check also rules out further
        // error lines from removing the project again.
        ASSERT_EQ(lines.size(), 2u);
        // Only the beginning is compared, because the reason after the comma differs from case to
        // case.
        EXPECT_EQ(lines[0].rfind("Can't parse project \"" + path + "\", ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], "Failed to load V2 project : '" + path + "'");
    }
    // The good file still imports.
    EXPECT_FALSE(import(good).empty());
    // One project only: the seven refused files before it have left no entry.
    EXPECT_EQ(manager().getProjects().size(), 1u);
}

// The site manager's conversion of a file into a given project: false, with
// the reader's log line, for what does not read; the scene written for a good
// file.
TEST_F(V2ProjectConversion, ImportV2ProjectTable)
{
    const std::string good = writeOlder("Good", kIdentifierFixture);
    const std::string message = testsupport::readText(good).substr(4);
    const std::string empty = outside() + "/Empty.cblk";
    // The message behind the length of 0 is good, so only the length can be the cause. The
    // expected log line gives the size of the data without the four length bytes.
    testsupport::writeText(empty, testsupport::lengthPrefixed(0, message));
    const std::string overlong = outside() + "/Overlong.cblk";
    testsupport::writeText(overlong, testsupport::lengthPrefixed(int32_t(message.size() + 10), message));
    // Only the path is made; no file is written there, which leads to the reader's "open error".
    const std::string missing = outside() + "/Missing.cblk";

    const int index = manager().createNewProject("Target", "", false);
    ASSERT_GE(index, 0);
    core::Project& target = *manager().getProjectAt(index);
    // Taken right after the project is created, so that each refused file can be shown to leave
    // the archive's scene exactly as it was.
    const std::string templateScene = projecttest::entryBytes(target.getFilePath(), core::Project::kSceneEntry);
    core::ArchitectureSiteManager& sites = *core::ArchitectureSiteManager::instance();

    // The good file has to stay last. It replaces the scene, and a refused case after it would no
    // longer match templateScene.
    const struct
    {
        std::string path;
        bool result;
        std::string line;
    } cases[] = {
        {missing, false, "Can't parse project \"" + missing + "\", open error."},
        {empty, false, "Can't parse project \"" + empty + "\", invalid length 0 for " +
                           std::to_string(message.size()) + " bytes of data."},
        {overlong, false, "Can't parse project \"" + overlong + "\", invalid length " +
                              std::to_string(message.size() + 10) + " for " + std::to_string(message.size()) +
                              " bytes of data."},
        {good, true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const size_t errors = harness.environment().logged(eLogLevelError).size();
        EXPECT_EQ(sites.importV2Project(c.path, target), c.result);
        const std::string scene = projecttest::entryBytes(target.getFilePath(), core::Project::kSceneEntry);
        if (!c.result)
        {
            // Exactly one line is expected here, the reader's. The second line seen in
            // MalformedInputsLeaveNoProject comes from the import around this call.
            EXPECT_EQ(errorsSince(errors), std::vector<std::string>{c.line});
            EXPECT_EQ(scene, templateScene);
            continue;
        }
        EXPECT_TRUE(errorsSince(errors).empty());
        const proto::core::SceneManager written = sceneOf(target.getFilePath());
        // One room, the fixture's "Kitchen", shows that the converted scene has replaced the
        // template's.
        EXPECT_EQ(written.architecture_site_manager().architecture_sites(0).architecture().storeys(0).rooms_size(), 1);
        // Writing the scene must not give the project a new identity: the uuid stored in the
        // archive still matches the one in memory.
        EXPECT_EQ(projecttest::metaDataOf(target.getFilePath()).uuid(), target.getUuid());
    }
    // The scene of the project that is open stays.
    EXPECT_EQ(sites.architectureSite(), harness.site);

    // A project without an archive of its own receives nothing.
    core::Project unregistered;
    // Left empty, and handed to convert directly, so neither a file nor the reader is involved.
    archi_pb::Project older;
    EXPECT_FALSE(core::V2ProjectImporter::convert(older, unregistered));
}

// Imported by the application's command, the project opens with the
// building: the storey's loader completes the converted walls and rooms.
TEST_F(V2ProjectConversion, ImportedProjectOpensWithItsBuilding)
{
    const std::string path = writeOlder("Older house", kIdentifierFixture);
    harness.application().importCblkProject(path, false);

    ASSERT_EQ(manager().getProjects().size(), 1u);
    core::Project* project = manager().getCurrentProject();
    ASSERT_NE(project, nullptr);
    // Both the archive and the project take their name from the older file, "Older house.cblk",
    // without its extension and with the space kept.
    EXPECT_EQ(project->getFilePath(), harness.archivePath("Older house"));
    EXPECT_EQ(project->getName(), "Older house");
    EXPECT_FALSE(project->isOnCloud());
    core::ArchitectureSite* site = core::ArchitectureSiteManager::instance()->architectureSite();
    ASSERT_NE(site, nullptr);
    // Goes through the live site and not through the archive, so from here on the test sees what
    // the loader has built from the written scene.
    arch::Storey& storey = *site->currentStoreyNode()->storey();
    // Walls come in slices by altitude: the building's walls are the pairs of
    // control points they join, the room's three and the free one.
    std::set<std::pair<arch::Id, arch::Id>> joined;
    // Counts slices and not walls: one free wall may appear several times in storey.walls().
    int free = 0;
    for (arch::Wall* wall : storey.walls())
    {
        std::vector<arch::ControlPoint*> ends;
        wall->getControlPoints(ends);
        ASSERT_EQ(ends.size(), 2u);
        // The smaller identifier goes first, so slices running in opposite directions give the
        // same pair and fall together in the set. minmax returns references, which is why its
        // result is copied into the set within the same statement and not kept.
        joined.insert(std::minmax(ends[0]->getId(), ends[1]->getId()));
        free += wall->isFree() ? 1 : 0;
    }
    // Three sides of the room and the free wall, however many slices each was cut into.
    EXPECT_EQ(joined.size(), 4u);
    // Only a lower bound can be given, because the number of slices is not fixed by the older
    // file.
    EXPECT_GT(free, 0);
    ASSERT_EQ(storey.rooms().size(), 1u);
    // The room's closed contour and the free wall's open list, the same two that
    // IdentifiersFollowTheConversionOrder finds in the written scene.
    EXPECT_EQ(storey.nodeLists().size(), 2u);
}
