/*
 * Feeds hand-made byte strings to the reader of the eight-byte model header, which holds the
 * unpacked and then the packed size. Accepted headers must give both sizes and leave the stream
 * just behind them. Refused ones must log exactly one error that names the file and the reason; a
 * log sink collects these errors in a shared list that is emptied before each case.
 */
#include "Engine3D/ModelFileHeader.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace
{
// Lives outside the tests because the sink is a plain function and has no other place to leave
// what it receives.
std::vector<std::string> gErrors;

void record(int32_t level, const char*, int32_t, const std::string& text)
{
    // Other levels are dropped, so the count of one per case speaks of errors alone.
    if (level == eLogLevelError)
        gErrors.push_back(text);
}

// Writes both sizes lowest byte first, whatever the byte order of the machine: 0x01020304 becomes
// 04 03 02 01.
std::string header(uint32_t unpacked, uint32_t packed)
{
    std::string bytes;
    for (const uint32_t value : {unpacked, packed})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(value >> shift & 0xff));
    return bytes;
}
} // namespace

TEST(ModelFileHeader, AcceptsSizesThatFitTheFileAndTheCap)
{
    const struct
    {
        const char* name;
        std::string file;
        uint32_t unpacked;
        uint32_t packed;
    } cases[] = {
        {"stream fills the file", header(100, 5) + "abcde", 100, 5},
        {"bytes after the stream", header(1, 2) + "abcdef", 1, 2},
        {"empty model", header(0, 0), 0, 0},
        {"unpacked size at the cap", header(engine3D::ModelFileHeader::kMaxUnpackedSize, 1) + "x",
         engine3D::ModelFileHeader::kMaxUnpackedSize, 1},
        {"sizes read little-endian", header(0x01020304, 3) + "abc", 0x01020304, 3},
    };
    for (const auto& c : cases)
    {
        std::istringstream in(c.file);
        engine3D::ModelFileHeader h;
        ASSERT_TRUE(h.read(in, "chair.mod")) << c.name;
        EXPECT_EQ(h.unpackedSize, c.unpacked) << c.name;
        EXPECT_EQ(h.packedSize, c.packed) << c.name;
        // The reader has to measure the rest of the file and still end at byte 8, where the packed
        // stream begins for whoever reads on.
        EXPECT_EQ(in.tellg(), std::streampos(8)) << c.name;
    }
}

TEST(ModelFileHeader, RefusesSizesBeyondTheFileOrTheCap)
{
    const struct
    {
        const char* name;
        std::string file;
        const char* logged;
    } cases[] = {
        {"stream one byte short", header(100, 6) + "abcde", "announces 6 packed bytes but holds 5"},
        {"huge packed size", header(100, 0xffffffffu) + "abc", "announces 4294967295 packed bytes"},
        {"unpacked size over the cap", header(engine3D::ModelFileHeader::kMaxUnpackedSize + 1, 1) + "x",
         "unpacked bytes, more than the limit"},
        {"huge unpacked size", header(0xffffffffu, 1) + "x", "announces 4294967295 unpacked bytes"},
        {"cut header", header(1, 1).substr(0, 5), "has no complete header"},
        {"empty file", std::string(), "has no complete header"},
    };
    utilities::setLogSink(&record);
    for (const auto& c : cases)
    {
        gErrors.clear();
        std::istringstream in(c.file);
        engine3D::ModelFileHeader h;
        EXPECT_FALSE(h.read(in, "chair.mod")) << c.name;
        ASSERT_EQ(gErrors.size(), 1u) << c.name;
        EXPECT_NE(gErrors[0].find(c.logged), std::string::npos) << c.name << ": " << gErrors[0];
        EXPECT_NE(gErrors[0].find("\"chair.mod\""), std::string::npos) << c.name;
    }
    // Takes the sink out again so that later tests do not log into this list.
    utilities::setLogSink(nullptr);
}
