#include "Math/Tessellation/BucketAllocator.h"

#include "Math/Tessellation/TessAllocator.h"

#include <new>

namespace math
{
// A bucket is one allocation: this header followed by its items.
struct BucketAllocator::Bucket
{
    Bucket* next;
};

namespace
{
// Items start right after the bucket header and follow each other; rounding
// the item size to the pointer size keeps every record pointer-aligned.
constexpr size_t kItemAlignment = alignof(void*);
static_assert(sizeof(void*) % kItemAlignment == 0, "bucket header must keep items aligned");

void* nextFree(void* item)
{
    return *static_cast<void**>(item);
}

void setNextFree(void* item, void* next)
{
    *static_cast<void**>(item) = next;
}

size_t itemBytes(size_t itemSize)
{
    // A free item holds the link of the free list, so it must fit a pointer.
    if (itemSize < sizeof(void*))
        itemSize = sizeof(void*);
    return (itemSize + kItemAlignment - 1) / kItemAlignment * kItemAlignment;
}

size_t roundUp(size_t bytes, size_t granularity)
{
    return granularity > 1 ? (bytes + granularity - 1) / granularity * granularity : bytes;
}
} // namespace

BucketAllocator* BucketAllocator::create(TessAllocator* allocator, const char* name, size_t itemSize, int bucketSize)
{
    void* memory = allocator->allocate(allocator->context, sizeof(BucketAllocator));
    if (!memory)
        return nullptr;
    BucketAllocator* pool = new (memory) BucketAllocator();
    pool->mItemSize = itemBytes(itemSize);
    pool->mBucketSize = bucketSize < 1 ? 1 : bucketSize;
    pool->mName = name;
    pool->mAllocator = allocator;
    return pool;
}

size_t BucketAllocator::bytesFor(size_t itemSize, int bucketSize, size_t items, size_t granularity)
{
    // Records given back are handed out again before a new bucket is taken,
    // so the buckets follow the most records in use at once.
    const size_t perBucket = static_cast<size_t>(bucketSize < 1 ? 1 : bucketSize);
    const size_t buckets = (items + perBucket - 1) / perBucket;
    return roundUp(sizeof(BucketAllocator), granularity) +
           buckets * roundUp(sizeof(Bucket) + itemBytes(itemSize) * perBucket, granularity);
}

void BucketAllocator::destroy(BucketAllocator* pool)
{
    if (!pool)
        return;
    TessAllocator* allocator = pool->mAllocator;
    Bucket* bucket = pool->mBuckets;
    while (bucket)
    {
        Bucket* next = bucket->next;
        allocator->release(allocator->context, bucket);
        bucket = next;
    }
    pool->~BucketAllocator();
    allocator->release(allocator->context, pool);
}

bool BucketAllocator::addBucket()
{
    const size_t bytes = sizeof(Bucket) + mItemSize * static_cast<size_t>(mBucketSize);
    void* memory = mAllocator->allocate(mAllocator->context, bytes);
    if (!memory)
        return false;
    Bucket* bucket = static_cast<Bucket*>(memory);
    bucket->next = mBuckets;
    mBuckets = bucket;

    // The new items are handed out in order, first item first. They are taken
    // from the bucket as needed rather than threaded onto the free list up
    // front: a small polygon then touches only the records it uses.
    mUnusedNext = static_cast<char*>(memory) + sizeof(Bucket);
    mUnusedEnd = mUnusedNext + mItemSize * static_cast<size_t>(mBucketSize);
    return true;
}

void* BucketAllocator::allocate()
{
    // Records given back come first, then the unused part of the newest bucket.
    if (mFreeList)
    {
        void* item = mFreeList;
        mFreeList = nextFree(item);
        return item;
    }
    if (mUnusedNext == mUnusedEnd && !addBucket())
        return nullptr;
    void* item = mUnusedNext;
    mUnusedNext += mItemSize;
    return item;
}

void BucketAllocator::free(void* item)
{
    setNextFree(item, mFreeList);
    mFreeList = item;
}
} // namespace math
