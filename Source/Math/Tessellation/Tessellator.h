#pragma once

#include "Math/Tessellation/TessAllocator.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>

namespace math
{
class BucketAllocator;
class TessDictionary;
class TessEventQueue;
class TessMesh;
class TessSweep;
struct TessVertex;

enum ETessWindingRule : int32_t
{
    eTessWindingRuleOdd = 0,
    eTessWindingRuleNonZero = 1,
    eTessWindingRulePositive = 2,
    eTessWindingRuleNegative = 3,
    eTessWindingRuleAbsGeqTwo = 4,
};

enum ETessElementType : int32_t
{
    eTessElementTypePolygons = 0,
    eTessElementTypeConnectedPolygons = 1,
    eTessElementTypeBoundaryContours = 2,
};

enum ETessOption : int32_t
{
    eTessOptionConstrainedDelaunay = 0,
    eTessOptionReverseContours = 1,
};

// Turns closed contours (polygons with holes, overlapping or self-crossing
// outlines) into non-overlapping triangles, convex polygons or boundary
// contours of the region selected by a winding rule. Contours may lie in any
// plane; they are projected onto the plane of the given or computed normal.
//
// Use: create, addContour for each contour, tessellate, read the results,
// destroy. A successful run consumes the contours; the results stay valid
// until the next run or destroy. Every failure (out of memory included) is a
// return value; the tessellator never throws.
class Tessellator
{
public:
    // A new tessellator using the given memory functions (copied), or the
    // process heap when null. Returns null when it cannot be allocated.
    static Tessellator* create(const TessAllocator* allocator);
    static void destroy(Tessellator* tess);

    // The most bytes one run producing triangles (polygon size 3, no Delaunay
    // refinement) can take from an allocator that never reuses memory, with
    // every request rounded up to a multiple of 8 bytes: contours of
    // `vertexCount` vertices, plus as many vertices made at crossings as the
    // allocator's extraVertexCount. Record pools count in whole buckets of
    // the allocator's sizes (0: the defaults).
    static size_t memoryBound(int vertexCount, const TessAllocator& allocator);

    // Coordinates the sweep can work with: finite and at most
    // kMaxCoordinate in magnitude, so that the products of its predicates
    // stay finite in float.
    static constexpr float kMaxCoordinate = 1e18f;
    static bool acceptsCoordinate(float c) { return c >= -kMaxCoordinate && c <= kMaxCoordinate; }

    // Adds a closed contour of `count` vertices of `size` floats (2 or 3; the
    // third coordinate of two-dimensional vertices is 0), `stride` bytes apart.
    // A counter-clockwise contour adds +1 to the winding number inside it.
    // A contour with a coordinate the sweep cannot work with is logged and
    // makes the next tessellate fail.
    void addContour(int size, const float* pointer, int stride, int count);
    // Options are on for values above 0; unknown options are ignored.
    void setOption(int option, int value);
    // Returns 1 on success and 0 on failure (no contour, out of memory,
    // polygon size below 3). `normal` may be null to have one computed.
    int tessellate(int windingRule, int elementType, int polySize, int vertexSize, const float* normal);

    int vertexCount() const { return mVertexCount; }
    const float* vertices() const { return mVertices; }
    // The input index of each output vertex; -1 for a vertex made at a crossing.
    const int* vertexIndices() const { return mVertexIndices; }
    int elementCount() const { return mElementCount; }
    const int* elements() const { return mElements; }
    // Edges the Delaunay refinement of the last run flipped (0 without it).
    long long delaunayFlipCount() const { return mDelaunayFlips; }

private:
    friend class TessSweep;

    Tessellator() = default;

    bool runProtected(int elementType, int polySize, int vertexSize);
    [[noreturn]] void fail();
    void projectPolygon();
    void computeNormal(float norm[3]);
    void checkOrientation();
    bool outputPolymesh(int elementType, int polySize, int vertexSize);
    bool outputContours(int vertexSize);
    void releaseResults();
    void releaseSweep();
    void* allocate(size_t bytes);
    void release(void* memory);

    TessMesh* mMesh = nullptr;
    bool mOutOfMemory = false;
    // The event queue had no room for a vertex made at a crossing and no
    // reallocate function to grow.
    bool mEventQueueFull = false;
    // A contour was refused for a coordinate out of range.
    bool mBadCoordinate = false;
    long long mDelaunayFlips = 0;
    float mNormal[3] = {0, 0, 0};
    float mSUnit[3] = {0, 0, 0};
    float mTUnit[3] = {0, 0, 0};
    float mBminS = 0;
    float mBminT = 0;
    float mBmaxS = 0;
    float mBmaxT = 0;
    bool mConstrainedDelaunay = false;
    bool mReverseContours = false;
    int mWindingRule = eTessWindingRuleOdd;
    TessDictionary* mDict = nullptr;
    TessEventQueue* mEventQueue = nullptr;
    TessVertex* mEvent = nullptr;
    BucketAllocator* mRegionPool = nullptr;
    int mVertexIndexCounter = 0;
    float* mVertices = nullptr;
    int* mVertexIndices = nullptr;
    int mVertexCount = 0;
    int* mElements = nullptr;
    int mElementCount = 0;
    TessAllocator mAllocator{};
    std::jmp_buf* mJump = nullptr;
};
} // namespace math
