// Mutated reference streams against the decoder. Every run must end without a
// crash or an out-of-bounds access (the suite runs under AddressSanitizer and
// UndefinedBehaviorSanitizer), a success must carry output whose Adler-32 is
// the trailer just read, and feeding the same bytes in pieces must give the
// same status and output as feeding them at once. Half of the runs keep the
// whole stream with room for exactly its expected output, a quarter of those
// without any edit, so that every stream is also decoded to its end; the
// successes per stream are printed.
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
#include <iostream>
#include <map>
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
    Bytes data;
};

std::vector<Seed> loadSeeds(const std::string& dir)
{
    std::vector<Seed> seeds;
    for (const std::string& name : lzhamtest::referenceNames())
    {
        lzhamtest::Reference ref;
        if (lzhamtest::loadReference(dir, name, ref))
            seeds.push_back({name, ref.stream, ref.data});
    }
    // Raw-block streams: a few short blocks.
    Bytes data(3000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    seeds.push_back({"raw", lzhamfixtures::writeRawStream(data.data(), data.size(), 700), data});
    return seeds;
}

// How a run treats its seed stream.
enum class Cut
{
    Prefix,     // a cheap prefix of at most 6000 bytes, edited
    Whole,      // the whole stream, edited
    Untouched,  // the whole stream as it is
};

Cut chooseCut(std::mt19937& rng)
{
    const uint32_t pick = rng() % 8;
    return pick < 4 ? Cut::Prefix : pick < 7 ? Cut::Whole : Cut::Untouched;
}

Bytes mutate(const Bytes& in, Cut cut, std::mt19937& rng)
{
    Bytes s = in;
    if (cut == Cut::Untouched)
        return s;
    if (cut == Cut::Prefix && s.size() > 64)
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
    // Per stream: runs on the whole stream, and the successes of edited and
    // of untouched streams.
    struct Tally
    {
        uint64_t wholeRuns = 0;
        uint64_t editedSuccesses = 0;
        uint64_t untouchedSuccesses = 0;
    };
    std::map<std::string, Tally> tally;
    for (uint64_t run = 0; run < runs; ++run)
    {
        std::mt19937 rng(static_cast<uint32_t>(base + run * 2654435761ULL));
        const Seed& seed = seeds[rng() % seeds.size()];
        const Cut cut = chooseCut(rng);
        const Bytes stream = mutate(seed.stream, cut, rng);
        const std::string what = seed.name + " run " + std::to_string(run) + " salt " + std::to_string(salt);

        lzhamtest::DecodeOptions once;
        // A prefix needs little room; a whole stream gets exactly the room of
        // its expected output, so that a success fills the buffer to the end.
        once.capacity = cut == Cut::Prefix ? std::min<size_t>(seed.data.size() + 64, 1 << 16)
                                           : std::max<size_t>(seed.data.size(), 1);
        const lzhamtest::DecodeResult whole = lzhamtest::decode(stream, once);
        ASSERT_NO_FATAL_FAILURE(checkSuccess(stream, whole, what));
        if (cut == Cut::Untouched)
        {
            ASSERT_EQ(whole.status, LZHAM_DECOMP_STATUS_SUCCESS) << what;
            ASSERT_TRUE(whole.output == seed.data) << what;
        }
        Tally& counts = tally[seed.name];
        counts.wholeRuns += cut != Cut::Prefix;
        if (whole.status == LZHAM_DECOMP_STATUS_SUCCESS)
            ++(cut == Cut::Untouched ? counts.untouchedSuccesses : counts.editedSuccesses);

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
    uint64_t successes = 0;
    for (const auto& entry : tally)
    {
        const Tally& counts = entry.second;
        std::cout << "successes " << entry.first << ": " << counts.untouchedSuccesses << " untouched, "
                  << counts.editedSuccesses << " edited, of " << counts.wholeRuns << " whole-stream runs\n";
        successes += counts.untouchedSuccesses + counts.editedSuccesses;
        ::testing::Test::RecordProperty("successes-" + entry.first,
                                        static_cast<int>(counts.untouchedSuccesses + counts.editedSuccesses));
    }
    ::testing::Test::RecordProperty("successes", static_cast<int>(successes));
}
} // namespace

// Four independent series so that ctest can run them side by side.
TEST(LzhamFuzz, MutatedStreamsSeries0) { fuzz(0); }
TEST(LzhamFuzz, MutatedStreamsSeries1) { fuzz(1); }
TEST(LzhamFuzz, MutatedStreamsSeries2) { fuzz(2); }
TEST(LzhamFuzz, MutatedStreamsSeries3) { fuzz(3); }
