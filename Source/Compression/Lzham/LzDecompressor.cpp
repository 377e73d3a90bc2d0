/*
 * Decodes an LZ stream piece by piece, keeping its place between calls in a phase variable. A call
 * attaches the input, then run() repeats the step for the current phase (header, block header,
 * items, raw bytes, trailer) until a step or a pending output flush yields a status. In buffered
 * mode, decoded bytes go into a power-of-two ring and are handed out from there, and decoding
 * waits while a flush is pending; in unbuffered mode the caller's output buffer is itself the
 * dictionary. init() must succeed before decompress() is used, and a final status stays until the
 * next init().
 */
#include "Compression/Lzham/LzDecompressor.h"

#include "Compression/Lzham/LzhamChecksum.h"

#include <algorithm>
#include <cstring>

namespace lzham
{
namespace
{
// Maximum update interval and slow rate of the prefix models per table update rate 1 to 20.
const uint16_t cMaxUpdateIntervals[LZHAM_MAX_TABLE_UPDATE_RATE] = {
    4, 5, 6, 7, 8, 16, 32, 64, 98, 128, 192, 256, 512, 1024, 2048, 2048, 2048, 2048, 2048, 2048};
const uint16_t cSlowRates[LZHAM_MAX_TABLE_UPDATE_RATE] = {
    32, 33, 34, 35, 36, 48, 72, 64, 80, 96, 112, 128, 160, 192, 224, 256, 288, 320, 352, 384};

// Next state after a literal, per state.
const uint8_t cLiteralNextState[lzdecompressor::cNumStates] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5};

// Huge match lengths: prefix 0, 10, 110 or 111 selects the range.
const uint32_t cHugeLengthBits[4] = {8, 10, 12, 16};
// Each base follows the last length of the range before it: 258 + 2^8 = 514, 514 + 2^10 = 1538,
// 1538 + 2^12 = 5634. The longest match is therefore 5634 + 65535 = 71169 bytes.
const uint32_t cHugeLengthBase[4] = {258, 514, 1538, 5634};

// Repeat-length symbols 0 to 256 stand for lengths 2 to 258. The top value, 258, is not a length
// of its own but announces a huge length.
constexpr uint32_t cNumRepLengthSyms = 257;
// Symbols 0 to 249 are added to 9 and give 9 to 258, where 258 again announces a huge length.
constexpr uint32_t cNumLargeLengthSyms = 250;
constexpr uint32_t cNumDistLsbSyms = 16;
constexpr uint32_t cMinMatchLen = 2;
constexpr uint32_t cLargeLengthStart = 9;
constexpr uint32_t cHugeLength = 258;

// Copies a match of `len` bytes at distance `dist` from `s` to `d`, both flat
// runs of memory. When the source lies behind the destination and overlaps it
// (len > dist) the copy repeats the source, byte by byte; a source that lies
// ahead of the destination must not overlap it.
inline __attribute__((always_inline)) void copyMatch(uint8_t* d, const uint8_t* s, uint32_t dist, uint32_t len)
{
    // With distance 1 the whole match is one repeated byte. The loop at the end has to run
    // forwards: distance 3 and length 7 after "abc" must produce "abcabca", which needs bytes
    // written earlier in the same copy.
    if (dist == 1)
        std::memset(d, *s, len);
    else if (len <= dist)
        std::memcpy(d, s, len);
    else
        for (uint32_t i = 0; i < len; ++i)
            d[i] = s[i];
}
} // namespace

lzdecompressor::lzdecompressor()
{
    resetBitModels();
}

lzdecompressor::~lzdecompressor()
{
    // Ownership lies with mpRawDict; mpDict is only an aligned address inside that block and must
    // never be freed.
    lzham_free(mpRawDict);
}

bool lzdecompressor::init(const lzham_decompress_params& params)
{
    mParams = params;
    mDictSizeLog2 = params.m_dict_size_log2;
    // A power of two, so that ring positions can be wrapped with a mask of size - 1.
    mDictSize = size_t(1) << mDictSizeLog2;

    // Slot i covers 2^e(i) distances from base(i); a dictionary of 2^d bytes uses
    // the slots below the first base that reaches 2^d.
    uint64_t base = 0;
    mNumPositionSlots = 0;
    for (uint32_t i = 0; i < cMaxPositionSlots; ++i)
    {
        // Slots 0 to 3 cover one distance each; after that the width doubles every two slots, up
        // to 2^25. The bases run 0, 1, 2, 3, 4, 6, 8, 12, 16 and so on, so a 2^15 dictionary meets
        // its own size at slot 30 and uses slots 0 to 29.
        const uint32_t extra = i < 4 ? 0 : std::min<uint32_t>((i >> 1) - 1, 25);
        mPositionExtraBits[i] = static_cast<uint8_t>(extra);
        mPositionBase[i] = static_cast<uint32_t>(std::min<uint64_t>(base, UINT32_MAX));
        if (!mNumPositionSlots && base == mDictSize)
            mNumPositionSlots = i;
        base += uint64_t(1) << extra;
    }

    const bool unbuffered = (params.m_decompress_flags & LZHAM_DECOMP_FLAG_OUTPUT_UNBUFFERED) != 0;
    if (unbuffered)
    {
        // Unbuffered matches read back from the caller's output buffer, so a ring left from an
        // earlier init() is released.
        lzham_free(mpRawDict);
        mpRawDict = nullptr;
        mpDict = nullptr;
    }
    else if (!mpRawDict || lzham_msize(mpRawDict) < mDictSize + 15)
    {
        // Reached only when there is no ring or it is too small. A ring that is large enough is
        // kept together with its mpDict, which stays correct because the block has not moved.
        lzham_free(mpRawDict);
        mpDict = nullptr;
        // The 15 spare bytes let the start be rounded up to a multiple of 16 with mDictSize bytes
        // still behind it.
        mpRawDict = static_cast<uint8_t*>(lzham_malloc(mDictSize + 15));
        if (!mpRawDict)
        {
            // Without a ring the decoder must not be used: every call fails.
            resetStream();
            // Must follow resetStream(), which sets the status to NOT_FINISHED. As a failure code
            // it makes decompress() return at once, before it touches the absent ring.
            mStatus = LZHAM_DECOMP_STATUS_FAILED_INITIALIZING;
            return false;
        }
        const uintptr_t aligned = (reinterpret_cast<uintptr_t>(mpRawDict) + 15) & ~uintptr_t(15);
        mpDict = reinterpret_cast<uint8_t*>(aligned);
    }
    // The ring is not cleared: a match reaching before the stream's first
    // byte is given zeros there instead (see copyMatchBuffered), so neither
    // heap contents nor a previous stream's data can reach the output, and a
    // large dictionary costs nothing until the stream fills it.

    resetBitModels();
    resetStream();
    return true;
}

