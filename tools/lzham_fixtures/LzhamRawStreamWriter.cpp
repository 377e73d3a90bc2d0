#include "LzhamRawStreamWriter.h"

#include "Compression/Lzham/LzhamChecksum.h"

#include <algorithm>

namespace lzhamfixtures
{
void appendRawBlockHeader(std::vector<uint8_t>& out, size_t length)
{
    // Bits, most significant first: block type 2 ("10"), v = length - 1 in 24
    // bits, the check byte v ^ v >> 8 ^ v >> 16, then six zero bits to the byte
    // boundary.
    const uint64_t v = static_cast<uint64_t>(length - 1) & 0xFFFFFF;
    const uint64_t check = (v ^ (v >> 8) ^ (v >> 16)) & 0xFF;
    const uint64_t bits = ((uint64_t(2) << 32) | (v << 8) | check) << 6;
    for (int shift = 32; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(bits >> shift));
}

void appendStreamHeader(std::vector<uint8_t>& out, unsigned levelClass)
{
    // Method 14 in the low nibble; log2(32 KB) - 15 = 0 in the high nibble.
    const unsigned cmf = 0x0E;
    unsigned flg = (levelClass & 3) << 6;
    flg |= 31 - ((cmf << 8) | flg) % 31;
    out.push_back(static_cast<uint8_t>(cmf));
    out.push_back(static_cast<uint8_t>(flg));
}

std::vector<uint8_t> writeRawStream(const uint8_t* data, size_t size, size_t maxBlockSize,
                                    unsigned levelClass)
{
    maxBlockSize = std::clamp<size_t>(maxBlockSize, 1, cMaxRawBlockSize);
    std::vector<uint8_t> out;
    appendStreamHeader(out, levelClass);
    out.reserve(size + size / maxBlockSize * 5 + 16);
    for (size_t pos = 0; pos < size;)
    {
        const size_t n = std::min(maxBlockSize, size - pos);
        appendRawBlockHeader(out, n);
        out.insert(out.end(), data + pos, data + pos + n);
        pos += n;
    }
    // End-of-stream block: "11" and six zero bits.
    out.push_back(0xC0);
    const uint32_t adler = lzham::adler32(data, size, lzham::cInitAdler32);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(adler >> shift));
    return out;
}
} // namespace lzhamfixtures
