#pragma once

#include <cstddef>

namespace platform
{
// Tells whether the image data of a PNG file can fill the rows its header
// declares. The image reader allocates the whole image before it reads a row
// and only then finds data that ends early, and a header of a few hundred bytes
// can declare millions of pixels.
class PngDataCheck
{
public:
    // True when the data starts with the PNG signature.
    static bool isPng(const char* data, size_t size);

    // False when the header chunk does not come first or describes no valid
    // image, or when the image's filtered rows (every pass of an interlaced
    // image counted) come to more than 16 times the file's length and the
    // consecutive image data chunks do not inflate to them. Only flat or
    // damaged pictures pass that ratio; the check inflates their data without
    // keeping any and stops once the rows are covered. Below it the data is
    // not inflated twice: the reader fails on short data itself, having
    // allocated no more than that multiple of the file.
    static bool dataCanFillImage(const char* data, size_t size);
};
} // namespace platform
