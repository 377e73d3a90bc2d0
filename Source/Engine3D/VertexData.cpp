#include "Engine3D/VertexData.h"

#include "Engine3D/engine3D.pb.h"
#include "Math/Transform3.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace engine3D
{
namespace
{
// The index sequence of every shared-index object; never released, never
// shortened.
struct SharedIndexState
{
    std::vector<uint16_t> indices;
    uint32_t length = 0;
};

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
    void* grown = std::realloc(block, std::max<size_t>(bytes, 1));
    block = static_cast<T*>(grown);
    capacity = bytes;
}
} // namespace

VertexData::VertexData(uint32_t mask, int32_t mode, uint32_t usage, bool glFlag, bool sharedIndices)
    : mGL(glFlag), mSharedIndices(sharedIndices), mFormat(std::make_unique<VertexFormat>(mask)), mMode(mode),
      mUsage(usage)
{
}

VertexData::~VertexData()
{
    // The vertex-buffer-shared flag keeps the array through freeClientData;
    // the array is still this object's allocation and goes with it.
    std::free(mIndices);
    std::free(mVertices);
}

void VertexData::setData(uint32_t vertexCount, const void* vertices, uint32_t indexCount, const uint16_t* indices)
{
    const size_t bytes = mFormat->getBufferSize(vertexCount);
    growBlock(mVertices, mVertexCapacity, bytes);
    mVertexCount = vertexCount;
    if (bytes != 0)
        std::memcpy(mVertices, vertices, bytes);
    storeIndices(indexCount, indices);
    computeAABB();
    refreshPickLists();
}

void VertexData::setVertices(uint32_t vertexCount, const void* vertices)
{
    std::vector<uint16_t> identity(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        identity[i] = static_cast<uint16_t>(i);
    setData(vertexCount, vertices, vertexCount, identity.data());
}

void VertexData::storeIndices(uint32_t indexCount, const uint16_t* indices)
{
    mIndexCount = indexCount;
    uint16_t* target = nullptr;
    if (mSharedIndices)
    {
        SharedIndexState& shared = sharedIndexState();
        if (indexCount > shared.length || shared.indices.empty())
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
}

const uint16_t* VertexData::getIndexArray() const
{
    if (!mSharedIndices)
        return mIndices;
    const SharedIndexState& shared = sharedIndexState();
    return shared.indices.empty() ? nullptr : shared.indices.data();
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
    if (mSharedIndices)
        return;
    mPickIndices.assign(mIndices, mIndices + mIndexCount);
    mPickPositions.clear();
    mPickPositions.reserve(mVertexCount);
    for (uint32_t i = 0; i < mVertexCount; ++i)
        mPickPositions.push_back(positionOf(getVertex(i)));
}

void VertexData::setVertexPosition(uint32_t n, float x, float y, float z)
{
    writePosition(getVertex(n), math::Vector3<float>(x, y, z));
}

void VertexData::setFormat(uint32_t mask)
{
    mFormat = std::make_unique<VertexFormat>(mask);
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
    // Geometric growth: an exact reserve per call would copy the whole list
    // again for every mesh appended to it.
    const size_t needed = points.size() + mIndexCount;
    if (points.capacity() < needed)
        points.reserve(std::max(needed, 2 * points.capacity()));
    for (uint32_t i = 0; i < mIndexCount; ++i)
        points.push_back(positionOf(getVertex(indices[i])));
}

void VertexData::transform(const math::Transform3& transform)
{
    if (!mVertices)
        return;
    for (uint32_t i = 0; i < mVertexCount; ++i)
        writePosition(getVertex(i), transform.transformPoint(positionOf(getVertex(i))));
}

void VertexData::clear()
{
    mVertexCount = 0;
    mIndexCount = 0;
    mAABB.clear();
    mPickIndices.clear();
    mPickPositions.clear();
}

bool VertexData::load(const proto::engine3D::VertexData& record)
{
    const VertexFormat format(static_cast<uint32_t>(record.layout_attributes_mask()));
    const std::string& vertexBytes = record.vertex_buffer();
    const std::string& indexBytes = record.indice_buffer();
    const uint32_t stride = format.getStride();
    const char* reason = nullptr;
    if (indexBytes.size() % sizeof(uint16_t) != 0)
        reason = "index buffer is not a whole number of indices";
    else if (stride == 0 ? !vertexBytes.empty() : vertexBytes.size() % stride != 0)
        reason = "vertex buffer is not a whole number of vertices";
    const size_t vertexCount = stride == 0 ? 0 : vertexBytes.size() / stride;
    const size_t indexCount = indexBytes.size() / sizeof(uint16_t);
    for (size_t i = 0; !reason && i < indexCount; ++i)
    {
        uint16_t index;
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
    refreshPickLists();
    return true;
}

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
