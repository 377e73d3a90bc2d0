#pragma once

#include <cstddef>

namespace math
{
struct TessAllocator;

// A pool of equally sized records. Memory is taken from the allocator one
// bucket of many records at a time and only given back when the whole pool is
// deleted, so that building a mesh of n records costs n / bucket size
// allocations. Freed records go onto a free list and are handed out again.
class BucketAllocator
{
public:
    // Returns null when the pool record itself cannot be allocated.
    static BucketAllocator* create(TessAllocator* allocator, const char* name, size_t itemSize, int bucketSize);
    static void destroy(BucketAllocator* pool);
    // Pool sizes in use are kept within 16..4096 items per bucket.
    static int clampBucketSize(int size) { return size < 16 ? 16 : (size > 4096 ? 4096 : size); }
    // Bytes a pool of `bucketSize` items per bucket takes from its allocator,
    // its own record included, while at most `items` records are in use at
    // once; each request is counted rounded up to `granularity` bytes.
    static size_t bytesFor(size_t itemSize, int bucketSize, size_t items, size_t granularity);

    // A record of the pool's item size, or null when a new bucket is needed
    // and cannot be allocated. The memory is not cleared.
    void* allocate();
    void free(void* item);

    const char* name() const { return mName; }

private:
    struct Bucket;

    bool addBucket();

    void* mFreeList = nullptr;
    Bucket* mBuckets = nullptr;
    char* mUnusedNext = nullptr; // items of the newest bucket not handed out yet
    char* mUnusedEnd = nullptr;
    size_t mItemSize = 0;
    int mBucketSize = 0;
    const char* mName = nullptr;
    TessAllocator* mAllocator = nullptr;
};
} // namespace math
