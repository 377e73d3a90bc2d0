#pragma once

// The counters of the counting allocation functions (CountedAllocation.h),
// for the other source files of a test program that replaces them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace testsupport
{
// Allocations since the start, and the largest single request since the last
// reset of `largestAllocation`.
inline std::atomic<size_t> allocationCount{0};
inline std::atomic<size_t> largestAllocation{0};
// Requests of at least this many bytes are refused (new throws
// std::bad_alloc): how a test shows what a refused allocation does. None by
// default.
inline std::atomic<size_t> refusedFrom{SIZE_MAX};

inline void* countedAllocation(size_t size) noexcept
{
    if (size >= refusedFrom.load(std::memory_order_relaxed))
        return nullptr;
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    size_t seen = largestAllocation.load(std::memory_order_relaxed);
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size))
    {
    }
    return std::malloc(size ? size : 1);
}
} // namespace testsupport
