#include "Compression/Lzham/AdaptiveModels.h"
#include "Compression/Lzham/PrefixCoding.h"
#include "Compression/Lzham/SymbolCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
std::vector<uint8_t> codeSizes(const lzham::adaptive_huffman_model& m)
{
    return std::vector<uint8_t>(m.get_code_sizes(), m.get_code_sizes() + m.get_total_syms());
}

// Kraft sum scaled by 2^16: exactly 65536 for a complete code.
uint64_t kraft(const std::vector<uint8_t>& sizes)
{
    uint64_t sum = 0;
    for (uint8_t s : sizes)
        if (s)
            sum += uint64_t(1) << (16 - s);
    return sum;
}

// Writes values most significant bit first, as the codec reads them.
class BitWriter
{
public:
    void put(uint32_t value, uint32_t bits)
    {
        for (uint32_t i = bits; i-- > 0;)
        {
            mCur = static_cast<uint8_t>((mCur << 1) | ((value >> i) & 1));
            if (++mCount == 8)
            {
                mBytes.push_back(mCur);
                mCur = 0;
                mCount = 0;
            }
        }
    }
    std::vector<uint8_t> finish()
    {
        while (mCount)
            put(0, 1);
        return mBytes;
    }

private:
    std::vector<uint8_t> mBytes;
    uint8_t mCur = 0;
    int mCount = 0;
};
} // namespace

// The code lengths right after a reset are fixed by the alphabet size alone.
TEST(LzhamSymbolCodec, ResetCodeLengths)
{
    struct Case { uint32_t n; uint32_t longerCount; uint8_t longer; uint8_t shorter; };
    for (const Case& c : {Case{256, 0, 8, 8}, Case{257, 2, 9, 8}, Case{250, 244, 8, 7},
                          Case{16, 0, 4, 4}, Case{234, 212, 8, 7}, Case{2, 0, 1, 1}})
    {
        lzham::adaptive_huffman_model m;
        ASSERT_TRUE(m.init(false, c.n, 64, 64));
        const std::vector<uint8_t> sizes = codeSizes(m);
        for (uint32_t i = 0; i < c.n; ++i)
            EXPECT_EQ(sizes[i], i < c.longerCount ? c.longer : c.shorter) << "n " << c.n << " sym " << i;
        EXPECT_EQ(kraft(sizes), 65536U) << "n " << c.n;
    }
}

// Rebuilds come after 16 symbols, then 32 more, 64 more... up to the maximum
// cycle, whatever symbols are decoded.
TEST(LzhamSymbolCodec, RebuildSchedule)
{
    struct Case { uint32_t n; uint32_t interval; uint32_t slowRate; std::vector<uint32_t> cycles; };
    const Case cases[] = {
        // Default schedule: doubling, capped at (max(n, 24) + 6) x 64.
        {256, 64, 64, {16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 16768, 16768}},
        {16, 64, 64, {16, 32, 64, 128, 256, 512, 1024, 1920, 1920}},
        // Slow rate 36 of 32: ceil-ish growth by 1.125; max cycle (24 + 6) x 8.
        {16, 8, 36, {16, 18, 21, 24, 27, 31, 35, 40, 45, 51, 58, 66, 75, 85, 96, 108, 122, 138, 156, 176, 198, 223, 240, 240}},
    };
    for (const Case& c : cases)
    {
        lzham::adaptive_huffman_model m;
        ASSERT_TRUE(m.init(false, c.n, c.interval, c.slowRate));
        std::vector<uint8_t> zeros(1);
        lzham::symbol_codec codec;
        ASSERT_TRUE(codec.start_decoding(zeros.data(), zeros.size(), true));
        std::vector<uint32_t> cycles;
        uint32_t sinceRebuild = 0;
        while (cycles.size() < c.cycles.size())
        {
            codec.decode_symbol(m);
            ++sinceRebuild;
            if (m.mSymbolsUntilUpdate == m.mUpdateCycle)
            {
                cycles.push_back(sinceRebuild);
                sinceRebuild = 0;
            }
        }
        EXPECT_EQ(cycles, c.cycles) << "n " << c.n;
    }
}

