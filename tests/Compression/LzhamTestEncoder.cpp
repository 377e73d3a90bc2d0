/*
 * Turns a given list of LZ items into one compressed LZHAM block inside a complete stream. Each
 * item becomes arithmetic-coded decisions and Huffman symbols, with the models picked by the
 * current state. Arithmetic bytes can still change through a carry, so the event list holds only
 * placeholders for them, and finish() fills these in while it packs the bits. The items also build
 * the plain output, which later items refer back to. finish() comes last and is called once.
 */
#include "LzhamTestEncoder.h"

#include "Compression/Lzham/LzhamChecksum.h"

namespace lzhamtest
{
namespace
{
const uint8_t cNextAfterLiteral[12] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5};

uint32_t extraBits(uint32_t slot)
{
    return slot < 4 ? 0 : std::min((slot >> 1) - 1, 25U);
}

uint32_t slotBase(uint32_t slot)
{
    // The first distance of a slot is the sum of the sizes of the slots below it: 1 + 1 + 1 + 1 =
    // 4 for slot 4, then 6, 8 and 12 for slots 5 to 7.
    uint32_t base = 0;
    for (uint32_t i = 0; i < slot; ++i)
        base += 1U << extraBits(i);
    return base;
}
} // namespace

TestEncoder::TestEncoder()
{
    // The decoder's models for a 32 KB dictionary and the default schedule.
    mLit.init(true, 256, 64, 64);
    mDeltaLit.init(true, 256, 64, 64);
    // Two special symbols, end of block and reset, plus 29 slots with 8 lengths each: 2 + 29 * 8 =
    // 234.
    mMain.init(true, 8 * 30 - 6, 64, 64);
    for (int i = 0; i < 2; ++i)
    {
        mRepLen[i].init(true, 257, 64, 64);
        mLargeLen[i].init(true, 250, 64, 64);
    }
    mDistLsb.init(true, 16, 64, 64);
    // Block header: type 1, then the four bytes that start the arithmetic decoder
    // and the flush type 0.
    putBits(1, 2);
    for (int i = 0; i < 4; ++i)
        putArithByte();
    putBits(0, 2);
}

void TestEncoder::encodeBit(lzham::adaptive_bit_model& model, uint32_t bit)
{
    // The reader renormalises before each decision: its bytes go where it reads them.
    while (mRange < 0x1000000)
    {
        putArithByte();
        mArithBytes.push_back(static_cast<uint8_t>(mLow >> 24));
        mLow = (mLow << 8) & 0xFFFFFFFF;
        mRange <<= 8;
    }
    const uint32_t p = model.mBit0Prob;
    // p is the chance of a 0 out of 2048, and a 0 takes the lower part of the range. Each decision
    // moves p by a 32nd of the way: from 1024 to 1056 after a 0, to 992 after a 1.
    const uint32_t x = (mRange >> 11) * p;
    if (!bit)
    {
        mRange = x;
        model.mBit0Prob = static_cast<uint16_t>(p + ((2048 - p) >> 5));
        return;
    }
    mLow += x;
    mRange -= x;
    model.mBit0Prob = static_cast<uint16_t>(p - (p >> 5));
    if (mLow > 0xFFFFFFFF)
    {
        // The carry reaches the bytes already produced.
        mLow &= 0xFFFFFFFF;
        // A byte of 0xFF turns into 0 and passes the carry on: 12 FF FF becomes 13 00 00.
        for (size_t i = mArithBytes.size(); i-- > 0;)
            if (++mArithBytes[i] != 0)
                break;
    }
}

void TestEncoder::encodeSymbol(lzham::adaptive_huffman_model& model, uint32_t sym)
{
    // The code is written before the count changes: a rebuild may give the symbol another code,
    // while the reader decodes it with the tables as they were.
    putBits(model.mCodes[sym], model.mCodeSizes[sym]);
    ++model.mSymFreq[sym];
    if (--model.mSymbolsUntilUpdate == 0)
        model.update_tables();
}

void TestEncoder::encodeLength(lzham::adaptive_huffman_model& model, uint32_t symbols,
                               uint32_t length, uint32_t offset)
{
    // Lengths up to the last symbol are coded directly; longer ones as a huge length.
    if (length - offset < symbols - 1)
    {
        encodeSymbol(model, length - offset);
        return;
    }
    encodeSymbol(model, symbols - 1);
    static const uint32_t bits[4] = {8, 10, 12, 16};
    static const uint32_t base[4] = {258, 514, 1538, 5634};
    uint32_t k = 0;
    while (k < 3 && length >= base[k + 1])
        ++k;
    // The range is sent as k one bits closed by a zero, which the last range leaves out. Length
    // 600 gives 1, 0 and then 600 - 514 = 86 in 10 bits.
    for (uint32_t i = 0; i < k; ++i)
        putBits(1, 1);
    if (k < 3)
        putBits(0, 1);
    putBits(length - base[k], bits[k]);
}

void TestEncoder::copy(uint32_t length, uint32_t distance)
{
    for (uint32_t i = 0; i < length; ++i)
    {
        // A distance beyond the output wraps to a huge index, and the byte copied is 0. The index
        // is taken anew for each byte, so a copy may overlap itself: distance 1 repeats the last
        // byte.
        const size_t from = mOutput.size() - distance;
        mOutput.push_back(from < mOutput.size() ? mOutput[from] : 0);
    }
}