void lzdecompressor::resetStream()
{
    mCodec = symbol_codec();
    // The four remembered distances start at 1, never 0, so a repeat match is well defined even
    // before any distance has been coded.
    mItemState = ItemState{0, 1, 1, 1, 1};
    mPhase = ePhaseStart;
    mStatus = LZHAM_DECOMP_STATUS_NOT_FINISHED;
    mAdler32 = cInitAdler32;
    mOutOffset = 0;
    mFlushedOffset = 0;
    mRingFull = false;
    mpFlushSrc = nullptr;
    mFlushRemaining = 0;
    mReturnOnce = false;
    mMatchRemaining = 0;
    mMatchDist = 0;
    mRawRemaining = 0;
    mpUnbufOut = nullptr;
    mUnbufOutSize = 0;
    mUnbufOutSet = false;
    mUnbufReport = false;
    mStashSize = 0;
    mInWindow = false;
    mZLastStatus = LZHAM_DECOMP_STATUS_NOT_FINISHED;
    mZHasFinished = false;
}

void lzdecompressor::resetBitModels()
{
    for (uint32_t i = 0; i < cNumStates; ++i)
    {
        mIsMatchModel[i].clear();
        mIsRepModel[i].clear();
        mIsRep0Model[i].clear();
        mIsRep0SingleByteModel[i].clear();
        mIsRep1Model[i].clear();
        mIsRep2Model[i].clear();
    }
}

bool lzdecompressor::initModels()
{
    uint32_t maxInterval = mParams.m_table_max_update_interval;
    uint32_t slowRate = mParams.m_table_update_interval_slow_rate;
    // The rate table applies only when both explicit values are zero; if either is set, both are
    // used as given. A rate of 8, for example, selects interval 64 and slow rate 64, and rates
    // above 20 count as 20.
    if (!maxInterval && !slowRate)
    {
        uint32_t rate = mParams.m_table_update_rate;
        if (!rate)
            rate = LZHAM_DEFAULT_TABLE_UPDATE_RATE;
        rate = std::min(rate, LZHAM_MAX_TABLE_UPDATE_RATE);
        maxInterval = cMaxUpdateIntervals[rate - 1];
        slowRate = cSlowRates[rate - 1];
    }
    maxInterval &= 0xFFFF;
    slowRate &= 0xFFFF;

    // Two symbols are reserved for end of block and state reset, and each slot from 1 up takes
    // eight, one per length class. Slot 0 would mean distance 0 and has no symbols. With 30 slots
    // this gives 2 + 8 * 29 = 234, the same as 8 * 30 - 6.
    const uint32_t numMainSyms = 8 * mNumPositionSlots - 6;
    // The chain stops at the first table that fails. The second table of a pair is copied from the
    // first, so both start out equal.
    return mLitTable.init(false, 256, maxInterval, slowRate) &&
           mDeltaLitTable.assign(mLitTable) &&
           mMainTable.init(false, numMainSyms, maxInterval, slowRate) &&
           mRepLenTable[0].init(false, cNumRepLengthSyms, maxInterval, slowRate) &&
           mRepLenTable[1].assign(mRepLenTable[0]) &&
           mLargeLenTable[0].init(false, cNumLargeLengthSyms, maxInterval, slowRate) &&
           mLargeLenTable[1].assign(mLargeLenTable[0]) &&
           mDistLsbTable.init(false, cNumDistLsbSyms, maxInterval, slowRate);
}

bool lzdecompressor::resetAllModels()
{
    bool ok = mLitTable.reset();
    // The reset call stands to the left of && so that it runs even after an earlier table has
    // failed; swapping the operands would leave later tables unreset.
    ok = mDeltaLitTable.reset() && ok;
    ok = mMainTable.reset() && ok;
    for (int i = 0; i < 2; ++i)
    {
        ok = mRepLenTable[i].reset() && ok;
        ok = mLargeLenTable[i].reset() && ok;
    }
    ok = mDistLsbTable.reset() && ok;
    resetBitModels();
    return ok;
}

void lzdecompressor::resetAllUpdateRates()
{
    // Covers the prefix tables only. The arithmetic bit models keep their state, unlike in
    // resetAllModels().
    mLitTable.reset_update_rate();
    mDeltaLitTable.reset_update_rate();
    mMainTable.reset_update_rate();
    for (int i = 0; i < 2; ++i)
    {
        mRepLenTable[i].reset_update_rate();
        mLargeLenTable[i].reset_update_rate();
    }
    mDistLsbTable.reset_update_rate();
}

// ---------------------------------------------------------------------------
// Input handling

