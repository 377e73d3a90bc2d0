#include "Math/Tessellation/Tessellator.h"

#include "Math/Tessellation/BucketAllocator.h"
#include "Math/Tessellation/TessDictionary.h"
#include "Math/Tessellation/TessEventQueue.h"
#include "Math/Tessellation/TessMesh.h"
#include "Math/Tessellation/TessSweep.h"
#include "Utilities/Log.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace math
{
namespace
{
void* heapAllocate(void*, size_t size)
{
    return std::malloc(size);
}

void* heapReallocate(void*, void* memory, size_t size)
{
    return std::realloc(memory, size);
}

void heapRelease(void*, void* memory)
{
    std::free(memory);
}

int clampVertexSize(int size)
{
    return size < 2 ? 2 : (size > 3 ? 3 : size);
}

// The axis of the largest absolute component; the earlier axis wins ties.
int longAxis(const float v[3])
{
    int i = 0;
    if (std::abs(v[1]) > std::abs(v[0]))
        i = 1;
    if (std::abs(v[2]) > std::abs(v[i]))
        i = 2;
    return i;
}

// The axis of the smallest absolute component; the earlier axis wins ties.
int shortAxis(const float v[3])
{
    int i = 0;
    if (std::abs(v[1]) < std::abs(v[0]))
        i = 1;
    if (std::abs(v[2]) < std::abs(v[i]))
        i = 2;
    return i;
}

// The record-pool sizes a tessellator uses for the fields left at 0.
TessAllocator withDefaultBucketSizes(TessAllocator a)
{
    if (a.edgeBucketSize == 0)
        a.edgeBucketSize = 512;
    if (a.vertexBucketSize == 0)
        a.vertexBucketSize = 512;
    if (a.faceBucketSize == 0)
        a.faceBucketSize = 256;
    if (a.dictionaryBucketSize == 0)
        a.dictionaryBucketSize = 512;
    if (a.activeRegionBucketSize == 0)
        a.activeRegionBucketSize = 256;
    return a;
}

// count * itemSize * factor bytes, or 0 when that does not fit in size_t.
// At least one item is asked for, so an empty result is not taken for a
// failed allocation.
size_t arrayBytes(size_t count, size_t itemSize, size_t factor)
{
    if (count == 0)
        count = 1;
    if (count > SIZE_MAX / itemSize / factor)
        return 0;
    return count * itemSize * factor;
}
} // namespace

Tessellator* Tessellator::create(const TessAllocator* allocator)
{
    TessAllocator copy{};
    if (allocator)
    {
        copy = *allocator;
    }
    else
    {
        copy.allocate = heapAllocate;
        copy.reallocate = heapReallocate;
        copy.release = heapRelease;
    }
    if (!copy.allocate || !copy.release)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Tessellator: the allocator has no allocate or release function");
        return nullptr;
    }

    void* memory = copy.allocate(copy.context, sizeof(Tessellator));
    if (!memory)
        return nullptr;
    Tessellator* tess = new (memory) Tessellator();
    tess->mAllocator = withDefaultBucketSizes(copy);
    TessAllocator& a = tess->mAllocator;
    a.activeRegionBucketSize = BucketAllocator::clampBucketSize(a.activeRegionBucketSize);

    tess->mRegionPool = BucketAllocator::create(&a, "Regions", sizeof(TessActiveRegion), a.activeRegionBucketSize);
    if (!tess->mRegionPool)
    {
        destroy(tess);
        return nullptr;
    }
    return tess;
}

