// Furniture, openings and materials of older-format projects as objects and
// meta data of the current scene message. The older messages are written in
// protoc's text form and encoded by protoc into an older-format file; the
// objects are read back by protoc's decoder.
#include "ProjectFixture.h"

#include "Architecture/architecture.pb.h"
#include "Core/Projects/V2ProjectImporter.h"
#include "Core/V2ProjectFile.h"
#include "Core/projectV2.pb.h"
#include "OlderProjectFile.h"

#include <cmath>

namespace
{
using core::V2ProjectImporter;
using projecttest::occurrences;

// Rounded to single precision, which is why the angles below are compared with a tolerance.
constexpr float kHalfPi = 1.57079632679489661923f;

// The older project of the text (its two cameras added), read the way the
// importer reads files.
archi_pb::Project olderProject(const std::string& home, const std::string& text)
{
    // The text goes through a real file so that the importer's own reader takes part. The file is
    // removed once the message is read; the message does not depend on it afterwards.
    const std::string path = home + "/older.cblk";
    std::string error;
    // The cameras are appended here, so a caller's text must not hold its own. EXPECT is used and
    // not ASSERT because googletest's fatal checks need a function that returns void; a failed
    // write therefore still goes on to the read.
    EXPECT_TRUE(testsupport::writeOlderProjectFile(
        HD_PROTOC, HD_SCHEMA_ROOT, text + "camera_2d { position { x: 0 y: 0 } zoom: 1 } camera_3d { }", path, &error))
        << error;
    archi_pb::Project project;
    EXPECT_TRUE(core::readV2ProjectFile(path, project));
    std::remove(path.c_str());
    return project;
}

// The storey's objects as protoc decodes them, one line each.
std::vector<std::string> decodedObjects(const std::string& home, const proto::arch::Storey& storey)
{
    // Passing the serialized storey through protoc checks the bytes on the wire independently of
    // the C++ classes that wrote them.
    const std::string path = home + "/storey.bin";
    testsupport::writeText(path, storey.SerializeAsString());
    const std::string text = statefiles::decodeFile("proto.arch.Storey", path, "Architecture/architecture.proto");
    std::remove(path.c_str());
    EXPECT_FALSE(text.empty()) << "protoc refused the storey";
    // Top-level "objects {" blocks.
    std::vector<std::string> objects;
    // protoc indents nested blocks, so an unindented brace can only close a top-level one. The
    // storeys built here hold nothing but objects, so each such brace ends an object, and its
    // collected lines become one entry.
    std::istringstream lines(text);
    std::string line;
    std::string block;
    while (std::getline(lines, line))
    {
        if (line == "objects {")
            block.clear();
        else if (line == "}")
            objects.push_back(statefiles::oneLine(block));
        else
            block += line + "\n";
    }
    return objects;
}


// The angle about +Z of the object's orientation, which must turn about +Z only.
float angleAboutZ(const proto::arch::Object& object)
{
    // A turn by a about +Z is the quaternion (0, 0, sin(a/2), cos(a/2)), so a is twice atan2(z,
    // w): z = -0.7071 and w = 0.7071 give -pi/2. A quaternion and its negative are the same turn
    // but give angles 2 pi apart, which a caller has to allow for.
    const proto::math::Quaternionf& q = object.transform().orientation();
    EXPECT_EQ(q.x(), 0.0f);
    EXPECT_EQ(q.y(), 0.0f);
    EXPECT_NEAR(q.w() * q.w() + q.z() * q.z(), 1.0f, 1e-6f);
    return 2.0f * std::atan2(q.z(), q.w());
}

class V2ObjectConversion : public ::testing::Test
{
protected:
    const std::string& home() { return harness.environment().home(); }
    // googletest builds a new fixture for each test, so no storey or harness state carries over
    // from one table to the next.
    scenetest::SceneManagerHarness harness;
};
} // namespace

