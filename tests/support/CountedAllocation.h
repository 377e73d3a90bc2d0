#pragma once

// Replaces the program's global allocation functions with counting ones. Include
// it in exactly one source file of a test program of its own: every allocation
// of that program is counted.
#include "AllocationCounters.h"

#include <new>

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
