#pragma once

#include <cstddef>

namespace math
{
struct TessAllocator;
struct TessVertex;

// The sweep's priority queue of vertices, smallest (vertLeq) first. The input
// vertices are sorted once into an array; only vertices created during the
// sweep go into a binary heap, so a polygon without crossings never touches
// the heap. Handles into the array are negative (-position - 1), heap handles
// are positive.
class TessEventQueue
{
public:
    static constexpr int kInvalidHandle = 0x0fffffff;

    // Room for `vertexCount` vertices in the array and `extraCount` in the
    // heap. Returns null when the memory cannot be allocated.
    static TessEventQueue* create(TessAllocator* allocator, int vertexCount, int extraCount);
    static void destroy(TessEventQueue* queue);
    // Bytes create() takes for that room, each request rounded up to
    // `granularity` bytes (the heap part does not grow).
    static size_t bytesFor(int vertexCount, int extraCount, size_t granularity);

    // Before sort(): appends an input vertex and returns its handle.
    int addInitial(TessVertex* v);
    // Sorts the input vertices; call once after the last addInitial.
    void sort();

    // After sort(): adds a vertex to the heap, growing it through the
    // allocator's reallocate when full. Returns kInvalidHandle when the heap
    // cannot grow.
    int insert(TessVertex* v);
    TessVertex* minimum() const;
    TessVertex* extractMin();
    // Takes a vertex out of the queue by its pqHandle; nothing happens when
    // the vertex is no longer queued.
    void remove(TessVertex* v);
    bool isEmpty() const;

private:
    struct HandleSlot
    {
        TessVertex* key;
        int node; // heap position, or the next free handle while unused
    };

    TessVertex* heapMinimum() const;
    TessVertex* heapExtractMin();
    void heapRemove(int handle);
    void releaseHandle(int handle);
    void floatUp(int position);
    void sinkDown(int position);
    bool growHeap();
    void dropDeletedTail();

    TessAllocator* mAllocator = nullptr;

    // Sorted array part.
    TessVertex** mKeys = nullptr;
    int* mOrder = nullptr; // positions in mKeys, largest first
    int mKeyCount = 0;
    int mKeyCapacity = 0;
    int mSortedSize = 0;   // entries of mOrder still pending
    bool mSorted = false;

    // Heap part: mNodes[1..mHeapSize] hold handles; mHandles[h] the key and position.
    int* mNodes = nullptr;
    HandleSlot* mHandles = nullptr;
    int mHeapSize = 0;
    int mHeapCapacity = 0;
    int mHandlesUsed = 0;
    int mFreeHandle = 0;
};
} // namespace math
