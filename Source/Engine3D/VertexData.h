#pragma once

#include "Engine3D/VertexFormat.h"
#include "Math/AABB3.h"
#include "Math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace proto
{
namespace engine3D
{
class VertexData;
}
} // namespace proto

namespace math
{
struct Transform3;
}

namespace engine3D
{
class Renderable;

// One interleaved vertex array and one array of 16-bit indices with their
// CPU copies, the bounding box of the positions and the lists used by
// picking. Objects built with the shared-index flag keep their indices in one
// process-wide array (identity indices, the longest sequence set so far).
//
// With the GL flag the arrays are mirrored into an array buffer and an
// element buffer (its own or the shared one), recorded in a vertex array
// object where the driver has them; every GL call needs the engine's context
// current. Without the flag the object only keeps CPU data.
//
// Positions are the first three floats of each vertex (read as far as the
// stride reaches), meaningful for formats that start with "in_position3D".
class VertexData
{
public:
    VertexData(uint32_t mask, int32_t mode, uint32_t usage, bool glFlag, bool sharedIndices);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Replaces both arrays (growing them, never shrinking), uploads them, then
    // updates the box and the pick lists. The shared index buffer is uploaded
    // again only when a longer sequence than ever before is set.
    void setData(uint32_t vertexCount, const void* vertices, uint32_t indexCount, const uint16_t* indices);
    // setData with the identity indices 0 .. vertexCount - 1.
    void setVertices(uint32_t vertexCount, const void* vertices);

    // One indexed draw of the whole object with whatever program and state
    // the caller set; nothing without indices or without the GL flag.
    void draw() const;

    // The box, computed first when it is invalid.
    const math::AABB3& getAABB();
    // A shared-index object keeps a valid box; otherwise the box of the
    // positions (reset, hence invalid, without vertices).
    void computeAABB();

    uint8_t* getVertex(uint32_t n) { return mVertices + size_t(n) * mFormat->getStride(); }
    const uint8_t* getVertex(uint32_t n) const { return mVertices + size_t(n) * mFormat->getStride(); }
    // Writes the position of vertex n in the CPU array only.
    void setVertexPosition(uint32_t n, float x, float y, float z);

    // The pick lists: positions and indices as last loaded, kept when the
    // client data is freed. Picking reads them once per pointer event.
    const std::vector<math::Vector3<float>>& getVertexPositions() const { return mPickPositions; }
    const std::vector<uint16_t>& getIndices() const { return mPickIndices; }

    // Replaces the format (and the attribute set-up of the vertex array
    // object); the arrays and buffers keep their bytes.
    void setFormat(uint32_t mask);
    // Frees the CPU index array, and the CPU vertex array unless the vertex
    // buffer is shared; counts and pick lists stay.
    void freeClientData();

    void addRenderable(Renderable* renderable) { mRenderables.push_back(renderable); }
    // Erases the first entry equal to renderable, if any.
    void removeRenderable(Renderable* renderable);
    const std::vector<Renderable*>& getRenderables() const { return mRenderables; }

    // Appends the position of the vertex of every index, in index order.
    void appendTriangles(std::vector<math::Vector3<float>>& points) const;
    // Moves the positions of the CPU array and of the array buffer (scale,
    // rotation, translation); the box is not touched.
    void transform(const math::Transform3& transform);

    // Reads a stored record. A record whose buffers are not whole numbers of
    // indices and vertices, or whose indices reach past its vertices, is
    // refused with an ERROR line and leaves this object empty. Every loaded
    // object carries tangents, computed when the record has none.
    bool load(const proto::engine3D::VertexData& record);
    // Writes the current box (not recomputed), layout and arrays.
    void save(proto::engine3D::VertexData& record) const;

    const VertexFormat& getFormat() const { return *mFormat; }
    uint32_t getVertexCount() const { return mVertexCount; }
    uint32_t getIndexCount() const { return mIndexCount; }
    // The CPU arrays (null once freed or before any data). The index array of
    // a shared-index object is the process-wide one.
    const uint8_t* getVertices() const { return mVertices; }
    const uint16_t* getIndexArray() const;
    int32_t getMode() const { return mMode; }
    uint32_t getUsage() const { return mUsage; }
    bool hasGL() const { return mGL; }
    bool usesSharedIndices() const { return mSharedIndices; }
    uint32_t getAutoUniformFlags() const { return mAutoUniformFlags; }
    void setAutoUniformFlags(uint32_t flags) { mAutoUniformFlags = flags; }
    bool isVertexBufferShared() const { return mVertexBufferShared; }
    // GL names (0 while absent).
    uint32_t getVertexArrayName() const { return mVertexArray; }
    uint32_t getArrayBufferName() const { return mArrayBuffer; }
    uint32_t getElementBufferName() const { return mElementBuffer; }

    // The process-wide shared index sequence: its length only grows.
    static uint32_t getSharedIndexLength();
    static const uint16_t* getSharedIndices();
    // The process-wide element buffer, made by the first object with the GL
    // flag and never deleted.
    static uint32_t getSharedElementBufferName();

private:
    // True when the indices must be uploaded (always for own indices).
    bool storeIndices(uint32_t indexCount, const uint16_t* indices);
    void upload(bool indices);
    uint32_t drawElementBuffer() const;
    void refreshPickLists();
    void clear();
    math::Vector3<float> positionOf(const uint8_t* vertex) const;
    void writePosition(uint8_t* vertex, const math::Vector3<float>& position) const;

    std::vector<Renderable*> mRenderables;
    math::AABB3 mAABB;
    bool mGL = false;
    bool mSharedIndices = false;
    std::unique_ptr<VertexFormat> mFormat;
    uint32_t mVertexCount = 0;
    uint8_t* mVertices = nullptr;
    // Bytes allocated: the stride can change under the array (setFormat), so
    // growth is decided on bytes, not on the vertex count.
    size_t mVertexCapacity = 0;
    uint32_t mIndexCount = 0;
    uint16_t* mIndices = nullptr;
    size_t mIndexCapacity = 0;
    int32_t mMode = 0;
    uint32_t mVertexArray = 0;
    uint32_t mArrayBuffer = 0;
    uint32_t mElementBuffer = 0;
    // Vertices in the array buffer since the last upload.
    uint32_t mBufferVertexCount = 0;
    uint32_t mAutoUniformFlags = 0;
    bool mVertexBufferShared = false;
    uint32_t mUsage = 0;
    std::vector<uint16_t> mPickIndices;
    std::vector<math::Vector3<float>> mPickPositions;
};

// Unbinds the vertex array object (where the driver has them), the array
// buffer and the element buffer.
void unbindAll();

// The 12 edges of a box as lines (position only, own indices, GL flag on).
std::unique_ptr<VertexData> createBoxLines(const math::AABB3& box);
} // namespace engine3D
