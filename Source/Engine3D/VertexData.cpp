/*
 * Keeps interleaved vertices and 16-bit indices in CPU memory and mirrors them into GL buffers for
 * indexed draws. setData and load fill the CPU arrays first, then upload them, then copy positions
 * and indices into the pick lists, so picking still works after freeClientData. Objects that share
 * indices draw from one process-wide sequence and one element buffer, whose state has no lock.
 * Bounds, picking and transforms go through positionOf and writePosition, which stop at the
 * stride.
 */
#include "Engine3D/VertexData.h"

#include "Engine3D/GLFunctions.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/engine3D.pb.h"
#include "Math/Transform3.h"
#include "Utilities/Log.h"
#include "Utilities/VectorGrowth.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace engine3D
{
namespace
{
// The index sequence of every shared-index object; never released, never
// shortened. The buffer belongs to the GL table it was made under.
struct SharedIndexState
{
    std::vector<uint16_t> indices;
    uint32_t length = 0;
    GLuint buffer = 0;
    uint32_t tableGeneration = 0;
};

// Built on the first call, so an object constructed during static initialization elsewhere still
// finds it ready.
SharedIndexState& sharedIndexState()
{
    static SharedIndexState state;
    return state;
}

// Grows a heap block to at least `bytes`, keeping its content.
template <typename T>
void growBlock(T*& block, size_t& capacity, size_t bytes)
{
    if (block && bytes <= capacity)
        return;
    // At least one byte is requested, because realloc with size 0 may free the block and return
    // null. The capacity still records the requested size.
    void* grown = std::realloc(block, std::max<size_t>(bytes, 1));
    block = static_cast<T*>(grown);
    capacity = bytes;
}

bool hasVertexArrays()
{
    return RenderDriver::hasExtension(RenderDriver::eVertexArrayObject);
}

// Makes the shared index buffer under the current GL table when it has none
// yet or was made under another one, filled with the sequence so far: the
// sequence only uploads when it grows, so a fresh buffer would stay short.
void ensureSharedIndexBuffer(const GLFunctions& f)
{
    SharedIndexState& shared = sharedIndexState();
    if (shared.buffer != 0 && shared.tableGeneration == RenderDriver::glTableGeneration())
        return;
    f.genBuffers(1, &shared.buffer);
    shared.tableGeneration = RenderDriver::glTableGeneration();
    if (shared.indices.empty() || shared.length == 0)
        return;
    // The element buffer binding is part of the bound vertex array object, so object 0 is bound
    // first; otherwise the binds below would replace the index buffer of whatever object is
    // current.
    if (hasVertexArrays())
        f.bindVertexArray(0);
    f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, shared.buffer);
    f.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(shared.length) * sizeof(uint16_t)), shared.indices.data(),
                 GL_STATIC_DRAW);
    f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
} // namespace

VertexData::VertexData(uint32_t mask, int32_t mode, uint32_t usage, bool glFlag, bool sharedIndices)
    : mGL(glFlag), mSharedIndices(sharedIndices), mFormat(std::make_unique<VertexFormat>(mask)), mMode(mode),
      mUsage(usage)
{
    if (!mGL)
        return;
    const GLFunctions& f = gl();
    // Must precede the vertex array set-up: for shared indices drawElementBuffer() returns this
    // buffer's name, and a 0 recorded there would leave draw without indices.
    ensureSharedIndexBuffer(f);
    f.genBuffers(1, &mArrayBuffer);
    if (!mSharedIndices)
        f.genBuffers(1, &mElementBuffer);
    if (hasVertexArrays())
    {
        f.genVertexArrays(1, &mVertexArray);
        f.bindVertexArray(mVertexArray);
        // The attribute pointers capture the array buffer bound when they are set, and the element
        // binding is recorded in the vertex array object, so draw can bind the object alone.
        // Object 0 is bound last so that later element binds do not change the record.
        f.bindBuffer(GL_ARRAY_BUFFER, mArrayBuffer);
        mFormat->setAttributePointers(0);
        f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, drawElementBuffer());
        f.bindVertexArray(0);
    }
}