void lzdecompressor::beginInput(const uint8_t* pIn, size_t size, bool noMoreInput)
{
    mpCallerIn = pIn;
    mCallerInSize = size;
    mNoMoreInput = noMoreInput;
    if (mStashSize)
    {
        // Read the kept bytes followed by the head of the new buffer, long
        // enough for any single read that starts inside the kept bytes.
        const size_t borrowed = std::min(size, cMaxBytesPerStep);
        if (borrowed)
            std::memcpy(mStash + mStashSize, pIn, borrowed);
        mInWindow = true;
        // The reader may treat the end of the window as the end of the stream only if the whole
        // new buffer was borrowed. With 5 kept bytes and 100 new ones the window holds 5 + 64
        // bytes, and 36 more still wait in the caller's buffer.
        mCodec.set_input(mStash, mStashSize + borrowed, noMoreInput && borrowed == size);
    }
    else
    {
        mInWindow = false;
        mCodec.set_input(pIn, size, noMoreInput);
    }
}

void lzdecompressor::leaveWindowIfDone(symbol_codec& c)
{
    // Called between whole reads, since it swaps the buffer under the reader. The reader is a
    // parameter because decodeItems() works on a local copy, and that copy is the one that has to
    // move.
    if (!mInWindow || c.mpDecodeBufNext < mStash + mStashSize)
        return;
    // The kept bytes are used up: continue in the caller's buffer after the
    // bytes that were read through the window.
    const size_t used = static_cast<size_t>(c.mpDecodeBufNext - (mStash + mStashSize));
    // With 5 kept bytes and the reader at window offset 8, three bytes of the caller's buffer were
    // already read, so reading goes on at mpCallerIn + 3.
    mInWindow = false;
    mStashSize = 0;
    c.set_input(mpCallerIn, mCallerInSize, mNoMoreInput);
    c.mpDecodeBufNext = mpCallerIn + used;
}

size_t lzdecompressor::endInput(bool suspended)
{
    symbol_codec& c = mCodec;
    if (suspended)
    {
        // Keep the unread tail and report the whole buffer consumed.
        const size_t rest = c.bytes_available();
        // The unread tail may already lie inside mStash when the window was in use, so source and
        // target can overlap and memmove is required.
        if (rest)
            std::memmove(mStash, c.mpDecodeBufNext, rest);
        mStashSize = rest;
        mInWindow = false;
        c.set_input(nullptr, 0, false);
        return mCallerInSize;
    }
    size_t consumed = 0;
    if (mInWindow)
    {
        // Only bytes taken from the caller's buffer count as consumed, because the kept ones were
        // counted when they were stashed. With 10 kept bytes, stopping at offset 13 reports 3;
        // stopping at offset 4 reports 0 and moves the remaining 6 to the front.
        const size_t pos = static_cast<size_t>(c.mpDecodeBufNext - mStash);
        if (pos >= mStashSize)
        {
            consumed = pos - mStashSize;
            mStashSize = 0;
        }
        else
        {
            std::memmove(mStash, mStash + pos, mStashSize - pos);
            mStashSize -= pos;
        }
        mInWindow = false;
    }
    else
    {
        consumed = static_cast<size_t>(c.mpDecodeBufNext - mpCallerIn);
    }
    // Detaches the reader, because the caller's buffer belongs to this call only.
    c.set_input(nullptr, 0, false);
    return consumed;
}

// ---------------------------------------------------------------------------
// The call

lzham_decompress_status_t lzdecompressor::decompress(const uint8_t* pIn_buf, size_t* pIn_buf_size,
                                                     uint8_t* pOut_buf, size_t* pOut_buf_size,
                                                     bool no_more_input_bytes_flag)
{
    const bool unbuffered = (mParams.m_decompress_flags & LZHAM_DECOMP_FLAG_OUTPUT_UNBUFFERED) != 0;
    // The sizes come in as capacities and go out as counts. They are read here and then zeroed, so
    // that every early return reports nothing consumed and nothing written.
    const size_t inSize = *pIn_buf_size;
    const size_t outSize = *pOut_buf_size;
    *pIn_buf_size = 0;
    *pOut_buf_size = 0;

    // A finished or failed stream keeps its status until the decoder is reset.
    if (mStatus >= LZHAM_DECOMP_STATUS_FIRST_SUCCESS_OR_FAILURE_CODE)
        return mStatus;

    if (unbuffered)
    {
        if (!mUnbufOutSet)
        {
            // The first call fixes the output buffer for the whole stream, since later matches
            // read from it. A call with another pointer or size is refused without changing
            // mStatus, so the stream can still go on with the right buffer.
            mpUnbufOut = pOut_buf;
            mUnbufOutSize = outSize;
            mUnbufOutSet = true;
        }
        else if (pOut_buf != mpUnbufOut || outSize != mUnbufOutSize)
        {
            return LZHAM_DECOMP_STATUS_INVALID_PARAMETER;
        }
    }

    if (mPhase == ePhaseStart)
    {
        if (!inSize)
        {
            // An empty first call is a lasting failure, not a request for more input.
            mStatus = LZHAM_DECOMP_STATUS_FAILED_INITIALIZING;
            return mStatus;
        }
        if (mParams.m_num_seed_bytes)
        {
            // Seed bytes prime the ring and are never handed out.
            std::memcpy(mpDict, mParams.m_pSeed_bytes, mParams.m_num_seed_bytes);
            // When the seed bytes fill the ring exactly, the mask brings the offset back to 0 and
            // mRingFull records that every position is already valid.
            mOutOffset = mParams.m_num_seed_bytes & (mDictSize - 1);
            mFlushedOffset = mOutOffset;
            mRingFull = mParams.m_num_seed_bytes == mDictSize;
        }
        mPhase = ePhaseHeader;
    }

    mpOut = pOut_buf;
    mOutRoom = unbuffered ? 0 : outSize;
    mOutWritten = 0;
    beginInput(pIn_buf, inSize, no_more_input_bytes_flag);

    const int result = unbuffered ? run<true>() : run<false>();
    const auto status = static_cast<lzham_decompress_status_t>(result);

    *pIn_buf_size = endInput(status == LZHAM_DECOMP_STATUS_NEEDS_MORE_INPUT);
    if (unbuffered)
    {
        // On other results, such as NEEDS_MORE_INPUT, no output size is reported and
        // mFlushedOffset stays behind, so those bytes are included in the next report.
        if (status == LZHAM_DECOMP_STATUS_NOT_FINISHED || status == LZHAM_DECOMP_STATUS_SUCCESS)
        {
            *pOut_buf_size = mOutOffset - mFlushedOffset;
            mFlushedOffset = mOutOffset;
        }
    }
    else
    {
        *pOut_buf_size = mOutWritten;
    }
    // Final codes are remembered and returned by every later call; codes below the limit let
    // decoding resume.
    if (status >= LZHAM_DECOMP_STATUS_FIRST_SUCCESS_OR_FAILURE_CODE)
        mStatus = status;
    return status;
}