size_t Tessellator::memoryBound(int vertexCount, const TessAllocator& allocator)
{
    constexpr size_t kGranularity = 8;
    auto rounded = [](size_t bytes) { return (bytes + kGranularity - 1) / kGranularity * kGranularity; };
    const TessAllocator a = withDefaultBucketSizes(allocator);
    const size_t input = static_cast<size_t>(vertexCount < 0 ? 0 : vertexCount);
    // The sweep's event queue keeps room for at least 8 crossing vertices.
    const size_t extra = static_cast<size_t>(a.extraVertexCount > 8 ? a.extraVertexCount : 8);
    // The mesh also holds the four end points of the sweep's two sentinel edges.
    const size_t vertices = input + extra + 4;
    // A planar mesh of V vertices has at most 3V edges and 2V faces; the
    // regions of the sweep line and their dictionary nodes are bounded by
    // the edges crossing it, at most one per vertex (the sentinels included).
    const size_t edges = 3 * vertices;
    const size_t faces = 2 * vertices;
    const size_t regions = vertices;

    size_t bytes = rounded(sizeof(Tessellator)) + rounded(sizeof(TessMesh)) + rounded(sizeof(TessDictionary));
    bytes += BucketAllocator::bytesFor(sizeof(TessActiveRegion), BucketAllocator::clampBucketSize(a.activeRegionBucketSize),
                                       regions, kGranularity);
    bytes += BucketAllocator::bytesFor(sizeof(TessDictNode), BucketAllocator::clampBucketSize(a.dictionaryBucketSize),
                                       regions, kGranularity);
    bytes += BucketAllocator::bytesFor(2 * sizeof(TessHalfEdge), BucketAllocator::clampBucketSize(a.edgeBucketSize),
                                       edges, kGranularity);
    bytes += BucketAllocator::bytesFor(sizeof(TessVertex), BucketAllocator::clampBucketSize(a.vertexBucketSize),
                                       vertices, kGranularity);
    bytes += BucketAllocator::bytesFor(sizeof(TessFace), BucketAllocator::clampBucketSize(a.faceBucketSize), faces,
                                       kGranularity);
    bytes += TessEventQueue::bytesFor(static_cast<int>(input), static_cast<int>(extra), kGranularity);
    // The results: three indices per triangle, up to three coordinates and
    // one input index per vertex.
    bytes += rounded(faces * 3 * sizeof(int)) + rounded(vertices * 3 * sizeof(float)) +
             rounded(vertices * sizeof(int));
    return bytes;
}

void Tessellator::destroy(Tessellator* tess)
{
    if (!tess)
        return;
    BucketAllocator::destroy(tess->mRegionPool);
    TessMesh::destroy(tess->mMesh);
    tess->releaseSweep();
    tess->releaseResults();
    TessAllocator allocator = tess->mAllocator;
    tess->~Tessellator();
    allocator.release(allocator.context, tess);
}

void* Tessellator::allocate(size_t bytes)
{
    return bytes ? mAllocator.allocate(mAllocator.context, bytes) : nullptr;
}

void Tessellator::release(void* memory)
{
    if (memory)
        mAllocator.release(mAllocator.context, memory);
}

void Tessellator::releaseResults()
{
    release(mVertices);
    release(mVertexIndices);
    release(mElements);
    mVertices = nullptr;
    mVertexIndices = nullptr;
    mElements = nullptr;
    mVertexCount = 0;
    mElementCount = 0;
}

void Tessellator::releaseSweep()
{
    TessDictionary::destroy(mDict);
    TessEventQueue::destroy(mEventQueue);
    mDict = nullptr;
    mEventQueue = nullptr;
    mEvent = nullptr;
}

void Tessellator::fail()
{
    // Only reached from inside runProtected, which always sets the context.
    std::longjmp(*mJump, 1);
}

void Tessellator::setOption(int option, int value)
{
    switch (option)
    {
    case eTessOptionConstrainedDelaunay:
        mConstrainedDelaunay = value > 0;
        break;
    case eTessOptionReverseContours:
        mReverseContours = value > 0;
        break;
    default:
        break;
    }
}

void Tessellator::addContour(int size, const float* pointer, int stride, int count)
{
    if (count > 0 && !pointer)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Tessellator: contour of %d vertices without data", count);
        return;
    }
    size = clampVertexSize(size);
    for (int i = 0; i < count; ++i)
    {
        // NaN, infinity or a huge value would break the sweep's ordering
        // (a crash, or an empty result reported as success).
        const float* coords = reinterpret_cast<const float*>(reinterpret_cast<const char*>(pointer) +
                                                             static_cast<ptrdiff_t>(i) * stride);
        for (int k = 0; k < size; ++k)
        {
            if (!acceptsCoordinate(coords[k]))
            {
                utilities::log(eLogLevelError, __FILE__, __LINE__,
                               "Tessellator: contour of %d vertices with a coordinate that is not finite or beyond "
                               "%g; it is left out and the run fails",
                               count, static_cast<double>(kMaxCoordinate));
                mBadCoordinate = true;
                return;
            }
        }
    }
    if (!mMesh)
    {
        mMesh = TessMesh::create(&mAllocator);
        if (!mMesh)
        {
            mOutOfMemory = true;
            return;
        }
    }

    const int winding = mReverseContours ? -1 : 1;
    TessHalfEdge* e = nullptr;
    for (int i = 0; i < count; ++i)
    {
        const float* coords = reinterpret_cast<const float*>(reinterpret_cast<const char*>(pointer) +
                                                             static_cast<ptrdiff_t>(i) * stride);
        if (!e)
        {
            // The first vertex: a loop of one edge around one vertex.
            e = mMesh->makeEdge();
            if (!e || !mMesh->splice(e, e->sym))
            {
                mOutOfMemory = true;
                return;
            }
        }
        else
        {
            // Split the last edge: its new vertex is the next one of the contour.
            if (!mMesh->splitEdge(e))
            {
                mOutOfMemory = true;
                return;
            }
            e = e->lnext;
        }

        TessVertex* v = e->org;
        v->coords[0] = coords[0];
        v->coords[1] = coords[1];
        v->coords[2] = size > 2 ? coords[2] : 0.0f;
        v->idx = mVertexIndexCounter++;

        // Crossing a counter-clockwise contour from outside (right) to inside
        // (left) adds +1 to the winding number.
        e->winding = winding;
        e->sym->winding = -winding;
    }
}

