/*
 * Routes the codec's allocations through one replaceable realloc-style hook and reports misuse of
 * them. Allocating, resizing and releasing are the same hook call with different arguments: a null
 * block allocates and a size of zero releases. The public functions check size or alignment first,
 * then report and return instead of calling the hook with bad values. The hooks and their user
 * value are separate atomics, so replacing them while blocks are live could hand a block to an
 * allocator that did not create it.
 */
#include "Compression/Lzham/LzhamMemory.h"

#include "Utilities/Log.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// Larger requests are refused before they reach the hooks, so that neither the
// rounding below nor 32-bit size computations in callers can wrap.
constexpr size_t cMaxMallocSize = 0x7FFF0003;
constexpr size_t cMaxReallocSize = 0x7FFF0000;

// A null result for a nonzero size means failure, and an existing block is then untouched, with
// its present usable size reported as the actual one.
void* defaultRealloc(void* p, size_t size, size_t* pActual_size, bool movable, void* /*pUser_data*/)
{
    void* result = nullptr;
    size_t actual = 0;
    if (!p)
    {
        result = std::malloc(size);
        actual = result ? malloc_usable_size(result) : 0;
    }
    else if (size == 0)
    {
        std::free(p);
    }
    else
    {
        // The C library cannot promise to grow in place; a block whose usable
        // size already covers the request is "resized in place".
        const size_t usable = malloc_usable_size(p);
        // Shrinking also ends here and gives no memory back: a block with 24 usable bytes asked
        // for 10 stays where it is and reports 24.
        if (size <= usable)
        {
            result = p;
            actual = usable;
        }
        else if (movable)
        {
            result = std::realloc(p, size);
            actual = result ? malloc_usable_size(result) : usable;
        }
        else
        {
            actual = usable;
        }
    }
    if (pActual_size)
        *pActual_size = actual;
    return result;
}

size_t defaultMSize(void* p, void* /*pUser_data*/)
{
    return p ? malloc_usable_size(p) : 0;
}

// One set of hooks for the process. Each is read on every call; the three are
// replaced together only while no decoder exists.
std::atomic<lzham_realloc_func> gRealloc{defaultRealloc};
std::atomic<lzham_msize_func> gMSize{defaultMSize};
std::atomic<void*> gUserData{nullptr};

bool misaligned(const void* p)
{
    // An installed hook must return blocks aligned to 8 bytes, because resizing, releasing and
    // measuring refuse others. Null counts as aligned, which lets lzham_realloc allocate from it.
    return (reinterpret_cast<uintptr_t>(p) & 7) != 0;
}

bool debuggerAttached()
{
    // Linux gives the tracing process's id in this file, or 0 when there is none. If it cannot be
    // opened, no debugger is assumed.
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof(line), status))
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            traced = std::strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return traced;
}

void report(const char* kind, const char* pMsg, const char* pFile, unsigned line)
{
    // snprintf truncates a message too long for the buffer instead of overrunning it.
    char text[512];
    const int n = std::snprintf(text, sizeof(text), "%s(%u): %s: \"%s\"\n", pFile ? pFile : "",
                                line, kind, pMsg ? pMsg : "");
    // snprintf returns the length the full text would have had, so 512 or more means it was cut.
    // The newline is put back at index 510, just before the terminator at 511.
    if (n >= static_cast<int>(sizeof(text)))
        text[sizeof(text) - 2] = '\n';
    std::fputs(text, stderr);
    // The text goes in as an argument, not as the format, so percent signs in a message are not
    // interpreted.
    if (utilities::logSink())
        utilities::log(eLogLevelError, pFile, static_cast<int32_t>(line), "%s", text);
    // Without a debugger, SIGTRAP would by default end the process.
    if (debuggerAttached())
        std::raise(SIGTRAP);
}
} // namespace

void lzham_set_memory_callbacks(lzham_realloc_func pRealloc, lzham_msize_func pMSize,
                                void* pUser_data)
{
    // The hooks are swapped as a pair, since one allocator's blocks cannot be measured by
    // another's routine.
    if (pRealloc && pMSize)
    {
        gRealloc.store(pRealloc);
        gMSize.store(pMSize);
        gUserData.store(pUser_data);
    }
    else
    {
        gRealloc.store(defaultRealloc);
        gMSize.store(defaultMSize);
        gUserData.store(nullptr);
    }
}

void* lzham_malloc(size_t size, size_t* pActual_size)
{
    if (size > cMaxMallocSize)
    {
        lzham::lzham_assert("lzham_malloc: size too big", __FILE__, __LINE__);
        return nullptr;
    }
    // Zero becomes 4, 5 becomes 8 and 8 stays 8, so even an empty request yields a real block.
    size = size == 0 ? 4 : (size + 3) & ~size_t(3);
    size_t actual = size;
    void* p = gRealloc.load()(nullptr, size, &actual, true, gUserData.load());
    if (pActual_size)
        *pActual_size = actual;
    if (!p || actual < size)
    {
        lzham::lzham_assert("lzham_malloc: out of memory", __FILE__, __LINE__);
        return nullptr;
    }
    return p;
}

void* lzham_realloc(void* p, size_t size, size_t* pActual_size, bool movable)
{
    if (misaligned(p))
    {
        lzham::lzham_assert("lzham_realloc: bad ptr", __FILE__, __LINE__);
        return nullptr;
    }
    if (size > cMaxReallocSize)
    {
        lzham::lzham_assert("lzham_malloc: size too big", __FILE__, __LINE__);
        return nullptr;
    }
    // Unlike lzham_malloc, the size is passed on unrounded. With size zero the default hook
    // releases the block and returns null, so null is not a failure in that case.
    size_t actual = size;
    void* result = gRealloc.load()(p, size, &actual, movable, gUserData.load());
    if (pActual_size)
        *pActual_size = actual;
    return result;
}

void lzham_free(void* p)
{
    if (!p)
        return;
    if (misaligned(p))
    {
        lzham::lzham_assert("lzham_free: bad ptr", __FILE__, __LINE__);
        return;
    }
    // No actual size is requested, so a hook must cope with a null pActual_size.
    gRealloc.load()(p, 0, nullptr, false, gUserData.load());
}

size_t lzham_msize(void* p)
{
    if (!p)
        return 0;
    if (misaligned(p))
    {
        lzham::lzham_assert("lzham_msize: bad ptr", __FILE__, __LINE__);
        return 0;
    }
    return gMSize.load()(p, gUserData.load());
}

namespace lzham
{
void lzham_assert(const char* pMsg, const char* pFile, unsigned line)
{
    report("Assertion failed", pMsg, pFile, line);
}

void lzham_fail(const char* pMsg, const char* pFile, unsigned line)
{
    report("Failure", pMsg, pFile, line);
}
} // namespace lzham
