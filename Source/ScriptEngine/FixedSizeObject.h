#pragma once

#include <cstddef>

// Process-wide pools of fixed-size blocks for the objects the script engine
// creates in large numbers (values, property slots, token payloads). One pool
// per object size; each pool takes memory from the general heap 64 objects at a
// time and gives it back only when every object of its size has been returned.
// All pool operations are guarded by one mutex and may run on any thread.

// Returns an uninitialised block of at least `size` bytes, aligned like
// std::max_align_t. Raises std::bad_alloc when the heap is exhausted and
// std::system_error when the pool lock cannot be taken.
void* fixedSizeAlloc(std::size_t size);

// Returns a block to the pool of `size`, which must be the size it was
// allocated with. A size without a pool, or no pool list at all, is ignored.
void fixedSizeFree(void* block, std::size_t size);

// What the pool of one object size holds, for tests and diagnostics.
struct FixedSizePoolInfo
{
    bool exists = false;   // a pool of this size is in the list
    int liveCount = 0;     // objects handed out and not returned
    int blockCount = 0;    // 64-object blocks taken from the heap
};

FixedSizePoolInfo fixedSizePoolInfo(std::size_t size);

// Whether the pool list exists (it is created by the first allocation and
// removed with its last pool).
bool fixedSizePoolListExists();

// Base through which a class takes its objects from the pools. `T` is the
// class itself; `objectsPerBlock` documents the block size (always 64).
template <class T, int objectsPerBlock = 64>
class fixed_size_object
{
public:
    static void* operator new(std::size_t size) { return fixedSizeAlloc(size); }
    // The sized form receives the size of the most derived class, which is the
    // size the block was taken with (also when a constructor throws).
    static void operator delete(void* block, std::size_t size) { fixedSizeFree(block, size); }

protected:
    fixed_size_object() = default;
    ~fixed_size_object() = default;
};
