/*
 * Checks the allocation functions and the vector built on them by swapping in hooks that log each
 * allocation size and each freed pointer. The fixture installs the hooks and a log sink before
 * each test; the test then calls the library and compares the recorded sizes and report texts with
 * what it expects. Hooks and sink are process-wide state, so the fixture resets both afterwards. A
 * test that installs hooks of its own must still let live blocks be freed by a matching hook.
 */
#include "Compression/Lzham/LzhamMemory.h"
#include "Compression/Lzham/LzhamVector.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Hooks that record what the codec asks for and hand out exactly that much.
struct Recorder
{
    // Sizes in bytes as they reach the hook, after any rounding by the caller. Calls that free are
    // not listed here.
    std::vector<size_t> requests;
    std::vector<void*> released;
};

// One hook does three jobs: size 0 frees the block, a null pointer allocates, and anything else
// resizes.
void* recordingRealloc(void* p, size_t size, size_t* pActual, bool movable, void* pUser)
{
    auto* rec = static_cast<Recorder*>(pUser);
    if (size == 0)
    {
        rec->released.push_back(p);
        std::free(p);
        if (pActual)
            *pActual = 0;
        return nullptr;
    }
    rec->requests.push_back(size);
    // std::realloc may move the block, so a request that forbids moving is refused with null and
    // the old block stays valid. The refused size has already been recorded.
    void* result = movable ? std::realloc(p, size) : nullptr;
    if (pActual)
        *pActual = result ? size : 0;
    return result;
}

// Knows no block sizes, so a test that needs a real size has to run on the default hooks.
size_t recordingMSize(void*, void*)
{
    return 0;
}

// Global because the sink receives no user pointer through which it could reach the fixture.
std::vector<std::string> gReports;

void captureSink(int32_t, const char*, int32_t, const std::string& text)
{
    gReports.push_back(text);
}

class LzhamMemory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lzham_set_memory_callbacks(recordingRealloc, recordingMSize, &mRecorder);
        gReports.clear();
        utilities::setLogSink(captureSink);
    }
    void TearDown() override
    {
        utilities::setLogSink(nullptr);
        // The hooks hold a pointer to mRecorder, which dies with the fixture object after each
        // test, so they must be dropped here.
        lzham_set_memory_callbacks(nullptr, nullptr, nullptr);
    }

    // Matches part of a report, so callers can leave out the file and line prefix. It searches all
    // reports since the start of the test.
    bool reported(const std::string& what) const
    {
        for (const std::string& r : gReports)
            if (r.find(what) != std::string::npos)
                return true;
        return false;
    }

    Recorder mRecorder;
};
} // namespace

TEST_F(LzhamMemory, MallocRoundsSizesUpToFourBytes)
{
    struct Case { size_t asked; size_t expected; };
    // Zero has to become 4, because the hook would take a size of 0 as a request to free.
    for (const Case& c : {Case{0, 4}, Case{1, 4}, Case{4, 4}, Case{5, 8}, Case{4097, 4100}})
    {
        mRecorder.requests.clear();
        void* p = lzham_malloc(c.asked);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(mRecorder.requests.size(), 1U);
        EXPECT_EQ(mRecorder.requests[0], c.expected) << "asked " << c.asked;
        lzham_free(p);
    }
}

TEST_F(LzhamMemory, BadPointersAndHugeSizesAreReportedNotFatal)
{
    alignas(16) static char block[32];
    // The array is aligned to 16, so this address is a multiple of 4 but not of 8. It is not heap
    // memory either, and must be stopped before it reaches std::free in the hook.
    void* misaligned = block + 4;

    lzham_free(misaligned);
    EXPECT_TRUE(reported("Assertion failed: \"lzham_free: bad ptr\""));
    EXPECT_TRUE(mRecorder.released.empty());

    // The recording hook answers 0 as well, so only the report shows that the pointer was
    // rejected.
    EXPECT_EQ(lzham_msize(misaligned), 0U);
    EXPECT_TRUE(reported("lzham_msize: bad ptr"));
    EXPECT_EQ(lzham_realloc(misaligned, 16), nullptr);
    EXPECT_TRUE(reported("lzham_realloc: bad ptr"));

    EXPECT_EQ(lzham_malloc(size_t(0x80000000)), nullptr);
    EXPECT_TRUE(reported("lzham_malloc: size too big"));
    // Rounding this size up to a multiple of four would wrap round to 0.
    EXPECT_EQ(lzham_malloc(~size_t(0)), nullptr);
    EXPECT_TRUE(mRecorder.requests.empty());
}

