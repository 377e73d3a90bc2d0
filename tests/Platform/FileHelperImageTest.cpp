#include "Platform/FileHelper.h"
#include "Platform/PngDataCheck.h"
#include "Platform/ResourceLocator.h"

#include "AllocationCounter.h"
#include "MountedPackage.h"
#include "PlatformTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <png.h>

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

// The PNG with its header's size replaced (and the header's CRC made good).
std::string withPngSize(std::string png, uint32_t width, uint32_t height)
{
    for (int i = 0; i < 4; ++i)
    {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

// A PNG of one colour in seven interlaced passes, written by libpng.
std::string interlacedPng(int width, int height, const unsigned char colour[3])
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp writer, png_bytep data, size_t length) {
            static_cast<std::string*>(png_get_io_ptr(writer))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<unsigned char> row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), colour, colour + 3);
    std::vector<png_bytep> rows(static_cast<size_t>(height), row.data());
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The PNG with the last byte of its inflated image data left out.
std::string withOneFilteredByteLess(const std::string& png)
{
    std::string before, packed, after;
    for (size_t at = 8; at + 12 <= png.size();)
    {
        const size_t length = (size_t(static_cast<unsigned char>(png[at])) << 24)
                              | (size_t(static_cast<unsigned char>(png[at + 1])) << 16)
                              | (size_t(static_cast<unsigned char>(png[at + 2])) << 8)
                              | static_cast<unsigned char>(png[at + 3]);
        if (png.compare(at + 4, 4, "IDAT") == 0)
            packed += png.substr(at + 8, length);
        else
            (packed.empty() ? before : after) += png.substr(at, 12 + length);
        at += 12 + length;
    }
    std::string rows(size_t(1) << 20, '\0');
    uLongf rowsSize = static_cast<uLongf>(rows.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(&rows[0]), &rowsSize,
                         reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())),
              Z_OK);
    uLongf repackedSize = compressBound(rowsSize - 1);
    std::string repacked(repackedSize, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&repacked[0]), &repackedSize,
                        reinterpret_cast<const Bytef*>(rows.data()), rowsSize - 1, 9),
              Z_OK);
    repacked.resize(repackedSize);
    std::string result = png.substr(0, 8) + before;
    appendChunk(result, "IDAT", repacked);
    return result + after;
}

// An RGB picture with detail in both directions, so that its JPEG is not tiny.
QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            unsigned char* p = image.scanLine(y) + 3 * x;
            p[0] = static_cast<unsigned char>(x * 5 + y);
            p[1] = static_cast<unsigned char>(y * 6);
            p[2] = static_cast<unsigned char>((x * y * 7) ^ (x << 3));
        }
    return image;
}

std::string qtJpegBytes(const QImage& image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(85);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes.toStdString();
}

// A four-channel JPEG written by libjpeg, as YCCK or as plain CMYK.
std::string inkJpegBytes(int width, int height, bool ycck)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, ycck ? JCS_YCCK : JCS_CMYK);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 4);
    while (info.next_scanline < info.image_height)
    {
        const unsigned y = info.next_scanline;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                row[static_cast<size_t>(x) * 4 + c] = static_cast<unsigned char>(255 - (x * 9 + y * 5 + c * 60));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), outSize);
    free(out);
    jpeg_destroy_compress(&info);
    return bytes;
}

// Where the frame header's height (then width, 2 bytes each) sits, or 0.
size_t jpegSizeField(const std::string& jpeg)
{
    for (size_t at = 2; at + 9 < jpeg.size(); ++at)
    {
        const unsigned char marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (static_cast<unsigned char>(jpeg[at]) == 0xff && marker >= 0xc0 && marker <= 0xcf
            && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            return at + 5;
    }
    return 0;
}

std::string withJpegSize(std::string jpeg, uint32_t width, uint32_t height)
{
    const size_t at = jpegSizeField(jpeg);
    EXPECT_NE(at, 0u);
    jpeg[at] = static_cast<char>(height >> 8);
    jpeg[at + 1] = static_cast<char>(height);
    jpeg[at + 2] = static_cast<char>(width >> 8);
    jpeg[at + 3] = static_cast<char>(width);
    return jpeg;
}

struct Loaded
{
    std::unique_ptr<unsigned char[]> rows;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    uint64_t allocated = 0; // bytes, when allocations can be counted
    uint64_t largest = 0;
};

Loaded load(const std::string& path, const std::string& data)
{
    Loaded loaded;
    platformtest::AllocationCounter counter;
    loaded.rows.reset(
        FileHelper::loadImage(path, data, loaded.width, loaded.height, loaded.hasAlpha));
    loaded.allocated = counter.bytes();
    loaded.largest = counter.largest();
    return loaded;
}

// Qt's own decode of the same bytes, as loadImage hands out rows: bottom first.
std::vector<unsigned char> qtRowsBottomUp(const std::string& bytes, int& width, int& height)
{
    QImage image;
    EXPECT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                   static_cast<int>(bytes.size())));
    image = image.convertToFormat(QImage::Format_RGB888);
    width = image.width();
    height = image.height();
    std::vector<unsigned char> rows;
    for (int y = height - 1; y >= 0; --y)
        rows.insert(rows.end(), image.constScanLine(y), image.constScanLine(y) + 3 * width);
    return rows;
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

