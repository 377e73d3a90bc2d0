/*
 * Hands out raw memory for script objects from pools kept in one vector sorted by rounded size. An
 * allocation rounds its size, finds or inserts the pool, then pops the free list or carves up a
 * new malloc block; a free pushes the object back, and the return of the last live one removes the
 * pool with its blocks. Two cached pool pointers spare the binary search when sizes repeat. The
 * registry's mutex covers the list, the caches and the pool fields, so helpers that touch them
 * expect the caller to hold it. Under AddressSanitizer free objects stay poisoned.
 */
#include "ScriptEngine/FixedSizeObject.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HD_POOL_POISON(addr, size) ASAN_POISON_MEMORY_REGION(addr, size)
#define HD_POOL_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION(addr, size)
#else
#define HD_POOL_POISON(addr, size) ((void)(addr), (void)(size))
#define HD_POOL_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif

namespace
{
constexpr int kObjectsPerBlock = 64;
// Objects and the block header are rounded to this, so that every object is
// aligned for doubles and pointers and a free object can hold a pointer link.
constexpr std::size_t kAlign = alignof(std::max_align_t);

// A free object stores its link in its own bytes, hence the minimum of one pointer. With an
// alignment of 16, sizes 0 to 16 give 16 and 17 to 32 give 32, so requests that round alike share
// a pool.
std::size_t roundedSize(std::size_t size)
{
    if (size < sizeof(void*))
        size = sizeof(void*);
    return (size + kAlign - 1) / kAlign * kAlign;
}

struct fixed_size_pool
{
    int objectsPerBlock = kObjectsPerBlock;
    std::size_t objectSize = 0;
    void* freeList = nullptr;    // each free object's first pointer links to the next
    // The chain is the only record of the blocks: losing a header link would leave the earlier
    // blocks unreachable for releaseBlocks.
    void* blockChain = nullptr;  // each block's header links to the block before it
    int liveCount = 0;
    int blockCount = 0;
};

// Constant-initialised, so that pools work from other static constructors and
// until the very end of the process.
struct PoolRegistry
{
    std::mutex mutex;
    std::vector<fixed_size_pool*>* list = nullptr;
    // Both caches are null or point to a pool in the list. Code that deletes a single pool has to
    // clear them as well, or the next call would read its objectSize from freed memory.
    fixed_size_pool* allocCache = nullptr;
    fixed_size_pool* freeCache = nullptr;

    ~PoolRegistry()
    {
        // At exit every block goes, whether or not objects are still live; no
        // destructor of a pooled object runs then.
        std::lock_guard<std::mutex> lock(mutex);
        if (!list)
            return;
        for (fixed_size_pool* pool : *list)
            releaseBlocks(pool);
        for (fixed_size_pool* pool : *list)
            delete pool;
        delete list;
        list = nullptr;
        allocCache = freeCache = nullptr;
    }

    static void releaseBlocks(fixed_size_pool* pool)
    {
        void* block = pool->blockChain;
        while (block)
        {
            // The whole block is unpoisoned before it goes back, since the heap may give these
            // bytes to other code.
            HD_POOL_UNPOISON(block, kAlign + pool->objectSize * kObjectsPerBlock);
            void* previous = *static_cast<void**>(block);
            std::free(block);
            block = previous;
        }
        pool->blockChain = nullptr;
    }
};

PoolRegistry registry;

void* readLink(void* object)
{
    // The link lies inside a poisoned free object, so its bytes are opened for this one access and
    // closed again.
    HD_POOL_UNPOISON(object, sizeof(void*));
    void* next = *static_cast<void**>(object);
    HD_POOL_POISON(object, sizeof(void*));
    return next;
}

void writeLink(void* object, void* next)
{
    HD_POOL_UNPOISON(object, sizeof(void*));
    *static_cast<void**>(object) = next;
    HD_POOL_POISON(object, sizeof(void*));
}

// Position of the first pool whose size is not less than `size`.
std::vector<fixed_size_pool*>::iterator lowerBound(std::vector<fixed_size_pool*>& list, std::size_t size)
{
    // With pools of 16 and 48, size 32 yields the position of 48, which is also where an insertion
    // keeps the vector sorted.
    return std::lower_bound(list.begin(), list.end(), size,
                            [](const fixed_size_pool* p, std::size_t s) { return p->objectSize < s; });
}

fixed_size_pool* findPool(std::size_t size)
{
    if (!registry.list)
        return nullptr;
    auto it = lowerBound(*registry.list, size);
    return it != registry.list->end() && (*it)->objectSize == size ? *it : nullptr;
}

void* takeObject(fixed_size_pool* pool)
{
    void* object = pool->freeList;
    if (object)
    {
        pool->freeList = readLink(object);
    }
    else
    {
        // With an alignment of 16 and 32-byte objects this is 16 + 32 * 64 = 2064 bytes: object 0
        // starts at offset 16, object 1 at 48 and object 63 at 2032.
        const std::size_t bytes = kAlign + pool->objectSize * kObjectsPerBlock;
        auto* block = static_cast<char*>(std::malloc(bytes));
        if (!block)
            throw std::bad_alloc();
        *reinterpret_cast<void**>(block) = pool->blockChain;
        pool->blockChain = block;
        ++pool->blockCount;
        char* first = block + kAlign;
        // Objects 1 to 63 go on the free list in address order; object 0 is handed out.
        HD_POOL_POISON(first + pool->objectSize, pool->objectSize * (kObjectsPerBlock - 1));
        for (int i = 1; i < kObjectsPerBlock; ++i)
        {
            char* obj = first + pool->objectSize * i;
            writeLink(obj, i + 1 < kObjectsPerBlock ? obj + pool->objectSize : nullptr);
        }
        // The free list was empty on this path, so setting a new head loses no object.
        pool->freeList = first + pool->objectSize;
        object = first;
    }
    // Counted only once an object is certain. A failed malloc leaves the counts and the chain
    // untouched, which the handler in fixedSizeAlloc relies on to recognise an empty pool.
    ++pool->liveCount;
    HD_POOL_UNPOISON(object, pool->objectSize);
    return object;
}
} // namespace

