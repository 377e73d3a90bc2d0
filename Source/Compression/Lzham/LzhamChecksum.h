#pragma once

#include <cstddef>
#include <cstdint>

namespace lzham
{
constexpr uint32_t cInitAdler32 = 1;
constexpr uint32_t cInitCRC32 = 0;

// Adler-32 as zlib computes it, continuing from `adler` (1 for a fresh sum).
// A null pointer gives 1.
uint32_t adler32(const void* pBuf, size_t buflen, uint32_t adler = cInitAdler32);

// CRC-32 as zlib computes it (reflected 0xEDB88320), continuing from `crc`
// (0 for a fresh sum). A null pointer gives 0.
uint32_t crc32(uint32_t crc, const uint8_t* ptr, size_t buf_len);
} // namespace lzham
