#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform
{
// Decodes JPEG data with libjpeg, doing no work in proportion to the declared
// size before the data has shown it can fill it: a declared size that the
// entropy-coded data is too short to code is refused before any pixel memory
// is taken, and rows are kept in bands that grow with them until a quarter of
// the image has decoded, so data that ends before the last row fails after
// work within a few times what it held. libjpeg alone would fill a truncated
// image with grey and call it whole.
class JpegReader
{
public:
    enum EResult
    {
        eDecoded,
        eTooLarge, // more pixels declared than the caller allows
        eFailed,
    };

    // True when the data starts as every JPEG file does.
    static bool isJpeg(const char* data, size_t size);

    // Decodes the data into 8-bit RGB rows, bottom row first, each row padded
    // to a multiple of 4 bytes. On success rows holds the block; width and
    // height receive the declared size once the header is read (eTooLarge
    // included).
    static EResult decode(const char* data, size_t size, int64_t maxPixels,
                          std::unique_ptr<unsigned char[]>& rows, int& width, int& height);
};
} // namespace platform
