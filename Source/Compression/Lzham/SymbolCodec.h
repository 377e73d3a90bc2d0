#pragma once

#include "Compression/Lzham/AdaptiveModels.h"

#include <cstddef>
#include <cstdint>

namespace lzham
{
// Reads one byte stream as a single bit stream, most significant bit first:
// raw bit fields, bits under adaptive bit models (arithmetic coded) and symbols
// under adaptive prefix models, freely interleaved.
//
// When a byte beyond the buffer is needed, the reader supplies a zero byte. If
// the caller has declared that no input follows, that is the end of the data;
// otherwise `mOutOfInput` is set and whatever was read since is not to be
// trusted (the decoder then rolls back and asks for more input).
//
// The decode operations take a template flag: with kUpdate false they read
// exactly as usual but leave the models untouched, so a read that may run out
// of input can be tried first and repeated once it is known to complete.
class symbol_codec
{
public:
    // Starts reading a buffer; false for an empty one.
    bool start_decoding(const uint8_t* pBuf, size_t buf_size, bool eof_flag)
    {
        if (!buf_size)
            return false;
        set_input(pBuf, buf_size, eof_flag);
        mBitBuf = 0;
        mBitCount = 0;
        mOutOfInput = false;
        return true;
    }

    // Replaces the input buffer, keeping the bits already buffered.
    void set_input(const uint8_t* pBuf, size_t buf_size, bool eof_flag)
    {
        mpDecodeBufStart = pBuf;
        mpDecodeBufNext = pBuf;
        mpDecodeBufEnd = pBuf + buf_size;
        mDecodeBufEOF = eof_flag;
    }

    size_t decode_get_bytes_consumed() const
    {
        return static_cast<size_t>(mpDecodeBufNext - mpDecodeBufStart);
    }
    size_t bytes_available() const { return static_cast<size_t>(mpDecodeBufEnd - mpDecodeBufNext); }

    uint32_t next_byte()
    {
        if (mpDecodeBufNext < mpDecodeBufEnd)
            return *mpDecodeBufNext++;
        if (!mDecodeBufEOF)
            mOutOfInput = true;
        return 0;
    }

    // Makes at least `num_bits` (at most 24) bits available in the bit buffer.
    void fill(int num_bits)
    {
        while (mBitCount < num_bits)
        {
            mBitBuf |= next_byte() << (24 - mBitCount);
            mBitCount += 8;
        }
    }

    uint32_t get_bits(uint32_t num_bits)
    {
        if (!num_bits)
            return 0;
        fill(static_cast<int>(num_bits));
        const uint32_t result = mBitBuf >> (32 - num_bits);
        mBitBuf <<= num_bits;
        mBitCount -= static_cast<int>(num_bits);
        return result;
    }

    void align_to_byte()
    {
        const int partial = mBitCount & 7;
        if (partial)
        {
            mBitBuf <<= partial;
            mBitCount -= partial;
        }
    }

    void start_arith()
    {
        mArithValue = 0;
        for (int i = 0; i < 4; ++i)
            mArithValue = (mArithValue << 8) | get_bits(8);
        mArithLength = 0xFFFFFFFFU;
    }

    template <bool kUpdate = true>
    uint32_t decode_bit(adaptive_bit_model& model)
    {
        // Renormalise before the decision: one byte at a time from the bit stream.
        while (mArithLength < 0x1000000U)
        {
            mArithValue = (mArithValue << 8) | get_bits(8);
            mArithLength <<= 8;
        }
        const uint32_t p = model.mBit0Prob;
        const uint32_t x = (mArithLength >> cSymbolCodecArithProbBits) * p;
        if (mArithValue < x)
        {
            mArithLength = x;
            if (kUpdate)
                model.mBit0Prob = static_cast<uint16_t>(
                    p + ((cSymbolCodecArithProbScale - p) >> cSymbolCodecArithProbMoveBits));
            return 0;
        }
        mArithValue -= x;
        mArithLength -= x;
        if (kUpdate)
            model.mBit0Prob = static_cast<uint16_t>(p - (p >> cSymbolCodecArithProbMoveBits));
        return 1;
    }

    template <bool kUpdate = true>
    uint32_t decode_symbol(adaptive_huffman_model& model)
    {
        fill(24);
        const prefix_decoder_tables& t = *model.mpDecoderTables;
        const uint32_t k = (mBitBuf >> 16) + 1;
        uint32_t sym;
        uint32_t len;
        if (k <= t.mTableMaxCode)
        {
            const uint32_t e = t.mLookup[mBitBuf >> t.mTableShift];
            sym = e & 0xFFFF;
            len = e >> 16;
        }
        else
        {
            len = t.mDecodeStartCodeSize;
            while (k > t.mMaxCodes[len - 1])
                ++len;
            uint32_t index = t.mValPtrs[len - 1] + (mBitBuf >> (32 - len));
            // Complete codes never get here with a bad index; the clamp guards the table.
            if (index >= t.mNumCodedSyms)
                index = 0;
            sym = t.mNumCodedSyms ? t.mSortedSymbolOrder[index] : 0;
        }
        mBitBuf <<= len;
        mBitCount -= static_cast<int>(len);
        if (kUpdate)
        {
            ++model.mSymFreq[sym];
            if (--model.mSymbolsUntilUpdate == 0)
                mRebuildFailed |= !model.update_tables();
        }
        return sym;
    }

    const uint8_t* mpDecodeBufStart = nullptr;
    const uint8_t* mpDecodeBufNext = nullptr;
    const uint8_t* mpDecodeBufEnd = nullptr;
    bool mDecodeBufEOF = false;
    bool mOutOfInput = false;
    // Set when a table rebuild failed; cannot happen with the decoder's alphabets.
    bool mRebuildFailed = false;
    uint32_t mBitBuf = 0;
    int mBitCount = 0;
    uint32_t mArithValue = 0;
    uint32_t mArithLength = 0;
};
} // namespace lzham
