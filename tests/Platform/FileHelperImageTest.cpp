#include "Platform/FileHelper.h"
#include "Platform/ResourceLocator.h"

#include "MountedPackage.h"
#include "PlatformTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

using packagetest::fileRecord;
using packagetest::MountedPackage;
using platform::FileHelper;
using testsupport::LogCapture;
using testsupport::TemporaryFolder;

namespace
{
// A 3 by 2 RGB image: red, green, blue over yellow, cyan, magenta.
const unsigned char kTopRow[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
const unsigned char kBottomRow[] = {255, 255, 0, 0, 255, 255, 255, 0, 255};

std::string pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "png"));
    return bytes.toStdString();
}

std::string threeByTwoPng()
{
    QImage image(3, 2, QImage::Format_RGB888);
    std::memcpy(image.scanLine(0), kTopRow, 9);
    std::memcpy(image.scanLine(1), kBottomRow, 9);
    return pngBytes(image);
}

void appendChunk(std::string& png, const char* type, const std::string& data)
{
    const auto put32 = [&png](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>((v >> shift) & 0xff);
    };
    put32(static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type) + data;
    png += typed;
    put32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                      static_cast<uInt>(typed.size()))));
}

// A PNG whose header declares the size, followed by a few bytes of pixel data.
std::string pngDeclaring(uint32_t width, uint32_t height)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += static_cast<char>((v >> shift) & 0xff);
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    appendChunk(png, "IEND", "");
    return png;
}

struct Pixel
{
    unsigned char r, g, b, a;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::string shellOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}
} // namespace

TEST(FileHelperImage, LoadImageGivesBottomUpRowsOfFourByteMultiples)
{
    TemporaryFolder folder;
    const std::string png = threeByTwoPng();
    testsupport::writeText(folder / "pixels.png", png);

    // From a file and from bytes in memory.
    for (bool fromData : {false, true})
    {
        SCOPED_TRACE(fromData);
        int width = 0, height = 0;
        bool hasAlpha = true;
        std::unique_ptr<unsigned char[]> rows(FileHelper::loadImage(
            folder / "pixels.png", fromData ? png : std::string(), width, height, hasAlpha));
        ASSERT_TRUE(rows);
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        EXPECT_FALSE(hasAlpha);
        // Rows of 12 bytes (9 of pixels, 3 of filler), the second image row first.
        EXPECT_EQ(std::memcmp(rows.get(), kBottomRow, 9), 0);
        EXPECT_EQ(std::memcmp(rows.get() + 12, kTopRow, 9), 0);
    }
}

TEST(FileHelperImage, LoadImageResolvesThroughTheLocatorIntoThePackage)
{
    MountedPackage package({fileRecord("textures/pixels.png", threeByTwoPng())});
    platform::ResourceLocator locator("/resources.obb", "/home/user", "/home/user/backup");
    int width = 0, height = 0;
    bool hasAlpha = true;
    std::unique_ptr<unsigned char[]> rows(
        FileHelper::loadImage("textures/pixels.png", std::string(), width, height, hasAlpha));
    ASSERT_TRUE(rows);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(std::memcmp(rows.get(), kBottomRow, 9), 0);
}

TEST(FileHelperImage, LoadImageFailuresAreLoggedAndNull)
{
    TemporaryFolder folder;
    testsupport::writeText(folder / "huge.png", pngDeclaring(9000, 8000));
    const struct
    {
        std::string path;
        std::string data;
        std::vector<std::string> messages;
    } cases[] = {
        {folder / "missing.png", "", {"Failed to load image with Qt : \"" + folder / "missing.png" + "\""}},
        {"in-memory.png", "not an image", {"Failed to loadFromData image with Qt : \"in-memory.png\""}},
        // A declared size above the cap (72 million pixels, which Qt itself
        // would allocate) is refused before any pixel memory is taken.
        {folder / "huge.png", "",
         {"Image too large : \"" + folder / "huge.png" + "\" (9000 x 8000)",
          "Failed to load image with Qt : \"" + folder / "huge.png" + "\""}},
        {"huge.png", pngDeclaring(9000, 8000),
         {"Image too large : \"huge.png\" (9000 x 8000)",
          "Failed to loadFromData image with Qt : \"huge.png\""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        LogCapture log;
        int width = 0, height = 0;
        bool hasAlpha = false;
        EXPECT_EQ(FileHelper::loadImage(c.path, c.data, width, height, hasAlpha), nullptr);
        EXPECT_EQ(log.texts(), c.messages);
        for (const auto& line : log.lines())
            EXPECT_EQ(line.level, eLogLevelError);
    }
}

TEST(FileHelperImage, EncodingAtTheSameSizeRoundTripsEveryPixel)
{
    // RGBA pixels with partial and zero alpha and no bleeding: kept exactly.
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 5 * 4; ++i)
        for (int channel = 0; channel < 4; ++channel)
            pixels.push_back(static_cast<unsigned char>((i * 37 + channel * 71) & 0xff));
    std::vector<char> bytes;
    ASSERT_TRUE(FileHelper::encodeImage(pixels.data(), 5, 4, 20, "png", bytes, 5, 4,
                                        FileHelper::ePixelTypeRgba, false, 100));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                     static_cast<int>(bytes.size()), "png"));
    decoded = decoded.convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(decoded.width(), 5);
    ASSERT_EQ(decoded.height(), 4);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(decoded.constScanLine(y), pixels.data() + y * 20, 20), 0) << y;

    // Scaling to another size and saving to a file by its extension.
    TemporaryFolder folder;
    ASSERT_TRUE(FileHelper::saveImageToFile(pixels.data(), 5, 4, 20, folder / "small.png", 2, 3,
                                            FileHelper::ePixelTypeRgba, true, 80));
    const QImage saved(QString::fromStdString(folder / "small.png"));
    EXPECT_EQ(saved.size(), QSize(2, 3));

    // Inputs that cannot describe an image are refused.
    EXPECT_FALSE(FileHelper::encodeImage(nullptr, 5, 4, 20, "png", bytes, 5, 4, 1, false, 100));
    EXPECT_FALSE(FileHelper::encodeImage(pixels.data(), 5, 4, 19, "png", bytes, 5, 4, 1, false, 100));
    EXPECT_FALSE(FileHelper::encodeImage(pixels.data(), 5, 4, 20, "png", bytes, 0, 4, 1, false, 100));
    EXPECT_FALSE(FileHelper::encodeImage(pixels.data(), 5, 4, 20, "no-such-format", bytes, 5, 4, 1,
                                         false, 100));
}

