/*
 * Checks the older project format at two levels: the protobuf message itself, and the file that
 * stores it behind a length. The message tests parse fixture bytes directly and look at defaults,
 * unknown enumeration values, field order and a missing required field. The file tests write bytes
 * to a temporary path, pass that path to the reader, and match each refusal with the error it
 * logs.
 */
#include "OlderProjectFile.h"
#include "SchemaTestSupport.h"

#include "Core/V2ProjectFile.h"
#include "Core/projectV2.pb.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace
{
using testsupport::lengthPrefixed;

// Offset of the first key of field `number` in a serialised message's top level.
size_t fieldOffset(const std::string& bytes, int number)
{
    // Steps from key to key and skips each value by its wire type. A nested message is
    // length-delimited and so is jumped over whole, which keeps field numbers inside it from
    // matching. An absent field, or a wire type not handled here, gives npos. The bytes must be a
    // well-formed message.
    for (size_t at = 0; at < bytes.size();)
    {
        uint64_t key = 0;
        int shift = 0;
        const size_t start = at;
        while (at < bytes.size() && (bytes[at] & 0x80))
            key |= uint64_t(bytes[at++] & 0x7f) << shift, shift += 7;
        key |= uint64_t(bytes[at++] & 0x7f) << shift;
        // The low three bits of the key are the wire type and the rest is the field number: 0x50
        // is 80, so field 10 with type 0. From field 16 on, a key needs more than one byte, hence
        // the varint loop above.
        if (static_cast<int>(key >> 3) == number)
            return start;
        uint64_t length = 0;
        switch (key & 7)
        {
        case 0:
            while (bytes[at++] & 0x80)
            {
            }
            break;
        case 1:
            at += 8;
            break;
        case 5:
            at += 4;
            break;
        case 2:
            shift = 0;
            while (bytes[at] & 0x80)
                length |= uint64_t(bytes[at++] & 0x7f) << shift, shift += 7;
            length |= uint64_t(bytes[at++] & 0x7f) << shift;
            at += length;
            break;
        default:
            return std::string::npos;
        }
    }
    return std::string::npos;
}

class OlderProjectFile : public testing::Test
{
protected:
    // Replaces the file's contents, so one test can write several cases in turn. The stream is a
    // temporary that closes at the end of its statement, so the bytes are on file before the path
    // is returned.
    std::string write(const std::string& bytes)
    {
        std::ofstream(mPath, std::ios::binary) << bytes;
        return mPath;
    }
    // Runs after tests that wrote nothing too; remove then fails and its result is ignored.
    void TearDown() override { std::remove(mPath.c_str()); }

    // The process id keeps test programs running at the same time from sharing a file.
    const std::string mPath = testing::TempDir() + "older-project-" + std::to_string(::getpid()) + ".dat";
};
} // namespace

TEST(OlderProjectMessages, AbsentFieldsReadAsTheirDeclaredDefaults)
{
    archi_pb::Project project;
    ASSERT_TRUE(project.ParseFromString(schematest::fixture("v2-project")));
    ASSERT_EQ(project.walls_size(), 1);
    // Absent and true together show that the value comes from the schema's default, not from the
    // wire; a plain bool default would be false.
    EXPECT_FALSE(project.walls(0).has_visibility());
    EXPECT_TRUE(project.walls(0).visibility());
    EXPECT_FALSE(project.walls(0).is_free_wall());
    EXPECT_FALSE(project.furnitures(0).is_mirrored());
    EXPECT_FALSE(project.walls(0).joinery_works(0).is_mirrored());
    EXPECT_FALSE(project.walls(0).joinery_works(0).is_orientation_changed());
    EXPECT_FALSE(project.icloud_sync());
    EXPECT_FALSE(project.has_version());
    EXPECT_EQ(project.version(), archi_pb::Project::VERSION_1_3);
    // Fields declared out of number order still land where their numbers say.
    EXPECT_EQ(project.walls(0).textures(0).texture_name(), "brick");
    EXPECT_EQ(project.rooms(0).textures(0).texture_name(), "tiles");
    EXPECT_EQ(project.furnitures(0).scale_deprecated(), 1.0f);
    EXPECT_EQ(project.ground_texture(), "grass");
    EXPECT_EQ(project.plans().filename(), "plan.png");
}

