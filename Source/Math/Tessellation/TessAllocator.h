#pragma once

#include <cstddef>

namespace math
{
// Memory functions and record-pool sizes handed to Tessellator::create. The
// tessellator keeps its own copy; `reallocate` may be null, in which case the
// event queue cannot grow beyond the room reserved by `extraVertexCount`.
struct TessAllocator
{
    void* (*allocate)(void* context, size_t size);
    void* (*reallocate)(void* context, void* memory, size_t size);
    void (*release)(void* context, void* memory);
    void* context;

    // Items per bucket of the record pools; 0 selects the default of each pool.
    int edgeBucketSize;
    int vertexBucketSize;
    int faceBucketSize;
    int dictionaryBucketSize;
    int activeRegionBucketSize;

    // Room reserved in the event queue for vertices created at crossings.
    int extraVertexCount;
};
} // namespace math
