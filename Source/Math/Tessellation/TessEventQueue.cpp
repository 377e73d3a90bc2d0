/*
 * Merges two sources of vertices into one ascending stream: an array filled by addInitial() and
 * ordered by sort(), and a binary heap that insert() feeds afterwards. minimum() and extractMin()
 * compare the fronts of both and take the smaller. The heap stores handles instead of vertices, so
 * an entry can change position while its handle stays the same and remove() can still find it. In
 * the array, removal only nulls the key, and the entry is dropped once it reaches the end. The
 * calls must run in the order create(), addInitial(), sort(), then the rest.
 */
#include "Math/Tessellation/TessEventQueue.h"

#include "Math/Tessellation/TessAllocator.h"
#include "Math/Tessellation/TessGeometry.h"

#include <cstdint>
#include <new>
#include <utility>

namespace math
{
using tessgeom::vertLeq;

TessEventQueue* TessEventQueue::create(TessAllocator* allocator, int vertexCount, int extraCount)
{
    void* memory = allocator->allocate(allocator->context, sizeof(TessEventQueue));
    if (!memory)
        return nullptr;
    TessEventQueue* queue = new (memory) TessEventQueue();
    queue->mAllocator = allocator;
    // Counts of 0 or less become 1, so no array is requested with a size of zero.
    queue->mKeyCapacity = vertexCount < 1 ? 1 : vertexCount;
    queue->mHeapCapacity = extraCount < 1 ? 1 : extraCount;

    const size_t keyCount = static_cast<size_t>(queue->mKeyCapacity);
    // Heap positions and handles both start at 1, which leaves 0 free to mean "no parent" and "no
    // free handle"; hence one slot more than the capacity.
    const size_t heapCount = static_cast<size_t>(queue->mHeapCapacity) + 1;
    queue->mKeys = static_cast<TessVertex**>(allocator->allocate(allocator->context, keyCount * sizeof(TessVertex*)));
    queue->mOrder = static_cast<int*>(allocator->allocate(allocator->context, keyCount * sizeof(int)));
    queue->mNodes = static_cast<int*>(allocator->allocate(allocator->context, heapCount * sizeof(int)));
    queue->mHandles = static_cast<HandleSlot*>(allocator->allocate(allocator->context, heapCount * sizeof(HandleSlot)));
    // The array pointers start as null, so destroy() can tell which of them were obtained.
    if (!queue->mKeys || !queue->mOrder || !queue->mNodes || !queue->mHandles)
    {
        destroy(queue);
        return nullptr;
    }
    return queue;
}

size_t TessEventQueue::bytesFor(int vertexCount, int extraCount, size_t granularity)
{
    // Rounds up to a multiple of the granularity, which must not be 0: with 16, a request of 20
    // bytes becomes 35 / 16 * 16 = 32, and 16 stays 16. The sum below has to list the same five
    // requests as create().
    auto rounded = [granularity](size_t bytes) { return (bytes + granularity - 1) / granularity * granularity; };
    const size_t keyCount = static_cast<size_t>(vertexCount < 1 ? 1 : vertexCount);
    const size_t heapCount = static_cast<size_t>(extraCount < 1 ? 1 : extraCount) + 1;
    return rounded(sizeof(TessEventQueue)) + rounded(keyCount * sizeof(TessVertex*)) + rounded(keyCount * sizeof(int)) +
           rounded(heapCount * sizeof(int)) + rounded(heapCount * sizeof(HandleSlot));
}

void TessEventQueue::destroy(TessEventQueue* queue)
{
    if (!queue)
        return;
    // Read first, because the pointer is a member of the queue that is about to be destroyed.
    TessAllocator* allocator = queue->mAllocator;
    void* arrays[] = {queue->mKeys, queue->mOrder, queue->mNodes, queue->mHandles};
    for (void* array : arrays)
    {
        if (array)
            allocator->release(allocator->context, array);
    }
    queue->~TessEventQueue();
    allocator->release(allocator->context, queue);
}

// --- sorted array -------------------------------------------------------------

int TessEventQueue::addInitial(TessVertex* v)
{
    if (mKeyCount >= mKeyCapacity)
        return kInvalidHandle;
    const int position = mKeyCount++;
    mKeys[position] = v;
    // Position 0 gives -1 and position 3 gives -4, so an array handle is never 0 or positive;
    // remove() recovers the position as -(handle + 1).
    return -position - 1;
}

void TessEventQueue::sort()
{
    // "a comes before b" in the array: a is strictly larger, so that the
    // smallest vertex ends up last and is taken from the end.
    TessVertex** keys = mKeys;
    // This has to be strict: a tie yields false, which stops both partition scans at an entry
    // equal to the pivot and keeps them inside the range. Keys with s = 1, 3, 2 end up with mOrder
    // = 1, 2, 0.
    auto before = [keys](int a, int b) { return !vertLeq(keys[a], keys[b]); };

    const int n = mKeyCount;
    for (int i = 0; i < n; ++i)
        mOrder[i] = i;

    // Randomised quicksort with a fixed seed: the result (and its cost) does
    // not depend on the caller's vertex order. Each partition pushes the larger
    // part and goes on with the smaller one, which bounds the stack at
    // log2(n) ranges.
    struct Range
    {
        int lo;
        int hi;
    };
    Range stack[64];
    int depth = 0;
    uint32_t seed = 2016473283u;
    int lo = 0;
    int hi = n - 1;
    for (;;)
    {
        while (hi - lo + 1 > 11)
        {
            // Unsigned arithmetic wraps on overflow, so the sequence is well defined and repeats
            // for each sort.
            seed = seed * 1539415821u + 1u;
            const int pivotPosition = lo + static_cast<int>(seed % static_cast<uint32_t>(hi - lo + 1));
            std::swap(mOrder[lo], mOrder[pivotPosition]);
            const int pivot = mOrder[lo];

            // Hoare partition with the pivot at lo: afterwards every entry of
            // [lo, j] comes before or ties the pivot and every entry of
            // [j + 1, hi] comes after or ties it, and both parts are non-empty.
            int i = lo - 1;
            int j = hi + 1;
            for (;;)
            {
                do
                    ++i;
                while (before(mOrder[i], pivot));
                do
                    --j;
                while (before(pivot, mOrder[j]));
                if (i >= j)
                    break;
                std::swap(mOrder[i], mOrder[j]);
            }

            // With lo = 0, hi = 19 and j = 5 the parts hold 6 and 14 entries: 5 < 14, so [6, 19]
            // is pushed and the loop goes on with [0, 5], which is short enough for the insertion
            // sort.
            if (j - lo < hi - j)
            {
                stack[depth++] = Range{j + 1, hi};
                hi = j;
            }
            else
            {
                stack[depth++] = Range{lo, j};
                lo = j + 1;
            }
        }

        // Short ranges are finished by insertion sort.
        for (int i = lo + 1; i <= hi; ++i)
        {
            const int entry = mOrder[i];
            int j = i;
            while (j > lo && before(entry, mOrder[j - 1]))
            {
                mOrder[j] = mOrder[j - 1];
                --j;
            }
            mOrder[j] = entry;
        }

        if (depth == 0)
            break;
        --depth;
        lo = stack[depth].lo;
        hi = stack[depth].hi;
    }

    mSortedSize = n;
    mSorted = true;
}

// Restores the rule that the last pending entry has a live key, which lets minimum() and
// extractMin() compare it without a null test. Deleted entries further in stay until those behind
// them are gone.
void TessEventQueue::dropDeletedTail()
{
    while (mSortedSize > 0 && mKeys[mOrder[mSortedSize - 1]] == nullptr)
        --mSortedSize;
}

// --- heap ---------------------------------------------------------------------

void TessEventQueue::floatUp(int position)
{
    // The moving handle is held aside while larger parents shift down a level, and is written once
    // at the end. Each shift must also update the slot's node, or heapRemove() would later look in
    // the wrong position.
    const int handle = mNodes[position];
    TessVertex* key = mHandles[handle].key;
    for (;;)
    {
        const int parent = position >> 1;
        if (parent == 0 || vertLeq(mHandles[mNodes[parent]].key, key))
            break;
        mNodes[position] = mNodes[parent];
        mHandles[mNodes[position]].node = position;
        position = parent;
    }
    mNodes[position] = handle;
    mHandles[handle].node = position;
}

void TessEventQueue::sinkDown(int position)
{
    const int handle = mNodes[position];
    TessVertex* key = mHandles[handle].key;
    for (;;)
    {
        int child = position << 1;
        if (child > mHeapSize)
            break;
        // Selects the smaller child, since the one moved up becomes the parent of the other. The
        // first test keeps child + 1 inside the heap: with mHeapSize = 4, position 2 has only
        // child 4.
        if (child < mHeapSize && vertLeq(mHandles[mNodes[child + 1]].key, mHandles[mNodes[child]].key))
            ++child;
        if (vertLeq(key, mHandles[mNodes[child]].key))
            break;
        mNodes[position] = mNodes[child];
        mHandles[mNodes[position]].node = position;
        position = child;
    }
    mNodes[position] = handle;
    mHandles[handle].node = position;
}

bool TessEventQueue::growHeap()
{
    // The limit keeps the doubled capacity within an int: the largest value let through, 2^28,
    // becomes 2^29.
    if (!mAllocator->reallocate || mHeapCapacity > (1 << 28))
        return false;
    const int newCapacity = mHeapCapacity * 2;
    const size_t count = static_cast<size_t>(newCapacity) + 1;
    void* nodes = mAllocator->reallocate(mAllocator->context, mNodes, count * sizeof(int));
    if (!nodes)
        return false;
    // Stored at once, as the block may have moved. If the second request fails, mNodes is merely
    // longer than mHeapCapacity says and the heap remains usable.
    mNodes = static_cast<int*>(nodes);
    void* handles = mAllocator->reallocate(mAllocator->context, mHandles, count * sizeof(HandleSlot));
    if (!handles)
        return false;
    mHandles = static_cast<HandleSlot*>(handles);
    mHeapCapacity = newCapacity;
    return true;
}

int TessEventQueue::insert(TessVertex* v)
{
    if (!mSorted)
        return addInitial(v);
    if (mHeapSize >= mHeapCapacity && !growHeap())
        return kInvalidHandle;

    int handle;
    if (mFreeHandle != 0)
    {
        handle = mFreeHandle;
        // Unused slots are chained through node, ending at 0, and the handle released last is
        // reused first.
        mFreeHandle = mHandles[handle].node;
    }
    else
    {
        // With no released handle left, the handles in use are exactly those in the heap, so the
        // new one cannot exceed mHeapCapacity.
        handle = ++mHandlesUsed;
    }
    const int position = ++mHeapSize;
    mNodes[position] = handle;
    mHandles[handle].key = v;
    mHandles[handle].node = position;
    floatUp(position);
    return handle;
}

TessVertex* TessEventQueue::heapMinimum() const
{
    return mHeapSize > 0 ? mHandles[mNodes[1]].key : nullptr;
}

TessVertex* TessEventQueue::heapExtractMin()
{
    if (mHeapSize == 0)
        return nullptr;
    const int handle = mNodes[1];
    TessVertex* key = mHandles[handle].key;
    // The last entry fills the root and then sinks to its place. A single entry is copied onto
    // itself, and the size test below skips the sinking.
    mNodes[1] = mNodes[mHeapSize];
    mHandles[mNodes[1]].node = 1;
    --mHeapSize;
    releaseHandle(handle);
    if (mHeapSize > 0)
        sinkDown(1);
    return key;
}

void TessEventQueue::heapRemove(int handle)
{
    const int position = mHandles[handle].node;
    mNodes[position] = mNodes[mHeapSize];
    mHandles[mNodes[position]].node = position;
    --mHeapSize;
    if (position <= mHeapSize)
    {
        // The entry taken from the end may come from another subtree and be smaller than its new
        // parent, so it can need to move in either direction.
        const int parent = position >> 1;
        if (parent == 0 || vertLeq(mHandles[mNodes[parent]].key, mHandles[mNodes[position]].key))
            sinkDown(position);
        else
            floatUp(position);
    }
    // This comes last: when the removed entry was itself at the end, the position update above
    // wrote to this same slot, and would otherwise overwrite the free-list link.
    releaseHandle(handle);
}

void TessEventQueue::releaseHandle(int handle)
{
    // The null key makes an outdated handle fail the comparison in remove().
    mHandles[handle].key = nullptr;
    mHandles[handle].node = mFreeHandle;
    mFreeHandle = handle;
}

// --- both parts ---------------------------------------------------------------

bool TessEventQueue::isEmpty() const
{
    return mSortedSize == 0 && mHeapSize == 0;
}

TessVertex* TessEventQueue::minimum() const
{
    TessVertex* heapMin = heapMinimum();
    if (mSortedSize == 0)
        return heapMin;
    TessVertex* sortMin = mKeys[mOrder[mSortedSize - 1]];
    // On a tie the array entry wins. extractMin() applies the same test, so it takes the vertex
    // that minimum() has just reported.
    if (heapMin && !vertLeq(sortMin, heapMin))
        return heapMin;
    return sortMin;
}

TessVertex* TessEventQueue::extractMin()
{
    if (mSortedSize == 0)
        return heapExtractMin();
    TessVertex* sortMin = mKeys[mOrder[mSortedSize - 1]];
    TessVertex* heapMin = heapMinimum();
    if (heapMin && !vertLeq(sortMin, heapMin))
        return heapExtractMin();
    // The key stays in mKeys. A later remove() of this vertex then nulls an entry already beyond
    // mSortedSize, which does not affect the pending ones.
    --mSortedSize;
    dropDeletedTail();
    return sortMin;
}

void TessEventQueue::remove(TessVertex* v)
{
    // The handle is checked against its entry: a vertex taken off the queue
    // keeps its old handle, which the heap may since have given to another.
    const int handle = v->pqHandle;
    // A handle of 0, which linkVertex() gives to new vertices, matches neither this branch nor the
    // one below, so such a vertex is ignored.
    if (handle > 0 && handle <= mHandlesUsed)
    {
        if (mHandles[handle].key == v)
            heapRemove(handle);
        return;
    }
    if (handle < 0 && -(handle + 1) < mKeyCount && mKeys[-(handle + 1)] == v)
    {
        mKeys[-(handle + 1)] = nullptr;
        dropDeletedTail();
    }
}
} // namespace math