TEST(LzhamSymbolCodec, CodeLengthsFromFrequencies)
{
    struct Case { std::vector<uint16_t> freq; std::vector<uint8_t> sizes; };
    const Case cases[] = {
        {{1, 1, 1, 1}, {2, 2, 2, 2}},
        {{5, 1, 1, 2}, {1, 3, 3, 2}},
        {{0, 7, 0}, {0, 1, 0}},            // a single coded symbol gets length 1
        {{3, 0, 3, 3, 3}, {2, 0, 2, 2, 2}},
        // Equal weights: the leaf is taken before the internal node.
        {{2, 2, 2, 2, 4}, {3, 3, 2, 2, 2}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> sizes(c.freq.size());
        uint32_t maxSize = 0;
        uint32_t total = 0;
        ASSERT_TRUE(lzham::build_code_sizes(static_cast<uint32_t>(c.freq.size()), c.freq.data(),
                                            sizes.data(), maxSize, total));
        EXPECT_EQ(sizes, c.sizes);
        uint32_t sum = 0;
        for (uint16_t f : c.freq)
            sum += f;
        EXPECT_EQ(total, sum);
    }

    lzham::sym_freq syms[4] = {{5, 0}, {1, 1}, {1, 2}, {2, 3}};
    lzham::sym_freq scratch[4];
    const lzham::sym_freq* sorted = lzham::sort_by_frequency(4, syms, scratch);
    EXPECT_EQ(sorted[0].mSym, 1);
    EXPECT_EQ(sorted[1].mSym, 2);
    EXPECT_EQ(sorted[2].mSym, 3);
    EXPECT_EQ(sorted[3].mSym, 0);

    // Frequencies above 255 take the second (high byte) pass and stay stable.
    lzham::sym_freq big[5] = {{300, 0}, {44, 1}, {300, 2}, {256, 3}, {44, 4}};
    lzham::sym_freq scratch5[5];
    const lzham::sym_freq* s5 = lzham::sort_by_frequency(5, big, scratch5);
    const uint16_t order[5] = {1, 4, 3, 0, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s5[i].mSym, order[i]);

    uint32_t maxSize = 0;
    uint32_t total = 0;
    uint8_t none[3];
    const uint16_t zeros[3] = {0, 0, 0};
    EXPECT_FALSE(lzham::build_code_sizes(3, zeros, none, maxSize, total));
}

// Fibonacci-like counts drive Huffman lengths past 16; limiting keeps the code
// complete and hands the shorter lengths out in the old (length, index) order.
TEST(LzhamSymbolCodec, LengthLimitKeepsCodeComplete)
{
    std::vector<uint16_t> freq;
    uint32_t a = 1;
    uint32_t b = 1;
    for (int i = 0; i < 25; ++i)
    {
        freq.push_back(static_cast<uint16_t>(std::min<uint32_t>(a, 65535)));
        const uint32_t c = a + b;
        a = b;
        b = c;
    }
    // Reverse the order so that the longest codes are not simply the first indices.
    std::reverse(freq.begin(), freq.end());
    std::vector<uint8_t> sizes(freq.size());
    uint32_t maxSize = 0;
    uint32_t total = 0;
    ASSERT_TRUE(lzham::build_code_sizes(25, freq.data(), sizes.data(), maxSize, total));
    ASSERT_GT(maxSize, 16U);
    const std::vector<uint8_t> before = sizes;

    ASSERT_TRUE(lzham::limit_code_sizes(25, sizes.data(), 16));
    EXPECT_EQ(kraft(sizes), 65536U);
    for (uint8_t s : sizes)
        EXPECT_LE(s, 16);
    // Ranking by (old length, index) must be preserved: a symbol that had a
    // shorter length, or the same length and a lower index, never gets a longer one.
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        for (size_t j = 0; j < sizes.size(); ++j)
        {
            if (before[i] < before[j] || (before[i] == before[j] && i < j))
            {
                EXPECT_LE(sizes[i], sizes[j]) << i << " vs " << j;
            }
        }
    }

    std::vector<uint16_t> codes(25);
    EXPECT_TRUE(lzham::build_codes(25, sizes.data(), codes.data()));
    std::vector<uint8_t> incomplete = sizes;
    incomplete[0] = static_cast<uint8_t>(incomplete[0] + 1);
    EXPECT_FALSE(lzham::build_codes(25, incomplete.data(), codes.data()));
}