// Drives the phases until one yields a status. Pending output is dealt with before any step,
// because a step could overwrite ring bytes that have not been handed out. In buffered mode
// flushPiece() always ends the call, so one call delivers at most one piece.
template <bool kUnbuffered>
int lzdecompressor::run()
{
    for (;;)
    {
        if (kUnbuffered)
        {
            if (mUnbufReport)
            {
                mUnbufReport = false;
                return LZHAM_DECOMP_STATUS_NOT_FINISHED;
            }
        }
        else if (mFlushRemaining || mReturnOnce)
        {
            return flushPiece();
        }

        int r = cContinue;
        switch (mPhase)
        {
        case ePhaseStart:
        case ePhaseHeader:
            r = readHeader();
            break;
        case ePhaseBlock:
            r = readBlockHeader();
            break;
        case ePhaseItems:
            r = decodeItems<kUnbuffered>();
            break;
        case ePhaseMatch:
            r = resumeMatch();
            break;
        case ePhaseRaw:
            r = copyRaw<kUnbuffered>();
            break;
        case ePhaseTrailer:
            r = readTrailer();
            break;
        }
        if (r != cContinue)
            return r;
    }
}

int lzdecompressor::flushPiece()
{
    // Gives the caller a single NOT_FINISHED with no output, for a flush that found nothing to
    // hand over.
    if (mReturnOnce)
    {
        mReturnOnce = false;
        return LZHAM_DECOMP_STATUS_NOT_FINISHED;
    }
    const size_t room = mOutRoom - mOutWritten;
    // Nothing is lost here: the pending range is untouched and the next call tries again with its
    // own buffer.
    if (!room)
        return LZHAM_DECOMP_STATUS_HAS_MORE_OUTPUT;
    // A flush of 300 bytes into 100-byte buffers takes three calls, each ending in NOT_FINISHED.
    const size_t n = std::min(room, mFlushRemaining);
    std::memcpy(mpOut + mOutWritten, mpFlushSrc, n);
    // The checksum is built up as bytes leave the ring, so it covers delivered output only and
    // leaves out the seed bytes.
    if (mParams.m_decompress_flags & LZHAM_DECOMP_FLAG_COMPUTE_ADLER32)
        mAdler32 = adler32(mpFlushSrc, n, mAdler32);
    mpFlushSrc += n;
    mFlushRemaining -= n;
    mOutWritten += n;
    return LZHAM_DECOMP_STATUS_NOT_FINISHED;
}

void lzdecompressor::beginSyncFlush()
{
    const bool unbuffered = (mParams.m_decompress_flags & LZHAM_DECOMP_FLAG_OUTPUT_UNBUFFERED) != 0;
    if (unbuffered)
    {
        mUnbufReport = true;
        return;
    }
    // Hands out the bytes between the two offsets. Advancing mFlushedOffset right away is what
    // keeps the next flush from sending them again.
    if (mOutOffset > mFlushedOffset)
    {
        mpFlushSrc = mpDict + mFlushedOffset;
        mFlushRemaining = mOutOffset - mFlushedOffset;
        mFlushedOffset = mOutOffset;
    }
    else if (mOutOffset == 0)
    {
        // Used only at ring offset 0. If nothing is pending at any other offset, no stop is set up
        // and decoding simply goes on.
        mReturnOnce = true;
    }
}

void lzdecompressor::beginRingFlush()
{
    // Called when the write position has reached the ring's end. The range from mFlushedOffset to
    // the end becomes pending and both offsets restart at 0, so a 32768-byte ring flushed up to
    // 1000 has 31768 bytes left to deliver. A caller holding its own copy of the position must set
    // that to 0 as well.
    mRingFull = true;
    mpFlushSrc = mpDict + mFlushedOffset;
    mFlushRemaining = mDictSize - mFlushedOffset;
    mFlushedOffset = 0;
    mOutOffset = 0;
}

// ---------------------------------------------------------------------------
// Header, block headers and trailer: each is read whole or, when the input runs
// out in the middle, not at all.