TEST(FileHelperImage, BleedingColoursTheTransparentNeighbourhood)
{
    // One opaque red pixel in a 3 by 3 transparent field: all eight neighbours
    // turn red in the first pass, the second changes nothing, alpha stays.
    std::vector<Pixel> field(9, Pixel{0, 0, 0, 0});
    field[4] = Pixel{255, 0, 0, 255};
    FileHelper::bleedTransparentPixels(reinterpret_cast<unsigned char*>(field.data()), 3, 3);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(field[i], (Pixel{255, 0, 0, static_cast<unsigned char>(i == 4 ? 255 : 0)})) << i;

    // A row of twelve, red at the left end and blue at the right: four passes
    // fill four pixels from each end by neighbours; the two in the middle get
    // the average of the eight filled ones in the last pass.
    std::vector<Pixel> row(12, Pixel{7, 7, 7, 0});
    row[0] = Pixel{240, 0, 0, 255};
    row[11] = Pixel{0, 0, 240, 255};
    FileHelper::bleedTransparentPixels(reinterpret_cast<unsigned char*>(row.data()), 12, 1);
    for (int i = 1; i <= 4; ++i)
    {
        EXPECT_EQ(row[i], (Pixel{240, 0, 0, 0})) << i;
        EXPECT_EQ(row[11 - i], (Pixel{0, 0, 240, 0})) << i;
    }
    EXPECT_EQ(row[5], (Pixel{120, 0, 120, 0}));
    EXPECT_EQ(row[6], (Pixel{120, 0, 120, 0}));

    // Nothing opaque: nothing to spread, nothing changes.
    std::vector<Pixel> clear(4, Pixel{1, 2, 3, 0});
    FileHelper::bleedTransparentPixels(reinterpret_cast<unsigned char*>(clear.data()), 2, 2);
    for (const Pixel& p : clear)
        EXPECT_EQ(p, (Pixel{1, 2, 3, 0}));
}

TEST(FileHelperBase64, EncodesTheRfc4648Vectors)
{
    const struct
    {
        const char* input;
        const char* expected;
    } cases[] = {{"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},
                 {"foo", "Zm9v"},   {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases)
        EXPECT_EQ(FileHelper::base64Encode(c.input, std::strlen(c.input)), c.expected) << c.input;

    // Every byte value, against Qt's encoder.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(FileHelper::base64Encode(all.data(), all.size()),
              QByteArray(all.data(), 256).toBase64().toStdString());

    TemporaryFolder folder;
    testsupport::writeText(folder / "in.txt", "foobar");
    ASSERT_TRUE(FileHelper::base64EncodeFile(folder / "in.txt", folder / "out.txt"));
    EXPECT_EQ(testsupport::readText(folder / "out.txt"), "Zm9vYmFy");
    EXPECT_FALSE(FileHelper::base64EncodeFile(folder / "missing.txt", folder / "out2.txt"));
    EXPECT_FALSE(FileHelper::fileExists(folder / "out2.txt"));
}

TEST(FileHelperMd5, FileMd5HexEqualsMd5sum)
{
    TemporaryFolder folder;
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>((i * 7919) >> 3);
    testsupport::writeText(folder / "data.bin", bytes);
    testsupport::writeText(folder / "empty.bin", "");
    for (const char* name : {"data.bin", "empty.bin"})
    {
        const std::string path = folder / name;
        const std::string expected = shellOutput("md5sum '" + path + "'").substr(0, 32);
        EXPECT_EQ(FileHelper::fileMd5Hex(path), expected) << name;
    }
    EXPECT_EQ(FileHelper::fileMd5Hex(folder / "missing.bin"), "");

    // Package entries are read through the file engine.
    MountedPackage package({fileRecord("data.bin", bytes)});
    EXPECT_EQ(FileHelper::fileMd5Hex("/resources.obb/data.bin"),
              FileHelper::fileMd5Hex(folder / "data.bin"));
}
