/*
 * Checks the zlib-like interface of LZHAM: version and error texts, checksums, the one-shot call
 * and the streaming calls. Small streams are written on the spot from a cyclic text, then damaged
 * or given too little room to provoke errors, while reference streams are compared with their
 * stored data. The streaming tests carry one stream object through several calls, so later steps
 * depend on the pointers and counts that earlier ones left.
 */
#include "Compression/Lzham/Lzham.h"
#include "LzhamRawStreamWriter.h"
#include "LzhamTestStreams.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using lzhamtest::Bytes;

namespace
{
int uncompress(const Bytes& stream, Bytes& out, lzham_z_ulong& len)
{
    // len goes in as the room in out and comes back as the call leaves it, so its value before
    // does not matter.
    len = out.size();
    return lzham_z_uncompress(out.data(), &len, stream.data(), stream.size());
}

Bytes textBytes(size_t n)
{
    Bytes b(n);
    // 7 and 26 share no factor, so the text runs through all 26 letters before it repeats: a, h,
    // o, v, c and so on.
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>('a' + (i * 7) % 26);
    return b;
}
} // namespace

TEST(LzhamZlib, VersionsAndTexts)
{
    EXPECT_STREQ(lzham_z_version(), "10.8.1");
    EXPECT_EQ(lzham_get_version(), 0x1010U);
    struct Case { int code; const char* text; };
    for (const Case& c : {Case{0, ""}, Case{1, "stream end"}, Case{2, "need dictionary"},
                          Case{-1, "file error"}, Case{-2, "stream error"}, Case{-3, "data error"},
                          Case{-4, "out of memory"}, Case{-5, "buf error"}, Case{-6, "version error"},
                          Case{-10000, "parameter error"}})
        EXPECT_STREQ(lzham_z_error(c.code), c.text) << c.code;
    EXPECT_EQ(lzham_z_error(7), nullptr);
    EXPECT_EQ(lzham_z_error(-7), nullptr);

    const unsigned char abc[] = {'a', 'b', 'c'};
    // The low half is 1 + 97 + 98 + 99 = 295 = 0x127; the high half adds up the running totals, 98
    // + 196 + 295 = 589 = 0x24D.
    EXPECT_EQ(lzham_z_adler32(1, abc, 3), 0x024D0127UL);
    EXPECT_EQ(lzham_z_crc32(0, abc, 3), 0x352441C2UL);
    // A null buffer gives the starting value of each checksum, 1 or 0, whatever seed and length
    // are passed.
    EXPECT_EQ(lzham_z_adler32(7, nullptr, 3), 1UL);
    EXPECT_EQ(lzham_z_crc32(7, nullptr, 3), 0UL);
}