int lzdecompressor::readHeader()
{
    if (mParams.m_decompress_flags & LZHAM_DECOMP_FLAG_READ_ZLIB_STREAM)
    {
        // The window is left before the snapshot is taken; otherwise restoring the snapshot could
        // bring back a pointer into a window that has already been given up.
        leaveWindowIfDone(mCodec);
        const symbol_codec saved = mCodec;
        const uint32_t cmf = mCodec.get_bits(8);
        const uint32_t flg = mCodec.get_bits(8);
        const bool needDict = (flg & 0x20) != 0;
        uint32_t dictAdler = 0;
        if (needDict && mParams.m_num_seed_bytes)
            dictAdler = (mCodec.get_bits(16) << 16) | mCodec.get_bits(16);
        if (mCodec.mOutOfInput)
        {
            mCodec = saved;
            return LZHAM_DECOMP_STATUS_NEEDS_MORE_INPUT;
        }
        // The two bytes, read as one big-endian number, must be a multiple of 31, as in zlib, but
        // the method nibble must be 14 instead of deflate's 8. The pair 0x7E 0x0F passes: 0x7E0F
        // is 32271 = 31 * 1041.
        if (((cmf << 8) | flg) % 31 != 0 || (cmf & 15) != 14)
            return LZHAM_DECOMP_STATUS_FAILED_BAD_ZLIB_HEADER;
        if (needDict)
        {
            // Asking for a preset dictionary when no seed bytes were given fails without waiting
            // for the checksum that would follow.
            if (!mParams.m_num_seed_bytes)
                return LZHAM_DECOMP_STATUS_FAILED_NEED_SEED_BYTES;
            if (dictAdler != adler32(mParams.m_pSeed_bytes, mParams.m_num_seed_bytes))
                return LZHAM_DECOMP_STATUS_FAILED_BAD_SEED_BYTES;
        }
    }
    // The tables are built only once the header has been accepted, and their size depends on the
    // slot count from init().
    if (!initModels())
        return LZHAM_DECOMP_STATUS_FAILED_INITIALIZING;
    mPhase = ePhaseBlock;
    return cContinue;
}

int lzdecompressor::readBlockHeader()
{
    leaveWindowIfDone(mCodec);
    symbol_codec& c = mCodec;
    const symbol_codec saved = c;
    // This first switch only reads fields. Models, phase and output stay untouched until the whole
    // header is known to be present, so a shortage of input is undone by restoring the reader
    // alone.
    const uint32_t blockType = c.get_bits(2);
    uint32_t flushType = 0;
    uint32_t a = 0;
    uint32_t b = 0;
    switch (blockType)
    {
    case 0: // sync
        flushType = c.get_bits(2);
        c.align_to_byte();
        a = c.get_bits(16);
        b = c.get_bits(16);
        break;
    case 1: // compressed
        c.start_arith();
        flushType = c.get_bits(2);
        break;
    case 2: // raw
        a = c.get_bits(24);
        b = c.get_bits(8);
        c.align_to_byte();
        break;
    default: // end of stream
        break;
    }
    if (c.mOutOfInput)
    {
        c = saved;
        return LZHAM_DECOMP_STATUS_NEEDS_MORE_INPUT;
    }

    if (blockType == 0 && (a != 0 || b != 0xFFFF))
        return LZHAM_DECOMP_STATUS_FAILED_BAD_SYNC_BLOCK;
    if (blockType <= 1)
    {
        // Flush type 1 restarts the update rates of the prefix tables and 2 resets all models. Raw
        // and end blocks carry no flush type and leave the models as they are.
        if (flushType == 1)
            resetAllUpdateRates();
        else if (flushType == 2 && !resetAllModels())
            return LZHAM_DECOMP_STATUS_FAILED_INITIALIZING;
    }
    switch (blockType)
    {
    case 0:
        // In a sync block, types 2 and 3 also push out the pending output; type 3 does so without
        // resetting any model.
        if (flushType >= 2)
            beginSyncFlush();
        mPhase = ePhaseBlock;
        break;
    case 1:
        // State and remembered distances start afresh in each compressed block, while the models
        // carry over unless the flush type reset them.
        mItemState = ItemState{0, 1, 1, 1, 1};
        mPhase = ePhaseItems;
        break;
    case 2:
        // The check byte is the exclusive or of the three length bytes. For a = 0x012345 it must
        // be 0x01 ^ 0x23 ^ 0x45 = 0x67, and the block then holds 74566 bytes, since the length is
        // stored minus one and cannot be zero.
        if (b != ((a ^ (a >> 8) ^ (a >> 16)) & 0xFF))
            return LZHAM_DECOMP_STATUS_FAILED_BAD_RAW_BLOCK;
        mRawRemaining = a + 1;
        mPhase = ePhaseRaw;
        break;
    default:
        // Hand out everything before the trailer is read (the unbuffered
        // variant reports its output with the final status instead).
        if (!(mParams.m_decompress_flags & LZHAM_DECOMP_FLAG_OUTPUT_UNBUFFERED))
        {
            beginSyncFlush();
            // With nothing left to hand over, decoding goes straight on to the trailer instead of
            // ending the call with an empty NOT_FINISHED.
            mReturnOnce = false;
        }
        mPhase = ePhaseTrailer;
        break;
    }
    return cContinue;
}

int lzdecompressor::readTrailer()
{
    leaveWindowIfDone(mCodec);
    symbol_codec& c = mCodec;
    const symbol_codec saved = c;
    c.align_to_byte();
    const uint32_t hi = c.get_bits(16);
    const uint32_t lo = c.get_bits(16);
    if (c.mOutOfInput)
    {
        c = saved;
        return LZHAM_DECOMP_STATUS_NEEDS_MORE_INPUT;
    }
    const uint32_t stored = (hi << 16) | lo;
    if (mParams.m_decompress_flags & LZHAM_DECOMP_FLAG_COMPUTE_ADLER32)
    {
        // Unbuffered output never passes through flushPiece(), so its checksum is computed here in
        // one go. In buffered mode mAdler32 is already complete, because run() hands out
        // everything pending before it enters this phase.
        if (mParams.m_decompress_flags & LZHAM_DECOMP_FLAG_OUTPUT_UNBUFFERED)
            mAdler32 = adler32(mpUnbufOut, mOutOffset, cInitAdler32);
        if (stored != mAdler32)
            return LZHAM_DECOMP_STATUS_FAILED_ADLER32;
    }
    else
    {
        // Without checking, the stored value is kept so that get_adler32() still has the stream's
        // checksum to return.
        mAdler32 = stored;
    }
    return LZHAM_DECOMP_STATUS_SUCCESS;
}

