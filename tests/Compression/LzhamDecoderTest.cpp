/*
 * Decodes LZHAM streams and checks the status, output, consumed count and Adler-32 that come back.
 * The streams are reference files, raw blocks built from seeded random bytes, byte lists written
 * out by hand and items from the test encoder. Most tests go through lzhamtest::decode, whose
 * options set the piece sizes, the output room, the variant and whether the end is declared. Tests
 * that look at single returns create a state with init, advance by the counts each call writes
 * back, repeat while the status is NOT_FINISHED and end with deinit. The allocation test installs
 * memory hooks that share one budget counter, and must take them out again before it ends.
 */
#include "Compression/Lzham/Lzham.h"
#include "Compression/Lzham/LzhamChecksum.h"
#include "LzhamRawStreamWriter.h"
#include "LzhamTestEncoder.h"
#include "LzhamTestStreams.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using lzhamtest::Bytes;
using lzhamtest::DecodeOptions;
using lzhamtest::DecodeResult;

namespace
{
// The generator is seeded by the caller, so a test sees the same bytes on every run and a failure
// can be repeated. Tests that need two unrelated buffers pass different seeds.
Bytes randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (uint8_t& v : b)
        v = static_cast<uint8_t>(rng());
    return b;
}

// Wraps the data in raw blocks of at most the given size. The default is the largest block the
// format takes; a smaller size forces several blocks and so several block headers.
Bytes rawStream(const Bytes& data, size_t block = lzhamfixtures::cMaxRawBlockSize)
{
    return lzhamfixtures::writeRawStream(data.data(), data.size(), block);
}

// The unbuffered variant writes straight into one buffer that must hold the entire output, so the
// capacity has to be given up front. The other options keep their defaults, and a caller may still
// change the input piece size afterwards.
DecodeOptions unbufferedFor(size_t capacity)
{
    DecodeOptions o;
    o.unbuffered = true;
    o.capacity = capacity;
    return o;
}
} // namespace

// Every reference stream decodes byte-exact whichever way it is fed: in one
// call, one input byte and one output byte per call, and in the unbuffered
// variant (one call, and one input byte per call).
class LzhamReferenceStream : public ::testing::TestWithParam<std::string>
{
};

TEST_P(LzhamReferenceStream, DecodesExactlyHoweverFed)
{
    HD_REQUIRE_TESTDATA(dir, "lzham");
    lzhamtest::Reference ref;
    // A listed reference that cannot be loaded fails the test here, so a lost file does not pass
    // unnoticed as a stream that was not tried.
    ASSERT_TRUE(lzhamtest::loadReference(dir, GetParam(), ref));
    {
        struct Way { const char* what; DecodeOptions options; };
        DecodeOptions trickle;
        trickle.inChunk = 1;
        trickle.outChunk = 1;
        // These sizes share no factor with the usual power-of-two buffers, so the call boundaries
        // drift: after n full output pieces the position is 3n bytes past a multiple of 4,096.
        DecodeOptions odd;
        odd.inChunk = 7;
        odd.outChunk = 4099;
        DecodeOptions unbufferedTrickle = unbufferedFor(ref.data.size());
        unbufferedTrickle.inChunk = 1;
        const Way ways[] = {{"one-shot", DecodeOptions()},
                            {"1 byte in, 1 byte out", trickle},
                            {"7 in, 4099 out", odd},
                            {"unbuffered", unbufferedFor(ref.data.size())},
                            {"unbuffered, 1 byte in", unbufferedTrickle}};
        for (const Way& way : ways)
        {
            const DecodeResult r = lzhamtest::decode(ref.stream, way.options);
            EXPECT_EQ(r.status, LZHAM_DECOMP_STATUS_SUCCESS) << ref.name << ", " << way.what;
            // Comparing inside EXPECT_TRUE keeps gtest from printing the contents of two large
            // buffers on a mismatch; the size in the message tells a short output from a wrong
            // one.
            EXPECT_TRUE(r.output == ref.data) << ref.name << ", " << way.what << ": "
                                              << r.output.size() << " bytes";
            // The count includes the trailer, so a decoder that stops early or leaves the last
            // bytes unread is caught even when its output is right.
            EXPECT_EQ(r.consumed, ref.stream.size()) << ref.name << ", " << way.what;
            EXPECT_EQ(r.adler, lzham::adler32(ref.data.data(), ref.data.size()))
                << ref.name << ", " << way.what;
        }

        // The one-shot unbuffered call.
        Bytes out(ref.data.size() + 1);
        // outLen goes in as the room and comes back as the bytes written. The buffer is one byte
        // larger than the data, so a length left at the capacity would not pass for the right
        // answer.
        size_t outLen = out.size();
        uint32_t adler = 0;
        const lzham_decompress_params params = lzhamtest::systemParams();
        EXPECT_EQ(lzham_decompress_memory(&params, out.data(), &outLen, ref.stream.data(),
                                          ref.stream.size(), &adler),
                  LZHAM_DECOMP_STATUS_SUCCESS)
            << ref.name;
        ASSERT_EQ(outLen, ref.data.size()) << ref.name;
        EXPECT_TRUE(std::equal(ref.data.begin(), ref.data.end(), out.begin())) << ref.name;
    }
}

