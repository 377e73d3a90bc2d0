/*
 * Keeps the adaptive statistics of an entropy coder: bit probabilities, and symbol counts from
 * which prefix codes are rebuilt. init sizes the arrays and calls reset, which sets the starting
 * counts and runs update_tables. That call adds the finished cycle to mTotalCount, derives code
 * lengths, picks the next cycle length, and builds codes for an encoder or decoder tables for a
 * decoder. Between rebuilds mTotalCount leaves out the symbols of the current cycle. Writer and
 * reader must rebuild at the same symbols, or their codes differ.
 */
#include "Compression/Lzham/AdaptiveModels.h"

#include <algorithm>
#include <new>

namespace lzham
{
adaptive_bit_model::adaptive_bit_model(float prob0)
{
    // The cast truncates, so 0.3 gives 614. The ends 0.0 and 1.0 become 1 and 2047, which leaves
    // neither bit value with probability zero.
    uint32_t p = static_cast<uint32_t>(prob0 * cSymbolCodecArithProbScale);
    if (p == 0)
        p = 1;
    else if (p >= cSymbolCodecArithProbScale)
        p = cSymbolCodecArithProbScale - 1;
    mBit0Prob = static_cast<uint16_t>(p);
}

void prefix_decoder_tables_deleter::operator()(prefix_decoder_tables* p) const
{
    if (p)
    {
        // The object was built by placement new in lzham_malloc memory, so it is destroyed by hand
        // before lzham_free; a plain delete would use the wrong allocator.
        p->~prefix_decoder_tables();
        lzham_free(p);
    }
}

prefix_decoder_tables_ptr make_prefix_decoder_tables()
{
    void* p = lzham_malloc(sizeof(prefix_decoder_tables));
    return prefix_decoder_tables_ptr(p ? new (p) prefix_decoder_tables() : nullptr);
}

namespace
{
uint32_t floorLog2(uint32_t v)
{
    uint32_t r = 0;
    while (v >>= 1)
        ++r;
    return r;
}

// Exact powers of two are not rounded up: 256 gives 8, while 300 gives 9.
uint32_t ceilLog2(uint32_t v)
{
    const uint32_t f = floorLog2(v);
    return (1U << f) == v ? f : f + 1;
}

// Halves every count (never below 1) and returns the new sum.
uint32_t halveFrequencies(vector<uint16_t>& freq)
{
    uint32_t total = 0;
    for (uint16_t& f : freq)
    {
        // Rounding up keeps a count of 1 from dropping to zero; 5 becomes 3.
        f = static_cast<uint16_t>((f + 1U) >> 1);
        total += f;
    }
    return total;
}
} // namespace

void adaptive_huffman_model::clear()
{
    mInitialSymFreq.clear();
    mSymFreq.clear();
    mCodes.clear();
    mCodeSizes.clear();
    mpDecoderTables.reset();
    mTotalSyms = 0;
    mMaxCycle = 0;
    mUpdateCycle = 0;
    mSymbolsUntilUpdate = 0;
    mTotalCount = 0;
    mDecoderTableBits = 0;
    mMaxUpdateInterval = 0;
    mUpdateIntervalSlowRate = 0;
    mEncoding = false;
}

bool adaptive_huffman_model::init(bool encoding, uint32_t total_syms, uint32_t max_update_interval,
                                  uint32_t adapt_rate)
{
    clear();
    if (total_syms < 1 || total_syms > cMaxSupportedSyms)
        return false;
    mEncoding = encoding;
    mTotalSyms = total_syms;
    mMaxUpdateInterval = static_cast<uint16_t>(max_update_interval);
    mUpdateIntervalSlowRate = static_cast<uint16_t>(adapt_rate);

    // Code values are allocated just for an encoder, decoder tables just for a decoder.
    bool ok = mSymFreq.resize(total_syms) && mCodeSizes.resize(total_syms);
    if (ok && encoding)
        ok = mCodes.resize(total_syms);
    if (ok && !encoding)
    {
        mpDecoderTables = make_prefix_decoder_tables();
        ok = mpDecoderTables != nullptr;
    }
    if (!ok)
    {
        clear();
        return false;
    }

    // 300 symbols ask for 9 + 1 = 10 bits, before the cap.
    mDecoderTableBits = static_cast<uint8_t>(
        total_syms <= 8 ? 4 : std::min<uint32_t>(ceilLog2(total_syms) + 1, cMaxTableBits));
    const uint32_t interval = max_update_interval ? max_update_interval : 64;
    // For 256 symbols and the default interval this is (256 + 6) * 64 = 16768. It must be set
    // before reset, which reads it.
    mMaxCycle = std::min<uint32_t>((std::max<uint32_t>(total_syms, 24) + 6) * interval, 32767);

    if (!reset())
    {
        clear();
        return false;
    }
    return true;
}

bool adaptive_huffman_model::reset()
{
    if (!mTotalSyms)
        return false;
    // Custom starting counts apply only when there is one per symbol. init clears them, so they
    // have to be filled after init and followed by another reset.
    const bool initial = mInitialSymFreq.size() == mTotalSyms;
    for (uint32_t i = 0; i < mTotalSyms; ++i)
        mSymFreq[i] = initial ? mInitialSymFreq[i] : 1;
    // update_tables adds mUpdateCycle to the zeroed total, so it is set here to the sum of the
    // starting counts.
    mUpdateCycle = mTotalSyms;
    if (initial)
    {
        mUpdateCycle = 0;
        for (uint32_t i = 0; i < mTotalSyms; ++i)
            mUpdateCycle += mSymFreq[i];
    }
    mTotalCount = 0;
    mSymbolsUntilUpdate = 0;
    return update_tables(static_cast<int>(std::min<uint32_t>(mMaxCycle, 16)), !initial);
}

void adaptive_huffman_model::reset_update_rate()
{
    // Count the symbols seen since the last rebuild, so that the shortened cycle
    // keeps the running total equal to the sum of the counts.
    mTotalCount += mUpdateCycle - mSymbolsUntilUpdate;
    // With all counts at 1 the total equals the alphabet size, and halving would change nothing.
    if (mTotalCount > mTotalSyms)
        mTotalCount = halveFrequencies(mSymFreq);
    mUpdateCycle = std::min<uint32_t>(mUpdateCycle, 8);
    mSymbolsUntilUpdate = mUpdateCycle;
}

bool adaptive_huffman_model::assign(const adaptive_huffman_model& other)
{
    if (&other == this)
        return true;
    if (!mInitialSymFreq.assign(other.mInitialSymFreq) || !mSymFreq.assign(other.mSymFreq) ||
        !mCodes.assign(other.mCodes) || !mCodeSizes.assign(other.mCodeSizes))
        return false;
    if (other.mpDecoderTables)
    {
        if (!mpDecoderTables)
        {
            mpDecoderTables = make_prefix_decoder_tables();
            if (!mpDecoderTables)
                return false;
        }
        if (!mpDecoderTables->assign(*other.mpDecoderTables))
            return false;
    }
    else
    {
        mpDecoderTables.reset();
    }
    // The schedule is copied only after the arrays and tables have been copied successfully.
    mTotalSyms = other.mTotalSyms;
    mMaxCycle = other.mMaxCycle;
    mUpdateCycle = other.mUpdateCycle;
    mSymbolsUntilUpdate = other.mSymbolsUntilUpdate;
    mTotalCount = other.mTotalCount;
    mDecoderTableBits = other.mDecoderTableBits;
    mMaxUpdateInterval = other.mMaxUpdateInterval;
    mUpdateIntervalSlowRate = other.mUpdateIntervalSlowRate;
    mEncoding = other.mEncoding;
    return true;
}

bool adaptive_huffman_model::update_tables(int force_update_cycle, bool sym_freq_all_ones)
{
    // Adds the whole cycle at once, so mUpdateCycle must still hold the length of the cycle just
    // finished.
    mTotalCount += mUpdateCycle;
    while (mTotalCount >= 32768)
        mTotalCount = halveFrequencies(mSymFreq);

    uint32_t max_code_size = 0;
    if (sym_freq_all_ones && mTotalSyms >= 2)
    {
        // Equal counts need at most two neighbouring lengths. For 10 symbols b is 3 and longer is
        // 4: four 4-bit and six 3-bit codes fill the code space exactly, 4/16 + 6/8 = 1.
        const uint32_t b = floorLog2(mTotalSyms);
        const uint32_t longer = std::min(2 * (mTotalSyms - (1U << b)), mTotalSyms);
        for (uint32_t i = 0; i < mTotalSyms; ++i)
            mCodeSizes[i] = static_cast<uint8_t>(i < longer ? b + 1 : b);
        max_code_size = longer ? b + 1 : b;
    }
    else
    {
        uint32_t total_freq = 0;
        if (!build_code_sizes(mTotalSyms, mSymFreq.data(), mCodeSizes.data(), max_code_size,
                              total_freq))
            return false;
        // The running total has to match the sum of the counts; a mismatch means the schedule and
        // the counts went out of step.
        if (total_freq != mTotalCount)
            return false;
        if (max_code_size > cMaxExpectedCodeSize &&
            !limit_code_sizes(mTotalSyms, mCodeSizes.data(), cMaxExpectedCodeSize))
            return false;
    }

    if (force_update_cycle >= 0)
    {
        mUpdateCycle = static_cast<uint32_t>(force_update_cycle);
    }
    else
    {
        // The rate is in 32nds: 0 selects 64, which doubles the cycle, and 32 keeps it. At rate 40
        // a cycle of 16 becomes (640 + 31) >> 5 = 20.
        uint32_t rate = mUpdateIntervalSlowRate;
        if (rate == 0)
            rate = 64;
        else if (rate < 32)
            rate = 32;
        mUpdateCycle = std::min<uint32_t>((mUpdateCycle * rate + 31) >> 5, mMaxCycle);
    }
    mSymbolsUntilUpdate = mUpdateCycle;

    if (mEncoding)
        return build_codes(mTotalSyms, mCodeSizes.data(), mCodes.data());

    // A lookup table pays for itself only over a long enough cycle.
    const uint32_t b = floorLog2(mTotalSyms);
    // With 9 table bits and 256 symbols, 512 + 64 must be less than 8 times the cycle, so cycles
    // up to 72 pass 0.
    const uint32_t tableBits =
        ((1U << mDecoderTableBits) + 64 < mSymbolsUntilUpdate * b) ? mDecoderTableBits : 0;
    return build_decoder_tables(mTotalSyms, mCodeSizes.data(), mpDecoderTables.get(), tableBits);
}
} // namespace lzham
