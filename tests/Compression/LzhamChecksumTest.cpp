#include "Compression/Lzham/LzhamChecksum.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

// zlib is the outside oracle: both sums must agree with it over data split at
// arbitrary points, so that running sums continue correctly across pieces.
TEST(LzhamChecksum, AgreesWithZlibOverRandomSplits)
{
    std::mt19937 rng(1234);
    std::vector<uint8_t> data(1 << 20);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(rng());

    for (int round = 0; round < 4; ++round)
    {
        uint32_t adler = lzham::cInitAdler32;
        uint32_t crc = lzham::cInitCRC32;
        uLong zAdler = ::adler32(0L, Z_NULL, 0);
        uLong zCrc = ::crc32(0L, Z_NULL, 0);
        size_t pos = 0;
        while (pos < data.size())
        {
            // Pieces from 0 bytes to well past the 5,552-byte reduction interval.
            const size_t n = std::min<size_t>(data.size() - pos, rng() % 20000);
            adler = lzham::adler32(data.data() + pos, n, adler);
            crc = lzham::crc32(crc, data.data() + pos, n);
            zAdler = ::adler32(zAdler, data.data() + pos, static_cast<uInt>(n));
            zCrc = ::crc32(zCrc, data.data() + pos, static_cast<uInt>(n));
            ASSERT_EQ(adler, zAdler) << "at " << pos;
            ASSERT_EQ(crc, zCrc) << "at " << pos;
            pos += n;
        }
    }
}

TEST(LzhamChecksum, KnownValuesAndNullInput)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(lzham::adler32(abc, 3, 1), 0x024D0127U);
    EXPECT_EQ(lzham::crc32(0, abc, 3), 0x352441C2U);
    // Nothing leaves the running value as it is; a null pointer starts afresh.
    EXPECT_EQ(lzham::adler32(abc, 0, 0x12345678), 0x12345678U);
    EXPECT_EQ(lzham::adler32(nullptr, 10, 0x12345678), 1U);
    EXPECT_EQ(lzham::crc32(0x12345678, nullptr, 10), 0U);
}