// The results a caller of the one-shot call can see.
TEST(LzhamZlib, UncompressResultCodes)
{
    const Bytes data = textBytes(1000);
    const Bytes good = lzhamfixtures::writeRawStream(data.data(), data.size());
    Bytes badMethod = good;
    badMethod[0] = 0x0F;
    Bytes badCheck = good;
    // 0x0EC6 is 122 * 31, so one more leaves a remainder of 1.
    badCheck[1] = 0xC7;
    Bytes badTrailer = good;
    // Only the stored checksum changes; the blocks before it still decode.
    badTrailer.back() ^= 0x80;

    struct Case { const char* what; Bytes stream; size_t room; int result; size_t length; };
    // In every failing row the length equals the room offered, so only a success tells how much
    // was written. The empty streams are a header, an end block and a trailer, where 1 is the
    // Adler-32 of no data. In 0x2B the bit 0x20 announces a preset dictionary, whose four-byte id
    // follows; 0x0E2B is 117 * 31, so the header check still passes.
    const Case cases[] = {
        {"empty source", {}, 100, LZHAM_Z_DATA_ERROR, 100},
        {"empty stream", {0x0E, 0xC6, 0xC0, 0, 0, 0, 1}, 10, LZHAM_Z_OK, 0},
        {"empty stream, wrong trailer", {0x0E, 0xC6, 0xC0, 0, 0, 0, 2}, 10, LZHAM_Z_DATA_ERROR, 10},
        {"method 15", badMethod, 2000, LZHAM_Z_DATA_ERROR, 2000},
        {"header not a multiple of 31", badCheck, 2000, LZHAM_Z_DATA_ERROR, 2000},
        {"preset dictionary", {0x0E, 0x2B, 0, 0, 0, 1, 0xC0, 0, 0, 0, 1}, 10, LZHAM_Z_NEED_DICT, 10},
        {"wrong trailer", badTrailer, 2000, LZHAM_Z_DATA_ERROR, 2000},
        // The trailer is still unread when the output runs out.
        {"one byte short", good, 999, LZHAM_Z_BUF_ERROR, 999},
        {"larger buffer", good, 5000, LZHAM_Z_OK, 1000},
        {"exact buffer", good, 1000, LZHAM_Z_OK, 1000},
    };
    for (const Case& c : cases)
    {
        // 0xEE is not a letter of the text, so bytes left unwritten cannot pass as data.
        Bytes out(c.room, 0xEE);
        lzham_z_ulong len = 0;
        EXPECT_EQ(uncompress(c.stream, out, len), c.result) << c.what;
        EXPECT_EQ(len, c.length) << c.what;
        if (c.result == LZHAM_Z_OK)
        {
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(len), data.begin())) << c.what;
        }
    }

    lzham_z_ulong len = 10;
    unsigned char out[10];
    EXPECT_EQ(lzham_z_uncompress(out, nullptr, good.data(), good.size()), LZHAM_Z_STREAM_ERROR);
    // The source is far shorter than 2^33 bytes: the size has to be refused before anything is
    // read, and len must stay as it was.
    EXPECT_EQ(lzham_z_uncompress(out, &len, good.data(), lzham_z_ulong(1) << 33), LZHAM_Z_PARAM_ERROR);
    EXPECT_EQ(len, 10UL);
}

TEST(LzhamZlib, ReferenceStreamsOneShotAndOneByteShort)
{
    HD_REQUIRE_TESTDATA(dir, "lzham");
    // Each of these needs at least one byte of data, as the size less one would wrap around for an
    // empty one.
    for (const char* name : {"one-byte", "text-level4", "text-full-flush", "random-40000"})
    {
        lzhamtest::Reference ref;
        ASSERT_TRUE(lzhamtest::loadReference(dir, name, ref));
        Bytes out(ref.data.size() + 100);
        lzham_z_ulong len = 0;
        ASSERT_EQ(uncompress(ref.stream, out, len), LZHAM_Z_OK) << name;
        ASSERT_EQ(len, ref.data.size()) << name;
        EXPECT_TRUE(std::equal(ref.data.begin(), ref.data.end(), out.begin())) << name;

        Bytes shortOut(ref.data.size() - 1);
        EXPECT_EQ(uncompress(ref.stream, shortOut, len), LZHAM_Z_BUF_ERROR) << name;
        EXPECT_EQ(len, shortOut.size()) << name;
        EXPECT_TRUE(std::equal(shortOut.begin(), shortOut.end(), ref.data.begin()))
            << name << ": the buffer holds a prefix of the data";
    }
}

