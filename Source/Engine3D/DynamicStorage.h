#pragma once

#include "Math/PlaneClipping.h"
#include "Math/Segment2.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace math
{
struct Transform3;
}

namespace engine3D
{
class VertexData;
class VertexFormat;

// The CPU builder of non-indexed vertex streams (three consecutive vertices
// per triangle): geometry is written and edited here as a plain interleaved
// array, then handed to a VertexData with identity indices from one
// process-wide table.
class DynamicStorage
{
public:
    // Segments along which removed geometry met a volume face, indexed by
    // volume (keep volumes first, then clip volumes) and by plane.
    using CutRecord = std::vector<std::vector<std::vector<math::Segment3<float>>>>;

    // Entries of the process-wide identity index table (0 .. 65,534). An
    // upload holds at most this many vertices and append keeps merged storages
    // below it.
    static constexpr uint32_t kIdentityIndexCount = 65535;

    // A heap block with a capacity and a size in use; growth keeps the bytes
    // in use.
    class Buffer
    {
    public:
        uint8_t* data() { return mData.get(); }
        const uint8_t* data() const { return mData.get(); }
        size_t size() const { return mSize; }
        size_t capacity() const { return mCapacity; }
        void reserve(size_t bytes);
        // Grows geometrically so that repeated appends stay linear.
        void resize(size_t bytes);

    private:
        std::unique_ptr<uint8_t[]> mData;
        size_t mCapacity = 0;
        size_t mSize = 0;
    };

    DynamicStorage();
    // Begun with the other's mode and attributes, then filled by append.
    DynamicStorage(const DynamicStorage& other);
    DynamicStorage& operator=(const DynamicStorage&) = delete;
    virtual ~DynamicStorage();

    // Chooses the format (position, optional normal, tangent and texture
    // coordinates) and reserves room; the vertices present are neither
    // dropped nor converted.
    void begin(int32_t mode, uint32_t reserveVertexCount, bool withNormals, bool withTexCoords, bool withTangents);
    void setVertexCount(uint32_t n);

    // Appends vertices; normals, texture coordinates and tangents that the
    // format holds but the call does not give are computed (see the source).
    void addGeometry(const std::vector<math::Vector3<float>>& positions,
                     const std::vector<math::Vector3<float>>& normals,
                     const std::vector<math::Vector2<float>>& texCoords,
                     const std::vector<math::Vector3<float>>& tangents);
    // A triangle list; begins with normals (and texture coordinates when
    // given) if not begun.
    void addTriangles(const std::vector<math::Vector3<float>>& points,
                      const std::vector<math::Vector2<float>>* texCoords = nullptr);
    // The triangles (a, b, c) and (c, d, a).
    void addQuad(const math::Vector3<float>& a, const math::Vector3<float>& b, const math::Vector3<float>& c,
                 const math::Vector3<float>& d);
    void addQuadPoints(const math::Vector3<float>* corners);
    // Normals and texture coordinates are used when at least four are given.
    void addQuadWithNormals(const std::vector<math::Vector3<float>>& corners,
                            const std::vector<math::Vector3<float>>& normals,
                            const std::vector<math::Vector2<float>>& texCoords);
    void addTexturedQuad(const std::vector<math::Vector3<float>>& corners,
                         const std::vector<math::Vector2<float>>& texCoords);

    // Merges the other storage's (transformed) vertices after these. False,
    // with nothing merged, when the total would reach kIdentityIndexCount:
    // the caller starts another storage.
    bool append(const DynamicStorage& other);
    // The triangles of an indexed vertex data (its CPU arrays), one vertex per
    // index.
    void copyFromIndexed(const VertexData& vertexData);

    // Clips the triangles of this stream by convex volumes (1e-5 tolerance)
    // and appends what survives to output, another storage of this layout
    // (begun here when it is not). A triangle survives inside some keep volume
    // or outside every clip volume; where removed pieces meet a volume face,
    // the segments go to cuts. Without any plane the output becomes a copy of
    // this stream.
    void clip(const std::vector<math::ConvexVolume>& clipVolumes, const std::vector<math::ConvexVolume>& keepVolumes,
              DynamicStorage& output, CutRecord* cuts) const;
    // The same on triangle points taken three by three.
    static void clipPolygons(const std::vector<math::Vector3<float>>& points,
                             const std::vector<math::ConvexVolume>& clipVolumes,
                             const std::vector<math::ConvexVolume>& keepVolumes,
                             std::vector<math::Vector3<float>>& output, CutRecord* cuts);

