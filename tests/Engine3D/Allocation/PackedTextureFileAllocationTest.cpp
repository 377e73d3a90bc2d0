// Header sizes of a packed texture are checked before anything is allocated
// from them. This program replaces the global allocation functions to watch
// the sizes requested, which is why it is a test program of its own.
#include "CountedAllocation.h"
#include "LogCapture.h"
#include "TextureFixtures.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace texturetest;

namespace
{
// Header sizes are checked before anything is allocated from them.
TEST(PackedTextureFile, HostileEnvelopeSizesAllocateNothing)
{
    const Bytes envelope = lzhamfixtures::packTextureFile(
        lzhamfixtures::buildPvrV3(DxtFormat::Dxt1, 4, 4, 1, dxtChain(DxtFormat::Dxt1, 4, 4, 1)));
    struct Case
    {
        const char* name;
        uint32_t unpacked;
        uint32_t packed;
    };
    const Case cases[] = {
        {"unpacked 4 GiB - 1", 0xFFFFFFFFu, uint32_t(envelope.size() - 8)},
        {"unpacked over the cap", 256u * 1024 * 1024 + 1, uint32_t(envelope.size() - 8)},
        {"packed 4 GiB - 1", 64, 0xFFFFFFFFu},
        {"packed one past the file", 64, uint32_t(envelope.size() - 7)},
    };
    std::vector<std::pair<std::string, Bytes>> files;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        Bytes file = envelope;
        putLE32(file, 0, cases[i].unpacked);
        putLE32(file, 4, cases[i].packed);
        files.emplace_back("h" + std::to_string(i) + ".jpg.dxtc.lzham", file);
    }
    PackedFiles package(files);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        testing_support::LogCapture log;
        testsupport::largestAllocation = 0;
        const Loaded got = load("h" + std::to_string(i) + ".jpg");
        EXPECT_FALSE(got.ok);
        EXPECT_LT(testsupport::largestAllocation.load(), size_t(1) << 20);
        EXPECT_EQ(log.problems(), 1);
    }
}
} // namespace
