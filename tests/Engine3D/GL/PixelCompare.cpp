/*
 * Compares RGBA byte buffers for the GL tests and moves such buffers to and from picture files.
 * Both comparisons check the buffer sizes first, then gather their figures and a difference
 * picture in one pass over the bytes, and write pictures only when those figures fail. Buffers are
 * tightly packed with four bytes per pixel; QImage merely carries them for loading and saving. The
 * picture names derive from the given name alone, so a later failure of the same name in the same
 * folder overwrites the earlier pictures.
 */
#include "PixelCompare.h"

#include <QDir>
#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace gltest
{
namespace
{
// Precondition: pixels holds at least width * height * 4 bytes. The comparisons make sure of that
// before they get here.
QImage toImage(const std::vector<unsigned char>& pixels, int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
    {
        // y is widened before the multiplication, so the byte offset of a large picture does not
        // overflow int.
        std::copy_n(pixels.begin() + std::ptrdiff_t(y) * width * 4, size_t(width) * 4, image.scanLine(y));
    }
    return image;
}

// The two pictures written beside the working folder for a failure.
std::string writeFailurePictures(const std::vector<unsigned char>& actual, const std::vector<unsigned char>& difference,
                                 int width, int height, const std::string& name)
{
    const std::string actualPath = name + "-actual.png";
    const std::string differencePath = name + "-difference.png";
    toImage(actual, width, height).save(QString::fromStdString(actualPath));
    toImage(difference, width, height).save(QString::fromStdString(differencePath));
    return QDir::currentPath().toStdString() + "/" + actualPath + " and " + differencePath;
}
} // namespace

::testing::AssertionResult samePixels(const std::vector<unsigned char>& actual,
                                      const std::vector<unsigned char>& expected, int width, int height,
                                      int tolerance, const std::string& name)
{
    const size_t size = size_t(width) * size_t(height) * 4;
    // The loop indexes both buffers up to size, so a mismatch has to return before it, and without
    // pictures.
    if (actual.size() != size || expected.size() != size)
    {
        return ::testing::AssertionFailure() << name << ": " << actual.size() << " bytes against " << expected.size()
                                             << ", " << size << " expected";
    }
    // Starting at 255 keeps the alpha of the difference picture opaque, because the loop
    // overwrites only the colour channels.
    std::vector<unsigned char> difference(size, 255);
    int worst = 0;
    size_t differing = 0;
    // One past the last index, so that std::min accepts the first differing channel wherever it
    // lies.
    size_t first = size;
    for (size_t i = 0; i < size; ++i)
    {
        const int d = std::abs(int(actual[i]) - int(expected[i]));
        // Alpha differences still count towards the result but are not drawn: stored as alpha, a
        // difference of 0 would make an equal pixel transparent.
        if (i % 4 != 3)
        {
            difference[i] = static_cast<unsigned char>(d);
        }
        if (d > tolerance)
        {
            ++differing;
            first = std::min(first, i);
        }
        worst = std::max(worst, d);
    }
    if (differing == 0)
    {
        return ::testing::AssertionSuccess();
    }
    const std::string written = writeFailurePictures(actual, difference, width, height, name);
    // first is a byte index. At width 64, byte 530 belongs to pixel 132 (530 / 4), which is x 4, y
    // 2, and its channel is 530 % 4 = 2, blue.
    const size_t pixel = first / 4;
    return ::testing::AssertionFailure()
           << name << ": " << differing << " channels differ by more than " << tolerance << " (at most " << worst
           << "); first at pixel (" << pixel % size_t(width) << ", " << pixel / size_t(width) << ") channel "
           << first % 4 << ": " << int(actual[first]) << " instead of " << int(expected[first]) << "; pictures in "
           << written;
}

::testing::AssertionResult closeToGolden(const std::vector<unsigned char>& actual,
                                         const std::vector<unsigned char>& golden, int width, int height,
                                         const std::string& name)
{
    const size_t pixels = size_t(width) * size_t(height);
    if (actual.size() != pixels * 4 || golden.size() != pixels * 4)
    {
        return ::testing::AssertionFailure() << name << ": " << actual.size() << " bytes against " << golden.size()
                                             << ", " << pixels * 4 << " expected";
    }
    std::vector<unsigned char> difference(pixels * 4, 255);
    size_t offPixels = 0;
    int worst = 0;
    double sum = 0.0;
    for (size_t p = 0; p < pixels; ++p)
    {
        // The largest channel difference of this pixel, so a pixel that is off in several channels
        // counts once in offPixels, while sum takes in all four.
        int most = 0;
        for (size_t c = 0; c < 4; ++c)
        {
            const int d = std::abs(int(actual[p * 4 + c]) - int(golden[p * 4 + c]));
            if (c < 3)
                difference[p * 4 + c] = static_cast<unsigned char>(d);
            most = std::max(most, d);
            sum += d;
        }
        worst = std::max(worst, most);
        offPixels += most > 2 ? 1 : 0;
    }
    const double mean = sum / double(pixels * 4);
    const double offShare = double(offPixels) / double(pixels);
    // All three limits must hold. Of 64 x 64 = 4096 pixels, 4 may be off (a share of 0.00098) but
    // not 5 (0.00122), and one channel that is 33 apart fails however small the mean is.
    if (offShare <= 0.001 && worst <= 32 && mean < 0.5)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << offPixels << " pixels (" << offShare * 100.0
                                         << " %) differ by more than 2, at most " << worst << ", mean " << mean
                                         << "; pictures in "
                                         << writeFailurePictures(actual, difference, width, height, name);
}

bool readPicture(const std::string& path, std::vector<unsigned char>& pixels, int& width, int& height)
{
    QImage image;
    // Until the picture has loaded, the output parameters keep their former values.
    if (!image.load(QString::fromStdString(path)))
        return false;
    // The file may store another format, such as a palette; converting first guarantees four bytes
    // per pixel in the order r, g, b, a for the copy below.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    width = image.width();
    height = image.height();
    pixels.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        std::copy_n(image.constScanLine(y), size_t(width) * 4, pixels.begin() + std::ptrdiff_t(y) * width * 4);
    return true;
}

bool writePicture(const std::string& path, const std::vector<unsigned char>& pixels, int width, int height)
{
    // QImage chooses the file format by the suffix, so path must end in .png to give a PNG.
    return toImage(pixels, width, height).save(QString::fromStdString(path));
}

std::vector<unsigned char> filledPixels(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                                        unsigned char a)
{
    std::vector<unsigned char> pixels;
    // Room for the whole picture up front, so the inserts never reallocate. A width or height of 0
    // gives an empty vector.
    pixels.reserve(size_t(width) * size_t(height) * 4);
    for (int i = 0; i < width * height; ++i)
    {
        pixels.insert(pixels.end(), {r, g, b, a});
    }
    return pixels;
}
} // namespace gltest
