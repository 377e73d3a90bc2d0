#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lzhamfixtures
{
// Largest raw block: its length field holds length - 1 in 24 bits.
constexpr size_t cMaxRawBlockSize = size_t(1) << 24;

// Level class of the default compression level, recorded in the header.
constexpr unsigned cDefaultLevelClass = 3;

// The two header bytes for a 32 KB dictionary: method 14, the level class
// (0 to 3) in the top bits of the second byte, and the check bits that make
// the pair a multiple of 31.
void appendStreamHeader(std::vector<uint8_t>& out, unsigned levelClass = cDefaultLevelClass);

// A complete LZHAM stream holding `size` bytes: the header (0E C6 for the
// default level class), raw blocks of at most `maxBlockSize` bytes, the
// end-of-stream block and the big-endian Adler-32 of the data. Any decoder set
// up for the system's streams reads it, since raw blocks use no model.
std::vector<uint8_t> writeRawStream(const uint8_t* data, size_t size,
                                    size_t maxBlockSize = cMaxRawBlockSize,
                                    unsigned levelClass = cDefaultLevelClass);

// The five bytes that open a raw block of `length` bytes (1 to 2^24).
void appendRawBlockHeader(std::vector<uint8_t>& out, size_t length);
} // namespace lzhamfixtures
