/*
 * Computes the checksum one byte at a time from a 256-entry table, built on the first call that
 * needs it.
 */
#include "Utilities/Crc32.h"

#include <array>

namespace utilities
{
namespace
{
std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n)
    {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
} // namespace

uint32_t crc32Update(uint32_t previous, const void* bytes, size_t count)
{
    static const std::array<uint32_t, 256> kTable = makeTable();
    if (!bytes)
        return previous;
    const auto* p = static_cast<const uint8_t*>(bytes);
    // Undoes the inversion that ended the previous call, so pieces chain; with a count of 0 both
    // inversions cancel.
    uint32_t crc = ~previous;
    for (size_t i = 0; i < count; ++i)
        crc = kTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
} // namespace utilities
