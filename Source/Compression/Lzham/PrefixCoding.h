#pragma once

#include "Compression/Lzham/LzhamVector.h"

#include <cstdint>

namespace lzham
{
// Longest prefix code the codec uses, and the largest alphabet the code-length
// builder accepts.
constexpr uint32_t cMaxExpectedCodeSize = 16;
constexpr uint32_t cMaxSupportedSyms = 1024;
// Lengths the limiter accepts as input.
constexpr uint32_t cMaxLimitInputCodeSize = 34;
constexpr uint32_t cMaxTableBits = 11;

struct sym_freq
{
    uint16_t mFreq;
    uint16_t mSym;
};

// Sorts (frequency, symbol) pairs by ascending frequency, stably, with a counting
// sort on the low and then the high byte. Returns the sorted array, which is
// either `pSyms0` or `pSyms1` (the other one is scratch).
sym_freq* sort_by_frequency(uint32_t num_syms, sym_freq* pSyms0, sym_freq* pSyms1);

// Minimum-redundancy code lengths for the symbols of non-zero frequency (the
// others get 0). Reports the longest length and the sum of the frequencies.
// False for an empty or oversized alphabet.
bool build_code_sizes(uint32_t num_syms, const uint16_t* pFreq, uint8_t* pCodesizes,
                      uint32_t& max_code_size, uint32_t& total_freq);

// Brings every length down to at most `max_code_size` while keeping the code
// complete; the shorter lengths go to the symbols that had the shorter lengths
// before, ties by symbol index. False when the limit cannot be met.
bool limit_code_sizes(uint32_t num_syms, uint8_t* pCodesizes, uint32_t max_code_size);

// Canonical codes for the lengths; false when the lengths do not form a complete
// code (unless at most one symbol is coded).
bool build_codes(uint32_t num_syms, const uint8_t* pCodesizes, uint16_t* pCodes);

// Decoding tables of one canonical prefix code.
class prefix_decoder_tables
{
public:
    bool assign(const prefix_decoder_tables& other);

    uint32_t mNumSyms = 0;
    uint32_t mTableBits = 0;
    uint32_t mTableShift = 32;
    uint32_t mTableMaxCode = 0;
    uint32_t mDecodeStartCodeSize = 0;
    // Indexed by code length - 1, for the lengths 1 to 17.
    uint32_t mMaxCodes[cMaxExpectedCodeSize + 1] = {};
    uint32_t mValPtrs[cMaxExpectedCodeSize + 1] = {};
    // (length << 16) | symbol per entry, 2^mTableBits entries.
    vector<uint32_t> mLookup;
    // The coded symbols ordered by (length, index).
    vector<uint16_t> mSortedSymbolOrder;
    uint32_t mNumCodedSyms = 0;
};

// Builds the tables for the code lengths, with a lookup table of `table_bits`
// bits (0: none). False when memory runs out or a length is out of range.
bool build_decoder_tables(uint32_t num_syms, const uint8_t* pCodesizes,
                          prefix_decoder_tables* pTables, uint32_t table_bits);
} // namespace lzham
