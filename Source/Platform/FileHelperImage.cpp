// The image, base64 and digest routines of FileHelper.
#include "Platform/FileHelper.h"

#include "Platform/JpegReader.h"
#include "Platform/Logger.h"
#include "Platform/PngDataCheck.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Md5.h"
#include "Utilities/PathUtils.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstring>
#include <memory>
#include <utility>

namespace platform
{
namespace
{
// The position of a character is the six-bit value it stands for, so the order must not change.
// The padding sign is not in the table; base64Encode appends it itself.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Must agree with bytesPerPixel: encodeImage checks the caller's stride with one and lets Qt read
// the pixels with the other. A type that is neither RGB nor RGBA falls to a single alpha byte per
// pixel in both.
QImage::Format pixelFormat(int pixelType)
{
    switch (pixelType)
    {
    case FileHelper::ePixelTypeRgb:
        return QImage::Format_RGB888;
    case FileHelper::ePixelTypeRgba:
        return QImage::Format_RGBA8888;
    default:
        return QImage::Format_Alpha8;
    }
}

int bytesPerPixel(int pixelType)
{
    switch (pixelType)
    {
    case FileHelper::ePixelTypeRgb:
        return 3;
    case FileHelper::ePixelTypeRgba:
        return 4;
    default:
        return 1;
    }
}

// Only reports; the callers do the refusing. It serves both the JPEG path and the Qt path, so a
// refused image logs the same message either way.
void logTooLarge(const std::string& path, int width, int height)
{
    Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                "Image too large : \"%s\" (%d x %d)", path.c_str(), width, height);
}

// A decoded image: JPEG rows come straight from the JPEG reader, ready to hand
// out; every other format comes from Qt and still needs converting.
struct DecodedImage
{
    QImage image;
    std::unique_ptr<unsigned char[]> rows;
    // Set on the JPEG path only. An image decoded by Qt carries its own size, and these stay 0.
    int width = 0;
    int height = 0;
};

// Decodes what the reader offers, refusing a declared size above the cap
// before any pixel memory is allocated. When the bytes are a PNG file, its
// data must also be able to fill the declared size: Qt allocates the whole
// image before it reads a row.
bool decodeWithQt(QImageReader& reader, const char* bytes, size_t size, QImage& image,
                  const std::string& path)
{
    // A format that cannot tell its size up front gives an invalid size here and goes on to the
    // read. The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32 bits and
    // pass the cap.
    const QSize declared = reader.size();
    if (declared.isValid()
        && int64_t(declared.width()) * int64_t(declared.height()) > FileHelper::kMaxImagePixels)
    {
        logTooLarge(path, declared.width(), declared.height());
        return false;
    }
    if (PngDataCheck::isPng(bytes, size) && !PngDataCheck::dataCanFillImage(bytes, size))
        return false;
    return reader.read(&image);
}

// Fills decoded.rows for a JPEG and decoded.image for anything else, never both; loadImage tells
// the two apart by whether rows is set. The path is used for log messages only.
bool decodeBytes(const char* bytes, size_t size, DecodedImage& decoded, const std::string& path)
{
    if (JpegReader::isJpeg(bytes, size))
    {
        const JpegReader::EResult result = JpegReader::decode(
            bytes, size, FileHelper::kMaxImagePixels, decoded.rows, decoded.width, decoded.height);
        if (result == JpegReader::eTooLarge)
            logTooLarge(path, decoded.width, decoded.height);
        return result == JpegReader::eDecoded;
    }
    // Refers to the caller's bytes without copying them, so they must stay alive until the read is
    // done. That holds here because decoding finishes before the function returns.
    QByteArray array = QByteArray::fromRawData(bytes, static_cast<int>(size));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeWithQt(reader, bytes, size, decoded.image, path);
}

// JPEG and PNG files are read whole and decoded from memory; any other file
// is left to Qt, which also tries the path with each known image suffix.
bool decodeFile(const std::string& path, DecodedImage& decoded)
{
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::ReadOnly))
    {
        // Peeking leaves the read position at the start, so the readAll below still delivers the
        // whole file, signature included.
        const QByteArray head = file.peek(8);
        if (JpegReader::isJpeg(head.constData(), static_cast<size_t>(head.size()))
            || PngDataCheck::isPng(head.constData(), static_cast<size_t>(head.size())))
        {
            const QByteArray bytes = file.readAll();
            // The result is final: a JPEG or PNG that fails here is not tried again through the
            // file reader below.
            return decodeBytes(bytes.constData(), static_cast<size_t>(bytes.size()), decoded, path);
        }
    }
    QImageReader reader(QString::fromStdString(path));
    return decodeWithQt(reader, nullptr, 0, decoded.image, path);
}

// Red, green and blue sums (wide enough for every pixel of a capped image).
struct Rgb
{
    int64_t r = 0;
    int64_t g = 0;
    int64_t b = 0;
};
} // namespace