TEST_F(V2ObjectConversion, MaterialTable)
{
    // The materials vary one thing at a time: the case of the extension, its place in the name, a
    // missing key, a missing map. The uv_scale stands on the last furniture material alone, which
    // the table leaves out.
    const archi_pb::Project project = olderProject(home(), R"(
        ground_material { key: "a" diffuse_map: "oak.jpg" }
        furnitures { id: 1 position { x: 0 y: 0 } rotation: 0 database_id: "f"
          materials { key: "b" diffuse_map: "oak.JPG" }
          materials { key: "c" diffuse_map: "a.jpg.png" }
          materials { key: "d" diffuse_map: "jpg" }
          materials { diffuse_map: ".jpg" }
          materials { key: "f" }
          materials { key: "g" diffuse_map: "tile.jpg" uv_scale { x: 2 y: 0.5 } } }
        rooms { id: 1 materials { key: "ceiling_bottom" diffuse_map: "plaster.jpg" }
                      materials { key: "ceiling" diffuse_map: "white.jpg" }
                      materials { key: "floor_ceiling_bottom" diffuse_map: "x" } }
    )");
    // Stops here if the text was not read as intended, before the material conversions index into
    // the furniture.
    ASSERT_EQ(project.furnitures_size(), 1);
    // Taken before the table, because the conversions already run while the table is being
    // initialised and would log there.
    const std::vector<std::string> before = harness.environment().logged(eLogLevelInfo);

    const struct
    {
        const char* what;
        V2ProjectImporter::MaterialInfo info;
        const char* name;
        const char* texture;
    } cases[] = {
        {"the extension goes", V2ProjectImporter::convertMaterial(project.ground_material()), "a", "oak"},
        {"upper case stays", V2ProjectImporter::convertOwnedMaterial(project.furnitures(0).materials(0)),
         "b.material", "oak.JPG"},
        {"the first .jpg anywhere", V2ProjectImporter::convertOwnedMaterial(project.furnitures(0).materials(1)),
         "c.material", "a.png"},
        {"three characters", V2ProjectImporter::convertOwnedMaterial(project.furnitures(0).materials(2)),
         "d.material", "jpg"},
        {"only the extension", V2ProjectImporter::convertOwnedMaterial(project.furnitures(0).materials(3)),
         ".material", ""},
        {"no diffuse map", V2ProjectImporter::convertOwnedMaterial(project.furnitures(0).materials(4)),
         "f.material", ""},
        {"a ceiling's underside", V2ProjectImporter::convertRoomMaterial(project.rooms(0).materials(0)),
         "ceiling.material", "plaster"},
        {"other room names stay", V2ProjectImporter::convertRoomMaterial(project.rooms(0).materials(1)),
         "ceiling.material", "white"},
        {"the exact name only", V2ProjectImporter::convertRoomMaterial(project.rooms(0).materials(2)),
         "floor_ceiling_bottom.material", "x"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.info.name, c.name) << c.what;
        EXPECT_EQ(c.info.texture, c.texture) << c.what;
    }
    // None of them has a uv_scale: nothing was logged.
    EXPECT_EQ(harness.environment().logged(eLogLevelInfo), before);

    // A uv_scale changes neither the name nor the texture; it is reported with one log message,
    // its factors written with two decimals.
    const V2ProjectImporter::MaterialInfo scaled =
        V2ProjectImporter::convertOwnedMaterial(project.furnitures(0).materials(5));
    EXPECT_EQ(scaled.name, "g.material");
    EXPECT_EQ(scaled.texture, "tile");
    std::vector<std::string> after = harness.environment().logged(eLogLevelInfo);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), "Material has uv_scale: 2.00 x 0.50");
}

