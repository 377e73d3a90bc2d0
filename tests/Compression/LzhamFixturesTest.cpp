// The fixture writers are checked against the decoder, the reference codec's
// own raw-block stream, and hand-made byte layouts.

#include "Compression/Lzham/Lzham.h"
#include "LzhamPackedFiles.h"
#include "LzhamRawStreamWriter.h"
#include "LzhamTestStreams.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <unistd.h>

using lzhamtest::Bytes;

namespace
{
// Counts digits rather than separators, so the string pieces that the callers join without a space
// ("5f 30" followed by "12 7e") still split into the right bytes. An odd last digit is dropped.
Bytes fromHex(const char* hex)
{
    Bytes b;
    unsigned v = 0;
    int n = 0;
    for (const char* p = hex; *p; ++p)
    {
        if (*p == ' ' || *p == '\n')
            continue;
        // Setting bit 0x20 turns an upper-case letter into lower case: 'C' (0x43) becomes 'c'
        // (0x63), which gives 12. Characters other than hex digits, spaces and newlines are not
        // rejected, so the input must hold nothing else.
        v = (v << 4) | static_cast<unsigned>(*p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10);
        if (++n == 2)
        {
            b.push_back(static_cast<uint8_t>(v));
            v = 0;
            n = 0;
        }
    }
    return b;
}

// Needs four bytes from `at` onwards, because the index is not checked. Each byte is widened
// before its shift, since a value of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t le32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Unpacks a packed file the way the mesh and texture readers do.
bool unpack(const Bytes& file, Bytes& payload)
{
    // Both length words must be present before they are read: the unpacked size at offset 0 and
    // the packed size at offset 4.
    if (file.size() < 8)
        return false;
    payload.assign(le32(file, 0), 0);
    // Goes in as the room available and comes back as the number of bytes written, which is why it
    // is compared with the payload size afterwards.
    lzham_z_ulong len = payload.size();
    const int r = lzham_z_uncompress(payload.data(), &len, file.data() + 8, le32(file, 4));
    return r == LZHAM_Z_OK && len == payload.size() && le32(file, 4) == file.size() - 8;
}
} // namespace

TEST(LzhamFixtures, EmptyStreamBytes)
{
    EXPECT_EQ(lzhamfixtures::writeRawStream(nullptr, 0), Bytes({0x0E, 0xC6, 0xC0, 0x00, 0x00, 0x00, 0x01}));
    for (unsigned levelClass = 0; levelClass < 4; ++levelClass)
    {
        Bytes header;
        lzhamfixtures::appendStreamHeader(header, levelClass);
        // Indexed by level class. Class 3 gives 0xC6, the same second byte that the empty stream
        // above has when no class is passed.
        const uint8_t expected[4] = {0x0C, 0x4A, 0x88, 0xC6};
        EXPECT_EQ(header, Bytes({0x0E, expected[levelClass]}));
    }
}

// The reference codec stores incompressible data as raw blocks of 4,096 bytes:
// with the same block size and level class the writer gives the same bytes.
TEST(LzhamFixtures, SameBytesAsTheReferenceCodecForRawData)
{
    HD_REQUIRE_TESTDATA(dir, "lzham");
    lzhamtest::Reference ref;
    ASSERT_TRUE(lzhamtest::loadReference(dir, "random-40000", ref));
    const Bytes written = lzhamfixtures::writeRawStream(ref.data.data(), ref.data.size(), 4096, 2);
    EXPECT_TRUE(written == ref.stream);
}

TEST(LzhamFixtures, StreamsDecodeWithTheOneShotCall)
{
    // The fixed seed gives the same bytes on every run. The cases share one generator, so adding
    // or moving a case changes the data of those after it.
    std::mt19937 rng(11);
    struct Case { size_t size; size_t block; };
    // The sizes cover different block splits: 5 bytes in blocks of 2 leave a last block of 1,
    // 32768 is exactly eight blocks of 4096, and 70001 is two blocks of 32768 plus 4465 bytes.
    for (const Case& c : {Case{1, 1}, Case{5, 2}, Case{32768, 4096}, Case{70001, 32768},
                          Case{100000, lzhamfixtures::cMaxRawBlockSize}})
    {
        Bytes data(c.size);
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(rng());
        const Bytes stream = lzhamfixtures::writeRawStream(data.data(), data.size(), c.block);
        Bytes out(c.size);
        lzham_z_ulong len = out.size();
        ASSERT_EQ(lzham_z_uncompress(out.data(), &len, stream.data(), stream.size()), LZHAM_Z_OK) << c.size;
        EXPECT_EQ(len, c.size);
        EXPECT_TRUE(out == data) << c.size;
    }
}