// --- projection -------------------------------------------------------------------

void Tessellator::computeNormal(float norm[3])
{
    TessVertex* vHead = &mMesh->vHead;
    TessVertex* first = vHead->next;
    if (first == vHead)
    {
        norm[0] = norm[1] = 0;
        norm[2] = 1;
        return;
    }

    float minVal[3];
    float maxVal[3];
    TessVertex* minVert[3];
    TessVertex* maxVert[3];
    for (int i = 0; i < 3; ++i)
    {
        minVal[i] = maxVal[i] = first->coords[i];
        minVert[i] = maxVert[i] = first;
    }
    for (TessVertex* v = first->next; v != vHead; v = v->next)
    {
        for (int i = 0; i < 3; ++i)
        {
            const float c = v->coords[i];
            if (c < minVal[i])
            {
                minVal[i] = c;
                minVert[i] = v;
            }
            if (c > maxVal[i])
            {
                maxVal[i] = c;
                maxVert[i] = v;
            }
        }
    }

    // The axis of largest extent; its two extreme vertices are far apart.
    int i = 0;
    if (maxVal[1] - minVal[1] > maxVal[0] - minVal[0])
        i = 1;
    if (maxVal[2] - minVal[2] > maxVal[i] - minVal[i])
        i = 2;
    if (minVal[i] >= maxVal[i])
    {
        // Every vertex at one place.
        norm[0] = norm[1] = 0;
        norm[2] = 1;
        return;
    }

    // The vertex forming the largest triangle with the two extremes.
    const TessVertex* v1 = minVert[i];
    const TessVertex* v2 = maxVert[i];
    float d1[3];
    for (int k = 0; k < 3; ++k)
        d1[k] = v1->coords[k] - v2->coords[k];
    float maxLen2 = 0;
    for (TessVertex* v = first; v != vHead; v = v->next)
    {
        float d2[3];
        for (int k = 0; k < 3; ++k)
            d2[k] = v->coords[k] - v2->coords[k];
        const float n0 = d1[1] * d2[2] - d1[2] * d2[1];
        const float n1 = d1[2] * d2[0] - d1[0] * d2[2];
        const float n2 = d1[0] * d2[1] - d1[1] * d2[0];
        const float len2 = n0 * n0 + n1 * n1 + n2 * n2;
        if (len2 > maxLen2)
        {
            maxLen2 = len2;
            norm[0] = n0;
            norm[1] = n1;
            norm[2] = n2;
        }
    }
    if (maxLen2 <= 0)
    {
        // All points on one line: any normal perpendicular to it will do.
        norm[0] = norm[1] = norm[2] = 0;
        norm[shortAxis(d1)] = 1;
    }
}

// With a computed normal the contours' orientation decides the sign of t:
// the total area of the positively wound contours comes out positive.
void Tessellator::checkOrientation()
{
    float area = 0;
    for (TessFace* f = mMesh->fHead.next; f != &mMesh->fHead; f = f->next)
    {
        TessHalfEdge* e = f->anEdge;
        if (e->winding <= 0)
            continue;
        do
        {
            area += (e->org->s - e->dst()->s) * (e->org->t + e->dst()->t);
            e = e->lnext;
        } while (e != f->anEdge);
    }
    if (area < 0)
    {
        for (TessVertex* v = mMesh->vHead.next; v != &mMesh->vHead; v = v->next)
            v->t = -v->t;
        for (float& c : mTUnit)
            c = -c;
    }
}

