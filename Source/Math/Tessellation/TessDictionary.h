#pragma once

namespace math
{
class BucketAllocator;
struct TessAllocator;
struct TessActiveRegion;

// Node of the edge dictionary; the head node has a null key.
struct TessDictNode
{
    TessActiveRegion* key;
    TessDictNode* next;
    TessDictNode* prev;
};

// The active regions in their order along the sweep line, bottom to top: a
// plain doubly linked list searched linearly. The order is given by a
// comparison of the caller's (the sweep's, which depends on the current event).
class TessDictionary
{
public:
    using Leq = bool (*)(void* frame, const TessActiveRegion* a, const TessActiveRegion* b);

    // Returns null when the memory cannot be allocated.
    static TessDictionary* create(TessAllocator* allocator, int bucketSize, void* frame, Leq leq);
    static void destroy(TessDictionary* dict);

    // Inserts before `node`, walking down from it to the first key not above
    // the new one. Returns null when no node can be allocated.
    TessDictNode* insertBefore(TessDictNode* node, TessActiveRegion* key);
    TessDictNode* head() { return &mHead; }
    void remove(TessDictNode* node);
    // The first node whose key is not below `key`, or the head.
    TessDictNode* search(const TessActiveRegion* key);
    TessDictNode* min() { return mHead.next; }

private:
    TessDictNode mHead;
    void* mFrame = nullptr;
    Leq mLeq = nullptr;
    BucketAllocator* mNodePool = nullptr;
    TessAllocator* mAllocator = nullptr;
};
} // namespace math
