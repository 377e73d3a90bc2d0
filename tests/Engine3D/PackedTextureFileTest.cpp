// Reading packed textures: the PVR container, the LZHAM envelope around it and
// the choice between them, without a GL context.

#include "Engine3D/RenderDriver.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureFileInfo.h"
#include "Engine3D/TextureManager.h"

#include "LogCapture.h"
#include "TextureFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace texturetest;

namespace
{
using engine3D::RenderDriver;
using engine3D::TextureFileInfo;

// Fills the metadata with a recognisable run, 0xA0, 0xA1 and so on. A reader that skipped too few
// bytes would hand these out as the start of the level data.
Bytes withMetadata(size_t size)
{
    Bytes metadata(size);
    for (size_t i = 0; i < size; ++i)
        metadata[i] = uint8_t(0xA0 + i);
    return metadata;
}

TEST(PackedTextureFile, ContainerTable)
{
    const DxtFormat dxt1 = DxtFormat::Dxt1;
    const DxtFormat dxt5 = DxtFormat::Dxt5;
    const DxtFormat dxt3 = static_cast<DxtFormat>(9);
    const Bytes chain512 = dxtChain(dxt5, 512, 512, 10);
    const Bytes chain256 = dxtChain(dxt1, 256, 256, 9);
    // The level count follows the longer side: 256 halves down to 1 in 9 levels, while the side of
    // 64 reaches 1 after 7 and stays there.
    const Bytes chain256x64 = dxtChain(dxt1, 256, 64, 9);
    Bytes wrongMagic = lzhamfixtures::buildPvrV3(dxt1, 4, 4, 1, dxtChain(dxt1, 4, 4, 1));
    // Byte 3 belongs to the magic number at the start of the file.
    wrongMagic[3] = 2;
    Bytes metadataPastEnd = lzhamfixtures::buildPvrV3(dxt1, 4, 4, 1, dxtChain(dxt1, 4, 4, 1));
    // Offset 48 holds the metadata size. The header takes 52 bytes and the single 4 x 4 level 8,
    // so 9 bytes of metadata would end at 61 in a file of 60.
    putLE32(metadataPastEnd, 48, 9);
    Bytes highWord = lzhamfixtures::buildPvrV3(dxt1, 4, 4, 1, dxtChain(dxt1, 4, 4, 1));
    // Offset 12 is the upper half of the 64-bit pixel format. The lower half still says Dxt1, so a
    // reader that looked at it alone would accept the file.
    putLE32(highWord, 12, 1);
    Bytes headerOnly = lzhamfixtures::buildPvrV3(dxt1, 4, 4, 0, {});
    // Leaves 51 bytes, one less than the fixed header.
    headerOnly.pop_back();
    Bytes shortChain = chain256;
    shortChain.pop_back();

    // The fields from format on are read only when ok is true; for a refused file the test checks
    // just that no data size is left behind.
    struct Case
    {
        const char* name;
        Bytes file;
        bool ok;
        int32_t format;
        bool alpha;
        uint32_t levels;
        // Everything behind the metadata, not just the announced levels: the 8 x 8 rows need 32
        // bytes but carry a whole 256 x 256 chain and get all of it back.
        Bytes data;
    };
    const std::vector<Case> cases = {
        {"dxt5 512 x 512, 10 levels", lzhamfixtures::buildPvrV3(dxt5, 512, 512, 10, chain512), true, 17, true, 10,
         chain512},
        {"dxt1 256 x 256, 9 levels", lzhamfixtures::buildPvrV3(dxt1, 256, 256, 9, chain256), true, 13, false, 9,
         chain256},
        {"dxt1 256 x 64, 9 levels", lzhamfixtures::buildPvrV3(dxt1, 256, 64, 9, chain256x64), true, 13, false, 9,
         chain256x64},
        {"15 bytes of metadata", lzhamfixtures::buildPvrV3(dxt1, 8, 8, 1, chain256, withMetadata(15)), true, 13,
         false, 1, chain256},
        {"64 bytes of metadata", lzhamfixtures::buildPvrV3(dxt1, 8, 8, 1, chain256, withMetadata(64)), true, 13,
         false, 1, chain256},
        {"wrong magic", wrongMagic, false, 0, false, 0, {}},
        {"51 bytes", headerOnly, false, 0, false, 0, {}},
        {"metadata past the end", metadataPastEnd, false, 0, false, 0, {}},
        {"data shorter than the levels", lzhamfixtures::buildPvrV3(dxt1, 256, 256, 9, shortChain), false, 0,
         false, 0, {}},
        {"more levels than the size has", lzhamfixtures::buildPvrV3(dxt5, 512, 512, 11, dxtChain(dxt5, 512, 512, 11)),
         false, 0, false, 0, {}},
        {"zero width", lzhamfixtures::buildPvrV3(dxt1, 0, 4, 1, dxtChain(dxt1, 4, 4, 1)), false, 0, false, 0, {}},
        {"dxt3", lzhamfixtures::buildPvrV3(dxt3, 4, 4, 1, dxtChain(dxt5, 4, 4, 1)), false, 0, false, 0, {}},
        {"pvrtc", lzhamfixtures::buildPvrV3(static_cast<DxtFormat>(3), 8, 8, 1, Bytes(32)), false, 0, false, 0, {}},
        {"etc1", lzhamfixtures::buildPvrV3(static_cast<DxtFormat>(6), 4, 4, 1, Bytes(8)), false, 0, false, 0, {}},
        {"non-zero high word", highWord, false, 0, false, 0, {}},
    };

    std::vector<std::pair<std::string, Bytes>> files;
    for (size_t i = 0; i < cases.size(); ++i)
        files.emplace_back("t" + std::to_string(i) + ".webp.dxtc", cases[i].file);
    // The package holds all files at once, and the index in the name ties each file to its case.
    PackedFiles package(files);

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Asks for the plain image name; finding the form with the .dxtc suffix is up to the
        // loader.
        const Loaded got = load("t" + std::to_string(i) + ".webp");
        ASSERT_EQ(got.ok, c.ok);
        if (!c.ok)
        {
            EXPECT_EQ(got.info.dataSize, 0u);
            continue;
        }
        EXPECT_EQ(got.info.pixelFormat, c.format);
        EXPECT_EQ(got.info.hasAlpha, c.alpha);
        EXPECT_EQ(got.info.levelCount, c.levels);
        EXPECT_EQ(got.data, c.data);
    }
    // The sizes the upload reads from the two square chains.
    EXPECT_EQ(chain512.size(), 349552u);
    // 64 x 64 blocks of 4 x 4 pixels at 8 bytes each.
    EXPECT_EQ(engine3D::Texture::compressedLevelSize(engine3D::Texture::kFormatDXT1, 256, 256), 32768u);
    EXPECT_EQ(chain256.size(), 43704u); // ... 32 + 8 + 8 + 8 for the 4, 2 and 1 pixel levels
}