// ---------------------------------------------------------------------------
// LZ items

template <bool kUpdate>
inline uint32_t lzdecompressor::readHugeLength(symbol_codec& c)
{
    // Counts leading one bits, at most three, so the prefix 111 needs no closing zero. The prefix
    // 10 followed by eight... ten extra bits of value 5 gives 514 + 5 = 519.
    uint32_t k = 0;
    while (k < 3 && c.get_bits(1))
        ++k;
    return cHugeLengthBase[k] + c.get_bits(cHugeLengthBits[k]);
}

// Reads one item and advances `st`. `value` receives the byte of a literal or the length of a
// match, whose distance is left in st.hist0. With kUpdate false the same reads are made without
// adapting the models, which decodeItems() uses to test whether an item is complete.
template <bool kUpdate>
inline lzdecompressor::EItem lzdecompressor::parseItem(symbol_codec& c, ItemState& st, uint32_t& value)
{
    // Every decision and model choice uses the state before the item.
    const uint32_t s = st.state;
    if (!c.decode_bit<kUpdate>(mIsMatchModel[s]))
    {
        if (s < cNumLitStates)
        {
            value = c.decode_symbol<kUpdate>(mLitTable);
            // Whatever the state, three literals in a row lead back to 0, for example 7, 4, 1, 0
            // or 11, 5, 2, 0.
            st.state = cLiteralNextState[s];
            return eItemLiteral;
        }
        // This is not yet the output byte: the caller combines it by exclusive or with the byte at
        // distance hist0.
        value = c.decode_symbol<kUpdate>(mDeltaLitTable);
        st.state = cLiteralNextState[s];
        return eItemDeltaLiteral;
    }

    // Index 0 is used when the previous item was a literal and index 1 when it was a match.
    const uint32_t afterLit = s < cNumLitStates ? 0 : 1;
    if (!c.decode_bit<kUpdate>(mIsRepModel[s]))
    {
        const uint32_t m = c.decode_symbol<kUpdate>(mMainTable);
        if (m == 0)
            return eItemEndOfBlock;
        if (m == 1)
        {
            st = ItemState{0, 1, 1, 1, 1};
            return eItemStateReset;
        }
        // The low three bits give the length class and the rest the slot. Symbol 13 gives x = 11,
        // so length 3 + 2 = 5 and slot 1 + 1 = 2. Class 7 gives 9, which means that a large-length
        // symbol follows.
        const uint32_t x = m - 2;
        uint32_t len = (x & 7) + cMinMatchLen;
        const uint32_t slot = (x >> 3) + 1;
        if (len == cLargeLengthStart)
        {
            len = cLargeLengthStart + c.decode_symbol<kUpdate>(mLargeLenTable[afterLit]);
            if (len == cHugeLength)
                len = readHugeLength<kUpdate>(c);
        }
        // From three extra bits up, the low four bits of the offset come from a prefix table and
        // any higher ones are plain. Slot 12 has base 64 and five extra bits: a plain bit of 1 and
        // a table symbol of 3 give 64 + 16 + 3 = 83.
        const uint32_t e = mPositionExtraBits[slot];
        uint32_t extra;
        if (e < 3)
            extra = c.get_bits(e);
        else
            extra = (e > 4 ? c.get_bits(e - 4) << 4 : 0) + c.decode_symbol<kUpdate>(mDistLsbTable);
        // The new distance goes to the front and the oldest one drops out.
        st.hist3 = st.hist2;
        st.hist2 = st.hist1;
        st.hist1 = st.hist0;
        st.hist0 = mPositionBase[slot] + extra;
        st.state = s < cNumLitStates ? 7 : 10;
        value = len;
        return eItemMatch;
    }

    uint32_t len;
    if (c.decode_bit<kUpdate>(mIsRep0Model[s]))
    {
        if (c.decode_bit<kUpdate>(mIsRep0SingleByteModel[s]))
        {
            // The only way to get a match of length 1; every other length starts at 2.
            len = 1;
            st.state = s < cNumLitStates ? 9 : 11;
        }
        else
        {
            len = c.decode_symbol<kUpdate>(mRepLenTable[afterLit]) + cMinMatchLen;
            if (len == cHugeLength)
                len = readHugeLength<kUpdate>(c);
            st.state = s < cNumLitStates ? 8 : 11;
        }
    }
    else
    {
        len = c.decode_symbol<kUpdate>(mRepLenTable[afterLit]) + cMinMatchLen;
        if (len == cHugeLength)
            len = readHugeLength<kUpdate>(c);
        // The chosen distance moves to the front and the newer ones shift back by one. From A, B,
        // C, D the three outcomes are B, A, C, D, then C, A, B, D, then D, A, B, C.
        if (c.decode_bit<kUpdate>(mIsRep1Model[s]))
        {
            std::swap(st.hist0, st.hist1);
        }
        else if (c.decode_bit<kUpdate>(mIsRep2Model[s]))
        {
            const uint32_t h = st.hist2;
            st.hist2 = st.hist1;
            st.hist1 = st.hist0;
            st.hist0 = h;
        }
        else
        {
            const uint32_t h = st.hist3;
            st.hist3 = st.hist2;
            st.hist2 = st.hist1;
            st.hist1 = st.hist0;
            st.hist0 = h;
        }
        st.state = s < cNumLitStates ? 8 : 11;
    }
    value = len;
    return eItemMatch;
}