// JPEGs are decoded by libjpeg directly; the result is Qt's, byte for byte.
TEST(FileHelperImage, LoadImageDecodesJpegsAsQtDoes)
{
    QImage grey = patternImage(33, 17).convertToFormat(QImage::Format_Grayscale8);
    const struct
    {
        const char* what;
        std::string jpeg;
    } cases[] = {
        {"baseline, project encoder", [] {
             const QImage image = patternImage(37, 23);
             std::vector<char> bytes;
             EXPECT_TRUE(FileHelper::encodeImage(image.constBits(), 37, 23, image.bytesPerLine(), "jpg",
                                                 bytes, 37, 23, FileHelper::ePixelTypeRgb, false, 80));
             return std::string(bytes.begin(), bytes.end());
         }()},
        {"progressive", qtJpegBytes(patternImage(40, 31), true)},
        {"grey", qtJpegBytes(grey, false)},
        {"YCCK", inkJpegBytes(19, 11, true)},
        {"CMYK", inkJpegBytes(19, 11, false)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        int width = 0, height = 0;
        const std::vector<unsigned char> expected = qtRowsBottomUp(c.jpeg, width, height);
        const Loaded loaded = load("picture.jpg", c.jpeg);
        ASSERT_TRUE(loaded.rows);
        EXPECT_EQ(loaded.width, width);
        EXPECT_EQ(loaded.height, height);
        EXPECT_FALSE(loaded.hasAlpha);
        const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
        size_t differing = 0;
        for (int y = 0; y < height; ++y)
            differing += std::memcmp(loaded.rows.get() + rowBytes * y, &expected[3 * width * y], 3 * width) != 0;
        EXPECT_EQ(differing, 0u);
    }
}

// A JPEG whose frame header declares 65295 x 1023 pixels in 719 bytes, the
// same picture cut short or cut and closed with an end marker: refused with
// one line, without work in proportion to the declared size.
TEST(FileHelperImage, LoadImageRefusesJpegDataThatCannotFillTheImage)
{
    const QImage image = patternImage(64, 64);
    std::vector<char> encoded;
    ASSERT_TRUE(FileHelper::encodeImage(image.constBits(), 64, 64, image.bytesPerLine(), "jpg", encoded,
                                        64, 64, FileHelper::ePixelTypeRgb, false, 80));
    const std::string whole(encoded.begin(), encoded.end());
    ASSERT_GT(whole.size(), 1400u);
    const std::string huge = withJpegSize(whole, 65295, 1023).substr(0, 719);
    const std::string cut = whole.substr(0, whole.size() * 2 / 3);
    const std::string closed = cut + "\xff\xd9";
    TemporaryFolder folder;
    testsupport::writeText(folder / "huge.jpg", huge);

    const Loaded intact = load("whole.jpg", whole);
    ASSERT_TRUE(intact.rows);
    EXPECT_EQ(intact.width, 64);
    const struct
    {
        std::string path;
        std::string data;
        std::string message;
    } cases[] = {
        {"huge.jpg", huge, "Failed to loadFromData image with Qt : \"huge.jpg\""},
        {folder / "huge.jpg", "", "Failed to load image with Qt : \"" + folder / "huge.jpg" + "\""},
        {"not cut.jpg", withJpegSize(whole, 65295, 1023),
         "Failed to loadFromData image with Qt : \"not cut.jpg\""},
        {"cut.jpg", cut, "Failed to loadFromData image with Qt : \"cut.jpg\""},
        {"closed.jpg", closed, "Failed to loadFromData image with Qt : \"closed.jpg\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        const Loaded loaded = load(c.path, c.data);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(loaded.rows);
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.message});
        // Not twice the memory the intact picture takes, let alone 200 MB.
        if (platformtest::AllocationCounter::available())
        {
            EXPECT_LE(loaded.allocated, 2 * intact.allocated) << "intact: " << intact.allocated;
        }
    }
}