// Streaming: input in chunks of 1 to 7 bytes with flushes 0 and 2, ending
// without a finishing call, gives the one-shot output.
TEST(LzhamZlib, StreamingInflateMatchesOneShot)
{
    HD_REQUIRE_TESTDATA(dir, "lzham");
    // The fixed seed gives the same chunks and flushes on each run.
    std::mt19937 rng(5);
    for (const std::string& name : lzhamtest::referenceNames())
    {
        lzhamtest::Reference ref;
        ASSERT_TRUE(lzhamtest::loadReference(dir, name, ref));
        lzham_z_stream stream{};
        ASSERT_EQ(lzham_z_inflateInit(&stream), LZHAM_Z_OK);
        // The 16 spare bytes keep a lack of output room from stopping a call.
        Bytes out(ref.data.size() + 16);
        stream.next_out = out.data();
        stream.avail_out = static_cast<unsigned int>(out.size());
        size_t pos = 0;
        int r = LZHAM_Z_OK;
        while (r == LZHAM_Z_OK && pos < ref.stream.size())
        {
            const size_t n = std::min<size_t>(1 + rng() % 7, ref.stream.size() - pos);
            stream.next_in = ref.stream.data() + pos;
            stream.avail_in = static_cast<unsigned int>(n);
            r = lzham_z_inflate(&stream, rng() % 2 ? LZHAM_Z_NO_FLUSH : LZHAM_Z_SYNC_FLUSH);
            EXPECT_EQ(stream.avail_in, 0U) << name << ": every chunk is taken whole";
            // Advances by what was really taken, so the rest of a chunk would be offered again.
            pos += n - stream.avail_in;
        }
        EXPECT_EQ(r, LZHAM_Z_STREAM_END) << name;
        EXPECT_EQ(stream.total_out, ref.data.size()) << name;
        EXPECT_EQ(stream.total_in, ref.stream.size()) << name;
        EXPECT_TRUE(std::equal(ref.data.begin(), ref.data.end(), out.begin())) << name;
        EXPECT_EQ(lzham_z_inflateEnd(&stream), LZHAM_Z_OK);
        EXPECT_EQ(stream.state, nullptr);
    }
}

TEST(LzhamZlib, FailureSticksUntilReset)
{
    const Bytes data = textBytes(3000);
    const Bytes good = lzhamfixtures::writeRawStream(data.data(), data.size());
    Bytes bad = good;
    bad.back() ^= 1;

    lzham_z_stream stream{};
    ASSERT_EQ(lzham_z_inflateInit(&stream), LZHAM_Z_OK);
    Bytes out(4000);
    stream.next_in = bad.data();
    stream.avail_in = static_cast<unsigned int>(bad.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<unsigned int>(out.size());
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_FINISH), LZHAM_Z_DATA_ERROR);
    // Even with a good stream, the failed one answers -3 until it is reset.
    stream.next_in = good.data();
    stream.avail_in = static_cast<unsigned int>(good.size());
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_FINISH), LZHAM_Z_DATA_ERROR);
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_NO_FLUSH), LZHAM_Z_DATA_ERROR);

    // The good input is not set up again after the reset, so neither the refused calls nor the
    // reset may move next_in or avail_in. total_out is cleared by hand so that it counts this
    // decode alone.
    ASSERT_EQ(lzham_z_inflateReset(&stream), LZHAM_Z_OK);
    stream.next_out = out.data();
    stream.avail_out = static_cast<unsigned int>(out.size());
    stream.total_out = 0;
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_FINISH), LZHAM_Z_STREAM_END);
    EXPECT_EQ(stream.total_out, data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    EXPECT_EQ(stream.adler, lzham_z_adler32(1, data.data(), data.size()));
    // A finished stream also answers -3.
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_FINISH), LZHAM_Z_DATA_ERROR);
    EXPECT_EQ(lzham_z_inflateEnd(&stream), LZHAM_Z_OK);
}