// The envelope's stream decodes to the container, byte for byte; a damaged
// one fails with one line naming the file and the bare form is not consulted.
TEST(PackedTextureFile, Envelopes)
{
    const Bytes chain = dxtChain(DxtFormat::Dxt5, 64, 32, 7);
    const Bytes container = lzhamfixtures::buildPvrV3(DxtFormat::Dxt5, 64, 32, 7, chain, withMetadata(15));
    const Bytes envelope = lzhamfixtures::packTextureFile(container);
    Bytes corrupt = envelope;
    // Damages one byte in the middle and keeps the length, so the size in the envelope still fits.
    corrupt[corrupt.size() / 2] ^= 0x5a;
    Bytes truncated = envelope;
    truncated.resize(truncated.size() - 10);
    Bytes truncatedStream = truncated;
    // Corrects the stream size at offset 4 to what is left after the 8 bytes of envelope header.
    // The size check then passes and the decoder itself has to notice that the stream stops early.
    putLE32(truncatedStream, 4, uint32_t(truncatedStream.size() - 8));
    // A valid container of another size. Next to the good envelope it shows which form was read,
    // and next to the corrupt one it would load if the loader fell back to it.
    const Bytes other = lzhamfixtures::buildPvrV3(DxtFormat::Dxt1, 4, 4, 1, dxtChain(DxtFormat::Dxt1, 4, 4, 1));

    PackedFiles package({{"good.png.dxtc.lzham", envelope},
                         {"good.png.dxtc", other},
                         {"bare.png.dxtc", container},
                         {"corrupt.png.dxtc.lzham", corrupt},
                         {"corrupt.png.dxtc", other},
                         {"truncated.png.dxtc.lzham", truncated},
                         {"cut.png.dxtc.lzham", truncatedStream}});

    const Loaded fromEnvelope = load("good.png");
    const Loaded fromBare = load("bare.png");
    ASSERT_TRUE(fromEnvelope.ok);
    ASSERT_TRUE(fromBare.ok);
    EXPECT_EQ(fromEnvelope.data, chain); // the envelope won over the bare 4 x 4
    EXPECT_EQ(fromEnvelope.data, fromBare.data);
    EXPECT_EQ(fromEnvelope.info.width, 64u);
    EXPECT_EQ(fromEnvelope.info.height, 32u);

    for (const char* name : {"corrupt.png", "truncated.png", "cut.png"})
    {
        SCOPED_TRACE(name);
        // A new capture for each name, so the count of one below belongs to this load.
        testing_support::LogCapture log;
        EXPECT_FALSE(load(name).ok);
        ASSERT_EQ(log.problems(), 1);
        EXPECT_NE(log.entries.back().text.find(std::string(name) + ".dxtc.lzham"), std::string::npos)
            << log.entries.back().text;
    }
    testing_support::LogCapture log;
    EXPECT_FALSE(load("corrupt.png").ok);
    EXPECT_EQ(log.count(eLogLevelError, "lzham uncompress failed! on file \"/resources.obb/corrupt.png.dxtc.lzham\""),
              1);
    EXPECT_FALSE(load("absent.png").ok);
    // Still the one problem from the corrupt file above.
    EXPECT_EQ(log.problems(), 1); // no packed form at all is silent
}