bool lzdecompressor::copyMatchBuffered(size_t& out, uint32_t dist, uint32_t len)
{
    uint8_t* const dict = mpDict;
    const size_t size = mDictSize;
    const size_t mask = size - 1;
    if (!mRingFull && dist > out)
    {
        // The ring has not filled yet, so everything written lies at
        // [0, out): the part of the match before the stream's first byte is
        // zeros, never what the ring held before. Distances stay below the
        // ring size, so the zeros end before the ring does.
        const size_t zeros = std::min<size_t>(len, dist - out);
        // With out = 3, distance 5 and length 6, two zeros are written first. Then out is 5 and
        // the remaining four bytes are copied from ring position 0.
        std::memset(dict + out, 0, zeros);
        out += zeros;
        len -= static_cast<uint32_t>(zeros);
        if (!len)
            return false;
    }
    size_t src = (out - dist) & mask;
    // Neither run crosses the ring's end, so no wrapping is needed. The source can still lie ahead
    // of the destination and overlap it, which is why the block copy below is a memmove.
    if (len <= size - out && len <= size - src)
    {
        uint8_t* const d = dict + out;
        const uint8_t* const s = dict + src;
        if (dist == 1)
            std::memset(d, *s, len);
        else if (len >= 8 && len <= dist)
            std::memmove(d, s, len);
        else
            for (uint32_t i = 0; i < len; ++i)
                d[i] = s[i];
        out += len;
        if (out == size)
        {
            // The match ended exactly at the ring's end. The zero tells the callers that no rest
            // has to be resumed.
            mMatchRemaining = 0;
            mOutOffset = out;
            beginRingFlush();
            out = 0;
            return true;
        }
        return false;
    }
    while (len)
    {
        // Goes byte by byte because the source may wrap at any point or overlap the destination.
        dict[out] = dict[src];
        src = (src + 1) & mask;
        --len;
        if (++out == size)
        {
            // The write position must not wrap within a match, as the start of the ring has yet to
            // be flushed or reused. At out = 32765 in a 32768-byte ring, a match of 10 writes 3
            // bytes and leaves 7 for resumeMatch().
            mMatchRemaining = len;
            mMatchDist = dist;
            mOutOffset = out;
            beginRingFlush();
            out = 0;
            return true;
        }
    }
    return false;
}

int lzdecompressor::resumeMatch()
{
    size_t out = mOutOffset;
    const uint32_t len = mMatchRemaining;
    mMatchRemaining = 0;
    // Assumes the match finishes this time; a match longer than the ring can fill it again, and
    // then the phase is set back below. The ring counts as full by now, so no leading zeros are
    // added a second time.
    mPhase = ePhaseItems;
    if (copyMatchBuffered(out, mMatchDist, len))
    {
        if (mMatchRemaining)
            mPhase = ePhaseMatch;
        return cContinue;
    }
    // Needed only when no flush was set up; otherwise beginRingFlush() has already set the offset
    // to 0.
    mOutOffset = out;
    return cContinue;
}

template <bool kUnbuffered>
int lzdecompressor::decodeItems()
{
    // The hot loop works on local copies of the reader and history, written back
    // whenever it leaves.
    symbol_codec c = mCodec;
    ItemState st = mItemState;
    uint8_t* const dict = kUnbuffered ? mpUnbufOut : mpDict;
    const size_t dictSize = kUnbuffered ? mUnbufOutSize : mDictSize;
    // Meaningful for the ring only, whose size is a power of two. The unbuffered branches never
    // use it.
    const size_t mask = dictSize - 1;
    size_t out = mOutOffset;
    int result = cContinue;

    for (;;)
    {
        if (mInWindow)
            leaveWindowIfDone(c);
        uint32_t value = 0;
        EItem item;
        // With 64 bytes at hand an item cannot run short, and at the true end of the input waiting
        // would not help, so both cases decode directly.
        if (c.bytes_available() >= cMaxBytesPerStep || c.mDecodeBufEOF)
        {
            item = parseItem<true>(c, st, value);
        }
        else
        {
            // Near the end of the input: find out first whether the item is
            // complete, without touching the models.
            symbol_codec trial = c;
            ItemState trialState = st;
            // A dry run on copies of the reader and state. If it runs short, `c` still stands
            // before the item and endInput() can keep the item's bytes; if not, the item is
            // decoded again, this time updating the models.
            parseItem<false>(trial, trialState, value);
            if (trial.mOutOfInput)
            {
                result = LZHAM_DECOMP_STATUS_NEEDS_MORE_INPUT;
                break;
            }
            item = parseItem<true>(c, st, value);
        }
        // Tested before the item is used, since a failed table rebuild means that decoding cannot
        // continue.
        if (c.mRebuildFailed)
        {
            result = LZHAM_DECOMP_STATUS_FAILED_INITIALIZING;
            break;
        }

        if (item == eItemLiteral || item == eItemDeltaLiteral)
        {
            uint32_t byte = value;
            if (kUnbuffered)
            {
                if (out >= dictSize)
                {
                    result = LZHAM_DECOMP_STATUS_FAILED_DEST_BUF_TOO_SMALL;
                    break;
                }
                if (item == eItemDeltaLiteral)
                {
                    // There is no byte that far back in the output buffer. Buffered mode reads
                    // zero in this situation, but here it is an error.
                    if (st.hist0 > out)
                    {
                        result = LZHAM_DECOMP_STATUS_FAILED_BAD_CODE;
                        break;
                    }
                    byte ^= dict[out - st.hist0];
                }
                dict[out++] = static_cast<uint8_t>(byte);
            }
            else
            {
                // Before the ring first fills, a distance beyond the bytes
                // written reaches before the stream's start, which reads as 0.
                if (item == eItemDeltaLiteral && (mRingFull || st.hist0 <= out))
                    byte ^= dict[(out - st.hist0) & mask];
                dict[out++] = static_cast<uint8_t>(byte);
                if (out == dictSize)
                {
                    // The phase stays at items, so run() hands out the ring and then comes back
                    // into this loop at position 0.
                    mOutOffset = out;
                    beginRingFlush();
                    out = 0;
                    break;
                }
            }
        }
        else if (item == eItemMatch)
        {
            const uint32_t dist = st.hist0;
            const uint32_t len = value;
            if (kUnbuffered)
            {
                // Since `out` never exceeds dictSize, comparing with the room left avoids a sum
                // that could overflow.
                if (dist > out || len > dictSize - out)
                {
                    result = LZHAM_DECOMP_STATUS_FAILED_BAD_CODE;
                    break;
                }
                copyMatch(dict + out, dict + out - dist, dist, len);
                out += len;
            }
            else if (len < dictSize - out &&
                     (dist <= out || (mRingFull && len <= dist - out && len <= dictSize - dist)))
            {
                // The common cases in the ring: the match does not fill it,
                // and its source is one flat run, either behind the output
                // position or (wrapped) at the ring's end, apart from the
                // destination. The copy is then the same as in a flat buffer.
                uint8_t* const d = dict + out;
                // In a 32768-byte ring with out = 100, distance 300 and length 50, the source
                // starts at 32568, which is d + 32468. It may run 200 bytes, dist - out, before
                // reaching the ring's end.
                copyMatch(d, dist <= out ? d - dist : d + (dictSize - dist), dist, len);
                out += len;
            }
            else if (copyMatchBuffered(out, dist, len))
            {
                if (mMatchRemaining)
                    mPhase = ePhaseMatch;
                break;
            }
        }
        else if (item == eItemEndOfBlock)
        {
            // The next block header starts on a byte boundary. A state reset item needs no branch
            // here, because parseItem() has already replaced the state.
            c.align_to_byte();
            mPhase = ePhaseBlock;
            break;
        }
    }

    // Every way out of the loop passes here. After a ring flush the local position is 0, which
    // matches what beginRingFlush() stored.
    mCodec = c;
    mItemState = st;
    mOutOffset = out;
    return result;
}

