#include "PixelCompare.h"

#include <QDir>
#include <QImage>

#include <cstdlib>

namespace gltest
{
namespace
{
QImage toImage(const std::vector<unsigned char>& pixels, int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
    {
        std::copy_n(pixels.begin() + std::ptrdiff_t(y) * width * 4, size_t(width) * 4, image.scanLine(y));
    }
    return image;
}
} // namespace

::testing::AssertionResult samePixels(const std::vector<unsigned char>& actual,
                                      const std::vector<unsigned char>& expected, int width, int height,
                                      int tolerance, const std::string& name)
{
    const size_t size = size_t(width) * size_t(height) * 4;
    if (actual.size() != size || expected.size() != size)
    {
        return ::testing::AssertionFailure() << name << ": " << actual.size() << " bytes against " << expected.size()
                                             << ", " << size << " expected";
    }
    std::vector<unsigned char> difference(size, 255);
    int worst = 0;
    size_t differing = 0;
    size_t first = size;
    for (size_t i = 0; i < size; ++i)
    {
        const int d = std::abs(int(actual[i]) - int(expected[i]));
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
    const std::string actualPath = name + "-actual.png";
    const std::string differencePath = name + "-difference.png";
    toImage(actual, width, height).save(QString::fromStdString(actualPath));
    toImage(difference, width, height).save(QString::fromStdString(differencePath));
    const size_t pixel = first / 4;
    return ::testing::AssertionFailure()
           << name << ": " << differing << " channels differ by more than " << tolerance << " (at most " << worst
           << "); first at pixel (" << pixel % size_t(width) << ", " << pixel / size_t(width) << ") channel "
           << first % 4 << ": " << int(actual[first]) << " instead of " << int(expected[first]) << "; pictures in "
           << QDir::currentPath().toStdString() << "/" << actualPath << " and " << differencePath;
}

std::vector<unsigned char> filledPixels(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                                        unsigned char a)
{
    std::vector<unsigned char> pixels;
    pixels.reserve(size_t(width) * size_t(height) * 4);
    for (int i = 0; i < width * height; ++i)
    {
        pixels.insert(pixels.end(), {r, g, b, a});
    }
    return pixels;
}
} // namespace gltest
