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
} // namespace

BucketAllocator* BucketAllocator::create(TessAllocator* allocator, const char* name, size_t itemSize, int bucketSize)
{
    void* memory = allocator->allocate(allocator->context, sizeof(BucketAllocator));
    if (!memory)
        return nullptr;
    BucketAllocator* pool = new (memory) BucketAllocator();
    // A free item holds the link of the free list, so it must fit a pointer.
    if (itemSize < sizeof(void*))
        itemSize = sizeof(void*);
    pool->mItemSize = (itemSize + kItemAlignment - 1) / kItemAlignment * kItemAlignment;
    pool->mBucketSize = bucketSize < 1 ? 1 : bucketSize;
    pool->mName = name;
    pool->mAllocator = allocator;
    return pool;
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

    // Thread the new items onto the front of the free list, first item first.
    char* items = static_cast<char*>(memory) + sizeof(Bucket);
    for (int i = mBucketSize - 1; i >= 0; --i)
    {
        void* item = items + mItemSize * static_cast<size_t>(i);
        setNextFree(item, mFreeList);
        mFreeList = item;
    }
    return true;
}

void* BucketAllocator::allocate()
{
    // The last item on the list (null link) is kept back until a further
    // bucket exists, so the list never runs dry between two allocations.
    if (!mFreeList || !nextFree(mFreeList))
    {
        if (!addBucket())
            return nullptr;
    }
    void* item = mFreeList;
    mFreeList = nextFree(item);
    return item;
}

void BucketAllocator::free(void* item)
{
    setNextFree(item, mFreeList);
    mFreeList = item;
}
} // namespace math