void Tessellator::projectPolygon()
{
    float norm[3] = {mNormal[0], mNormal[1], mNormal[2]};
    bool computed = false;
    if (norm[0] == 0 && norm[1] == 0 && norm[2] == 0)
    {
        computeNormal(norm);
        computed = true;
    }

    // Drop the normal's dominant axis: s is the next axis, t the one after,
    // turned so that (s, t) is counter-clockwise seen from the normal's side.
    const int i = longAxis(norm);
    const int sAxis = (i + 1) % 3;
    const int tAxis = (i + 2) % 3;
    const float tSign = norm[i] > 0 ? 1.0f : -1.0f;
    for (int k = 0; k < 3; ++k)
        mSUnit[k] = mTUnit[k] = 0;
    mSUnit[sAxis] = 1;
    mTUnit[tAxis] = tSign;

    for (TessVertex* v = mMesh->vHead.next; v != &mMesh->vHead; v = v->next)
    {
        v->s = v->coords[sAxis];
        v->t = tSign * v->coords[tAxis];
    }
    if (computed)
        checkOrientation();

    TessVertex* first = mMesh->vHead.next;
    if (first == &mMesh->vHead)
    {
        mBminS = mBminT = mBmaxS = mBmaxT = 0;
        return;
    }
    mBminS = mBmaxS = first->s;
    mBminT = mBmaxT = first->t;
    for (TessVertex* v = first->next; v != &mMesh->vHead; v = v->next)
    {
        mBminS = v->s < mBminS ? v->s : mBminS;
        mBmaxS = v->s > mBmaxS ? v->s : mBmaxS;
        mBminT = v->t < mBminT ? v->t : mBminT;
        mBmaxT = v->t > mBmaxT ? v->t : mBmaxT;
    }
}

// --- output -----------------------------------------------------------------------

bool Tessellator::outputPolymesh(int elementType, int polySize, int vertexSize)
{
    if (polySize > 3 && !mMesh->mergeConvexFaces(polySize))
        return false;

    for (TessVertex* v = mMesh->vHead.next; v != &mMesh->vHead; v = v->next)
        v->n = -1;

    int faceCount = 0;
    int vertexCount = 0;
    for (TessFace* f = mMesh->fHead.next; f != &mMesh->fHead; f = f->next)
    {
        f->n = -1;
        if (!f->inside)
            continue;
        TessHalfEdge* e = f->anEdge;
        do
        {
            if (e->org->n == -1)
                e->org->n = vertexCount++;
            e = e->lnext;
        } while (e != f->anEdge);
        f->n = faceCount++;
    }

    const bool connected = elementType == eTessElementTypeConnectedPolygons;
    const size_t slots = static_cast<size_t>(polySize);
    const size_t elementBytes = arrayBytes(static_cast<size_t>(faceCount) * (connected ? 2 : 1), sizeof(int), slots);
    const size_t vertexBytes = arrayBytes(static_cast<size_t>(vertexCount), sizeof(float), static_cast<size_t>(vertexSize));
    const size_t indexBytes = arrayBytes(static_cast<size_t>(vertexCount), sizeof(int), 1);
    if (elementBytes == 0)
        return false;
    mElements = static_cast<int*>(allocate(elementBytes));
    mVertices = static_cast<float*>(allocate(vertexBytes));
    mVertexIndices = static_cast<int*>(allocate(indexBytes));
    if (!mElements || !mVertices || !mVertexIndices)
        return false;

    for (TessVertex* v = mMesh->vHead.next; v != &mMesh->vHead; v = v->next)
    {
        if (v->n == -1)
            continue;
        float* out = mVertices + static_cast<size_t>(v->n) * static_cast<size_t>(vertexSize);
        for (int k = 0; k < vertexSize; ++k)
            out[k] = v->coords[k];
        mVertexIndices[v->n] = v->idx;
    }

    int* out = mElements;
    for (TessFace* f = mMesh->fHead.next; f != &mMesh->fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        // Never more than polySize entries, even for a face that came out larger.
        size_t k = 0;
        TessHalfEdge* e = f->anEdge;
        do
        {
            out[k++] = e->org->n;
            e = e->lnext;
        } while (e != f->anEdge && k < slots);
        for (; k < slots; ++k)
            out[k] = -1;
        out += slots;

        if (!connected)
            continue;
        k = 0;
        e = f->anEdge;
        do
        {
            const TessFace* neighbour = e->rface();
            out[k++] = (neighbour && neighbour->inside) ? neighbour->n : -1;
            e = e->lnext;
        } while (e != f->anEdge && k < slots);
        for (; k < slots; ++k)
            out[k] = -1;
        out += slots;
    }

    mVertexCount = vertexCount;
    mElementCount = faceCount;
    return true;
}