INSTANTIATE_TEST_SUITE_P(LzhamDecoder, LzhamReferenceStream,
                         ::testing::ValuesIn(lzhamtest::referenceNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so "text-level2" becomes "text_level2". Two references that differ
                             // only in '-' against '_' would clash.
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// With one byte of output room per call the pending output leaves one byte at a
// time with status 0; a call with no room while output waits gives status 1.
TEST(LzhamDecoder, PendingOutputLeavesAsRoomAllows)
{
    const Bytes data = randomBytes(10, 1);
    const Bytes stream = rawStream(data);
    const lzham_decompress_params params = lzhamtest::systemParams();
    lzham_decompress_state_ptr state = lzham_decompress_init(&params);
    ASSERT_NE(state, nullptr);

    // Both sizes work in two directions: on entry they hold the bytes available and the room, on
    // return the bytes consumed and written. They must be set again before each call.
    size_t in = stream.size();
    uint8_t byte = 0;
    size_t out = 1;
    ASSERT_EQ(lzham_decompress(state, stream.data(), &in, &byte, &out, true),
              LZHAM_DECOMP_STATUS_NOT_FINISHED);
    EXPECT_EQ(out, 1U);
    EXPECT_EQ(byte, data[0]);
    // Saved because the next call overwrites in; the following input has to start right behind
    // what was already taken.
    const size_t consumed = in;

    // No room at all may be paired with a null output pointer. The same null pointer with a room
    // of 1 is refused in ParametersAndArguments.
    size_t none = 0;
    in = stream.size() - consumed;
    out = 0;
    EXPECT_EQ(lzham_decompress(state, stream.data() + consumed, &in, nullptr, &none, true),
              LZHAM_DECOMP_STATUS_HAS_MORE_OUTPUT);
    // A call that can hand nothing out must not take input either, so the loop below can still
    // start at the old position.
    EXPECT_EQ(in, 0U);

    Bytes rest;
    size_t pos = consumed;
    lzham_decompress_status_t status;
    do
    {
        in = stream.size() - pos;
        out = 1;
        status = lzham_decompress(state, stream.data() + pos, &in, &byte, &out, true);
        pos += in;
        if (status == LZHAM_DECOMP_STATUS_NOT_FINISHED)
        {
            // A NOT_FINISHED return without a byte would mean no progress although there was room,
            // and the loop could then run for ever.
            EXPECT_EQ(out, 1U);
        }
        // The final return may carry no byte; out is then 0 and the inserted range is empty.
        rest.insert(rest.end(), &byte, &byte + out);
    } while (status == LZHAM_DECOMP_STATUS_NOT_FINISHED);
    EXPECT_EQ(status, LZHAM_DECOMP_STATUS_SUCCESS);
    // The first byte left in the opening call, so rest must hold the other nine of the ten.
    EXPECT_TRUE(Bytes(data.begin() + 1, data.end()) == rest);
    lzham_decompress_deinit(state);
}

TEST(LzhamDecoder, RawBlockCheckByte)
{
    // The three lengths exercise different bytes of v. For 0x123457, v is 0x123456 and the check
    // is 0x56 ^ 0x34 ^ 0x12 = 0x70; for 257, v is 0x100 and only the middle byte counts, giving
    // 0x01; for 1, v is 0.
    struct Case { size_t length; uint8_t check; };
    // v = length - 1; the check byte is v ^ v >> 8 ^ v >> 16.
    for (const Case& c : {Case{1, 0x00}, Case{0x123457, 0x70}, Case{257, 0x01}})
    {
        const Bytes data = randomBytes(c.length, 2);
        Bytes stream = rawStream(data);
        // The check byte straddles bytes 5 and 6: its bits sit after 26 header bits.
        const uint32_t check = ((stream[5] & 0x3F) << 2) | (stream[6] >> 6);
        // Two stream header bytes and 26 bits put the check at bit 42. Its upper six bits are
        // therefore the low bits of byte 5, and its lower two the top bits of byte 6. This checks
        // the writer before the decoder is judged by its streams.
        EXPECT_EQ(check, c.check) << c.length;

        const DecodeResult good = lzhamtest::decode(stream);
        EXPECT_EQ(good.status, LZHAM_DECOMP_STATUS_SUCCESS) << c.length;
        EXPECT_TRUE(good.output == data) << c.length;

        stream[6] ^= 0x40; // flip the lowest bit of the check byte
        const DecodeResult bad = lzhamtest::decode(stream);
        EXPECT_EQ(bad.status, LZHAM_DECOMP_STATUS_FAILED_BAD_RAW_BLOCK) << c.length;
        // The check is made before any of the block's bytes are handed out, so a damaged block
        // header leaves no partial output.
        EXPECT_TRUE(bad.output.empty());
    }
}

TEST(LzhamDecoder, StreamsCutShortOrWithWrongTrailer)
{
    // Raw blocks of 1,000 bytes so that the ring wraps and several blocks follow.
    const Bytes data = randomBytes(70000, 3);
    // 70 blocks, each with a 5-byte header in front of its 1,000 bytes; the cut below counts on
    // that layout.
    const Bytes stream = rawStream(data, 1000);

    // Cut inside the third raw block: with the end declared the block is
    // incomplete; otherwise the decoder waits for more.
    const Bytes cut(stream.begin(), stream.begin() + 2 + 2 * 1005 + 500);
    // The cut keeps 2 + 2 * 1005 + 500 = 2512 bytes. Of the last 500, five are the third block's
    // header and 495 its data, so 505 data bytes are absent.
    EXPECT_EQ(lzhamtest::decode(cut).status, LZHAM_DECOMP_STATUS_FAILED_EXPECTED_MORE_RAW_BYTES);
    DecodeOptions open;
    open.declareEnd = false;
    const DecodeResult waiting = lzhamtest::decode(cut, open);
    EXPECT_EQ(waiting.status, LZHAM_DECOMP_STATUS_NEEDS_MORE_INPUT);
    // Waiting for input still means that everything offered was taken; a caller continues with new
    // bytes and does not send the old ones again.
    EXPECT_EQ(waiting.consumed, cut.size());
    EXPECT_EQ(lzhamtest::decode(cut, unbufferedFor(data.size())).status,
              LZHAM_DECOMP_STATUS_FAILED_EXPECTED_MORE_RAW_BYTES);

    // A wrong trailer fails only after all output has been handed out.
    Bytes wrong = stream;
    // The trailer is stored high byte first, so this changes the lowest bit of the expected
    // Adler-32 and leaves the blocks intact.
    wrong.back() ^= 1;
    for (const DecodeOptions& o : {DecodeOptions(), unbufferedFor(data.size())})
    {
        const DecodeResult r = lzhamtest::decode(wrong, o);
        EXPECT_EQ(r.status, LZHAM_DECOMP_STATUS_FAILED_ADLER32);
        if (!o.unbuffered)
        {
            EXPECT_TRUE(r.output == data);
        }
    }

    // Bytes after the trailer are ignored.
    Bytes longer = stream;
    longer.insert(longer.end(), {1, 2, 3});
    const DecodeResult extra = lzhamtest::decode(longer);
    EXPECT_EQ(extra.status, LZHAM_DECOMP_STATUS_SUCCESS);
    // Decoding stops right behind the trailer, so the three extra bytes stay unconsumed and a
    // caller can find where the stream ended.
    EXPECT_EQ(extra.consumed, stream.size());
}

TEST(LzhamDecoder, CompressedStreamCutShort)
{
    HD_REQUIRE_TESTDATA(dir, "lzham");
    std::string s;
    ASSERT_TRUE(testsupport::readFile(dir + "/text-level2.lzham", s));
    std::string expected;
    ASSERT_TRUE(testsupport::readFile(dir + "/text-level2.bin", expected));
    // Half of a compressed stream ends somewhere inside its coded data, unlike the raw-block cut
    // above, whose position within a block is known.
    const Bytes cut(s.begin(), s.begin() + static_cast<long>(s.size() / 2));

    DecodeOptions open;
    open.declareEnd = false;
    const DecodeResult waiting = lzhamtest::decode(cut, open);
    EXPECT_EQ(waiting.status, LZHAM_DECOMP_STATUS_NEEDS_MORE_INPUT);
    EXPECT_EQ(waiting.consumed, cut.size());
    // How much has come out by now is left open; only its agreement with the start of the expected
    // data is checked. The comparison runs over as many bytes as the decoder produced.
    EXPECT_TRUE(std::equal(waiting.output.begin(), waiting.output.end(), expected.begin()));

    // With the end declared the rest reads as zero bits: whatever comes of it,
    // it is never success.
    DecodeOptions closed;
    // Zero bits can still decode to items that write output. Twice the real size gives them room
    // beyond what the intact stream would need.
    closed.capacity = expected.size() * 2;
    EXPECT_NE(lzhamtest::decode(cut, closed).status, LZHAM_DECOMP_STATUS_SUCCESS);
    // The unbuffered variant is held to more than the buffered one: it must end in a real failure
    // status, not just in something other than success.
    EXPECT_GE(lzhamtest::decode(cut, unbufferedFor(expected.size() * 2)).status,
              LZHAM_DECOMP_STATUS_FIRST_FAILURE_CODE);
}

TEST(LzhamDecoder, HeaderAndSyncBlocks)
{
    struct Case { const char* what; Bytes stream; lzham_decompress_status_t status; size_t outputs; };
    // The first two bytes, read as one big-endian number, must be a multiple of 31: 0x0EC6 is 3782
    // = 31 * 122, and 0x7E0F is 32271 = 31 * 1041. The low nibble of the first byte is the method,
    // 14. Bit 0x20 of the second byte announces a preset dictionary, whose Adler-32 follows the
    // header. 0xC0 is the end block, and the Adler-32 of no output is 1.
    const Case cases[] = {
        {"empty stream", {0x0E, 0xC6, 0xC0, 0, 0, 0, 1}, LZHAM_DECOMP_STATUS_SUCCESS, 0},
        {"empty, wrong trailer", {0x0E, 0xC6, 0xC0, 0, 0, 0, 2}, LZHAM_DECOMP_STATUS_FAILED_ADLER32, 0},
        {"method 15", {0x0F, 0xC6, 0xC0, 0, 0, 0, 1}, LZHAM_DECOMP_STATUS_FAILED_BAD_ZLIB_HEADER, 0},
        {"check not a multiple of 31", {0x0E, 0xC7, 0xC0, 0, 0, 0, 1}, LZHAM_DECOMP_STATUS_FAILED_BAD_ZLIB_HEADER, 0},
        {"preset dictionary", {0x0E, 0x2B, 0, 0, 0, 1, 0xC0, 0, 0, 0, 1}, LZHAM_DECOMP_STATUS_FAILED_NEED_SEED_BYTES, 0},
        // The reader ignores the dictionary-size nibble.
        {"other dictionary nibble", {0x7E, 0x0F, 0xC0, 0, 0, 0, 1}, LZHAM_DECOMP_STATUS_SUCCESS, 0},
        // Sync block, flush type 3, then the end: output offset 0 gives one
        // return with no output.
        {"full flush at start", {0x0E, 0xC6, 0x30, 0x00, 0x00, 0xFF, 0xFF, 0xC0, 0, 0, 0, 1}, LZHAM_DECOMP_STATUS_SUCCESS, 0},
        {"sync marker wrong", {0x0E, 0xC6, 0x30, 0x00, 0x01, 0xFF, 0xFF, 0xC0, 0, 0, 0, 1}, LZHAM_DECOMP_STATUS_FAILED_BAD_SYNC_BLOCK, 0},
    };
    for (const Case& c : cases)
    {
        for (const DecodeOptions& o : {DecodeOptions(), unbufferedFor(16)})
        {
            const DecodeResult r = lzhamtest::decode(c.stream, o);
            EXPECT_EQ(r.status, c.status) << c.what << (o.unbuffered ? ", unbuffered" : "");
            EXPECT_EQ(r.output.size(), c.outputs) << c.what;
        }
    }

    // A flush-type-3 sync block between two raw blocks hands out the first
    // block's bytes before anything of the second is read.
    const Bytes first = randomBytes(300, 4);
    const Bytes second = randomBytes(200, 5);
    // The stream is put together piece by piece so that the sync block can sit between two raw
    // blocks whose offsets are known.
    Bytes stream = {0x0E, 0xC6};
    lzhamfixtures::appendRawBlockHeader(stream, first.size());
    stream.insert(stream.end(), first.begin(), first.end());
    const size_t syncAt = stream.size();
    // 0x30 holds the bits 00 for a sync block and 11 for flush type 3, then padding to the byte
    // boundary. The marker 00 00 FF FF follows, which makes five bytes in all.
    stream.insert(stream.end(), {0x30, 0x00, 0x00, 0xFF, 0xFF});
    lzhamfixtures::appendRawBlockHeader(stream, second.size());
    stream.insert(stream.end(), second.begin(), second.end());
    Bytes all = first;
    all.insert(all.end(), second.begin(), second.end());
    // The trailer covers the output of both blocks: a flush does not restart the running sum.
    const uint32_t adler = lzham::adler32(all.data(), all.size());
    stream.push_back(0xC0);
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(static_cast<uint8_t>(adler >> shift));

    const lzham_decompress_params params = lzhamtest::systemParams();
    lzham_decompress_state_ptr state = lzham_decompress_init(&params);
    Bytes out(4096);
    size_t in = stream.size();
    size_t outSize = out.size();
    // All input is offered and 4,096 bytes of room are far more than the 500 bytes of output. The
    // early return can therefore come only from the flush.
    ASSERT_EQ(lzham_decompress(state, stream.data(), &in, out.data(), &outSize, true),
              LZHAM_DECOMP_STATUS_NOT_FINISHED);
    EXPECT_EQ(outSize, first.size());
    EXPECT_EQ(in, syncAt + 5) << "nothing of the next block is read before the hand-over";
    // The decoder is given up in the middle of its stream; deinit does not need a finished one.
    lzham_decompress_deinit(state);
    EXPECT_TRUE(lzhamtest::decode(stream).output == all);
    EXPECT_TRUE(lzhamtest::decode(stream, unbufferedFor(all.size())).output == all);
}

TEST(LzhamDecoder, UnbufferedChecksItsSingleBuffer)
{
    const Bytes data = randomBytes(100, 6);
    const Bytes stream = rawStream(data);
    EXPECT_EQ(lzhamtest::decode(stream, unbufferedFor(99)).status,
              LZHAM_DECOMP_STATUS_FAILED_DEST_BUF_TOO_SMALL);

    const lzham_decompress_params params = lzhamtest::systemParams(true);
    lzham_decompress_state_ptr state = lzham_decompress_init(&params);
    Bytes out(200);
    // Three bytes cover the stream header and the start of the block header. No output can exist
    // yet, and with the end not declared the decoder has to wait.
    size_t in = 3;
    size_t outSize = out.size();
    ASSERT_EQ(lzham_decompress(state, stream.data(), &in, out.data(), &outSize, false),
              LZHAM_DECOMP_STATUS_NEEDS_MORE_INPUT);
    const size_t consumed = in;
    in = stream.size() - consumed;
    // The pointer stays the same and 100 bytes would even be enough for the data, yet the call is
    // refused: pointer and size must stay as they were in the first call.
    outSize = 100;
    EXPECT_EQ(lzham_decompress(state, stream.data() + consumed, &in, out.data(), &outSize, true),
              LZHAM_DECOMP_STATUS_INVALID_PARAMETER)
        << "the buffer's size changed";
    in = stream.size() - consumed;
    // With the old size back, the same input is accepted and decodes to the end. The refused call
    // must therefore have left the decoder's state as it was.
    outSize = out.size();
    EXPECT_EQ(lzham_decompress(state, stream.data() + consumed, &in, out.data(), &outSize, true),
              LZHAM_DECOMP_STATUS_SUCCESS);
    EXPECT_EQ(outSize, data.size());
    lzham_decompress_deinit(state);
}

TEST(LzhamDecoder, ParametersAndArguments)
{
    lzham_decompress_params p = lzhamtest::systemParams();
    lzham_decompress_state_ptr fresh = lzham_decompress_reinit(nullptr, &p);
    EXPECT_NE(fresh, nullptr) << "reinit without a decoder creates one";
    lzham_decompress_deinit(fresh);
    // The lambdas capture nothing, so they convert to plain function pointers. Each one spoils a
    // single aspect of parameters that are otherwise valid.
    struct Case { const char* what; void (*change)(lzham_decompress_params&); };
    const Case bad[] = {
        {"struct size", [](lzham_decompress_params& q) { q.m_struct_size = 32; }},
        {"dictionary 2^14", [](lzham_decompress_params& q) { q.m_dict_size_log2 = 14; }},
        {"dictionary 2^30", [](lzham_decompress_params& q) { q.m_dict_size_log2 = 30; }},
        {"seed without bytes", [](lzham_decompress_params& q) { q.m_num_seed_bytes = 4; }},
        {"seed unbuffered", [](lzham_decompress_params& q) {
             // Static because init reads the seed through the stored pointer after the lambda has
             // returned; a local array would be gone by then.
             static const uint8_t seed[4] = {};
             q.m_num_seed_bytes = 4;
             q.m_pSeed_bytes = seed;
             // Seed bytes and unbuffered output are each accepted alone. Both are set here, and
             // the seed itself is well-formed, so the refusal comes from the combination.
             q.m_decompress_flags |= LZHAM_DECOMP_FLAG_OUTPUT_UNBUFFERED;
         }},
        {"seed larger than the dictionary", [](lzham_decompress_params& q) {
             // One byte more than a dictionary of 2^15 = 32,768 bytes can hold.
             static const uint8_t seed[32769] = {};
             q.m_num_seed_bytes = sizeof(seed);
             q.m_pSeed_bytes = seed;
         }},
    };
    for (const Case& c : bad)
    {
        // Every case starts from fresh parameters, so one case's change cannot cause the next
        // one's refusal.
        lzham_decompress_params q = lzhamtest::systemParams();
        c.change(q);
        EXPECT_EQ(lzham_decompress_init(&q), nullptr) << c.what;
    }
    EXPECT_EQ(lzham_decompress_init(nullptr), nullptr);
    EXPECT_EQ(lzham_decompress_deinit(nullptr), 0U);

    lzham_decompress_state_ptr state = lzham_decompress_init(&p);
    ASSERT_NE(state, nullptr);
    size_t in = 1;
    size_t out = 1;
    uint8_t byte = 0;
    // Each of these calls has one null argument and is otherwise well-formed. The sizes of 1
    // matter: they make a null data pointer an error.
    EXPECT_EQ(lzham_decompress(nullptr, &byte, &in, &byte, &out, true), LZHAM_DECOMP_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(lzham_decompress(state, &byte, nullptr, &byte, &out, true), LZHAM_DECOMP_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(lzham_decompress(state, nullptr, &in, &byte, &out, true), LZHAM_DECOMP_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(lzham_decompress(state, &byte, &in, nullptr, &out, true), LZHAM_DECOMP_STATUS_INVALID_PARAMETER);
    // An empty first input fails the set-up.
    in = 0;
    EXPECT_EQ(lzham_decompress(state, &byte, &in, &byte, &out, true), LZHAM_DECOMP_STATUS_FAILED_INITIALIZING);
    lzham_decompress_deinit(state);
}

// Seed bytes prime the dictionary: they are never handed out, and a header that
// asks for them must carry their Adler-32.
TEST(LzhamDecoder, SeedBytes)
{
    const Bytes seed = randomBytes(1000, 7);
    const Bytes data = randomBytes(40000, 8);
    // Built from the data alone, so the trailer does not include the seed bytes.
    Bytes stream = rawStream(data);
    const uint32_t seedAdler = lzham::adler32(seed.data(), seed.size());
    // 0x2B sets the preset-dictionary bit 0x20 and keeps the header check valid: behind a first
    // byte of 0x0E the pair is 0x0E2B = 3627 = 31 * 117.
    stream[1] = 0x2B;
    const Bytes dictCheck = {uint8_t(seedAdler >> 24), uint8_t(seedAdler >> 16),
                             uint8_t(seedAdler >> 8), uint8_t(seedAdler)};
    // The seed's checksum goes in high byte first, directly behind the two header bytes and in
    // front of the first block.
    stream.insert(stream.begin() + 2, dictCheck.begin(), dictCheck.end());

    for (bool rightSeed : {true, false})
    {
        lzham_decompress_params p = lzhamtest::systemParams();
        Bytes other = seed;
        // One flipped bit is enough to change the Adler-32, while the length stays right; the
        // decoder can refuse this seed only by its checksum.
        other[0] ^= 1;
        p.m_num_seed_bytes = static_cast<lzham_uint32>(seed.size());
        // The parameters hold just a pointer, so both buffers are kept alive until the decoder is
        // released.
        p.m_pSeed_bytes = rightSeed ? seed.data() : other.data();
        lzham_decompress_state_ptr state = lzham_decompress_init(&p);
        ASSERT_NE(state, nullptr);
        Bytes out(1 << 16);
        Bytes all;
        size_t pos = 0;
        lzham_decompress_status_t status;
        // out is used again for each call, so its bytes are appended to all before the next call
        // can overwrite them.
        do
        {
            size_t in = stream.size() - pos;
            size_t outSize = out.size();
            status = lzham_decompress(state, stream.data() + pos, &in, out.data(), &outSize, true);
            pos += in;
            all.insert(all.end(), out.begin(), out.begin() + outSize);
        } while (status == LZHAM_DECOMP_STATUS_NOT_FINISHED);
        if (rightSeed)
        {
            EXPECT_EQ(status, LZHAM_DECOMP_STATUS_SUCCESS);
            EXPECT_TRUE(all == data);
        }
        else
        {
            EXPECT_EQ(status, LZHAM_DECOMP_STATUS_FAILED_BAD_SEED_BYTES);
        }
        lzham_decompress_deinit(state);
    }
}

// Decoders are reused: a reset stream decodes like a new one, and a finished or
// failed stream keeps answering its final status.
TEST(LzhamDecoder, ReinitAndFinalStatusesStick)
{
    const Bytes data = randomBytes(5000, 9);
    Bytes stream = rawStream(data);
    const lzham_decompress_params p = lzhamtest::systemParams();
    lzham_decompress_state_ptr state = lzham_decompress_init(&p);
    Bytes out(data.size());
    // The second round runs on the state that was reset at the end of the first, not on a new one.
    for (int round = 0; round < 2; ++round)
    {
        size_t in = stream.size();
        size_t outSize = out.size();
        lzham_decompress_status_t status;
        size_t pos = 0;
        size_t written = 0;
        do
        {
            in = stream.size() - pos;
            // Later calls get only what is left of the buffer, which is exactly as large as the
            // data; too much output would show as an error instead of an overrun.
            outSize = out.size() - written;
            status = lzham_decompress(state, stream.data() + pos, &in, out.data() + written, &outSize, true);
            pos += in;
            written += outSize;
        } while (status == LZHAM_DECOMP_STATUS_NOT_FINISHED);
        EXPECT_EQ(status, LZHAM_DECOMP_STATUS_SUCCESS);
        EXPECT_TRUE(out == data);
        in = stream.size();
        // The whole stream is offered again from its start. A finished decoder must repeat its
        // status and touch neither input nor output, as the two zero counts show.
        outSize = out.size();
        EXPECT_EQ(lzham_decompress(state, stream.data(), &in, out.data(), &outSize, true),
                  LZHAM_DECOMP_STATUS_SUCCESS);
        EXPECT_EQ(in, 0U);
        EXPECT_EQ(outSize, 0U);
        // A reset hands back the same pointer, so state stays valid for the next round and for the
        // one deinit after the loop.
        ASSERT_EQ(lzham_decompress_reinit(state, &p), state);
    }
    lzham_decompress_deinit(state);
}

namespace
{
// Hooks that let a given number of allocations succeed and refuse the rest.
int gAllocationsLeft = 0;

// Serves as allocate, resize and free in one: a null p allocates, a size of 0 frees, anything else
// resizes. A refusal returns null and leaves the old block untouched, so its owner still has to
// free it.
void* failingRealloc(void* p, size_t size, size_t* pActual, bool movable, void*)
{
    // Freeing comes before the budget check and costs nothing. Otherwise a decoder whose set-up
    // ran out of memory could not give back what it already had.
    if (size == 0)
    {
        std::free(p);
        if (pActual)
            *pActual = 0;
        return nullptr;
    }
    // std::realloc may move a block, so a request to grow in place cannot be honoured. It is
    // refused without using up the budget.
    if (gAllocationsLeft <= 0 || !movable)
    {
        if (pActual)
            *pActual = 0;
        return nullptr;
    }
    --gAllocationsLeft;
    void* r = std::realloc(p, size);
    // pActual is optional; when present it gets the granted size, or 0 if the system itself had no
    // memory.
    if (pActual)
        *pActual = r ? size : 0;
    return r;
}

size_t failingMSize(void*, void*)
{
    return 0;
}
} // namespace

// Running out of memory anywhere in set-up or while copying models is a failed
// initialisation, never the end of the process or a crash.
TEST(LzhamDecoder, AllocationFailuresAreStatuses)
{
    HD_REQUIRE_TESTDATA(dir, "lzham");
    lzhamtest::Reference ref;
    ASSERT_TRUE(lzhamtest::loadReference(dir, "text-level2", ref));
    // The hooks apply to the whole process, not to one decoder. An ASSERT between here and their
    // removal would return with them still installed and upset later tests, so the loop uses
    // EXPECT.
    lzham_set_memory_callbacks(failingRealloc, failingMSize, nullptr);
    bool succeeded = false;
    // Each round allows one allocation more than the last, so the refusal moves through the set-up
    // one step at a time until a round has enough. The limit of 200 ends the search if none does.
    for (int allowed = 0; allowed < 200 && !succeeded; ++allowed)
    {
        gAllocationsLeft = allowed;
        const DecodeResult r = lzhamtest::decode(ref.stream);
        if (r.status == LZHAM_DECOMP_STATUS_SUCCESS)
        {
            succeeded = true;
            EXPECT_TRUE(r.output == ref.data);
        }
        else
        {
            EXPECT_EQ(r.status, LZHAM_DECOMP_STATUS_FAILED_INITIALIZING) << allowed;
        }
        // The decode above has used up some of the budget, so it is filled again. The one-shot
        // call may need a different number of allocations, and its result is not tied to the one
        // above.
        gAllocationsLeft = allowed;
        Bytes out(ref.data.size());
        lzham_z_ulong len = out.size();
        const int z = lzham_z_uncompress(out.data(), &len, ref.stream.data(), ref.stream.size());
        EXPECT_TRUE(z == LZHAM_Z_OK || z == LZHAM_Z_MEM_ERROR || z == LZHAM_Z_DATA_ERROR) << allowed;
    }
    lzham_set_memory_callbacks(nullptr, nullptr, nullptr);
    // Without a success the sweep might have stopped short of the later allocations, and the
    // failures seen would prove little.
    EXPECT_TRUE(succeeded);

    // A reset that cannot allocate its ring leaves a decoder that refuses to work.
    const lzham_decompress_params small = lzhamtest::systemParams();
    lzham_decompress_state_ptr state = lzham_decompress_init(&small);
    ASSERT_NE(state, nullptr);
    lzham_decompress_params big = small;
    // A much larger dictionary than the first one, so the reset has to ask for memory, and the
    // budget of 0 refuses it.
    big.m_dict_size_log2 = 20;
    lzham_set_memory_callbacks(failingRealloc, failingMSize, nullptr);
    gAllocationsLeft = 0;
    EXPECT_EQ(lzham_decompress_reinit(state, &big), nullptr);
    lzham_set_memory_callbacks(nullptr, nullptr, nullptr);
    size_t in = ref.stream.size();
    Bytes out(100);
    size_t outSize = out.size();
    // The normal allocator is back, but the decoder does not try again by itself. The null from
    // reinit did not release it either: state is still owned here and needs its deinit.
    EXPECT_EQ(lzham_decompress(state, ref.stream.data(), &in, out.data(), &outSize, true),
              LZHAM_DECOMP_STATUS_FAILED_INITIALIZING);
    lzham_decompress_deinit(state);
}

// Items the reference streams cannot show, written by the test encoder.
TEST(LzhamDecoder, HandWrittenItems)
{
    // items writes one case into an encoder. unbufferedStatus applies to the unbuffered variant
    // alone; the buffered one must succeed in every case, including those that reach before the
    // start.
    struct Case
    {
        const char* what;
        void (*items)(lzhamtest::TestEncoder&);
        lzham_decompress_status_t unbufferedStatus;
    };
    const Case cases[] = {
        {"empty block", [](lzhamtest::TestEncoder&) {}, LZHAM_DECOMP_STATUS_SUCCESS},
        {"single-byte repeat of the byte before", [](lzhamtest::TestEncoder& e) {
             e.literal('A');
             e.rep(0, 1);
         }, LZHAM_DECOMP_STATUS_SUCCESS},
        {"71,169 repeats of one byte", [](lzhamtest::TestEncoder& e) {
             e.literal('z');
             // The arguments are length and distance. At distance 1 the copy reads bytes it has
             // just written, so it must go forward byte by byte. The output is 1 + 71,169 + 1 =
             // 71,171 bytes.
             e.match(71169, 1);
             e.literal('!');
         }, LZHAM_DECOMP_STATUS_SUCCESS},
        {"every kind of item", [](lzhamtest::TestEncoder& e) {
             for (uint8_t c : {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'})
                 e.literal(c);
             // Eight bytes are out, so distance 8 points at the first one and the match copies
             // "abcde".
             e.match(5, 8);     // full match, then delta literals
             e.literal('x');
             e.literal('y');
             e.match(300, 3);   // large length
             e.match(12, 40);   // extra bits and low bits
             e.rep(1, 4);
             e.rep(2, 7);
             e.rep(3, 600);     // huge length
             e.rep(0, 2);
             e.rep(0, 1);
             e.stateReset();
             e.literal('q');
             e.rep(0, 3);
             for (int i = 0; i < 300; ++i)  // past the first table rebuilds
                 e.literal(static_cast<uint8_t>(i * 37));
             // 1,245 bytes are out at this point, so a distance of 1,200 stays inside the output
             // and the unbuffered variant accepts it as well.
             e.match(1000, 1200);
         }, LZHAM_DECOMP_STATUS_SUCCESS},
        // Nothing has been written yet: the buffered ring holds zeros, never
        // heap contents; the unbuffered variant refuses the distance.
        {"repeat before the first byte", [](lzhamtest::TestEncoder& e) {
             e.rep(0, 1);
             e.literal('k');
         }, LZHAM_DECOMP_STATUS_FAILED_BAD_CODE},
        {"match reaching before the start", [](lzhamtest::TestEncoder& e) {
             e.literal('k');
             e.match(4, 5000);
         }, LZHAM_DECOMP_STATUS_FAILED_BAD_CODE},
        // The ring is not cleared when the decoder starts: the bytes before
        // the start are zeros for a match reaching partly behind it and for
        // the delta literals that follow it.
        {"match across the start, then delta literals", [](lzhamtest::TestEncoder& e) {
             e.literal('k');
             e.literal('l');
             // Two bytes are out, so the copy starts three before the beginning: it reads three
             // zeros, then 'k' and 'l', then its own output, which gives 0 0 0 k l 0 0 0 k.
             e.match(9, 5);
             e.literal('z');
             // Only 12 bytes are out, so this source lies wholly before the start and yields three
             // zeros.
             e.match(3, 20000);
             e.literal('w');
             e.literal('v');
         }, LZHAM_DECOMP_STATUS_FAILED_BAD_CODE},
    };
    for (const Case& c : cases)
    {
        lzhamtest::TestEncoder encoder;
        c.items(encoder);
        const Bytes stream = encoder.finish();
        // A reference into the encoder, which therefore has to live until the end of the loop
        // body. These are the bytes the encoder itself derived from the items.
        const Bytes& expected = encoder.output();

        DecodeOptions pieces;
        pieces.inChunk = 3;
        pieces.outChunk = 1000;
        for (const DecodeOptions& o : {DecodeOptions(), pieces})
        {
            const DecodeResult r = lzhamtest::decode(stream, o);
            EXPECT_EQ(r.status, LZHAM_DECOMP_STATUS_SUCCESS) << c.what;
            EXPECT_TRUE(r.output == expected) << c.what << ": " << r.output.size() << " of "
                                              << expected.size() << " bytes";
        }
        // The room is exactly the expected output. For the empty block that is 0 bytes, and
        // success is still required.
        const DecodeResult u = lzhamtest::decode(stream, unbufferedFor(expected.size()));
        EXPECT_EQ(u.status, c.unbufferedStatus) << c.what;
        if (c.unbufferedStatus == LZHAM_DECOMP_STATUS_SUCCESS)
        {
            EXPECT_TRUE(u.output == expected) << c.what;
            // One byte less room: the last item no longer fits.
            if (!expected.empty())
            {
                const lzham_decompress_status_t tight =
                    lzhamtest::decode(stream, unbufferedFor(expected.size() - 1)).status;
                // Either status will do, since what matters is that the stream is refused. For the
                // cases that succeed with full room, one byte less must not pass as a success.
                EXPECT_TRUE(tight == LZHAM_DECOMP_STATUS_FAILED_DEST_BUF_TOO_SMALL ||
                            tight == LZHAM_DECOMP_STATUS_FAILED_BAD_CODE)
                    << c.what << ": " << tight;
            }
        }
    }
}

// A decoder reused for a second stream starts from a cleared ring: bytes of the
// first stream never reach the second one's output.
TEST(LzhamDecoder, ReusedDecoderStartsFromAClearRing)
{
    // Both items read only from before the start, so the right output is 1 + 10 = 11 zeros, and
    // any other value must come from the earlier stream.
    lzhamtest::TestEncoder reaching;
    reaching.rep(0, 1);
    reaching.match(10, 20000);
    const Bytes second = reaching.finish();
    // 40,000 bytes are more than the 32,768 of the ring, so the first stream overwrites all of it
    // and leaves no zeros there by default.
    const Bytes first = rawStream(randomBytes(40000, 12));

    const lzham_decompress_params p = lzhamtest::systemParams();
    lzham_decompress_state_ptr state = lzham_decompress_init(&p);
    Bytes out(1 << 16);
    for (const Bytes* stream : {&first, &second})
    {
        // The reset is what clears the ring between the streams. In the first round it acts on a
        // decoder that has not been used yet, which must work too.
        ASSERT_EQ(lzham_decompress_reinit(state, &p), state);
        size_t pos = 0;
        Bytes all;
        lzham_decompress_status_t status;
        do
        {
            size_t in = stream->size() - pos;
            size_t outSize = out.size();
            status = lzham_decompress(state, stream->data() + pos, &in, out.data(), &outSize, true);
            pos += in;
            all.insert(all.end(), out.begin(), out.begin() + static_cast<long>(outSize));
        } while (status == LZHAM_DECOMP_STATUS_NOT_FINISHED);
        EXPECT_EQ(status, LZHAM_DECOMP_STATUS_SUCCESS);
        // The first stream is there to fill the ring, so only its status is checked; the second is
        // the one whose bytes count.
        if (stream == &second)
        {
            EXPECT_TRUE(all == Bytes(11, 0));
        }
    }
    lzham_decompress_deinit(state);
}
