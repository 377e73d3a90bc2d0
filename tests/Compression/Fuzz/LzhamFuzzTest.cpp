// Mutated reference streams against the decoder. Every run must end without a
// crash or an out-of-bounds access (the suite runs under AddressSanitizer and
// UndefinedBehaviorSanitizer), a success must carry output whose Adler-32 is
// the trailer just read, and feeding the same bytes in pieces must give the
// same status and output as feeding them at once.
//
// HD_LZHAM_FUZZ_RUNS sets the number of runs per test (the default keeps the
// suite fast); HD_LZHAM_FUZZ_SEED shifts the seeds.

#include "Compression/Lzham/Lzham.h"
#include "Compression/Lzham/LzhamChecksum.h"
#include "LzhamRawStreamWriter.h"
#include "LzhamTestStreams.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

using lzhamtest::Bytes;

namespace
{
uint64_t envNumber(const char* name, uint64_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

struct Seed
{
    std::string name;
    Bytes stream;
    size_t dataSize;
};

std::vector<Seed> loadSeeds(const std::string& dir)
{
    std::vector<Seed> seeds;
    for (const std::string& name : lzhamtest::referenceNames())
    {
        lzhamtest::Reference ref;
        if (name == "mesh" || !lzhamtest::loadReference(dir, name, ref))
            continue;
        seeds.push_back({name, ref.stream, ref.data.size()});
    }
    // Raw-block streams: a few short blocks.
    Bytes data(3000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    seeds.push_back({"raw", lzhamfixtures::writeRawStream(data.data(), data.size(), 700), data.size()});
    return seeds;
}

Bytes mutate(const Bytes& in, std::mt19937& rng)
{
    Bytes s = in;
    // Most runs work on a prefix so that a run stays cheap; the rest keep the
    // whole stream, so that the trailer and the end-of-stream paths are hit.
    if (s.size() > 64 && rng() % 4 != 0)
        s.resize(8 + rng() % std::min<size_t>(s.size() - 8, 6000));
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !s.empty(); ++e)
    {
        const size_t at = rng() % s.size();
        switch (rng() % 6)
        {
        case 0:
        case 1:
            s[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 2:
            s[at] = static_cast<uint8_t>(rng());
            break;
        case 3:
            s.erase(s.begin() + static_cast<long>(at));
            break;
        case 4:
            s.insert(s.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
            break;
        default:
            s.resize(at);
            break;
        }
    }
    return s;
}

void checkSuccess(const Bytes& stream, const lzhamtest::DecodeResult& r, const std::string& what)
{
    if (r.status != LZHAM_DECOMP_STATUS_SUCCESS)
        return;
    ASSERT_GE(r.consumed, 4U) << what;
    const uint8_t* t = stream.data() + r.consumed - 4;
    const uint32_t trailer = (uint32_t(t[0]) << 24) | (uint32_t(t[1]) << 16) | (uint32_t(t[2]) << 8) | t[3];
    const uint32_t actual = lzham::adler32(r.output.data(), r.output.size());
    ASSERT_EQ(actual, trailer) << what << ": success with output that disagrees with the trailer";
    ASSERT_EQ(r.adler, actual) << what;
}

void fuzz(uint64_t salt)
{
    HD_REQUIRE_TESTDATA(dir, "lzham");
    const std::vector<Seed> seeds = loadSeeds(dir);
    ASSERT_FALSE(seeds.empty());
    const uint64_t runs = envNumber("HD_LZHAM_FUZZ_RUNS", 1000);
    const uint64_t base = envNumber("HD_LZHAM_FUZZ_SEED", 0) * 1000003 + salt * 0x9E3779B97F4A7C15ULL;
    uint64_t successes = 0;
    for (uint64_t run = 0; run < runs; ++run)
    {
        std::mt19937 rng(static_cast<uint32_t>(base + run * 2654435761ULL));
        const Seed& seed = seeds[rng() % seeds.size()];
        const Bytes stream = mutate(seed.stream, rng);
        const std::string what = seed.name + " run " + std::to_string(run) + " salt " + std::to_string(salt);

        lzhamtest::DecodeOptions once;
        once.capacity = std::min<size_t>(seed.dataSize + 64, 1 << 16);
        const lzhamtest::DecodeResult whole = lzhamtest::decode(stream, once);
        ASSERT_NO_FATAL_FAILURE(checkSuccess(stream, whole, what));
        successes += whole.status == LZHAM_DECOMP_STATUS_SUCCESS;

        switch (rng() % 3)
        {
        case 0:
        {
            // In pieces: same status, same bytes.
            lzhamtest::DecodeOptions pieces = once;
            pieces.inChunk = 1 + rng() % 9;
            pieces.outChunk = 1 + rng() % 5000;
            const lzhamtest::DecodeResult r = lzhamtest::decode(stream, pieces);
            ASSERT_NO_FATAL_FAILURE(checkSuccess(stream, r, what + " in pieces"));
            if (whole.status >= LZHAM_DECOMP_STATUS_FIRST_SUCCESS_OR_FAILURE_CODE)
            {
                ASSERT_EQ(r.status, whole.status) << what;
                ASSERT_TRUE(r.output == whole.output) << what;
            }
            break;
        }
        case 1:
        {
            // Unbuffered: its output is a prefix-consistent view of the same bytes.
            lzhamtest::DecodeOptions unbuffered = once;
            unbuffered.unbuffered = true;
            unbuffered.inChunk = rng() % 2 ? SIZE_MAX : 1 + rng() % 9;
            const lzhamtest::DecodeResult r = lzhamtest::decode(stream, unbuffered);
            ASSERT_NO_FATAL_FAILURE(checkSuccess(stream, r, what + " unbuffered"));
            if (r.status == LZHAM_DECOMP_STATUS_SUCCESS && whole.status == LZHAM_DECOMP_STATUS_SUCCESS)
            {
                ASSERT_TRUE(r.output == whole.output) << what;
            }
            break;
        }
        default:
        {
            // The zlib-style one-shot call never reports success for a stream
            // the decoder rejects.
            Bytes out(once.capacity);
            lzham_z_ulong len = out.size();
            const int z = lzham_z_uncompress(out.data(), &len, stream.data(), stream.size());
            if (z == LZHAM_Z_OK)
            {
                ASSERT_EQ(whole.status, LZHAM_DECOMP_STATUS_SUCCESS) << what;
                ASSERT_EQ(len, whole.output.size()) << what;
            }
            else
            {
                ASSERT_EQ(len, out.size()) << what << ": length changed on failure";
            }
            break;
        }
        }
    }
    ::testing::Test::RecordProperty("successes", static_cast<int>(successes));
}
} // namespace

// Four independent series so that ctest can run them side by side.
TEST(LzhamFuzz, MutatedStreamsSeries0) { fuzz(0); }
TEST(LzhamFuzz, MutatedStreamsSeries1) { fuzz(1); }
TEST(LzhamFuzz, MutatedStreamsSeries2) { fuzz(2); }
TEST(LzhamFuzz, MutatedStreamsSeries3) { fuzz(3); }
