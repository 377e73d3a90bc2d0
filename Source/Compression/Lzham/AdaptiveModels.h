#pragma once

#include "Compression/Lzham/LzhamVector.h"
#include "Compression/Lzham/PrefixCoding.h"

#include <cstdint>
#include <memory>

namespace lzham
{
// Probability scale of the bit models: 11 bits.
constexpr uint32_t cSymbolCodecArithProbBits = 11;
constexpr uint32_t cSymbolCodecArithProbScale = 1U << cSymbolCodecArithProbBits;
constexpr uint32_t cSymbolCodecArithProbHalfProb = cSymbolCodecArithProbScale / 2;
constexpr uint32_t cSymbolCodecArithProbMoveBits = 5;

// Adaptive probability that the next bit is 0, on a scale of 2048.
class adaptive_bit_model
{
public:
    adaptive_bit_model() = default;
    // From a probability in [0, 1]; clamped to [1, 2047].
    explicit adaptive_bit_model(float prob0);

    void clear() { mBit0Prob = cSymbolCodecArithProbHalfProb; }

    uint16_t mBit0Prob = cSymbolCodecArithProbHalfProb;
};

// Releases decoder tables made in the codec's own memory.
struct prefix_decoder_tables_deleter
{
    void operator()(prefix_decoder_tables* p) const;
};
using prefix_decoder_tables_ptr = std::unique_ptr<prefix_decoder_tables, prefix_decoder_tables_deleter>;

// New decoder tables in the codec's own memory; null when memory runs out.
prefix_decoder_tables_ptr make_prefix_decoder_tables();

// Adaptive prefix code: symbol counts with code lengths rebuilt on a schedule
// that writer and reader run in step.
class adaptive_huffman_model
{
public:
    adaptive_huffman_model() = default;
    adaptive_huffman_model(const adaptive_huffman_model&) = delete;
    adaptive_huffman_model& operator=(const adaptive_huffman_model&) = delete;

    // Sets up an alphabet of `total_syms` symbols and resets it; false (and the
    // model emptied) when memory runs out.
    bool init(bool encoding, uint32_t total_syms, uint32_t max_update_interval,
              uint32_t adapt_rate);
    void clear();
    // Back to the first state: all counts 1, a rebuild due after at most 16 symbols.
    bool reset();
    // Shortens the current cycle to at most 8 symbols, halving the counts.
    void reset_update_rate();
    // Copies everything (counts, lengths, tables, schedule); false when memory runs out.
    bool assign(const adaptive_huffman_model& other);

    // Rebuilds the code lengths and tables. A forced cycle >= 0 replaces the
    // scheduled one; `sym_freq_all_ones` takes the shortcut for equal counts.
    bool update_tables(int force_update_cycle = -1, bool sym_freq_all_ones = false);

    uint32_t get_total_syms() const { return mTotalSyms; }
    const uint8_t* get_code_sizes() const { return mCodeSizes.data(); }

    vector<uint16_t> mInitialSymFreq;
    vector<uint16_t> mSymFreq;
    vector<uint16_t> mCodes;
    vector<uint8_t> mCodeSizes;
    prefix_decoder_tables_ptr mpDecoderTables;
    uint32_t mTotalSyms = 0;
    uint32_t mMaxCycle = 0;
    uint32_t mUpdateCycle = 0;
    uint32_t mSymbolsUntilUpdate = 0;
    uint32_t mTotalCount = 0;
    uint8_t mDecoderTableBits = 0;
    uint16_t mMaxUpdateInterval = 0;
    uint16_t mUpdateIntervalSlowRate = 0;
    bool mEncoding = false;
};
} // namespace lzham