TEST(PackedTextureFile, TextureFileExistsForEitherForm)
{
    // The content is 60 zero bytes and no container, so the answer rests on the file being there
    // and not on whether it could be loaded.
    PackedFiles package({{"packed.webp.dxtc.lzham", lzhamfixtures::packTextureFile(Bytes(60))},
                         {"image.webp", Bytes(10)}});
    EXPECT_TRUE(engine3D::TextureManager::textureFileExists("packed.webp"));
    EXPECT_TRUE(engine3D::TextureManager::textureFileExists("image.webp"));
    EXPECT_FALSE(engine3D::TextureManager::textureFileExists("neither.webp"));
}

// A texture dying while no manager exists (at exit, say) must not create one:
// its constructor would ask GL without a context. The manager lives until
// exit once made (an earlier test of this program may have made it), so the
// check runs in a fresh process of its own.
TEST(PackedTextureFile, DyingTextureCreatesNoManager)
{
    // In this style GoogleTest starts the program again for the child and runs just this test in
    // it, so no manager is left over from the tests before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells the outcomes apart: 2 means a manager was there before the texture, 1
    // that the texture's end created one, and 0 that none exists. std::_Exit skips destructors of
    // static objects and exit handlers, so they cannot alter the result.
    EXPECT_EXIT(
        {
            if (engine3D::TextureManager::existingInstance())
                std::_Exit(2);
            {
                engine3D::Texture texture("/wood.webp", 4, 4, false, engine3D::Texture::kFormatRGB, 0, 0);
            }
            std::_Exit(engine3D::TextureManager::existingInstance() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Mutated containers and envelopes: every read ends in a clean true or false
// (the sanitizers report any read out of bounds), and a true result holds
// every level it announces. HD_TEXTURE_FUZZ_CASES sets the number of cases.
TEST(PackedTextureFile, MutatedFilesFuzz)
{
    const char* configured = std::getenv("HD_TEXTURE_FUZZ_CASES");
    const int caseCount = configured ? std::atoi(configured) : 10000;
    // Both seeds are valid, one with metadata and one without, so mutations start from files that
    // get past the first checks.
    const std::vector<Bytes> seeds = {
        lzhamfixtures::buildPvrV3(DxtFormat::Dxt1, 16, 8, 5, dxtChain(DxtFormat::Dxt1, 16, 8, 5), withMetadata(5)),
        lzhamfixtures::buildPvrV3(DxtFormat::Dxt5, 8, 8, 4, dxtChain(DxtFormat::Dxt5, 8, 8, 4)),
    };
    packagetest::TemporaryFolder folder;
    const std::string base = folder.file("fuzz.webp");
    std::mt19937 random(20261212);
    int accepted = 0;
    for (int i = 0; i < caseCount; ++i)
    {
        // Odd cases go through the envelope. The packing comes before the mutations, so the damage
        // hits the envelope and its compressed stream and not the container inside.
        const bool envelope = i % 2 == 1;
        Bytes file = seeds[random() % seeds.size()];
        if (envelope)
            file = lzhamfixtures::packTextureFile(file);
        const int mutations = 1 + int(random() % 4);
        // A cut can leave no bytes at all, and the flip below would then take a remainder by zero.
        for (int m = 0; m < mutations && !file.empty(); ++m)
        {
            switch (random() % 4)
            {
            case 0:
                file[random() % file.size()] ^= uint8_t(1u << (random() % 8));
                break;
            // Picks one of the first 14 words, which reach 4 bytes past the 52-byte container
            // header; hence the minimum of 56 bytes. The random shift yields small numbers as well
            // as huge ones, since small ones are more likely to pass as sizes or counts.
            case 1:
                // A header field: sizes, format and level counts matter most.
                if (file.size() >= 56)
                    putLE32(file, 4 * (random() % 14), uint32_t(random()) >> (random() % 32));
                break;
            case 2:
                // The new length runs from 0 to the present size, so the file may also stay whole.
                file.resize(random() % (file.size() + 1));
                break;
            default:
                // The position may be the very end. Elsewhere the bytes behind it move by one,
                // which puts the later fields out of place.
                file.insert(file.begin() + random() % (file.size() + 1), uint8_t(random()));
                break;
            }
        }
        // Both forms have to go, because the loader prefers the envelope and would read the one
        // from the case before instead of a new bare file.
        std::remove((base + ".dxtc").c_str());
        std::remove((base + ".dxtc.lzham").c_str());
        ASSERT_TRUE(packagetest::writeFile(base + (envelope ? ".dxtc.lzham" : ".dxtc"), text(file)));

        // Takes in the log lines of the many refused files.
        testing_support::LogCapture quiet;
        TextureFileInfo info;
        const bool ok = RenderDriver::loadTextureFile(base, info);
        if (ok)
        {
            ++accepted;
            ASSERT_NE(info.data, nullptr);
            // More data than the levels need is allowed, as bytes may follow the last level; less
            // would let an upload read past the end.
            ASSERT_GE(info.dataSize, engine3D::Texture::compressedChainSize(info.pixelFormat, info.width,
                                                                            info.height, info.levelCount));
        }
        else
        {
            ASSERT_EQ(info.data, nullptr);
        }
        // A successful load hands the buffer to the caller. After a refused one the pointer is
        // null and the delete does nothing.
        delete[] info.data;
    }
    // Guards against a loader that refuses everything, which would pass the checks above. The
    // number of cases must be large enough for at least one mutated file to stay readable.
    EXPECT_GT(accepted, 0);
}
} // namespace