TEST(OlderProjectMessages, AVersionOutsideTheEnumerationReadsAsAbsent)
{
    // The fixture carries no version, so the appended field alone decides the result. 0x50 is the
    // key of field 10 as a varint, and the byte after it is the value. In a proto2 message an
    // unknown enumeration value does not fail the parse: 2 and 127 leave the field unset, and the
    // getter falls back to the default.
    const std::string bytes = schematest::fixture("v2-project");
    const struct
    {
        const char* wire; // field 10 as a varint
        bool present;
        archi_pb::Project::Version version;
    } cases[] = {
        {"\x50\x01", true, archi_pb::Project::VERSION_1_4},
        {"\x50\x02", false, archi_pb::Project::VERSION_1_3},
        {"\x50\x7f", false, archi_pb::Project::VERSION_1_3},
    };
    for (const auto& c : cases)
    {
        archi_pb::Project project;
        ASSERT_TRUE(project.ParseFromString(bytes + c.wire)) << int(c.wire[1]);
        EXPECT_EQ(project.has_version(), c.present) << int(c.wire[1]);
        EXPECT_EQ(project.version(), c.version) << int(c.wire[1]);
    }
    EXPECT_TRUE(archi_pb::Project::Version_IsValid(1));
    EXPECT_FALSE(archi_pb::Project::Version_IsValid(2));
}

TEST(OlderProjectMessages, SerialiseInNumberOrderWhateverTheDeclarationOrder)
{
    const std::string encoded = schematest::fixture("v2-project");
    archi_pb::Project project;
    ASSERT_TRUE(project.ParseFromString(encoded));
    project.set_version(archi_pb::Project::VERSION_1_4);
    project.set_icloud_sync(true);
    const std::string bytes = project.SerializeAsString();

    const size_t tail = fieldOffset(bytes, 13);
    ASSERT_NE(fieldOffset(bytes, 10), std::string::npos);
    ASSERT_NE(tail, std::string::npos);
    EXPECT_LT(fieldOffset(bytes, 9), fieldOffset(bytes, 10));
    EXPECT_LT(tail, fieldOffset(bytes, 15));
    EXPECT_LT(fieldOffset(bytes, 12), tail);

    // With both added fields cleared, the message holds just what the fixture held, so its bytes
    // can be compared with the original encoding.
    project.clear_version();
    project.clear_icloud_sync();
    EXPECT_EQ(project.SerializeAsString(), encoded); // the compiler's own encoding, byte for byte
}

TEST(OlderProjectMessages, AMissingRequiredCameraRejectsTheProject)
{
    schematest::LogCapture log;
    archi_pb::Project project;
    EXPECT_FALSE(project.ParseFromString(schematest::fixture("v2-project-without-camera3d")));
    EXPECT_TRUE(log.contains(eLogLevelError, "camera_3d"));
}

TEST_F(OlderProjectFile, ReadsTheMessageAfterItsLengthAndIgnoresTrailingBytes)
{
    const std::string message = schematest::fixture("v2-project");
    archi_pb::Project project;
    // The stored length, not the end of the file, decides where the message stops, so the extra
    // text never reaches the parser.
    ASSERT_TRUE(core::readV2ProjectFile(
        write(testsupport::olderProjectFile(message) + "trailing"), project));
    EXPECT_EQ(project.name(), "Old house");
    EXPECT_EQ(project.ctrl_points(1).point().y(), -2.5f);
}

TEST_F(OlderProjectFile, RefusesLengthsThatDoNotFitTheFile)
{
    const std::string message = schematest::fixture("v2-project");
    // The cases are built around the true size. A length of size + 1 asks for one byte more than
    // the file holds and is refused before parsing, while size - 3 fits the file, passes the
    // length check and fails only in the parser. The two-byte header is too short for a 32-bit
    // length; its explicit count keeps the zero byte in the string.
    const auto size = static_cast<int32_t>(message.size());
    const struct
    {
        const char* name;
        std::string file;
        const char* logged;
    } cases[] = {
        {"negative", lengthPrefixed(-1, message), "invalid length -1"},
        {"most negative", lengthPrefixed(INT32_MIN, message), "invalid length"},
        {"zero", lengthPrefixed(0, message), "invalid length 0"},
        {"one past the end", lengthPrefixed(size + 1, message), "invalid length"},
        {"huge", lengthPrefixed(INT32_MAX, message), "invalid length 2147483647"},
        {"short header", std::string("\x05\x00", 2), "read error"},
        {"empty file", std::string(), "read error"},
        {"cut message", lengthPrefixed(size - 3, message), "ParseFromString error"},
    };
    for (const auto& c : cases)
    {
        schematest::LogCapture log;
        archi_pb::Project project;
        EXPECT_FALSE(core::readV2ProjectFile(write(c.file), project)) << c.name;
        EXPECT_TRUE(log.contains(eLogLevelError, c.logged)) << c.name;
    }
}

TEST_F(OlderProjectFile, ReportsAMissingFile)
{
    schematest::LogCapture log;
    archi_pb::Project project;
    // The suffix gives a path that no test here writes, so opening it is the step that fails.
    EXPECT_FALSE(core::readV2ProjectFile(mPath + ".missing", project));
    EXPECT_TRUE(log.contains(eLogLevelError, "open error."));
}
