#pragma once

#include <cstddef>

// Allocation and report routines of the LZHAM codec. Every allocation of the
// decoder goes through one process-wide pair of hooks, so an embedding program
// can route the codec's memory to its own allocator.

typedef void* (*lzham_realloc_func)(void* p, size_t size, size_t* pActual_size, bool movable,
                                    void* pUser_data);
typedef size_t (*lzham_msize_func)(void* p, void* pUser_data);

// Installs both hooks and the value handed to them. With either hook null the
// default routines (the C library allocator) come back with a null user value.
void lzham_set_memory_callbacks(lzham_realloc_func pRealloc, lzham_msize_func pMSize,
                                void* pUser_data);

// A new block of at least `size` bytes (rounded up to a multiple of 4), or null.
void* lzham_malloc(size_t size, size_t* pActual_size = nullptr);
// Resizes, allocates (null block) or releases (size 0) a block; null on failure,
// in which case the old block stays valid.
void* lzham_realloc(void* p, size_t size, size_t* pActual_size = nullptr, bool movable = true);
void lzham_free(void* p);
size_t lzham_msize(void* p);

namespace lzham
{
// Reports misuse: "file(line): Assertion failed: "message"" on standard error and
// to the logger when one is installed; breaks into a debugger only when one is
// attached. Returns to the caller.
void lzham_assert(const char* pMsg, const char* pFile, unsigned line);

// Reports an unrecoverable failure the same way ("Failure:"). It returns, so
// that the caller can hand an error back instead of ending the process.
void lzham_fail(const char* pMsg, const char* pFile, unsigned line);
} // namespace lzham