// ---------------------------------------------------------------------------
// Raw blocks

template <bool kUnbuffered>
int lzdecompressor::copyRaw()
{
    symbol_codec& c = mCodec;
    uint8_t* const dict = kUnbuffered ? mpUnbufOut : mpDict;
    const size_t dictSize = kUnbuffered ? mUnbufOutSize : mDictSize;

    // Whole bytes still in the bit buffer come first.
    while (mRawRemaining && c.mBitCount >= 8)
    {
        if (mOutOffset >= dictSize)
            return LZHAM_DECOMP_STATUS_FAILED_DEST_BUF_TOO_SMALL;
        dict[mOutOffset++] = static_cast<uint8_t>(c.get_bits(8));
        --mRawRemaining;
        if (!kUnbuffered && mOutOffset == dictSize)
        {
            // The phase remains raw even if the block's last byte was just written; the next entry
            // then finds nothing left and moves on to the next block.
            beginRingFlush();
            return cContinue;
        }
    }
    while (mRawRemaining)
    {
        if (!c.bytes_available())
        {
            if (mInWindow)
            {
                // The window is read to its end, so this call always leaves it and the loop cannot
                // spin on the same spot.
                leaveWindowIfDone(c);
                continue;
            }
            // A raw block can pause at any byte, since mRawRemaining and the output offset already
            // record the progress.
            return mNoMoreInput ? LZHAM_DECOMP_STATUS_FAILED_EXPECTED_MORE_RAW_BYTES
                                : LZHAM_DECOMP_STATUS_NEEDS_MORE_INPUT;
        }
        const size_t room = dictSize - mOutOffset;
        if (!room)
            return LZHAM_DECOMP_STATUS_FAILED_DEST_BUF_TOO_SMALL;
        // Limited by the block, by the input at hand and by the room before the end of the ring or
        // output buffer, so the copy never has to wrap.
        const size_t n = std::min<size_t>({mRawRemaining, c.bytes_available(), room});
        std::memcpy(dict + mOutOffset, c.mpDecodeBufNext, n);
        c.mpDecodeBufNext += n;
        mOutOffset += n;
        mRawRemaining -= static_cast<uint32_t>(n);
        if (!kUnbuffered && mOutOffset == dictSize)
        {
            beginRingFlush();
            return cContinue;
        }
    }
    mPhase = ePhaseBlock;
    return cContinue;
}
} // namespace lzham

lzham_z_ulong lzham_z_uncompress_bound(lzham_z_ulong source_len)
{
    // The longest match gives the most bytes per bit read: a length symbol of
    // at least one bit, the prefix 111 and 16 extra bits, 20 bits in all for
    // 71169 bytes. Literals, raw bytes and shorter matches give fewer; so
    // does a one-byte match, four arithmetic decisions each at most 2017/2048
    // likely (about 11 bytes per bit).
    const lzham_z_ulong longest = lzham::cHugeLengthBase[3] + (lzham_z_ulong(1) << lzham::cHugeLengthBits[3]) - 1;
    constexpr lzham_z_ulong longestBits = 20;
    const lzham_z_ulong most = ~lzham_z_ulong(0);
    if (source_len > most / 8)
        return most;
    // Rounds up to whole matches: 10 input bytes are 80 bits, which makes 4 matches and a bound of
    // 4 * 71169 = 284676 bytes.
    const lzham_z_ulong matches = (source_len * 8 + longestBits - 1) / longestBits;
    // The division checks the product before it is formed, so a bound too large for the type
    // becomes its maximum value instead of wrapping.
    return matches > most / longest ? most : matches * longest;
}
