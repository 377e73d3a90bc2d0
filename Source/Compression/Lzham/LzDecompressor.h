#pragma once

#include "Compression/Lzham/AdaptiveModels.h"
#include "Compression/Lzham/Lzham.h"
#include "Compression/Lzham/SymbolCodec.h"

#include <cstddef>
#include <cstdint>

namespace lzham
{
// Resumable LZ decoder: a 12-state model of recent history whose decisions are
// arithmetic coded and whose literals, lengths and distance bits are prefix
// coded. It consumes whatever input it is handed, writes whatever output fits
// and continues exactly where it stopped on the next call.
//
// Suspension for input happens only between whole reads (a block header, one
// LZ item, the trailer): a read that may run past the end of the input is first
// tried without touching the models, and when it would run out, the unread
// bytes are kept in a small buffer of the decoder's own and counted as consumed,
// so that the caller can hand over the next input buffer.
class lzdecompressor
{
public:
    // States of the history model (0 to 6 follow literals) and the size of the
    // position-slot tables.
    static constexpr uint32_t cNumStates = 12;
    static constexpr uint32_t cNumLitStates = 7;
    static constexpr uint32_t cMaxPositionSlots = 128;

    lzdecompressor();
    ~lzdecompressor();
    lzdecompressor(const lzdecompressor&) = delete;
    lzdecompressor& operator=(const lzdecompressor&) = delete;

    // Takes the parameters (checked by the caller), sizes the dictionary and
    // resets the stream; false when the ring cannot be allocated.
    bool init(const lzham_decompress_params& params);

    lzham_decompress_status_t decompress(const uint8_t* pIn_buf, size_t* pIn_buf_size,
                                         uint8_t* pOut_buf, size_t* pOut_buf_size,
                                         bool no_more_input_bytes_flag);

    uint32_t get_adler32() const { return mAdler32; }
    const lzham_decompress_params& params() const { return mParams; }
    // Output bytes produced so far in the unbuffered variant.
    size_t unbuffered_output_size() const { return mOutOffset; }

    // Kept for the zlib-style layer: the last status it saw, and whether a
    // finishing call has been made.
    lzham_decompress_status_t mZLastStatus = LZHAM_DECOMP_STATUS_NOT_FINISHED;
    bool mZHasFinished = false;

private:
    enum EPhase
    {
        ePhaseStart,
        ePhaseHeader,
        ePhaseBlock,
        ePhaseItems,
        ePhaseMatch,
        ePhaseRaw,
        ePhaseTrailer,
    };

    struct ItemState
    {
        uint32_t state;
        uint32_t hist0;
        uint32_t hist1;
        uint32_t hist2;
        uint32_t hist3;
    };

    enum EItem
    {
        eItemLiteral,
        eItemDeltaLiteral,
        eItemMatch,
        eItemEndOfBlock,
        eItemStateReset,
    };

    // Internal result of a step: go on with the next phase.
    static constexpr int cContinue = -1;
    // Longest run of input one item, block header or trailer can take, with margin.
    static constexpr size_t cMaxBytesPerStep = 64;

    void resetStream();
    void resetBitModels();
    bool initModels();
    bool resetAllModels();
    void resetAllUpdateRates();

    template <bool kUnbuffered>
    int run();
    int flushPiece();
    int readHeader();
    int readBlockHeader();
    int readTrailer();
    template <bool kUnbuffered>
    int decodeItems();
    template <bool kUnbuffered>
    int copyRaw();
    int resumeMatch();
    // Copies a match inside the ring; returns true when the ring filled and a
    // flush has been set up (the rest of the match is kept for the next phase).
    bool copyMatchBuffered(size_t& out, uint32_t dist, uint32_t len);

    // Expanded into the item loop, so that the reader's state stays in registers.
    template <bool kUpdate>
    inline __attribute__((always_inline)) EItem parseItem(symbol_codec& c, ItemState& st,
                                                          uint32_t& value);
    template <bool kUpdate>
    inline __attribute__((always_inline)) uint32_t readHugeLength(symbol_codec& c);

    void beginSyncFlush();
    void beginRingFlush();

    void beginInput(const uint8_t* pIn, size_t size, bool noMoreInput);
    void leaveWindowIfDone(symbol_codec& c);
    size_t endInput(bool suspended);

    lzham_decompress_params mParams{};
    uint32_t mDictSizeLog2 = 0;
    size_t mDictSize = 0;
    uint32_t mNumPositionSlots = 0;
    uint32_t mPositionBase[cMaxPositionSlots] = {};
    uint8_t mPositionExtraBits[cMaxPositionSlots] = {};

    uint8_t* mpRawDict = nullptr;
    uint8_t* mpDict = nullptr;

    adaptive_huffman_model mLitTable;
    adaptive_huffman_model mDeltaLitTable;
    adaptive_huffman_model mMainTable;
    adaptive_huffman_model mRepLenTable[2];
    adaptive_huffman_model mLargeLenTable[2];
    adaptive_huffman_model mDistLsbTable;

    adaptive_bit_model mIsMatchModel[cNumStates];
    adaptive_bit_model mIsRepModel[cNumStates];
    adaptive_bit_model mIsRep0Model[cNumStates];
    adaptive_bit_model mIsRep0SingleByteModel[cNumStates];
    adaptive_bit_model mIsRep1Model[cNumStates];
    adaptive_bit_model mIsRep2Model[cNumStates];

    symbol_codec mCodec;
    ItemState mItemState{0, 1, 1, 1, 1};

    EPhase mPhase = ePhaseStart;
    lzham_decompress_status_t mStatus = LZHAM_DECOMP_STATUS_NOT_FINISHED;
    uint32_t mAdler32 = 1;

    // Output position: in the ring (buffered) or in the caller's buffer.
    size_t mOutOffset = 0;
    size_t mFlushedOffset = 0;
    // Buffered: the ring has been filled once (by the stream or the seed
    // bytes), so every position holds a byte of this stream.
    bool mRingFull = false;
    // Pending hand-over of ring bytes to the caller.
    const uint8_t* mpFlushSrc = nullptr;
    size_t mFlushRemaining = 0;
    bool mReturnOnce = false;
    // Rest of a match cut by a ring flush, and of a raw block.
    uint32_t mMatchRemaining = 0;
    uint32_t mMatchDist = 0;
    uint32_t mRawRemaining = 0;

    // The caller's buffers for the current call.
    const uint8_t* mpCallerIn = nullptr;
    size_t mCallerInSize = 0;
    bool mNoMoreInput = false;
    uint8_t* mpOut = nullptr;
    size_t mOutRoom = 0;
    size_t mOutWritten = 0;

    // Unbuffered: the single output buffer fixed by the first call.
    uint8_t* mpUnbufOut = nullptr;
    size_t mUnbufOutSize = 0;
    bool mUnbufOutSet = false;
    bool mUnbufReport = false;

    // Input kept over a suspension, and the window that joins it to the head of
    // the next input buffer.
    uint8_t mStash[2 * cMaxBytesPerStep] = {};
    size_t mStashSize = 0;
    bool mInWindow = false;
};
} // namespace lzham
