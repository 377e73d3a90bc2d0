/*
 * Keeps the regions in a circular doubly linked list around a head node whose null key stops both
 * the insertion walk and the search, so neither needs a separate test for the end of the list.
 * Nodes come from a pool built in create(), and the caller's comparison decides the order. Its
 * answers may shift with the sweep's event, so the stored order must still hold under it whenever
 * a walk runs.
 */
#include "Math/Tessellation/TessDictionary.h"

#include "Math/Tessellation/BucketAllocator.h"
#include "Math/Tessellation/TessAllocator.h"

#include <new>

namespace math
{
TessDictionary* TessDictionary::create(TessAllocator* allocator, int bucketSize, void* frame, Leq leq)
{
    void* memory = allocator->allocate(allocator->context, sizeof(TessDictionary));
    if (!memory)
        return nullptr;
    TessDictionary* dict = new (memory) TessDictionary();
    dict->mHead.key = nullptr;
    dict->mHead.next = dict->mHead.prev = &dict->mHead;
    dict->mFrame = frame;
    dict->mLeq = leq;
    dict->mAllocator = allocator;
    dict->mNodePool = BucketAllocator::create(allocator, "Dict", sizeof(TessDictNode), bucketSize);
    if (!dict->mNodePool)
    {
        destroy(dict);
        return nullptr;
    }
    return dict;
}

void TessDictionary::destroy(TessDictionary* dict)
{
    if (!dict)
        return;
    TessAllocator* allocator = dict->mAllocator;
    BucketAllocator::destroy(dict->mNodePool);
    dict->~TessDictionary();
    allocator->release(allocator->context, dict);
}

TessDictNode* TessDictionary::insertBefore(TessDictNode* node, TessActiveRegion* key)
{
    do
    {
        // Stepping back first means that a walk started at the head begins with the topmost
        // region. A key equal to a stored one lands right after it.
        node = node->prev;
    } while (node->key && !mLeq(mFrame, node->key, key));

    // No link has changed yet, so a failed allocation leaves the list as it was.
    TessDictNode* newNode = static_cast<TessDictNode*>(mNodePool->allocate());
    if (!newNode)
        return nullptr;
    newNode->key = key;
    newNode->next = node->next;
    node->next->prev = newNode;
    newNode->prev = node;
    node->next = newNode;
    return newNode;
}

void TessDictionary::remove(TessDictNode* node)
{
    node->next->prev = node->prev;
    node->prev->next = node->next;
    mNodePool->free(node);
}

TessDictNode* TessDictionary::search(const TessActiveRegion* key)
{
    TessDictNode* node = &mHead;
    do
    {
        node = node->next;
    } while (node->key && !mLeq(mFrame, key, node->key));
    return node;
}
} // namespace math