TEST_F(V2ObjectConversion, FurnitureTable)
{
    // The four pieces cover materials with a scale, mirroring with a scale, the deprecated uniform
    // scale, and mirroring without a scale.
    const archi_pb::Project project = olderProject(home(), R"(
        furnitures { id: 1 position { x: 2 y: 3 } rotation: 0.5 database_id: "sofa" scale { x: 1 y: 2 z: 3 }
                     materials { key: "seat" diffuse_map: "oak.jpg" } materials { key: "feet" diffuse_map: "steel.png" } }
        furnitures { id: 2 position { x: -1 y: -4 } rotation: 0 database_id: "lamp" scale { x: 1 y: 2 z: 3 }
                     is_mirrored: true }
        furnitures { id: 3 position { x: 0.5 y: 0.25 } rotation: -1 database_id: "chair" scale_deprecated: 3 }
        furnitures { id: 4 position { x: 1 y: 1 } rotation: 3 database_id: "mirror" is_mirrored: true }
    )");
    ASSERT_EQ(project.furnitures_size(), 4);
    proto::arch::Storey storey;
    // The conversion and the writing are two steps: an older furniture becomes an intermediate
    // record first, and that record becomes an object of the storey.
    for (const archi_pb::Furniture& furniture : project.furnitures())
        V2ProjectImporter::addFurnitureObject(storey, V2ProjectImporter::convertFurniture(furniture));
    const std::vector<std::string> objects = decodedObjects(home(), storey);
    ASSERT_EQ(objects.size(), 4u);

    const struct
    {
        const char* typeName;
        // The older rotation changes sign and a further quarter turn is taken off: 0.5 becomes
        // -0.5 - pi/2, about -2.07.
        float angle;
        // The y axis points the other way in the older format, so y: 3 becomes -3, and z is 0.
        const char* position;
        // The quarter turn swaps the x and y factors: 1, 2, 3 becomes 2, 1, 3. Mirroring then
        // negates y, which gives 2, -1, 3, or 1, -1, 1 where the furniture has no scale.
        const char* scale;
        // One text entry per material, in the order of the file. Furniture without materials still
        // gets an empty meta_data block.
        const char* metaData;
    } cases[] = {
        {"sofa", -0.5f - kHalfPi, "position { x: 2 y: -3 z: 0 }", "scale { x: 2 y: 1 z: 3 }",
         "meta_data { custom_data { key: \"seat.material\" value_string: \"oak\" } custom_data { key: "
         "\"feet.material\" value_string: \"steel.png\" } }"},
        {"lamp", -kHalfPi, "position { x: -1 y: 4 z: 0 }", "scale { x: 2 y: -1 z: 3 }", "meta_data { }"},
        // Without a scale of its own the object keeps its size (the older
        // uniform factor is not read).
        {"chair", 1.0f - kHalfPi, "position { x: 0.5 y: -0.25 z: 0 }", "scale { x: 1 y: 1 z: 1 }", "meta_data { }"},
        {"mirror", -3.0f - kHalfPi, "position { x: 1 y: -1 z: 0 }", "scale { x: 1 y: -1 z: 1 }", "meta_data { }"},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& c = cases[i];
        const std::string& object = objects[i];
        EXPECT_NE(object.find(std::string("type_name: \"") + c.typeName + "\""), std::string::npos) << object;
        EXPECT_NE(object.find(c.position), std::string::npos) << object;
        EXPECT_NE(object.find(c.scale), std::string::npos) << object;
        EXPECT_NE(object.find(c.metaData), std::string::npos) << object;
        // The element carries no id: the storey's loader numbers it.
        EXPECT_EQ(object.rfind("super { super { } }", 0), 0u) << object;
        EXPECT_NE(object.find("constraint { position_from_center { x: 0 y: 0 } node_anchor_side: 0 nodelist_id {"),
                  std::string::npos)
            << object;
        // 4294967295 is the largest 32-bit unsigned value. The total of six makes sure that no
        // other field carries it; the loop below then finds it once under each name.
        EXPECT_EQ(occurrences(object, "{ value: 4294967295 }"), 6) << object;
        // The space put before the name keeps nodelist_id from also matching inside
        // secondary_nodelist_id, where an underscore comes first.
        for (const char* id : {"nodelist_id", "prev_node_id", "object_id", "secondary_nodelist_id",
                               "secondary_prev_node_id", "secondary_object_id"})
            EXPECT_EQ(occurrences(object, std::string(" ") + id + " { value: 4294967295 }"), 1) << id << " in " << object;
        // The angle is taken from the message itself, not from the decoded text, so the quaternion
        // does not have to be parsed.
        const float angle = angleAboutZ(storey.objects(int(i)));
        // The remainder by 2 pi makes angles a full turn apart equal: -3 - pi/2 is about -4.57,
        // the same direction as 1.71.
        EXPECT_NEAR(std::remainder(angle - c.angle, 4.0f * kHalfPi), 0.0f, 1e-5f) << c.typeName;
    }
}