bool Tessellator::outputContours(int vertexSize)
{
    int vertexTotal = 0;
    int contourCount = 0;
    for (TessFace* f = mMesh->fHead.next; f != &mMesh->fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        TessHalfEdge* e = f->anEdge;
        do
        {
            ++vertexTotal;
            e = e->lnext;
        } while (e != f->anEdge);
        ++contourCount;
    }

    mElements = static_cast<int*>(allocate(arrayBytes(static_cast<size_t>(contourCount), sizeof(int), 2)));
    mVertices = static_cast<float*>(
        allocate(arrayBytes(static_cast<size_t>(vertexTotal), sizeof(float), static_cast<size_t>(vertexSize))));
    mVertexIndices = static_cast<int*>(allocate(arrayBytes(static_cast<size_t>(vertexTotal), sizeof(int), 1)));
    if (!mElements || !mVertices || !mVertexIndices)
        return false;

    int vertex = 0;
    int* element = mElements;
    for (TessFace* f = mMesh->fHead.next; f != &mMesh->fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        const int start = vertex;
        TessHalfEdge* e = f->anEdge;
        do
        {
            float* out = mVertices + static_cast<size_t>(vertex) * static_cast<size_t>(vertexSize);
            for (int k = 0; k < vertexSize; ++k)
                out[k] = e->org->coords[k];
            mVertexIndices[vertex] = e->org->idx;
            ++vertex;
            e = e->lnext;
        } while (e != f->anEdge);
        *element++ = start;
        *element++ = vertex - start;
    }

    mVertexCount = vertexTotal;
    mElementCount = contourCount;
    return true;
}

// --- the run ----------------------------------------------------------------------

// Steps that may fail deep inside the sweep leave through the jump context;
// everything they allocate belongs to the mesh, the pools or the sweep fields,
// which the caller releases.
bool Tessellator::runProtected(int elementType, int polySize, int vertexSize)
{
    std::jmp_buf env;
    mJump = &env;
    if (setjmp(env) != 0)
    {
        mJump = nullptr;
        return false;
    }

    projectPolygon();
    TessSweep sweep(*this);
    sweep.computeInterior();

    if (elementType == eTessElementTypeBoundaryContours)
    {
        if (!mMesh->setWindingNumber(1, true))
            fail();
    }
    else
    {
        if (!mMesh->tessellateInterior())
            fail();
        if (mConstrainedDelaunay && !mMesh->refineDelaunay(&mAllocator, mDelaunayFlips))
            fail();
    }
    mJump = nullptr;

    if (elementType == eTessElementTypeBoundaryContours)
        return outputContours(vertexSize);
    return outputPolymesh(elementType, polySize, vertexSize);
}

int Tessellator::tessellate(int windingRule, int elementType, int polySize, int vertexSize, const float* normal)
{
    releaseResults();
    mVertexIndexCounter = 0;
    mDelaunayFlips = 0;
    // Without a normal one is computed; a normal given to an earlier run is
    // not reused.
    for (int k = 0; k < 3; ++k)
        mNormal[k] = normal ? normal[k] : 0.0f;
    mWindingRule = windingRule;
    vertexSize = clampVertexSize(vertexSize);

    if (!mMesh)
    {
        mBadCoordinate = false;
        return 0;
    }

    bool ok = false;
    if (polySize < 3)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Tessellator: polygon size %d is below 3", polySize);
    }
    else if (elementType < eTessElementTypePolygons || elementType > eTessElementTypeBoundaryContours)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Tessellator: unknown element type %d", elementType);
    }
    else if (mBadCoordinate)
    {
        // Already logged by addContour.
    }
    else if (mOutOfMemory)
    {
        // A contour was cut short: tessellating the rest would give a wrong shape.
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Tessellator: out of memory while adding contours");
    }
    else
    {
        ok = runProtected(elementType, polySize, vertexSize) && !mOutOfMemory;
        // The caller gets the failure as the result and decides how grave it
        // is (a caller with a fixed pool runs again on the heap).
        if (!ok && mEventQueueFull && !mAllocator.reallocate)
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "Tessellator: more than %d vertices made at crossings wait in the event queue, which "
                           "cannot grow without a reallocate function",
                           mAllocator.extraVertexCount > 8 ? mAllocator.extraVertexCount : 8);
        else if (!ok)
            utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Tessellator: out of memory");
    }

    TessMesh::destroy(mMesh);
    mMesh = nullptr;
    releaseSweep();
    mOutOfMemory = false;
    mEventQueueFull = false;
    mBadCoordinate = false;
    if (!ok)
    {
        releaseResults();
        return 0;
    }
    return 1;
}
} // namespace math