void* fixedSizeAlloc(std::size_t requested)
{
    const std::size_t size = roundedSize(requested);
    std::lock_guard<std::mutex> lock(registry.mutex);
    fixed_size_pool* pool = nullptr;
    if (!registry.list)
    {
        registry.list = new std::vector<fixed_size_pool*>();
        registry.allocCache = registry.freeCache = nullptr;
    }
    else if (registry.allocCache && registry.allocCache->objectSize == size)
        pool = registry.allocCache;
    else if (registry.freeCache && registry.freeCache->objectSize == size)
        pool = registry.freeCache;

    if (!pool)
    {
        auto it = lowerBound(*registry.list, size);
        if (it != registry.list->end() && (*it)->objectSize == size)
        {
            pool = *it;
        }
        else
        {
            // The unique_ptr owns the pool until the insertion has succeeded, because growing the
            // vector can throw.
            auto fresh = std::make_unique<fixed_size_pool>();
            fresh->objectSize = size;
            registry.list->insert(it, fresh.get());
            pool = fresh.release();
        }
        registry.allocCache = pool;
    }
    try
    {
        return takeObject(pool);
    }
    catch (...)
    {
        // A new, still empty pool must not stay in the list.
        if (pool->liveCount == 0 && !pool->blockChain)
        {
            // Sizes are unique in the list, so the lower bound is this very pool. The search reads
            // objectSize and therefore has to come before the delete.
            registry.list->erase(lowerBound(*registry.list, size));
            if (registry.allocCache == pool)
                registry.allocCache = nullptr;
            if (registry.freeCache == pool)
                registry.freeCache = nullptr;
            delete pool;
        }
        throw;
    }
}

void fixedSizeFree(void* block, std::size_t requested)
{
    if (!block)
        return;
    const std::size_t size = roundedSize(requested);
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (!registry.list)
        return;
    fixed_size_pool* pool = nullptr;
    if (registry.allocCache && registry.allocCache->objectSize == size)
        pool = registry.allocCache;
    else if (registry.freeCache && registry.freeCache->objectSize == size)
        pool = registry.freeCache;
    else
    {
        pool = findPool(size);
        if (!pool)
            return;
        // Frees remember their pool apart from allocations, so a run that allocates one size while
        // freeing another finds both in the caches.
        registry.freeCache = pool;
    }

    HD_POOL_POISON(block, pool->objectSize);
    // The block just freed becomes the head of the list and is the next one this pool hands out.
    writeLink(block, pool->freeList);
    pool->freeList = block;
    if (--pool->liveCount > 0)
        return;

    if (registry.allocCache == pool)
        registry.allocCache = nullptr;
    if (registry.freeCache == pool)
        registry.freeCache = nullptr;
    // With no live object left, the free list points only into these blocks and can be dropped
    // together with them.
    PoolRegistry::releaseBlocks(pool);
    registry.list->erase(lowerBound(*registry.list, size));
    delete pool;
    if (registry.list->empty())
    {
        delete registry.list;
        registry.list = nullptr;
    }
}

FixedSizePoolInfo fixedSizePoolInfo(std::size_t size)
{
    std::lock_guard<std::mutex> lock(registry.mutex);
    FixedSizePoolInfo info;
    if (const fixed_size_pool* pool = findPool(roundedSize(size)))
    {
        info.exists = true;
        info.liveCount = pool->liveCount;
        info.blockCount = pool->blockCount;
    }
    return info;
}

bool fixedSizePoolListExists()
{
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.list != nullptr;
}