// Canonical codes written by a plain bit writer decode to the same symbols, with
// and without the lookup table.
TEST(LzhamSymbolCodec, DecoderTablesDecodeCanonicalCodes)
{
    std::mt19937 rng(99);
    for (uint32_t n : {2U, 3U, 16U, 250U, 257U})
    {
        std::vector<uint16_t> freq(n);
        for (uint16_t& f : freq)
            f = static_cast<uint16_t>(1 + (rng() % 4 == 0 ? rng() % 5000 : rng() % 3));
        std::vector<uint8_t> sizes(n);
        uint32_t maxSize = 0;
        uint32_t total = 0;
        ASSERT_TRUE(lzham::build_code_sizes(n, freq.data(), sizes.data(), maxSize, total));
        ASSERT_TRUE(lzham::limit_code_sizes(n, sizes.data(), 16));
        std::vector<uint16_t> codes(n);
        ASSERT_TRUE(lzham::build_codes(n, sizes.data(), codes.data()));

        std::vector<uint32_t> symbols(3000);
        BitWriter w;
        for (uint32_t& s : symbols)
        {
            s = rng() % n;
            w.put(codes[s], sizes[s]);
        }
        const std::vector<uint8_t> bytes = w.finish();

        for (uint32_t tableBits : {0U, 4U, 9U, 11U})
        {
            lzham::adaptive_huffman_model m;
            ASSERT_TRUE(m.init(false, n, 64, 64));
            std::copy(sizes.begin(), sizes.end(), m.mCodeSizes.begin());
            ASSERT_TRUE(lzham::build_decoder_tables(n, sizes.data(), m.mpDecoderTables.get(), tableBits));
            lzham::symbol_codec codec;
            ASSERT_TRUE(codec.start_decoding(bytes.data(), bytes.size(), true));
            for (size_t i = 0; i < symbols.size(); ++i)
                ASSERT_EQ(codec.decode_symbol<false>(m), symbols[i])
                    << "n " << n << " table bits " << tableBits << " at " << i;
        }
    }
}

TEST(LzhamSymbolCodec, BitReaderGivesZerosAfterTheDeclaredEnd)
{
    const uint8_t data[] = {0xA5, 0x3C};
    lzham::symbol_codec c;
    EXPECT_FALSE(c.start_decoding(data, 0, true));
    ASSERT_TRUE(c.start_decoding(data, 2, true));
    EXPECT_EQ(c.get_bits(0), 0U);
    EXPECT_EQ(c.get_bits(3), 0x5U);
    EXPECT_EQ(c.get_bits(5), 0x05U);
    c.align_to_byte(); // already on a byte boundary: drops nothing
    EXPECT_EQ(c.get_bits(4), 0x3U);
    c.align_to_byte(); // drops the low nibble 0xC
    EXPECT_EQ(c.get_bits(24), 0U);
    EXPECT_EQ(c.decode_get_bytes_consumed(), 2U);
    EXPECT_FALSE(c.mOutOfInput);

    // Without the end declared, the same read reports that input ran out.
    ASSERT_TRUE(c.start_decoding(data, 2, false));
    c.get_bits(16);
    EXPECT_FALSE(c.mOutOfInput);
    c.get_bits(1);
    EXPECT_TRUE(c.mOutOfInput);
}