TEST(LzhamZlib, Misuse)
{
    EXPECT_EQ(lzham_z_inflateInit(nullptr), LZHAM_Z_STREAM_ERROR);
    EXPECT_EQ(lzham_z_inflate(nullptr, 0), LZHAM_Z_STREAM_ERROR);
    EXPECT_EQ(lzham_z_inflateEnd(nullptr), LZHAM_Z_STREAM_ERROR);
    EXPECT_EQ(lzham_z_inflateReset(nullptr), LZHAM_Z_STREAM_ERROR);

    lzham_z_stream stream{};
    EXPECT_EQ(lzham_z_inflate(&stream, 0), LZHAM_Z_STREAM_ERROR) << "no decoder";
    EXPECT_EQ(lzham_z_inflateEnd(&stream), LZHAM_Z_OK) << "nothing to end";
    EXPECT_EQ(lzham_z_inflateInit2(&stream, 27), LZHAM_Z_PARAM_ERROR);
    EXPECT_EQ(lzham_z_inflateInit2(&stream, -27), LZHAM_Z_PARAM_ERROR);

    const Bytes data = textBytes(500);
    const Bytes good = lzhamfixtures::writeRawStream(data.data(), data.size());
    Bytes out(600);
    ASSERT_EQ(lzham_z_inflateInit2(&stream, 9), LZHAM_Z_OK) << "small windows become 15";
    EXPECT_EQ(stream.adler, 1U);
    stream.next_in = good.data();
    // Three bytes are the header and the first byte of the block after it.
    stream.avail_in = 3;
    stream.next_out = out.data();
    stream.avail_out = static_cast<unsigned int>(out.size());
    // The refused call must take no input: the next call still needs these three bytes, and the
    // last one goes on from the fourth.
    EXPECT_EQ(lzham_z_inflate(&stream, 5), LZHAM_Z_STREAM_ERROR) << "unknown flush";
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_FULL_FLUSH), LZHAM_Z_OK);
    // No input at all on a call that needs some.
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_NO_FLUSH), LZHAM_Z_BUF_ERROR);
    // The buffer error just before is not final: with the remaining input the same stream runs to
    // its end.
    stream.avail_in = static_cast<unsigned int>(good.size() - 3);
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_FINISH), LZHAM_Z_STREAM_END);
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_NO_FLUSH), LZHAM_Z_DATA_ERROR);
    EXPECT_EQ(lzham_z_inflateEnd(&stream), LZHAM_Z_OK);

    // After a finishing call, only finishing calls are accepted.
    ASSERT_EQ(lzham_z_inflateInit(&stream), LZHAM_Z_OK);
    stream.next_in = good.data();
    stream.avail_in = static_cast<unsigned int>(good.size());
    stream.next_out = out.data();
    // Only 10 of the 500 bytes fit, so the finishing call runs out of room. next_out then stands
    // behind them, and the later call gets the other 590 bytes of out.
    stream.avail_out = 10;
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_FINISH), LZHAM_Z_BUF_ERROR);
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_SYNC_FLUSH), LZHAM_Z_STREAM_ERROR);
    stream.avail_out = static_cast<unsigned int>(out.size() - 10);
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_FINISH), LZHAM_Z_STREAM_END);
    // The stream before left 500 here, so inflateInit has to start the count again.
    EXPECT_EQ(stream.total_out, data.size());
    EXPECT_EQ(lzham_z_inflateEnd(&stream), LZHAM_Z_OK);
    // adler is read after inflateEnd, which therefore has to keep it.
    EXPECT_EQ(stream.adler, lzham_z_adler32(1, data.data(), data.size()));

    // Negative window bits: a stream without the two header bytes.
    ASSERT_EQ(lzham_z_inflateInit2(&stream, -15), LZHAM_Z_OK);
    stream.next_in = good.data() + 2;
    stream.avail_in = static_cast<unsigned int>(good.size() - 2);
    stream.next_out = out.data();
    stream.avail_out = static_cast<unsigned int>(out.size());
    stream.total_out = 0;
    EXPECT_EQ(lzham_z_inflate(&stream, LZHAM_Z_FINISH), LZHAM_Z_STREAM_END);
    EXPECT_EQ(stream.total_out, data.size());
    EXPECT_EQ(lzham_z_inflateEnd(&stream), LZHAM_Z_OK);
}