TEST_F(V2ObjectConversion, OpeningTable)
{
    // The first four openings stand at the same place with the same scale and differ in their
    // flags, so a change in the result can be put down to a flag. The fifth has neither flag nor
    // scale.
    const archi_pb::Project project = olderProject(home(), R"(
        walls { id: 1 start_point: 1 end_point: 2
          joinery_works { position { x: 1 y: 0 } database_id: "door" scale { x: 1 y: 2 z: 3 }
                          materials { key: "frame" diffuse_map: "pine.jpg" } }
          joinery_works { position { x: 1 y: 0 } database_id: "turned" scale { x: 1 y: 2 z: 3 }
                          is_orientation_changed: true }
          joinery_works { position { x: 1 y: 0 } database_id: "mirrored" scale { x: 1 y: 2 z: 3 } is_mirrored: true }
          joinery_works { position { x: 1 y: 0 } database_id: "both" scale { x: 1 y: 2 z: 3 } is_mirrored: true
                          is_orientation_changed: true }
          joinery_works { position { x: 1 y: -2 } database_id: "window" } }
    )");
    ASSERT_EQ(project.walls_size(), 1);
    // The index follows the order in the text: door, turned, mirrored, both, window.
    const auto opening = [&project](int i) { return V2ProjectImporter::convertOpening(project.walls(0).joinery_works(i)); };
    using Point = V2ProjectImporter::ControlPointInfo;
    const Point origin{1, 0.0f, 0.0f};
    const Point alongX{2, 4.0f, 0.0f};
    const Point alongY{3, 0.0f, 4.0f};
    // Used as both ends of a wall, it gives a wall without a direction.
    const Point elsewhere{4, 3.0f, 3.0f};
    // The table keeps references to these two walls, so they have to be declared before it and
    // outlive it.
    V2ProjectImporter::WallInfo wall;
    V2ProjectImporter::WallInfo reversed;
    reversed.reversed = true;

    const struct
    {
        const char* what;
        V2ProjectImporter::OpeningInfo opening;
        const V2ProjectImporter::WallInfo& wall;
        Point start;
        Point end;
        // The opening moves 0.05 off the wall's line, to the right when looking from start to end:
        // -y for a wall along x, +x for one along y. Being reversed or being turned switches the
        // side, so both together cancel out. Mirroring has no effect here, and without a direction
        // there is no shift at all.
        const char* position;
        // The factors for x and y change places as for furniture. The sign of y is negative when
        // the opening is either mirrored or turned, but not when it is both; a reversed wall does
        // not affect it.
        const char* scale;
    } cases[] = {
        {"right of the wall", opening(0), wall, origin, alongX, "position { x: 1 y: -0.05 z: 0 }",
         "scale { x: 2 y: 1 z: 3 }"},
        {"reversed in its room", opening(0), reversed, origin, alongX, "position { x: 1 y: 0.05 z: 0 }",
         "scale { x: 2 y: 1 z: 3 }"},
        {"reversed and turned", opening(1), reversed, origin, alongX, "position { x: 1 y: -0.05 z: 0 }",
         "scale { x: 2 y: -1 z: 3 }"},
        {"turned", opening(1), wall, origin, alongX, "position { x: 1 y: 0.05 z: 0 }", "scale { x: 2 y: -1 z: 3 }"},
        {"mirrored", opening(2), wall, origin, alongX, "position { x: 1 y: -0.05 z: 0 }",
         "scale { x: 2 y: -1 z: 3 }"},
        {"mirrored and turned", opening(3), wall, origin, alongX, "position { x: 1 y: 0.05 z: 0 }",
         "scale { x: 2 y: 1 z: 3 }"},
        {"a wall along y", opening(4), wall, origin, alongY, "position { x: 1.05 y: 2 z: 0 }",
         "scale { x: 1 y: 1 z: 1 }"},
        {"the same wall the other way", opening(4), wall, alongY, origin, "position { x: 0.95 y: 2 z: 0 }",
         "scale { x: 1 y: 1 z: 1 }"},
        {"coincident control points", opening(4), reversed, elsewhere, elsewhere, "position { x: 1 y: 2 z: 0 }",
         "scale { x: 1 y: 1 z: 1 }"},
    };
    proto::arch::Storey storey;
    // Objects are added in the order of the table, which lets the loop below match them by index.
    for (const auto& c : cases)
        V2ProjectImporter::addOpeningObject(storey, c.opening, c.wall, c.start, c.end);
    const std::vector<std::string> objects = decodedObjects(home(), storey);
    ASSERT_EQ(objects.size(), std::size(cases));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const auto& c = cases[i];
        const std::string& object = objects[i];
        EXPECT_NE(object.find(c.position), std::string::npos) << c.what << ": " << object;
        EXPECT_NE(object.find(c.scale), std::string::npos) << c.what << ": " << object;
        EXPECT_EQ(occurrences(object, "{ value: 4294967295 }"), 6) << c.what;
        // Every opening turns by -pi/2, whatever its wall's direction.
        EXPECT_NEAR(angleAboutZ(storey.objects(int(i))), -kHalfPi, 1e-6f) << c.what;
    }
    // The opening's materials are converted like those of furniture: .material is added to the key
    // and .jpg is cut from the map.
    EXPECT_NE(objects[0].find("type_name: \"door\" meta_data { custom_data { key: \"frame.material\" value_string: "
                              "\"pine\" } }"),
              std::string::npos)
        << objects[0];
    // An opening without materials still carries an empty meta_data block after its type name.
    EXPECT_NE(objects[6].find("type_name: \"window\" meta_data { }"), std::string::npos) << objects[6];
}