// The loop runs over a copy of the list, so a vertexDataDeleted that calls removeRenderable cannot
// invalidate it. Shared-index objects keep mElementBuffer at 0, so the shared buffer is not
// deleted here.
VertexData::~VertexData()
{
    // A renderable still drawing this data would keep a dangling pointer.
    for (Renderable* renderable : std::vector<Renderable*>(mRenderables))
        renderable->vertexDataDeleted(this);
    // Without a function table the GL context went before this object (a
    // scene kept past the engine's shutdown), and its buffers went with it.
    const GLFunctions& f = gl();
    if (mGL && f.deleteBuffers)
    {
        // The vertex-buffer-shared flag keeps the arrays through
        // freeClientData, but nothing else knows this object's buffer or CPU
        // array: both go with it, or every such object would leak them.
        f.deleteBuffers(1, &mArrayBuffer);
        if (mVertexArray != 0)
            f.deleteVertexArrays(1, &mVertexArray);
        if (mElementBuffer != 0)
            f.deleteBuffers(1, &mElementBuffer);
    }
    std::free(mIndices);
    std::free(mVertices);
}

// Counts and both CPU arrays must be in place before upload reads them. With zero indices upload
// does nothing, and the array buffer keeps its former vertices.
void VertexData::setData(uint32_t vertexCount, const void* vertices, uint32_t indexCount, const uint16_t* indices)
{
    const size_t bytes = mFormat->getBufferSize(vertexCount);
    growBlock(mVertices, mVertexCapacity, bytes);
    mVertexCount = vertexCount;
    if (bytes != 0)
        std::memcpy(mVertices, vertices, bytes);
    upload(storeIndices(indexCount, indices));
    computeAABB();
    refreshPickLists();
}

// Builds 0, 1, 2 and so on, so that unindexed vertices fit the one drawing path, drawElements.
// vertexCount must not exceed 65,536, since an index has 16 bits.
void VertexData::setVertices(uint32_t vertexCount, const void* vertices)
{
    std::vector<uint16_t> identity(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        identity[i] = static_cast<uint16_t>(i);
    setData(vertexCount, vertices, vertexCount, identity.data());
}

// Returns whether the element buffer needs an upload. A null `indices` only sizes the storage,
// after which load copies the bytes itself. In the shared case the copy overwrites the front of
// the process-wide array, so shared users must pass identity indices.
bool VertexData::storeIndices(uint32_t indexCount, const uint16_t* indices)
{
    mIndexCount = indexCount;
    uint16_t* target = nullptr;
    bool uploadIndices = true;
    if (mSharedIndices)
    {
        SharedIndexState& shared = sharedIndexState();
        // With a shared length of 300, a request for 120 keeps the size and skips the upload; a
        // request for 500 resizes the vector, sets the length to 500 and returns true. Growth may
        // move the storage, so pointers from getIndexArray or getSharedIndices must be fetched
        // again.
        uploadIndices = indexCount > shared.length || shared.indices.empty();
        if (uploadIndices)
        {
            shared.indices.resize(std::max<uint32_t>(indexCount, 1));
            shared.length = indexCount;
        }
        target = shared.indices.data();
    }
    else
    {
        growBlock(mIndices, mIndexCapacity, size_t(indexCount) * sizeof(uint16_t));
        target = mIndices;
    }
    if (indices && indexCount != 0)
        std::memcpy(target, indices, size_t(indexCount) * sizeof(uint16_t));
    return uploadIndices;
}

uint32_t VertexData::drawElementBuffer() const
{
    return mSharedIndices ? sharedIndexState().buffer : mElementBuffer;
}

// Expects vertex array object 0 to be bound, as the constructor and draw leave it: the element
// binds here would otherwise alter the bound object. bufferData gives the existing names new
// storage, so vertex array objects that recorded those names stay valid.
void VertexData::upload(bool indices)
{
    if (!mGL || mVertexCount == 0 || mIndexCount == 0 || !mVertices)
        return;
    const GLFunctions& f = gl();
    f.bindBuffer(GL_ARRAY_BUFFER, mArrayBuffer);
    f.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(mFormat->getBufferSize(mVertexCount)), mVertices, mUsage);
    mBufferVertexCount = mVertexCount;
    if (indices)
    {
        // The shared sequence is written whole: every shared user reads
        // identity indices from it.
        const SharedIndexState& shared = sharedIndexState();
        f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, drawElementBuffer());
        if (mSharedIndices)
            f.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shared.length * sizeof(uint16_t)),
                         shared.indices.data(), GL_STATIC_DRAW);
        else
            f.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mIndexCount * sizeof(uint16_t)), mIndices, mUsage);
    }
    f.bindBuffer(GL_ARRAY_BUFFER, 0);
    f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// The null pointer means offset 0 in the bound element buffer. Without a vertex array object the
