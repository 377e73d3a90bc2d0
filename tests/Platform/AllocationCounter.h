#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define HD_ALLOCATION_HOOKS 1
// Part of the sanitizer runtime's allocator interface (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onAllocation)(const volatile void*, size_t), void (*onRelease)(const volatile void*));
#endif

namespace platformtest
{
// Counts what the current thread allocates while the object lives: every
// malloc, new and library allocation, through AddressSanitizer's allocation
// hooks. A measure of work that does not depend on the machine's load.
// Without AddressSanitizer nothing is counted and available() is false.
class AllocationCounter
{
public:
    AllocationCounter() : mOuter(current())
    {
        installHooks();
        current() = this;
    }
    ~AllocationCounter() { current() = mOuter; }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    static bool available()
    {
#ifdef HD_ALLOCATION_HOOKS
        return true;
#else
        return false;
#endif
    }

    uint64_t bytes() const { return mBytes; }     // all allocations together
    uint64_t largest() const { return mLargest; } // the largest single one

private:
    static AllocationCounter*& current()
    {
        static thread_local AllocationCounter* counter = nullptr;
        return counter;
    }

    static void onAllocation(const volatile void*, size_t size)
    {
        if (AllocationCounter* counter = current())
        {
            counter->mBytes += size;
            counter->mLargest = std::max<uint64_t>(counter->mLargest, size);
        }
    }
    static void onRelease(const volatile void*) {}

    static void installHooks()
    {
#ifdef HD_ALLOCATION_HOOKS
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;
        (void)installed;
#endif
    }

    AllocationCounter* mOuter;
    uint64_t mBytes = 0;
    uint64_t mLargest = 0;
};
} // namespace platformtest
