#pragma once

// Replaces the program's global allocation functions with counting ones. Include
// it in exactly one source file of a test program of its own: every allocation
// of that program is counted.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace testsupport
{
// Allocations since the start, and the largest single request since the last
// reset of `largestAllocation`.
inline std::atomic<size_t> allocationCount{0};
inline std::atomic<size_t> largestAllocation{0};

inline void* countedAllocation(size_t size) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    size_t seen = largestAllocation.load(std::memory_order_relaxed);
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size))
    {
    }
    return std::malloc(size ? size : 1);
}
} // namespace testsupport

void* operator new(size_t size)
{
    if (void* p = testsupport::countedAllocation(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return testsupport::countedAllocation(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return testsupport::countedAllocation(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
