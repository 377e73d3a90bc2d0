// The fixed-size pools: block layout, reuse order, removal of empty pools and
// of the pool list, and consistency under concurrent use.

#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/FixedSizeObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace
{
// A size no pooled class of the engine has, so that the pool belongs to the test.
constexpr std::size_t kOddSize = 1008;

TEST(ScriptPool, BlocksOf64InAddressOrderAndRemovalWhenEmpty)
{
    ASSERT_FALSE(fixedSizePoolInfo(kOddSize).exists) << "an earlier test left objects of this size";
    const bool listBefore = fixedSizePoolListExists();

    std::vector<char*> objects;
    for (int i = 0; i < 64; ++i)
        objects.push_back(static_cast<char*>(fixedSizeAlloc(kOddSize)));
    for (int i = 1; i < 64; ++i)
        EXPECT_EQ(objects[i], objects[0] + i * kOddSize) << "object " << i;
    EXPECT_EQ(fixedSizePoolInfo(kOddSize).blockCount, 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(objects[0]) % alignof(std::max_align_t), 0u);

    objects.push_back(static_cast<char*>(fixedSizeAlloc(kOddSize)));
    EXPECT_EQ(fixedSizePoolInfo(kOddSize).blockCount, 2);
    EXPECT_EQ(fixedSizePoolInfo(kOddSize).liveCount, 65);

    // Last in, first out.
    fixedSizeFree(objects[10], kOddSize);
    EXPECT_EQ(fixedSizeAlloc(kOddSize), objects[10]);
    fixedSizeFree(objects[3], kOddSize);
    fixedSizeFree(objects[7], kOddSize);
    EXPECT_EQ(fixedSizeAlloc(kOddSize), objects[7]);
    EXPECT_EQ(fixedSizeAlloc(kOddSize), objects[3]);

    for (char* object : objects)
        fixedSizeFree(object, kOddSize);
    EXPECT_FALSE(fixedSizePoolInfo(kOddSize).exists);
    EXPECT_EQ(fixedSizePoolListExists(), listBefore);
}

TEST(ScriptPool, LastPoolRemovesTheListAndTheNextAllocationRecreatesIt)
{
    // Every earlier test has released its values, so no pool is left.
    ASSERT_FALSE(fixedSizePoolListExists());
    void* a = fixedSizeAlloc(24);
    void* b = fixedSizeAlloc(200);
    EXPECT_TRUE(fixedSizePoolListExists());
    fixedSizeFree(a, 24);
    EXPECT_TRUE(fixedSizePoolListExists());
    EXPECT_FALSE(fixedSizePoolInfo(24).exists);
    fixedSizeFree(b, 200);
    EXPECT_FALSE(fixedSizePoolListExists());

    void* c = fixedSizeAlloc(200);
    EXPECT_TRUE(fixedSizePoolListExists());
    EXPECT_EQ(fixedSizePoolInfo(200).liveCount, 1);
    fixedSizeFree(c, 200);
    EXPECT_FALSE(fixedSizePoolListExists());
}

TEST(ScriptPool, ReleasesWithoutAPoolAreIgnored)
{
    ASSERT_FALSE(fixedSizePoolListExists());
    char local[32];
    fixedSizeFree(local, sizeof local);  // no list at all
    void* a = fixedSizeAlloc(64);
    fixedSizeFree(local, 96);  // a list, but no pool of this size
    EXPECT_EQ(fixedSizePoolInfo(64).liveCount, 1);
    fixedSizeFree(a, 64);
    EXPECT_FALSE(fixedSizePoolListExists());
}

TEST(ScriptPool, FourThreadsLeaveEveryCountAtZero)
{
    const std::size_t sizes[] = {24, 48, 96, 136};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &sizes] {
            std::vector<std::pair<void*, std::size_t>> held;
            for (int i = 0; i < 100000; ++i)
            {
                const std::size_t size = sizes[(i + t) % 4];
                held.emplace_back(fixedSizeAlloc(size), size);
                // Keep a few objects across iterations so that pools stay and blocks fill.
                if (held.size() > 100 || i % 3 == 0)
                {
                    fixedSizeFree(held.front().first, held.front().second);
                    held.erase(held.begin());
                }
            }
            for (auto& [object, size] : held)
                fixedSizeFree(object, size);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t size : sizes)
        EXPECT_FALSE(fixedSizePoolInfo(size).exists) << size;
}

TEST(ScriptPool, ReadingAReleasedValueIsReported)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CTinyJS engine;
            CScriptVarPtr keep = newObjectVar(&engine);  // keeps the pool of its size alive
            CScriptVar* released = newObjectVar(&engine).get();
            volatile bool extensible = released->isExtensible();
            (void)extensible;
        },
        "AddressSanitizer: use-after-poison");
#else
    GTEST_SKIP() << "needs the AddressSanitizer build";
#endif
}
} // namespace