// attribute pointers are set from mFormat on each draw and disabled afterwards.
void VertexData::draw() const
{
    if (mIndexCount == 0 || !mGL)
        return;
    const GLFunctions& f = gl();
    if (mVertexArray != 0)
        f.bindVertexArray(mVertexArray);
    else
    {
        f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, drawElementBuffer());
        f.bindBuffer(GL_ARRAY_BUFFER, mArrayBuffer);
        mFormat->setAttributePointers(0);
    }
    f.drawElements(GLenum(mMode), GLsizei(mIndexCount), GL_UNSIGNED_SHORT, nullptr);
    if (mVertexArray != 0)
        f.bindVertexArray(0);
    else
    {
        mFormat->disableAttributes();
        f.bindBuffer(GL_ARRAY_BUFFER, 0);
        f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// Object 0 comes first: unbinding the element buffer while another vertex array object is bound
// would erase that object's index buffer.
void unbindAll()
{
    const GLFunctions& f = gl();
    if (hasVertexArrays())
        f.bindVertexArray(0);
    f.bindBuffer(GL_ARRAY_BUFFER, 0);
    f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

std::unique_ptr<VertexData> createBoxLines(const math::AABB3& box)
{
    const math::Vector3<float>& lo = box.minimum;
    const math::Vector3<float>& hi = box.maximum;
    const float corners[8][3] = {
        {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z},
        {hi.x, hi.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z},
    };
    // Each pair joins two corners that differ along one axis: 2 and 6 are (lo, hi, lo) and (lo,
    // hi, hi), an edge along z. Four pairs per axis make the 12 edges.
    static const uint16_t kEdges[24] = {0, 1, 0, 2, 0, 3, 2, 6, 3, 6, 2, 4, 4, 7, 1, 4, 1, 5, 7, 5, 3, 5, 6, 7};
    auto lines = std::make_unique<VertexData>(1u << eVertexAttributePosition3D, kPrimitiveModeLines,
                                              kBufferUsageStaticDraw, true, false);
    lines->setData(8, corners, 24, kEdges);
    return lines;
}

const uint16_t* VertexData::getIndexArray() const
{
    if (!mSharedIndices)
        return mIndices;
    const SharedIndexState& shared = sharedIndexState();
    return shared.indices.empty() ? nullptr : shared.indices.data();
}

uint32_t VertexData::getSharedElementBufferName()
{
    return sharedIndexState().buffer;
}

uint32_t VertexData::getSharedIndexLength()
{
    return sharedIndexState().length;
}

const uint16_t* VertexData::getSharedIndices()
{
    const SharedIndexState& shared = sharedIndexState();
    return shared.indices.empty() ? nullptr : shared.indices.data();
}

math::Vector3<float> VertexData::positionOf(const uint8_t* vertex) const
{
    // A format narrower than three floats (a 2D position alone) must not be
    // read past its vertex.
    math::Vector3<float> p(0.0f, 0.0f, 0.0f);
    std::memcpy(p.data(), vertex, std::min<size_t>(3 * sizeof(float), mFormat->getStride()));
    return p;
}

// With a stride of 8 only x and y are written; a third float would run into the next vertex.
void VertexData::writePosition(uint8_t* vertex, const math::Vector3<float>& position) const
{
    std::memcpy(vertex, position.data(), std::min<size_t>(3 * sizeof(float), mFormat->getStride()));
}

const math::AABB3& VertexData::getAABB()
{
    if (mAABB.isEmpty())
        computeAABB();
    return mAABB;
}

void VertexData::computeAABB()
{
    if (mSharedIndices && !mAABB.isEmpty())
        return;
    mAABB.clear();
    if (!mVertices)
        return;
    for (uint32_t i = 0; i < mVertexCount; ++i)
        mAABB.merge(positionOf(getVertex(i)));
}

void VertexData::refreshPickLists()
{
    // A shared-index object draws with the first mIndexCount entries of the
    // process-wide array; picking reads those same entries, without which
    // its triangles (walls, rooms, the ground, objects) could never be hit.
    const uint16_t* indices = mSharedIndices ? sharedIndexState().indices.data() : mIndices;
    if (indices && mIndexCount != 0)
        mPickIndices.assign(indices, indices + mIndexCount);
    else
        mPickIndices.clear();
    mPickPositions.clear();
    mPickPositions.reserve(mVertexCount);
    for (uint32_t i = 0; i < mVertexCount; ++i)
        mPickPositions.push_back(positionOf(getVertex(i)));
}

void VertexData::setVertexPosition(uint32_t n, float x, float y, float z)
{
    writePosition(getVertex(n), math::Vector3<float>(x, y, z));
}

// The old attributes are disabled while mFormat still lists them; otherwise one absent from the
// new mask would stay enabled in the vertex array object. The array buffer is bound because the
// new pointers capture it. Vertices must be supplied in the new layout before the next draw, as
// load does.
void VertexData::setFormat(uint32_t mask)
{
    const GLFunctions& f = gl();
    const bool arrays = mVertexArray != 0 && hasVertexArrays();
    if (arrays)
    {
        f.bindVertexArray(mVertexArray);
        f.bindBuffer(GL_ARRAY_BUFFER, mArrayBuffer);
        mFormat->disableAttributes();
    }
    mFormat = std::make_unique<VertexFormat>(mask);
    if (arrays)
    {
        mFormat->setAttributePointers(0);
        f.bindVertexArray(0);
    }
}

void VertexData::freeClientData()
{
    std::free(mIndices);
    mIndices = nullptr;
    mIndexCapacity = 0;
    if (mVertexBufferShared)
        return;
    std::free(mVertices);
    mVertices = nullptr;
    mVertexCapacity = 0;
}

// addRenderable does not check for duplicates, so a renderable added twice needs two removals.
void VertexData::removeRenderable(Renderable* renderable)
{
    const auto found = std::find(mRenderables.begin(), mRenderables.end(), renderable);
    if (found != mRenderables.end())
        mRenderables.erase(found);
}

void VertexData::appendTriangles(std::vector<math::Vector3<float>>& points) const
{
    const uint16_t* indices = getIndexArray();
    if (!indices || !mVertices)
        return;
    utilities::reserveForAppend(points, mIndexCount);
    for (uint32_t i = 0; i < mIndexCount; ++i)
        points.push_back(positionOf(getVertex(indices[i])));
}

// The CPU array and the buffer are moved separately, each from its own bytes. The pick lists keep
// the positions last loaded.
void VertexData::transform(const math::Transform3& transform)
{
    if (!mVertices)
        return;
    for (uint32_t i = 0; i < mVertexCount; ++i)
        writePosition(getVertex(i), transform.transformPoint(positionOf(getVertex(i))));
    // The buffer holds the vertices of the last upload, which may be fewer
    // than the CPU array's (a setData without indices uploads nothing).
    const uint32_t uploaded = std::min<uint32_t>(mVertexCount, mBufferVertexCount);
    // If 60 vertices were uploaded and the CPU array then grew to 100 without an upload, only 60
    // are moved in the buffer.
    if (!mGL || mArrayBuffer == 0 || uploaded == 0)
        return;
    const GLFunctions& f = gl();
    f.bindBuffer(GL_ARRAY_BUFFER, mArrayBuffer);
    // Mapped for reading too, because each new position is computed from the one in the buffer.
    if (uint8_t* mapped = static_cast<uint8_t*>(f.mapBuffer(GL_ARRAY_BUFFER, GL_READ_WRITE)))
    {
        for (uint32_t i = 0; i < uploaded; ++i)
        {
            uint8_t* vertex = mapped + size_t(i) * mFormat->getStride();
            writePosition(vertex, transform.transformPoint(positionOf(vertex)));
        }
        f.unmapBuffer(GL_ARRAY_BUFFER);
    }
    f.bindBuffer(GL_ARRAY_BUFFER, 0);
}

void VertexData::clear()
{
    mVertexCount = 0;
    mIndexCount = 0;
    mAABB.clear();
    mPickIndices.clear();
    mPickPositions.clear();
}

// The checks run on the record before any member changes. With a stride of 24, 72 vertex bytes
// give 3 vertices, and 12 index bytes give 6 indices, each of which must be below 3. The box is
// taken from the record, not recomputed.
bool VertexData::load(const proto::engine3D::VertexData& record)
{
    const VertexFormat format(static_cast<uint32_t>(record.layout_attributes_mask()));
    const std::string& vertexBytes = record.vertex_buffer();
    const std::string& indexBytes = record.indice_buffer();
    const uint32_t stride = format.getStride();
    const char* reason = nullptr;
    // A mask without known attributes has stride 0, which must not become a divisor; such a record
    // passes this check only with an empty vertex buffer.
    if (indexBytes.size() % sizeof(uint16_t) != 0)
        reason = "index buffer is not a whole number of indices";
    else if (stride == 0 ? !vertexBytes.empty() : vertexBytes.size() % stride != 0)
        reason = "vertex buffer is not a whole number of vertices";
    const size_t vertexCount = stride == 0 ? 0 : vertexBytes.size() / stride;
    const size_t indexCount = indexBytes.size() / sizeof(uint16_t);
    for (size_t i = 0; !reason && i < indexCount; ++i)
    {
        uint16_t index;
        // Copied bytewise, since string data carries no alignment guarantee for uint16_t.
        std::memcpy(&index, indexBytes.data() + 2 * i, sizeof(index));
        if (index >= vertexCount)
            reason = "an index reaches past the vertices";
    }
    if (reason)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't load vertex data (mask 0x%x, %zu vertex bytes, %zu index bytes): %s",
                       static_cast<unsigned>(record.layout_attributes_mask()), vertexBytes.size(), indexBytes.size(),
                       reason);
        clear();
        return false;
    }

    setFormat(format.getMask());
    mAABB.fromMessage(record.aabb());
    growBlock(mVertices, mVertexCapacity, vertexBytes.size());
    mVertexCount = static_cast<uint32_t>(vertexCount);
    std::memcpy(mVertices, vertexBytes.data(), vertexBytes.size());
    storeIndices(static_cast<uint32_t>(indexCount), nullptr);
    if (indexCount != 0)
        std::memcpy(const_cast<uint16_t*>(getIndexArray()), indexBytes.data(), indexBytes.size());
    mMode = record.gl_vertex_mode();
    mAutoUniformFlags = record.auto_uniform_flags();
    mVertexBufferShared = record.vertex_buffer_shared();

    if (!mFormat->hasAttribute(eVertexAttributeTangent))
    {
        // Taken before setFormat replaces mFormat, since copyVertices needs both layouts.
        // Position, normal and one texture coordinate pair take 12 + 4 + 8 = 24 bytes; the tangent
        // makes it 28, so the vertices move into a second block.
        const VertexFormat old(mFormat->getMask());
        setFormat(old.getMask() | 1u << eVertexAttributeTangent);
        // Zeroed, so that the tangent of geometry computeTangents declines is
        // the zero vector rather than stale bytes.
        const size_t bytes = mFormat->getBufferSize(mVertexCount);
        uint8_t* widened = static_cast<uint8_t*>(std::calloc(std::max<size_t>(bytes, 1), 1));
        VertexFormat::copyVertices(*mFormat, widened, 0, old, mVertices, 0, mVertexCount);
        std::free(mVertices);
        mVertices = widened;
        mVertexCapacity = bytes;
        VertexFormat::computeTangents(*mFormat, mMode, mVertexCount, mVertices, mIndexCount, getIndexArray(), 0);
    }
    // Comes after the widening, so that the buffer matches the attribute pointers setFormat
    // recorded.
    upload(true);
    refreshPickLists();
    return true;
}

// An array that is not in memory is written as an empty string. Of a shared sequence only the
// first mIndexCount entries are stored.
void VertexData::save(proto::engine3D::VertexData& record) const
{
    mAABB.toMessage(*record.mutable_aabb());
    record.set_layout_attributes_mask(static_cast<int32_t>(mFormat->getMask()));
    record.set_vertex_buffer(mVertices ? std::string(reinterpret_cast<const char*>(mVertices),
                                                     mFormat->getBufferSize(mVertexCount))
                                       : std::string());
    const uint16_t* indices = getIndexArray();
    record.set_indice_buffer(indices ? std::string(reinterpret_cast<const char*>(indices),
                                                   size_t(mIndexCount) * sizeof(uint16_t))
                                     : std::string());
    record.set_gl_vertex_mode(mMode);
    record.set_auto_uniform_flags(mAutoUniformFlags);
    record.set_vertex_buffer_shared(mVertexBufferShared);
}
} // namespace engine3D
