// A mesh file whose header announces more than its packed stream can hold is
// refused before the buffer is allocated. Shares the counting allocation
// functions of this program (see PackedTextureFileAllocationTest.cpp).
#include "Compression/Lzham/Lzham.h"
#include "Engine3D/ModelFileHeader.h"

#include "AllocationCounters.h"
#include "LogCapture.h"
#include "LzhamPackedFiles.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
void putLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// A packed model file of exactly `size` bytes.
std::vector<uint8_t> modFileOfSize(size_t size)
{
    for (size_t payload = size; payload > 0; --payload)
    {
        std::vector<uint8_t> file = lzhamfixtures::packModFile(std::vector<uint8_t>(payload, uint8_t(0x2a)));
        if (file.size() == size)
            return file;
    }
    return {};
}
} // namespace

TEST(ModelFileHeader, AnnouncedSizeBeyondTheStreamAllocatesNothing)
{
    std::vector<uint8_t> file = modFileOfSize(682);
    ASSERT_EQ(file.size(), 682u);
    const uint32_t packed = uint32_t(file.size() - engine3D::ModelFileHeader::kSize);
    const size_t bound = lzham_z_uncompress_bound(packed);
    // Within the cap, far beyond what 674 packed bytes decode to.
    const uint32_t announced = 128u * 1024u * 1024u;
    ASSERT_LE(announced, engine3D::ModelFileHeader::kMaxUnpackedSize);
    ASSERT_LT(bound, announced);
    putLE32(file, 0, announced);

    testsupport::TemporaryFolder folder;
    const std::string path = folder / "Announced.mod";
    testsupport::writeText(path, std::string(file.begin(), file.end()));
    testing_support::LogCapture log;
    testsupport::largestAllocation = 0;
    std::vector<unsigned char> output;
    EXPECT_FALSE(engine3D::ModelFileHeader::unpackFile(path, output));
    EXPECT_LE(testsupport::largestAllocation.load(), bound);
    EXPECT_EQ(log.problems(), 1);
    EXPECT_EQ(log.count(eLogLevelError, "more than its 674 packed bytes can hold"), 1);
}

// The bound holds every stream: a stream of raw blocks, the least packed
// there is, and the announced sizes of real files stay below it.
TEST(ModelFileHeader, TheRatioBoundAdmitsWhatTheStreamHolds)
{
    for (const size_t payload : {size_t(0), size_t(1), size_t(1000), size_t(1) << 20})
    {
        std::vector<uint8_t> file = lzhamfixtures::packModFile(std::vector<uint8_t>(payload, uint8_t(7)));
        ASSERT_GE(lzham_z_uncompress_bound(file.size() - engine3D::ModelFileHeader::kSize), payload);
    }
    // The longest match, 71169 bytes, takes at least 20 bits.
    EXPECT_EQ(lzham_z_uncompress_bound(5), 2u * 71169u);
    EXPECT_EQ(lzham_z_uncompress_bound(0), 0u);
}