// Non-empty data is decoded in place of the file, and the path then only names the image in the
// log. Returns null on failure; otherwise the caller owns an array made with new[] and must free
// it with delete[]. Pixels are RGBA when hasAlpha is set and RGB when it is not.
unsigned char* FileHelper::loadImage(const std::string& path, const std::string& data, int& width,
                                     int& height, bool& hasAlpha)
{
    const ResourceLocator* locator = ResourceLocator::instance();
    // Without a locator the path is used as given. If the resolved path differs and cannot be
    // decoded, the original path gets a second try before the load fails.
    const std::string resolved = locator ? locator->resolvePath(path, true) : path;

    DecodedImage decoded;
    if (!data.empty())
    {
        if (!decodeBytes(data.data(), data.size(), decoded, resolved))
        {
            Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                        "Failed to loadFromData image with Qt : \"%s\"", resolved.c_str());
            return nullptr;
        }
    }
    else if (!decodeFile(resolved, decoded) && (resolved == path || !decodeFile(path, decoded)))
    {
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                    "Failed to load image with Qt : \"%s\"", resolved.c_str());
        return nullptr;
    }
    // JPEG has no alpha channel and its rows need no conversion or flipping here, so ownership
    // passes straight to the caller.
    if (decoded.rows)
    {
        width = decoded.width;
        height = decoded.height;
        hasAlpha = false;
        return decoded.rows.release();
    }

    QImage& image = decoded.image;
    width = image.width();
    height = image.height();
    // Read before the conversion because it selects the target format. An image with transparency
    // becomes RGBA and one without becomes RGB, which keeps the flag in step with the bytes per
    // pixel.
    hasAlpha = image.hasAlphaChannel();
    if (image.format() != QImage::Format_RGB888 && image.format() != QImage::Format_RGBA8888)
        image = image.convertToFormat(hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // Qt signals a failed conversion, for example when memory runs out, with a null image. The
    // width, height and alpha outputs are already set by then, so callers must go by the returned
    // pointer.
    if (image.isNull())
    {
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                    "Failed to load image with Qt (conversion failed) : \"%s\"", resolved.c_str());
        return nullptr;
    }

    // Bottom row first, as texture uploads expect.
    const size_t rowBytes = static_cast<size_t>(image.bytesPerLine());
    // Rows keep Qt's stride, which is rounded up to a multiple of four bytes: an RGB image 5
    // pixels wide takes 16 bytes per row, not 15. In an image of 3 rows, row 0 lands at offset 2 *
    // rowBytes.
    unsigned char* rows = new unsigned char[static_cast<size_t>(image.sizeInBytes())];
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(rows + rowBytes * static_cast<size_t>(image.height() - 1 - y),
                    image.constScanLine(y), rowBytes);
    return rows;
}

// Scales, restores the pixel layout, optionally bleeds colour, then encodes in memory. The output
// vector is replaced only after encoding succeeds, so on failure it keeps its old contents.
bool FileHelper::encodeImage(const unsigned char* pixels, int width, int height, int bytesPerLine,
                             const std::string& format, std::vector<char>& bytes,
                             int targetWidth, int targetHeight, int pixelType, bool bleed,
                             int quality)
{
    // The stride may exceed the pixel data, as with padded rows, but not fall short of it: 5 RGB
    // pixels need at least 15 bytes per line.
    if (!pixels || width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0
        || bytesPerLine < width * bytesPerPixel(pixelType))
        return false;

    // Wraps the caller's pixels without copying; they are only read.
    const QImage source(pixels, width, height, bytesPerLine, pixelFormat(pixelType));
    QImage image = source.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    // Smooth scaling may return another pixel format. The bleeding below relies on the R, G, B, A
    // byte order, so the layout is restored first.
    image = image.convertToFormat(pixelFormat(pixelType));
    if (image.isNull())
        return false;
    // At an unchanged size the image may still share the caller's read-only pixels; bits() makes
    // Qt detach a copy before anything is written. Four-byte pixels leave no row padding in that
    // copy, which the bleeding counts on.
    if (pixelType == ePixelTypeRgba && bleed)
        bleedTransparentPixels(image.bits(), image.width(), image.height());

    QByteArray encoded;
    encoded.reserve(static_cast<int>(image.sizeInBytes()));
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format.c_str(), quality))
        return false;
    bytes.resize(static_cast<size_t>(encoded.size()));
    if (!encoded.isEmpty())
        std::memcpy(bytes.data(), encoded.constData(), static_cast<size_t>(encoded.size()));
    return true;
}

// The file extension selects the encoder. Writing starts only after encoding succeeded, so a
// failed encode leaves an existing file alone.
bool FileHelper::saveImageToFile(const unsigned char* pixels, int width, int height,
                                 int bytesPerLine, const std::string& path, int targetWidth,
                                 int targetHeight, int pixelType, bool bleed, int quality)
{
    std::vector<char> bytes;
    if (!encodeImage(pixels, width, height, bytesPerLine, utilities::fileExtension(path), bytes,
                     targetWidth, targetHeight, pixelType, bleed, quality))
        return false;
    return writeBytes(path, std::string(bytes.begin(), bytes.end()));
}