    // Vertex accessors; n is below the vertex count and the attribute present.
    math::Vector3<float> getVertexPosition(uint32_t n) const;
    void setVertexPosition(uint32_t n, const math::Vector3<float>& position);
    math::Vector3<float> getVertexNormal(uint32_t n) const;
    void setVertexNormal(uint32_t n, const math::Vector3<float>& normal);
    math::Vector3<float> getVertexTangent(uint32_t n) const;
    void setVertexTangent(uint32_t n, const math::Vector3<float>& tangent);
    math::Vector2<float> getVertexTexCoord(uint32_t n) const;
    void setVertexTexCoord(uint32_t n, const math::Vector2<float>& texCoord);
    // Copies count vertices from first into dest at destFirst (dest grows
    // when they reach past its end).
    void copyVerticesTo(uint32_t first, uint32_t count, DynamicStorage& dest, uint32_t destFirst) const;

    void setAllNormals(const math::Vector3<float>& normal);
    // One normal per triangle, (0, 0, 1) for a degenerate one.
    void computeFlatNormals();
    void computeTangents();
    void computeTangents(uint32_t firstVertex, uint32_t vertexCount);
    // Planar texture coordinates of each triangle placed by the transform;
    // the positions stay.
    void computeTexCoords(const math::Transform3& transform);
    // A column-major 4x4 matrix applied to positions when they are read out.
    void setTransform(const float* matrix);

    int32_t getMode() const { return mMode; }
    uint32_t getVertexCount() const { return mVertexCount; }
    bool isBegun() const { return mBegun; }
    bool hasNormals() const;
    bool hasTangents() const;
    bool hasTexCoords() const;
    // The format, or null before one is chosen.
    const VertexFormat* getFormat() const { return mFormat.get(); }
    const uint8_t* getVertices() const { return mBytes.data(); }

    // The bytes in use with the transform applied to the positions.
    void getTransformedVertices(Buffer& buffer) const;
    // A new vertex data holding this stream (the caller owns it). A storage
    // of more than kIdentityIndexCount vertices is refused with an ERROR
    // line: the vertex data comes back without vertices.
    std::unique_ptr<VertexData> createVertexData(bool dynamicUsage, bool glFlag, bool sharedIndices) const;
    // The same into an existing vertex data; false, leaving it unchanged,
    // when the storage is too large.
    bool updateVertexData(VertexData& vertexData) const;

    // Volumes, planes and cut segments as geometry-viewer commands, at INFO.
    static void dumpVolumes(const std::vector<math::ConvexVolume>& clipVolumes,
                            const std::vector<math::ConvexVolume>& keepVolumes);
    static void dumpVolume(const math::ConvexVolume& volume);
    static void dumpCuts(const std::vector<math::Plane>& planes,
                         const std::vector<std::vector<math::Segment3<float>>>& segments);
    static void dumpGroups(const std::vector<math::ConvexVolume>& clipVolumes,
                           const std::vector<math::ConvexVolume>& keepVolumes, const CutRecord& cuts);

    void dumpVertices() const;
    void dumpVertices2D(const std::string& name) const;
    // Some triangle equals (p1, p2, p3) in one of its rotations, every
    // coordinate within tolerance.
    bool containsTriangle(const math::Vector3<float>& p1, const math::Vector3<float>& p2,
                          const math::Vector3<float>& p3, float tolerance) const;

    // The identity index table, filled once.
    static const uint16_t* identityIndices();

private:
    struct ClipContext;
    static void clipTriangle(const uint8_t* vertices, uint32_t first, const VertexFormat& format,
                             const ClipContext& context, size_t volumeIndex, size_t planeIndex,
                             const int32_t* volumeLabels, const int32_t* planeLabels);
    static void splitTriangle(const uint8_t* vertices, uint32_t first, const VertexFormat& format,
                              const ClipContext& context, size_t volume, size_t plane, const float* distances,
                              int count, const int32_t* volumeLabels, const int32_t* planeLabels);
    math::Vector3<float> readVector(uint32_t n, uint32_t bit) const;
    void writeVector(uint32_t n, uint32_t bit, const math::Vector3<float>& v);
    void beginWithMask(int32_t mode, uint32_t mask);
    bool uploadable() const;
    void fillPlanarTexCoords(uint32_t first, uint32_t count);

    int32_t mMode = 0;
    uint32_t mVertexCount = 0;
    bool mBegun = false;
    Buffer mBytes;
    float mTransform[16];
    bool mTransformSet = false;
    std::unique_ptr<VertexFormat> mFormat;
};
} // namespace engine3D
