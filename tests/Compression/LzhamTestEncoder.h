#pragma once

#include "Compression/Lzham/AdaptiveModels.h"

#include <cstdint>
#include <vector>

namespace lzhamtest
{
// A minimal writer of compressed LZHAM blocks for tests: it codes the LZ items
// it is given (no match finding) with the same models and updates as the
// decoder, so that tests can state exactly which items a stream holds. It
// mirrors the decoder and is only used for cases the reference streams cannot
// show (matches reaching before the start of the output, for instance).
class TestEncoder
{
public:
    TestEncoder();

    void literal(uint8_t byte);
    // A full match: the distance becomes the most recent one.
    void match(uint32_t length, uint32_t distance);
    // A match at one of the four recent distances (0 = most recent); length 1
    // at index 0 is the single-byte repeat.
    void rep(uint32_t index, uint32_t length);
    // Main symbol 1: the distances and the state start over.
    void stateReset();

    // Ends the block and the stream: header, the block, end-of-stream block and
    // the Adler-32 of the output the items produce.
    std::vector<uint8_t> finish();

    const std::vector<uint8_t>& output() const { return mOutput; }

private:
    struct Event
    {
        uint32_t value;
        uint32_t bits; // 0: the next arithmetic byte
    };

    void putBits(uint32_t value, uint32_t bits)
    {
        if (bits)
            mEvents.push_back({value, bits});
    }
    void putArithByte() { mEvents.push_back({0, 0}); }
    void encodeBit(lzham::adaptive_bit_model& model, uint32_t bit);
    void encodeSymbol(lzham::adaptive_huffman_model& model, uint32_t sym);
    void encodeLength(lzham::adaptive_huffman_model& model, uint32_t symbols, uint32_t length,
                      uint32_t offset);
    void copy(uint32_t length, uint32_t distance);

    std::vector<Event> mEvents;
    std::vector<uint8_t> mArithBytes;
    uint64_t mLow = 0;
    uint32_t mRange = 0xFFFFFFFF;
    uint32_t mState = 0;
    uint32_t mHist[4] = {1, 1, 1, 1};
    std::vector<uint8_t> mOutput;

    lzham::adaptive_huffman_model mLit, mDeltaLit, mMain, mRepLen[2], mLargeLen[2], mDistLsb;
    lzham::adaptive_bit_model mIsMatch[12], mIsRep[12], mIsRep0[12], mIsRep0Single[12], mIsRep1[12],
        mIsRep2[12];
};
} // namespace lzhamtest