// Gives fully transparent pixels a colour taken from their surroundings, so that filtering at an
// edge does not mix in a stray one. Expects tightly packed RGBA. Each of the first four passes
// grows the colour by one pixel, and the fifth fills the rest: in a row of 10 with only x = 0
// opaque, passes 0 to 3 fill x = 1 to 4 and pass 4 fills x = 5 to 9.
void FileHelper::bleedTransparentPixels(unsigned char* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Each pass reads the state the previous one left and writes elsewhere. Working in one buffer
    // would let a colour run across the image in scan order within a single pass.
    std::vector<unsigned char> read(pixels, pixels + count);
    std::vector<unsigned char> written(count);
    Rgb sum;
    int64_t filled = 0;

    for (int pass = 0; pass < 5; ++pass)
    {
        bool changed = false;
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const size_t at = (static_cast<size_t>(y) * width + x) * 4;
                // Copied for every pixel, because after a swap this buffer holds the state of an
                // older pass.
                std::memcpy(&written[at], &read[at], 4);
                if (read[at + 3] != 0)
                    continue;
                if (pass >= 4)
                {
                    // Pixels no neighbour reached get the average of all filled ones.
                    if (filled > 0)
                    {
                        // The sums cover the colours filled in by earlier passes, not the original
                        // opaque pixels. In a wholly transparent image nothing was filled, so the
                        // pixels keep their colours.
                        written[at] = static_cast<unsigned char>(sum.r / filled);
                        written[at + 1] = static_cast<unsigned char>(sum.g / filled);
                        written[at + 2] = static_cast<unsigned char>(sum.b / filled);
                        written[at + 3] = 255;
                    }
                    continue;
                }
                // Set even when no neighbour has a colour yet; otherwise the loop could end before
                // the last pass reaches distant pixels.
                changed = true;
                Rgb around;
                int neighbours = 0;
                for (int dy = -1; dy <= 1; ++dy)
                {
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height)
                            continue;
                        const size_t n = (static_cast<size_t>(ny) * width + nx) * 4;
                        if (read[n + 3] == 0)
                            continue;
                        around.r += read[n];
                        around.g += read[n + 1];
                        around.b += read[n + 2];
                        ++neighbours;
                    }
                }
                if (neighbours == 0)
                    continue;
                const Rgb average{around.r / neighbours, around.g / neighbours,
                                  around.b / neighbours};
                written[at] = static_cast<unsigned char>(average.r);
                written[at + 1] = static_cast<unsigned char>(average.g);
                written[at + 2] = static_cast<unsigned char>(average.b);
                // Marks the pixel as a colour source for the next pass. This alpha stays in the
                // working buffers: the final copy takes three bytes per pixel and leaves the
                // caller's alpha as it was.
                written[at + 3] = 255;
                sum.r += average.r;
                sum.g += average.g;
                sum.b += average.b;
                ++filled;
            }
        }
        if (!changed)
            break;
        std::swap(read, written);
    }

    // The pass that changed nothing (pass 4 never counts as a change) left
    // the result in written.
    for (size_t at = 0; at < count; at += 4)
        std::memcpy(pixels + at, &written[at], 3);
}

// Turns each three bytes into four characters: bytes 1, 2, 3 form the six-bit values 0, 16, 8, 3
// and give "AQID". Empty input gives an empty string.
std::string FileHelper::base64Encode(const void* data, size_t length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    std::string text;
    // Dividing before multiplying rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8
    // characters, padding included.
    text.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        text += kBase64Alphabet[(group >> 18) & 63];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += kBase64Alphabet[(group >> 6) & 63];
        text += kBase64Alphabet[group & 63];
    }
    const size_t rest = length - i;
    if (rest > 0)
    {
        // The absent bytes count as zero bits, and padding completes the group: a lone byte 1
        // gives "AQ==", and bytes 1, 2 give "AQI=".
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (rest == 2)
            group |= uint32_t(bytes[i + 1]) << 8;
        text += kBase64Alphabet[(group >> 18) & 63];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

bool FileHelper::base64EncodeFile(const std::string& sourcePath, const std::string& targetPath)
{
    std::string contents;
    if (!readFile(sourcePath, contents))
        return false;
    return writeBytes(targetPath, base64Encode(contents.data(), contents.size()));
}

// Returns 32 lowercase hex digits, or an empty string if the file cannot be opened or read. An
// empty file is no failure and still gets a digest.
std::string FileHelper::fileMd5Hex(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    utilities::Md5Context context;
    utilities::md5Init(context);
    // Reading in chunks keeps memory use constant whatever the file size, and each count fits the
    // 32-bit length passed to md5Update.
    std::vector<char> chunk(65536);
    for (;;)
    {
        // A negative count is a read error and zero is the end of the file. Keeping them apart
        // prevents the digest of a partly read file from being returned.
        const qint64 count = file.read(chunk.data(), static_cast<qint64>(chunk.size()));
        if (count < 0)
            return std::string();
        if (count == 0)
            break;
        utilities::md5Update(context, chunk.data(), static_cast<uint32_t>(count));
    }
    uint8_t digest[16];
    utilities::md5Final(digest, context);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest)
    {
        // High half first, so byte 10 becomes "0a" and every byte yields two digits.
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}
} // namespace platform