// A small packed mesh and a packed texture, byte for byte as their layouts lay them out.
TEST(LzhamFixtures, PackedMeshAndTextureLayouts)
{
    const Bytes box = fromHex(
        "98 00 00 00 a4 00 00 00 0e c6 80 00 25 e5 c0 12 95 01 0a 03 42 6f 78 12 8d 01 0a 05 42 6f 78 5f 30"
        "12 7e 0a 22 0a 0f 0d 00 00 00 00 15 00 00 00 00 1d 00 00 00 00 12 0f 0d 00 00 80 3f 15 00 00 80 3f"
        "1d 00 00 00 00 10 16 1a 48 00 00 00 00 00 00 00 00 00 00 00 00 00 00 7f 00 00 00 00 00 00 00 00 00"
        "00 00 80 3f 00 00 00 00 00 00 00 00 00 00 7f 00 00 00 80 3f 00 00 00 00 00 00 00 00 00 00 80 3f 00"
        "00 00 00 00 00 7f 00 00 00 00 00 00 00 80 3f 22 06 00 00 01 00 02 00 28 04 30 00 38 00 1a 04 77 6f"
        "6f 64 c0 c5 ee 0e cf");
    // The two length words account for the whole file: 0xA4 is 164 packed bytes, plus 8 for the
    // words themselves, makes 172. The first word, 0x98, is the 152 bytes expected after
    // unpacking.
    ASSERT_EQ(box.size(), 172U);
    Bytes model;
    ASSERT_TRUE(unpack(box, model));
    EXPECT_EQ(model.size(), 152U);
    // Packing the payload just unpacked must give back the original file, so one fixture checks
    // both directions.
    EXPECT_TRUE(lzhamfixtures::packModFile(model) == box);

    const Bytes texture = fromHex(
        "3c 00 00 00 48 00 00 00 0e c6 80 00 0e ce c0 50 56 52 03 00 00 00 00 07 00 00 00 00 00 00 00 00 00"
        "00 00 00 00 00 00 04 00 00 00 04 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 00 00 00"
        "00 ff ff 00 00 00 00 00 00 c0 4b d2 03 0d");
    const Bytes block = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    const Bytes pvr = lzhamfixtures::buildPvrV3(lzhamfixtures::DxtFormat::Dxt1, 4, 4, 1, block);
    // A PVR version 3 header takes 52 bytes and the single DXT1 block 8, which makes the 60 (0x3C)
    // stored in the first length word.
    ASSERT_EQ(pvr.size(), 60U);
    EXPECT_TRUE(lzhamfixtures::packTextureFile(pvr) == texture);
    Bytes unpacked;
    ASSERT_TRUE(unpack(texture, unpacked));
    EXPECT_TRUE(unpacked == pvr);

    struct Size { lzhamfixtures::DxtFormat format; uint32_t w; uint32_t h; size_t bytes; };
    // DXT stores 4x4 blocks of 8 bytes (Dxt1) or 16 bytes (Dxt5). 256x256 is 64 x 64 blocks x 8 =
    // 32768, and 512x512 is 128 x 128 x 16 = 262144. Sides below 4 round up to one whole block, so
    // 1x1 still takes 8 bytes.
    for (const Size& s : {Size{lzhamfixtures::DxtFormat::Dxt1, 256, 256, 32768},
                          Size{lzhamfixtures::DxtFormat::Dxt5, 512, 512, 262144},
                          Size{lzhamfixtures::DxtFormat::Dxt1, 1, 1, 8},
                          Size{lzhamfixtures::DxtFormat::Dxt5, 2, 2, 16}})
        EXPECT_EQ(lzhamfixtures::dxtLevelSize(s.format, s.w, s.h), s.bytes);
}

TEST(LzhamFixtures, FilesAreWrittenWholeOrNotAtAll)
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/lzham-fixtures-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/Box.mod";
    const Bytes bytes = lzhamfixtures::packModFile(Bytes(1000, 7));
    ASSERT_TRUE(lzhamfixtures::writeFileAtomically(path, bytes));
    std::string read;
    ASSERT_TRUE(testsupport::readFile(path, read));
    EXPECT_TRUE(Bytes(read.begin(), read.end()) == bytes);
    // A folder that does not exist: nothing is written, false is returned.
    EXPECT_FALSE(lzhamfixtures::writeFileAtomically(std::string(folder) + "/missing/x.mod", bytes));
    // The file goes first because rmdir removes only an empty folder.
    std::remove(path.c_str());
    ::rmdir(folder);
}