// Every scan of a progressive picture passes over all of its blocks again: a
// picture repeating one of its scans a thousand times is refused.
TEST(FileHelperImage, LoadImageStopsAfterAThousandScans)
{
    const std::string progressive = qtJpegBytes(patternImage(40, 31), true);
    // The first scan of AC coefficients that refines nothing: it decodes the
    // same however often it comes. It is taken with the Huffman tables defined
    // just before it.
    size_t from = 0, to = 0, tables = 0;
    for (size_t at = 2; at + 4 < progressive.size() && to == 0;)
    {
        const unsigned char marker = static_cast<unsigned char>(progressive[at + 1]);
        const size_t length = (size_t(static_cast<unsigned char>(progressive[at + 2])) << 8)
                              | static_cast<unsigned char>(progressive[at + 3]);
        if (marker == 0xc4)
            tables = at;
        size_t next = at + 2 + length;
        if (marker == 0xda)
        {
            next = progressive.find('\xff', next);
            while (next != std::string::npos && progressive[next + 1] == '\0')
                next = progressive.find('\xff', next + 2);
            const size_t count = static_cast<unsigned char>(progressive[at + 4]);
            const bool refines = (static_cast<unsigned char>(progressive[at + 7 + 2 * count]) >> 4) != 0;
            if (progressive[at + 5 + 2 * count] != 0 && !refines)
            {
                from = tables;
                to = next;
            }
        }
        at = next;
    }
    ASSERT_GT(to, from);
    const auto repeated = [&](int times) {
        std::string bytes = progressive.substr(0, progressive.size() - 2);
        for (int i = 0; i < times; ++i)
            bytes += progressive.substr(from, to - from);
        return bytes + "\xff\xd9";
    };
    LogCapture log;
    EXPECT_TRUE(load("some scans.jpg", repeated(20)).rows);
    EXPECT_FALSE(load("many scans.jpg", repeated(1000)).rows);
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{"Failed to loadFromData image with Qt : \"many scans.jpg\""});
}

// A PNG's image data must inflate to every row its header declares before Qt
// allocates the image; the interlaced passes count their own filter bytes.
TEST(FileHelperImage, LoadImageRefusesPngDataThatCannotFillTheImage)
{
    const std::string small = threeByTwoPng();
    const Loaded intact = load("small.png", small);
    ASSERT_TRUE(intact.rows);
    // Flat enough that its data is inflated before Qt reads it.
    const unsigned char colour[3] = {200, 100, 50};
    const std::string interlaced = interlacedPng(64, 48, colour);
    const Loaded flat = load("interlaced.png", interlaced);
    ASSERT_TRUE(flat.rows);
    EXPECT_EQ(flat.height, 48);
    EXPECT_EQ(std::memcmp(flat.rows.get(), colour, 3), 0);
    EXPECT_EQ(std::memcmp(flat.rows.get() + 47 * 192 + 63 * 3, colour, 3), 0);
    // The check itself, not only Qt, tells the whole data from data one byte short.
    const std::string shortOfOne = withOneFilteredByteLess(interlaced);
    EXPECT_TRUE(platform::PngDataCheck::dataCanFillImage(interlaced.data(), interlaced.size()));
    EXPECT_FALSE(platform::PngDataCheck::dataCanFillImage(shortOfOne.data(), shortOfOne.size()));

    const struct
    {
        const char* what;
        std::string png;
    } cases[] = {
        {"header declaring 3000 x 2000", withPngSize(small, 3000, 2000)},
        {"one byte of data for 64 x 64", pngDeclaring(64, 64)},
        {"interlaced passes one byte short", shortOfOne},
        {"cut inside the data", small.substr(0, small.size() - 20)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const Loaded loaded = load("bad.png", c.png);
        EXPECT_FALSE(loaded.rows);
        EXPECT_EQ(log.texts(), std::vector<std::string>{"Failed to loadFromData image with Qt : \"bad.png\""});
        if (platformtest::AllocationCounter::available())
        {
            EXPECT_LE(loaded.allocated, intact.allocated) << "intact: " << intact.allocated;
        }
    }
}

namespace
{
// The width and height the file's header declares, as text.
std::string declaredSize(const std::string& bytes, bool png)
{
    const size_t at = png ? 16 : jpegSizeField(bytes);
    if (at == 0 || bytes.size() < at + 8)
        return "?";
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    if (png)
        return std::to_string(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)) + " x " +
               std::to_string(byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7));
    return std::to_string(byte(2) << 8 | byte(3)) + " x " + std::to_string(byte(0) << 8 | byte(1));
}