TEST(LzhamSymbolCodec, ArithmeticDecoderWorkedValues)
{
    // Value 0x7FFFFC00 is exactly the split point: the first bit is a 1.
    const uint8_t one[] = {0x7F, 0xFF, 0xFC, 0x00};
    const uint8_t zero[] = {0x7F, 0xFF, 0xFB, 0xFF};
    struct Case { const uint8_t* bytes; uint32_t bit; uint32_t length; uint32_t value; uint16_t prob; };
    for (const Case& c : {Case{one, 1, 0x800003FF, 0, 992}, Case{zero, 0, 0x7FFFFC00, 0x7FFFFBFF, 1056}})
    {
        lzham::symbol_codec codec;
        ASSERT_TRUE(codec.start_decoding(c.bytes, 4, true));
        codec.start_arith();
        EXPECT_EQ(codec.mArithLength, 0xFFFFFFFFU);
        lzham::adaptive_bit_model model;
        EXPECT_EQ(model.mBit0Prob, 1024);
        EXPECT_EQ(codec.decode_bit(model), c.bit);
        EXPECT_EQ(codec.mArithLength, c.length);
        EXPECT_EQ(codec.mArithValue, c.value);
        EXPECT_EQ(model.mBit0Prob, c.prob);
        EXPECT_EQ(codec.decode_get_bytes_consumed(), 4U) << "no renormalisation after start";
    }

    // Long runs of one bit value saturate the probability at 2017 and 31.
    lzham::adaptive_bit_model up;
    lzham::adaptive_bit_model down;
    std::vector<uint8_t> zeros(4096, 0x00);
    std::vector<uint8_t> ones(4096, 0xFF);
    lzham::symbol_codec a;
    lzham::symbol_codec b;
    ASSERT_TRUE(a.start_decoding(zeros.data(), zeros.size(), true));
    ASSERT_TRUE(b.start_decoding(ones.data(), ones.size(), true));
    a.start_arith();
    b.start_arith();
    for (int i = 0; i < 500; ++i)
    {
        EXPECT_EQ(a.decode_bit(up), 0U);
        EXPECT_EQ(b.decode_bit(down), 1U);
        ASSERT_GE(up.mBit0Prob, 31);
        ASSERT_LE(up.mBit0Prob, 2017);
        ASSERT_GE(down.mBit0Prob, 31);
    }
    EXPECT_EQ(up.mBit0Prob, 2017);
    EXPECT_EQ(down.mBit0Prob, 31);

    EXPECT_EQ(lzham::adaptive_bit_model(0.0f).mBit0Prob, 1);
    EXPECT_EQ(lzham::adaptive_bit_model(1.0f).mBit0Prob, 2047);
    EXPECT_EQ(lzham::adaptive_bit_model(0.25f).mBit0Prob, 512);
}

TEST(LzhamSymbolCodec, ModelCopyAndUpdateRateReset)
{
    lzham::adaptive_huffman_model m;
    ASSERT_TRUE(m.init(false, 16, 64, 64));
    std::vector<uint8_t> zeros(64);
    lzham::symbol_codec codec;
    ASSERT_TRUE(codec.start_decoding(zeros.data(), zeros.size(), true));
    for (int i = 0; i < 100; ++i)
        codec.decode_symbol(m);

    lzham::adaptive_huffman_model copy;
    ASSERT_TRUE(copy.assign(m));
    EXPECT_EQ(codeSizes(copy), codeSizes(m));
    EXPECT_EQ(copy.mSymbolsUntilUpdate, m.mSymbolsUntilUpdate);

    // Shortening the cycle keeps the count total equal to the sum of counts, so
    // the next rebuild succeeds.
    m.reset_update_rate();
    EXPECT_LE(m.mUpdateCycle, 8U);
    EXPECT_EQ(m.mSymbolsUntilUpdate, m.mUpdateCycle);
    uint32_t sum = 0;
    for (uint16_t f : m.mSymFreq)
        sum += f;
    EXPECT_EQ(m.mTotalCount, sum);
    for (uint32_t i = 0; i < 8; ++i)
        codec.decode_symbol(m);
    EXPECT_FALSE(codec.mRebuildFailed);
    EXPECT_EQ(kraft(codeSizes(m)), 65536U);
}