void TestEncoder::literal(uint8_t byte)
{
    const uint32_t s = mState;
    encodeBit(mIsMatch[s], 0);
    if (s < 7)
    {
        encodeSymbol(mLit, byte);
    }
    else
    {
        const size_t from = mOutput.size() - mHist[0];
        encodeSymbol(mDeltaLit, byte ^ (from < mOutput.size() ? mOutput[from] : 0));
    }
    mOutput.push_back(byte);
    mState = cNextAfterLiteral[s];
}

void TestEncoder::match(uint32_t length, uint32_t distance)
{
    const uint32_t s = mState;
    encodeBit(mIsMatch[s], 1);
    encodeBit(mIsRep[s], 0);
    // Needs a length of at least 2 and a distance from 1 to 32767. Distance 100 with length 5
    // falls in slot 13 (96 to 127): symbol 2 + 96 + 3 = 101, then the extra 4 as one raw 0 bit and
    // low symbol 4.
    uint32_t slot = 1;
    while (slot + 1 < 30 && slotBase(slot + 1) <= distance)
        ++slot;
    const uint32_t shortLength = std::min(length, 9U);
    encodeSymbol(mMain, 2 + ((slot - 1) << 3) + (shortLength - 2));
    if (shortLength == 9)
        encodeLength(mLargeLen[s < 7 ? 0 : 1], 250, length, 9);
    const uint32_t e = extraBits(slot);
    const uint32_t extra = distance - slotBase(slot);
    if (e < 3)
    {
        putBits(extra, e);
    }
    else
    {
        if (e > 4)
            putBits(extra >> 4, e - 4);
        encodeSymbol(mDistLsb, extra & 15);
    }
    mHist[3] = mHist[2];
    mHist[2] = mHist[1];
    mHist[1] = mHist[0];
    mHist[0] = distance;
    mState = s < 7 ? 7 : 10;
    copy(length, distance);
}

void TestEncoder::rep(uint32_t index, uint32_t length)
{
    const uint32_t s = mState;
    const uint32_t lenModel = s < 7 ? 0 : 1;
    encodeBit(mIsMatch[s], 1);
    encodeBit(mIsRep[s], 1);
    encodeBit(mIsRep0[s], index == 0);
    if (index == 0)
    {
        encodeBit(mIsRep0Single[s], length == 1);
        if (length != 1)
            encodeLength(mRepLen[lenModel], 257, length, 2);
        mState = length == 1 ? (s < 7 ? 9 : 11) : (s < 7 ? 8 : 11);
    }
    else
    {
        // The length comes before the bits that pick the index. It must be at least 2 here, as
        // length 1 exists only for index 0.
        encodeLength(mRepLen[lenModel], 257, length, 2);
        encodeBit(mIsRep1[s], index == 1);
        if (index > 1)
            encodeBit(mIsRep2[s], index == 2);
        // The distance used moves to the front: index 2 turns a, b, c, d into c, a, b, d.
        const uint32_t d = mHist[index];
        for (uint32_t i = index; i > 0; --i)
            mHist[i] = mHist[i - 1];
        mHist[0] = d;
        mState = s < 7 ? 8 : 11;
    }
    copy(length, mHist[0]);
}

void TestEncoder::stateReset()
{
    const uint32_t s = mState;
    encodeBit(mIsMatch[s], 1);
    encodeBit(mIsRep[s], 0);
    encodeSymbol(mMain, 1);
    mState = 0;
    for (uint32_t& h : mHist)
        h = 1;
}

std::vector<uint8_t> TestEncoder::finish()
{
    // End of block: main symbol 0.
    const uint32_t s = mState;
    encodeBit(mIsMatch[s], 1);
    encodeBit(mIsRep[s], 0);
    encodeSymbol(mMain, 0);
    // Pushes out the four bytes left in mLow. They make up for the four placeholders of the
    // constructor, so bytes and placeholders are equal in number.
    for (int i = 0; i < 4; ++i)
    {
        mArithBytes.push_back(static_cast<uint8_t>(mLow >> 24));
        mLow = (mLow << 8) & 0xFFFFFFFF;
    }

    std::vector<uint8_t> out = {0x0E, 0xC6};
    uint32_t acc = 0;
    uint32_t count = 0;
    size_t nextArith = 0;
    auto put = [&](uint32_t value, uint32_t bits) {
        for (uint32_t i = bits; i-- > 0;)
        {
            acc = (acc << 1) | ((value >> i) & 1);
            if (++count == 8)
            {
                out.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                count = 0;
            }
        }
    };
    for (const Event& e : mEvents)
    {
        if (e.bits)
            put(e.value, e.bits);
        else
            put(nextArith < mArithBytes.size() ? mArithBytes[nextArith++] : 0, 8);
    }
    // Bytes the reader has not asked for yet: the last ones of the coder.
    while (nextArith < mArithBytes.size())
        put(mArithBytes[nextArith++], 8);
    if (count)
        put(0, 8 - count);
    // End-of-stream block and trailer.
    out.push_back(0xC0);
    const uint32_t adler = lzham::adler32(mOutput.data(), mOutput.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(adler >> shift));
    return out;
}
} // namespace lzhamtest
