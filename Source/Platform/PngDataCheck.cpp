#include "Platform/PngDataCheck.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform
{
namespace
{
const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const size_t kChunkOverhead = 12; // length, type and CRC
// Filtered rows up to this many times the file's length are left to the reader.
const uint64_t kUncheckedRatio = 16;

uint32_t bigEndian32(const char* at)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(at);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// Filtered bytes of a pass of the given size: a filter byte and the packed
// pixels of each row; a pass without pixels has no rows at all.
uint64_t passBytes(uint64_t width, uint64_t height, unsigned bitsPerPixel)
{
    if (width == 0 || height == 0)
        return 0;
    return height * (1 + (width * bitsPerPixel + 7) / 8);
}

// Bytes the inflated image data must hold, or 0 when the header is not valid.
uint64_t filteredBytes(const char* header)
{
    const uint64_t width = bigEndian32(header);
    const uint64_t height = bigEndian32(header + 4);
    const unsigned depth = static_cast<unsigned char>(header[8]);
    const unsigned colourType = static_cast<unsigned char>(header[9]);
    const unsigned interlace = static_cast<unsigned char>(header[12]);
    const uint64_t kMaxSide = uint64_t(1) << 31;
    if (width == 0 || height == 0 || width >= kMaxSide || height >= kMaxSide || interlace > 1)
        return 0;
    unsigned channels = 0;
    switch (colourType)
    {
    case 0: // grey
    case 3: // palette
        channels = 1;
        break;
    case 2: // RGB
        channels = 3;
        break;
    case 4: // grey and alpha
        channels = 2;
        break;
    case 6: // RGBA
        channels = 4;
        break;
    default:
        return 0;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return 0;
    const unsigned bitsPerPixel = channels * depth;
    if (interlace == 0)
        return passBytes(width, height, bitsPerPixel);
    // The seven passes of Adam7: first column and row, column and row step.
    static const unsigned kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& pass : kPasses)
    {
        const uint64_t columns = width > pass[0] ? (width - pass[0] + pass[2] - 1) / pass[2] : 0;
        const uint64_t rows = height > pass[1] ? (height - pass[1] + pass[3] - 1) / pass[3] : 0;
        total += passBytes(columns, rows, bitsPerPixel);
    }
    return total;
}

// Inflates into a small scratch buffer, counting the bytes.
class InflateCounter
{
public:
    InflateCounter() : mScratch(32768) { mReady = inflateInit(&mStream) == Z_OK; }
    ~InflateCounter()
    {
        if (mReady)
            inflateEnd(&mStream);
    }
    InflateCounter(const InflateCounter&) = delete;
    InflateCounter& operator=(const InflateCounter&) = delete;

    // Feeds one chunk's data; false once the stream ends or fails.
    bool feed(const char* data, uint32_t size, uint64_t& produced, uint64_t wanted)
    {
        if (!mReady)
            return false;
        mStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        mStream.avail_in = size;
        for (;;)
        {
            mStream.next_out = mScratch.data();
            mStream.avail_out = static_cast<uInt>(mScratch.size());
            const int result = inflate(&mStream, Z_NO_FLUSH);
            produced += mScratch.size() - mStream.avail_out;
            if (produced >= wanted)
                return true;
            if (result == Z_BUF_ERROR || (result == Z_OK && mStream.avail_in == 0 && mStream.avail_out > 0))
                return mStream.avail_in == 0; // this chunk is used up: the next one goes on
            if (result != Z_OK)
                return false;
        }
    }

private:
    z_stream mStream{};
    std::vector<Bytef> mScratch;
    bool mReady = false;
};
} // namespace

bool PngDataCheck::isPng(const char* data, size_t size)
{
    return size >= sizeof(kSignature) && std::memcmp(data, kSignature, sizeof(kSignature)) == 0;
}

bool PngDataCheck::dataCanFillImage(const char* data, size_t size)
{
    size_t at = sizeof(kSignature);
    if (!isPng(data, size) || size < at + kChunkOverhead + 13 ||
        bigEndian32(data + at) != 13 || std::memcmp(data + at + 4, "IHDR", 4) != 0)
        return false;
    const uint64_t wanted = filteredBytes(data + at + 8);
    if (wanted == 0)
        return false;
    if (wanted <= kUncheckedRatio * size)
        return true;
    at += kChunkOverhead + 13;

    InflateCounter counter;
    uint64_t produced = 0;
    bool inData = false;
    while (size - at >= kChunkOverhead)
    {
        const uint32_t length = bigEndian32(data + at);
        const bool isData = std::memcmp(data + at + 4, "IDAT", 4) == 0;
        if (length > size - at - kChunkOverhead)
            return false;
        if (isData)
        {
            if (!counter.feed(data + at + 8, length, produced, wanted))
                return false;
            if (produced >= wanted)
                return true;
        }
        else if (inData)
        {
            return false; // the image data chunks must follow each other
        }
        inData = isData;
        at += kChunkOverhead + length;
    }
    return false;
}
} // namespace platform
