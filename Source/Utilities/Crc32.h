#pragma once

#include <cstddef>
#include <cstdint>

namespace utilities
{
// The CRC-32 of zlib and ISO HDLC (reflected polynomial 0xEDB88320). Start
// from 0; feeding the bytes in pieces, each call continuing from the previous
// result, gives the same value as one call over the whole.
uint32_t crc32Update(uint32_t previous, const void* bytes, size_t count);
} // namespace utilities