TEST_F(LzhamMemory, AllocatorFailureIsAReturnedNull)
{
    lzham_set_memory_callbacks(
        [](void*, size_t, size_t* pActual, bool, void*) -> void* {
            if (pActual)
                *pActual = 0;
            return nullptr;
        },
        recordingMSize, nullptr);
    EXPECT_EQ(lzham_malloc(64), nullptr);
    EXPECT_TRUE(reported("lzham_malloc: out of memory"));

    lzham::vector<uint32_t> v;
    EXPECT_FALSE(v.resize(10));
    EXPECT_EQ(v.size(), 0U);
    EXPECT_FALSE(v.push_back(1));
    EXPECT_EQ(v.size(), 0U);
}

TEST_F(LzhamMemory, VectorGrowsByPowersOfTwoWhenAppending)
{
    lzham::vector<uint16_t> v;
    ASSERT_TRUE(v.resize(3));
    mRecorder.requests.clear();
    ASSERT_TRUE(v.resize(4)); // by one: 4 is already a power of two
    ASSERT_TRUE(v.resize(5)); // by one: rounded up to 8 elements
    ASSERT_EQ(mRecorder.requests.size(), 2U);
    // Requests are in bytes: 4 elements of 2 bytes, then 8 elements of 2 bytes.
    EXPECT_EQ(mRecorder.requests[0], 8U);
    EXPECT_EQ(mRecorder.requests[1], 16U);
    EXPECT_EQ(v.capacity(), 8U);
    // Elements 3 and 4 came from the two resizes. realloc leaves added memory uninitialised, so
    // the vector has to clear it.
    for (uint32_t i = 3; i < 5; ++i)
        EXPECT_EQ(v[i], 0) << "new elements are zero";

    // A jump by more than one is taken as asked.
    mRecorder.requests.clear();
    ASSERT_TRUE(v.resize(13));
    ASSERT_EQ(mRecorder.requests.size(), 1U);
    // 13 elements of 2 bytes; rounding up to 16 elements would have asked for 32.
    EXPECT_EQ(mRecorder.requests[0], 26U);
}

TEST_F(LzhamMemory, VectorAssignCopiesAndKeepsTargetOnFailure)
{
    lzham::vector<uint8_t> a;
    lzham::vector<uint8_t> b;
    ASSERT_TRUE(a.resize(5));
    for (uint32_t i = 0; i < 5; ++i)
        a[i] = static_cast<uint8_t>(i + 1);
    ASSERT_TRUE(b.assign(a));
    ASSERT_EQ(b.size(), 5U);
    EXPECT_EQ(b[4], 5);

    // Has to grow while the recording hooks still work, so that the assignment below is the call
    // that fails.
    ASSERT_TRUE(a.resize(100));
    lzham_set_memory_callbacks(
        [](void*, size_t, size_t*, bool, void*) -> void* { return nullptr; }, recordingMSize,
        nullptr);
    EXPECT_FALSE(b.assign(a));
    EXPECT_TRUE(reported("Failure: \"vector: lzham_realloc() failed allocating 100 bytes\""));
    EXPECT_EQ(b.size(), 5U);
    EXPECT_EQ(b[0], 1);
    // Both vectors free their blocks at the end of the scope, and the failing hook would ignore
    // those calls.
    lzham_set_memory_callbacks(recordingRealloc, recordingMSize, &mRecorder);
}

TEST_F(LzhamMemory, DefaultHooksComeBackWhenOneIsMissing)
{
    // With the size hook null, the recording hook must not be used either, which the empty request
    // list confirms.
    lzham_set_memory_callbacks(recordingRealloc, nullptr, &mRecorder);
    void* p = lzham_malloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(mRecorder.requests.empty());
    // An allocator may hand out more than was asked, so only the lower bound is fixed.
    EXPECT_GE(lzham_msize(p), 100U);
    lzham_free(p);
}

TEST_F(LzhamMemory, FailureReportReturnsToTheCallerWithTheMessage)
{
    lzham::lzham_fail("vector: lzham_malloc() failed allocating 12 bytes", "file.cpp", 42);
    ASSERT_EQ(gReports.size(), 1U);
    EXPECT_EQ(gReports[0],
              "file.cpp(42): Failure: \"vector: lzham_malloc() failed allocating 12 bytes\"\n");

    // A message longer than the report buffer is cut, not overrun.
    lzham::lzham_assert(std::string(2000, 'x').c_str(), "file.cpp", 7);
    ASSERT_EQ(gReports.size(), 2U);
    EXPECT_LT(gReports[1].size(), 512U);
}