// One seeded change to an image file: bits flipped, bytes set to edge values,
// the file cut, a range copied over another or removed, or the declared size
// replaced (with a good header CRC for PNG).
void mutate(std::string& bytes, bool png, std::mt19937& random)
{
    const auto at = [&](size_t size) { return static_cast<size_t>(random() % std::max<size_t>(size, 1)); };
    static const uint32_t kSides[] = {1, 2, 3, 255, 256, 1023, 4096, 65295, 65535};
    static const unsigned char kEdges[] = {0x00, 0x01, 0x7f, 0x80, 0xfe, 0xff};
    switch (random() % 6)
    {
    case 0:
        bytes[at(bytes.size())] ^= static_cast<char>(1 << (random() % 8));
        break;
    case 1:
        bytes[at(bytes.size())] = static_cast<char>(kEdges[random() % 6]);
        break;
    case 2:
        bytes.resize(1 + at(bytes.size() - 1));
        break;
    case 3:
    {
        const size_t from = at(bytes.size());
        const size_t to = at(bytes.size());
        const size_t count = std::min(at(64) + 1, bytes.size() - std::max(from, to));
        std::memmove(&bytes[to], &bytes[from], count);
        break;
    }
    case 4:
    {
        const size_t from = at(bytes.size());
        bytes.erase(from, at(64) + 1);
        break;
    }
    default:
    {
        const uint32_t width = kSides[random() % 9];
        const uint32_t height = kSides[random() % 9];
        if (png && bytes.size() >= 33)
            bytes = withPngSize(bytes, width, height);
        else if (!png && jpegSizeField(bytes) != 0)
            bytes = withJpegSize(bytes, width, height);
        break;
    }
    }
    if (bytes.empty())
        bytes = "?";
}
} // namespace

// A seeded mutation run over small valid JPEGs and PNGs: no damaged file may
// cost more than a few times the decode of the file it came from, counted in
// bytes allocated.
TEST(FileHelperImage, DamagedImagesCostNoMoreThanTheirIntactDecode)
{
    if (!platformtest::AllocationCounter::available())
        GTEST_SKIP() << "allocations are counted only under AddressSanitizer";
    QImage withAlpha = patternImage(48, 40).convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x)
            withAlpha.scanLine(y)[4 * x + 3] = static_cast<unsigned char>(x * 5);
    const struct
    {
        const char* what;
        bool png;
        std::string bytes;
    } seeds[] = {
        {"baseline JPEG", false, qtJpegBytes(patternImage(48, 40), false)},
        {"progressive JPEG", false, qtJpegBytes(patternImage(48, 40), true)},
        {"YCCK JPEG", false, inkJpegBytes(40, 24, true)},
        {"RGB PNG", true, pngBytes(patternImage(48, 40))},
        {"RGBA PNG", true, pngBytes(withAlpha)},
    };
    const int kCasesPerSeed = 600;
    // The worst cases are headers changed to declare a picture thousands of
    // pixels wide and a row or two high, which the data could code: libjpeg
    // keeps a few rows of the full width before it decodes the first.
    const double kAllowedFactor = 8.0;
    std::mt19937 random(20261212);
    for (const auto& seed : seeds)
    {
        SCOPED_TRACE(seed.what);
        load("warm-up", seed.bytes);
        const Loaded intact = load("intact", seed.bytes);
        ASSERT_TRUE(intact.rows);
        double worst = 0;
        int loadedCases = 0;
        for (int i = 0; i < kCasesPerSeed; ++i)
        {
            std::string bytes = seed.bytes;
            for (unsigned step = random() % 3; step < 3; ++step)
                mutate(bytes, seed.png, random);
            LogCapture log;
            const Loaded loaded = load("damaged", bytes);
            loadedCases += loaded.rows ? 1 : 0;
            const double factor = double(loaded.allocated) / double(intact.allocated);
            worst = std::max(worst, factor);
            EXPECT_LE(factor, kAllowedFactor) << "case " << i << ", declaring " << declaredSize(bytes, seed.png)
                                              << ", " << bytes.size() << " bytes";
        }
        std::printf("%s: intact decode %llu bytes, worst damaged case %.2f times that, %d of %d loaded\n",
                    seed.what, static_cast<unsigned long long>(intact.allocated), worst, loadedCases,
                    kCasesPerSeed);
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
