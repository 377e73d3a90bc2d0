/*
 * Turns an attribute bit mask into an interleaved vertex layout and reads, writes, converts and
 * prints vertices through it. The constructor gives each set bit a storage type and a byte offset;
 * GL set-up, readAttribute and writeAttribute work from that table. Conversion between different
 * layouts and the tangent computation go through those two, which present normals and tangents as
 * floats while the array holds signed bytes. Vertex memory belongs to the caller.
 */
#include "Engine3D/VertexFormat.h"

#include "Engine3D/GLFunctions.h"

#include "Math/Constants.h"
#include "Math/GeometryText.h"
#include "Math/Vector3.h"
#include "Utilities/Log.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace engine3D
{
namespace
{
const char* const kAttributeNames[eVertexAttributeCount] = {
    "in_position2D", "in_position3D", "in_normal",    "in_tangent",   "in_texCoord0",
    "in_texCoord1",  "in_texCoord2",  "in_texCoord3", "in_texCoord4", "in_texCoord5",
    "in_texCoord6",  "in_texCoord7",  "in_texCoord3D",
};

// Tangent and bitangent sums of computeTangents, kept between calls.
struct TangentScratch
{
    std::vector<math::Vector3<float>> tangents;
    std::vector<math::Vector3<float>> bitangents;
};
// One set per thread, so concurrent computeTangents calls do not share sums; each call resets them
// through assign, which can reuse the memory.
thread_local TangentScratch tTangentScratch;

std::vector<math::Vector3<float>> positions3D(const VertexFormat& format, const void* vertices, uint32_t first,
                                               uint32_t count)
{
    std::vector<math::Vector3<float>> points(count);
    if (!format.hasAttribute(eVertexAttributePosition3D))
        return points;
    for (uint32_t i = 0; i < count; ++i)
        format.readAttribute(vertices, first + i, eVertexAttributePosition3D, points[i].data());
    return points;
}
} // namespace

const char* vertexAttributeName(uint32_t bit)
{
    return bit < eVertexAttributeCount ? kAttributeNames[bit] : "";
}

EVertexStorageType vertexAttributeStorageType(uint32_t bit)
{
    switch (bit)
    {
    case eVertexAttributePosition2D:
        return eVertexStorageTypeFloat2;
    case eVertexAttributePosition3D:
    case eVertexAttributeTexCoord3D:
        return eVertexStorageTypeFloat3;
    case eVertexAttributeNormal:
    case eVertexAttributeTangent:
        return eVertexStorageTypePackedByte3;
    default:
        return eVertexStorageTypeFloat2;
    }
}

uint32_t vertexAttributeFloatCount(uint32_t bit)
{
    return vertexAttributeStorageType(bit) == eVertexStorageTypeFloat2 ? 2u : 3u;
}

uint32_t vertexStorageTypeSize(EVertexStorageType type)
{
    switch (type)
    {
    case eVertexStorageTypeFloat1:
    case eVertexStorageTypeUInt1:
    // Three bytes and one of padding, which keeps the attributes that follow on 4-byte boundaries.
    case eVertexStorageTypePackedByte3:
        return 4;
    case eVertexStorageTypeFloat2:
    case eVertexStorageTypeUInt2:
        return 8;
    case eVertexStorageTypeFloat3:
    case eVertexStorageTypeUInt3:
        return 12;
    case eVertexStorageTypeFloat4:
    case eVertexStorageTypeUInt4:
        return 16;
    }
    return 0;
}

int8_t packVertexComponent(float c)
{
    // Converting a NaN or an out-of-range float to an integer is undefined:
    // clamp in float first.
    if (std::isnan(c))
        return 0;
    // 0.5 becomes 64 and -1.0 becomes -128, while 1.0 scales to 128 and is held at 127, the
    // largest int8_t. Truncation goes toward zero, so 0.005 becomes 0.
    const float scaled = std::trunc(c * 128.0f);
    if (scaled <= -128.0f)
        return -128;
    if (scaled >= 127.0f)
        return 127;
    return static_cast<int8_t>(scaled);
}

// The factor is 1/128, exact in binary, so packing an unpacked byte returns the same byte and
// copyVertices loses nothing. 127 unpacks to 0.9921875, so a stored 1.0 reads back slightly short.
float unpackVertexComponent(int8_t b)
{
    return static_cast<float>(b) * 0.0078125f;
}

// Bits beyond the known attributes are dropped, and offsets follow ascending bit order. A mask of
// 3D position, normal and texCoord0 gives offsets 0, 12 and 16 and a stride of 24. All attributes
// together take 104 bytes, so 16-bit offsets suffice.
VertexFormat::VertexFormat(uint32_t mask) : mMask(mask & ((1u << eVertexAttributeCount) - 1u))
{
    uint32_t offset = 0;
    for (uint32_t bit = 0; bit < eVertexAttributeCount; ++bit)
    {
        if (!hasAttribute(bit))
            continue;
        const EVertexStorageType type = vertexAttributeStorageType(bit);
        mAttributes.emplace(bit, Attribute{type, static_cast<uint16_t>(offset)});
        offset += vertexStorageTypeSize(type);
    }
    mStride = static_cast<uint16_t>(offset);
}

void VertexFormat::setAttributePointers(size_t baseOffset) const
{
    const GLFunctions& f = gl();
    for (const auto& entry : mAttributes)
    {
        const EVertexStorageType type = entry.second.type;
        GLint components = 3;
        GLenum componentType = GL_BYTE;
        if (type != eVertexStorageTypePackedByte3)
        {
            // The component count relies on the enum order, with the float types consecutive and
            // ahead of the unsigned ones: Float3 minus Float1 plus 1 is 3.
            const bool floats = type <= eVertexStorageTypeFloat4;
            components = GLint(type - (floats ? eVertexStorageTypeFloat1 : eVertexStorageTypeUInt1)) + 1;
            componentType = floats ? GL_FLOAT : GL_UNSIGNED_INT;
        }
        const GLuint location = vertexAttributeLocation(entry.first);
        f.enableVertexAttribArray(location);
        // GL_FALSE leaves bytes unnormalized: a normal component stored as 64 reaches the shader
        // as 64.0, not 0.5. The last argument is an offset into the array buffer, which must be
        // bound.
        f.vertexAttribPointer(location, components, componentType, GL_FALSE, mStride,
                              reinterpret_cast<const void*>(baseOffset + entry.second.offset));
    }
}

void VertexFormat::disableAttributes() const
{
    const GLFunctions& f = gl();
    for (const auto& entry : mAttributes)
        f.disableVertexAttribArray(vertexAttributeLocation(entry.first));
}

// The bit must be in the mask, because at() throws std::out_of_range otherwise. `out` needs room
// for vertexAttributeFloatCount(bit) floats.
void VertexFormat::readAttribute(const void* vertices, uint32_t vertexIndex, uint32_t bit, float* out) const
{
    const Attribute& attribute = mAttributes.at(bit);
    const uint8_t* at = static_cast<const uint8_t*>(vertices) + size_t(vertexIndex) * mStride + attribute.offset;
    if (attribute.type == eVertexStorageTypePackedByte3)
    {
        for (int i = 0; i < 3; ++i)
            out[i] = unpackVertexComponent(static_cast<int8_t>(at[i]));
        return;
    }
    std::memcpy(out, at, vertexAttributeFloatCount(bit) * sizeof(float));
}

void VertexFormat::writeAttribute(void* vertices, uint32_t vertexIndex, uint32_t bit, const float* in) const
{
    const Attribute& attribute = mAttributes.at(bit);
    uint8_t* at = static_cast<uint8_t*>(vertices) + size_t(vertexIndex) * mStride + attribute.offset;
    if (attribute.type == eVertexStorageTypePackedByte3)
    {
        for (int i = 0; i < 3; ++i)
            at[i] = static_cast<uint8_t>(packVertexComponent(in[i]));
        at[3] = 0;
        return;
    }
    std::memcpy(at, in, vertexAttributeFloatCount(bit) * sizeof(float));
}

void VertexFormat::copyVertices(const VertexFormat& destFormat, void* dest, uint32_t destFirst,
                                const VertexFormat& srcFormat, const void* src, uint32_t srcFirst, uint32_t count)
{
    // Equal masks mean equal layouts, so the bytes move as one block, and memmove permits
    // overlapping ranges.
    if (destFormat.mMask == srcFormat.mMask)
    {
        std::memmove(static_cast<uint8_t*>(dest) + destFormat.getBufferSize(destFirst),
                     static_cast<const uint8_t*>(src) + srcFormat.getBufferSize(srcFirst),
                     srcFormat.getBufferSize(count));
        return;
    }
    // Attributes the source lacks keep whatever dest holds, so the caller initializes them, as
    // VertexData::load does with a zeroed block. The arrays must not overlap here.
    for (uint32_t i = 0; i < count; ++i)
    {
        for (const auto& entry : srcFormat.mAttributes)
        {
            if (!destFormat.hasAttribute(entry.first))
                continue;
            float values[3];
            srcFormat.readAttribute(src, srcFirst + i, entry.first, values);
            destFormat.writeAttribute(dest, destFirst + i, entry.first, values);
        }
    }
}

// Sums the texture directions of the triangles around each vertex, then fits the tangent to the
// vertex normal. Indices count from firstVertex, as do the scratch sums; without indices, each
// three consecutive vertices form a triangle. An early return leaves the vertices unchanged.
void VertexFormat::computeTangents(const VertexFormat& format, int32_t mode, uint32_t vertexCount, void* vertices,
                                   uint32_t indexCount, const uint16_t* indices, uint32_t firstVertex)
{
    const uint32_t needed = 1u << eVertexAttributePosition3D | 1u << eVertexAttributeNormal |
                            1u << eVertexAttributeTangent | 1u << eVertexAttributeTexCoord0;
    if (vertexCount == 0 || !format.isCompatible(needed) || mode != kPrimitiveModeTriangles)
        return;

    TangentScratch& scratch = tTangentScratch;
    scratch.tangents.assign(vertexCount, math::Vector3<float>::ZERO);
    scratch.bitangents.assign(vertexCount, math::Vector3<float>::ZERO);

    // 32-bit counters: a mesh may hold far more than 65,535 indices.
    const uint32_t cornerCount = indices ? indexCount : vertexCount;
    // The condition drops an incomplete last triangle: with 8 corners, k is 0 and 3. Unlike
    // cornerCount - 2, it cannot wrap for counts below 2.
    for (uint32_t k = 0; k + 2 < cornerCount; k += 3)
    {
        uint32_t corner[3] = {k, k + 1, k + 2};
        if (indices)
            for (uint32_t& c : corner)
                c = indices[c];
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount)
            continue;

        math::Vector3<float> q[3];
        float w[3][2];
        for (int j = 0; j < 3; ++j)
        {
            format.readAttribute(vertices, firstVertex + corner[j], eVertexAttributePosition3D, q[j].data());
            format.readAttribute(vertices, firstVertex + corner[j], eVertexAttributeTexCoord0, w[j]);
        }
        const math::Vector3<float> e1 = q[1] - q[0];
        const math::Vector3<float> e2 = q[2] - q[0];
        const float s1 = w[1][0] - w[0][0];
        const float s2 = w[2][0] - w[0][0];
        const float t1 = w[1][1] - w[0][1];
        const float t2 = w[2][1] - w[0][1];
        // Degenerate texture coordinates give no direction; adding infinities
        // would poison the sums of every vertex they touch.
        const float r = 1.0f / (s1 * t2 - s2 * t1);
        if (!std::isfinite(r))
            continue;
        // sdir is the change of position per unit of the first texture coordinate, tdir per unit
        // of the second. With e1 = (1,0,0), e2 = (0,1,0) and texture corners (0,0), (2,0), (0,2),
        // r is 1/4, sdir (0.5,0,0) and tdir (0,0.5,0).
        const math::Vector3<float> sdir((t2 * e1.x - t1 * e2.x) * r, (t2 * e1.y - t1 * e2.y) * r,
                                        (t2 * e1.z - t1 * e2.z) * r);
        const math::Vector3<float> tdir((s1 * e2.x - s2 * e1.x) * r, (s1 * e2.y - s2 * e1.y) * r,
                                        (s1 * e2.z - s2 * e1.z) * r);
        for (const uint32_t c : corner)
        {
            scratch.tangents[c] += sdir;
            scratch.bitangents[c] += tdir;
        }
    }

    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        math::Vector3<float> n;
        format.readAttribute(vertices, firstVertex + i, eVertexAttributeNormal, n.data());
        n.normalize(math::LENGTH_THRESHOLD);
        const math::Vector3<float>& t = scratch.tangents[i];
        // Removes the part along the normal: n = (0,0,1) and t = (1,0,1) leave (1,0,0).
        math::Vector3<float> tangent = (t - n * n.dot(t)).normalized(math::LENGTH_THRESHOLD);
        // Mirrored texture coordinates reverse the bitangent: with n = (0,0,1), t = (1,0,0) and
        // bitangent (0,-1,0) the product is -1 and the tangent is negated. The packed form stores
        // no fourth component that could carry this sign.
        if (n.cross(t).dot(scratch.bitangents[i]) < 0.0f)
            tangent = -tangent;
        format.writeAttribute(vertices, firstVertex + i, eVertexAttributeTangent, tangent.data());
    }
}

// Takes vertices in array order, without indices; count is a number of vertices, not of triangles.
std::string VertexFormat::trianglesText(const void* vertices, uint32_t first, uint32_t count) const
{
    return math::trianglesToExecuteCommand(positions3D(*this, vertices, first, count));
}

void VertexFormat::dumpTriangles(const void* vertices, uint32_t first, uint32_t count, const std::string& name) const
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s", (name + " " + trianglesText(vertices, first, count)).c_str());
}

// The points still come from the 3D position attribute, not from in_position2D.
void VertexFormat::dumpTriangles2D(const void* vertices, uint32_t first, uint32_t count,
                                   const std::string& name) const
{
    math::printTriangles2D(positions3D(*this, vertices, first, count), name);
}
} // namespace engine3D
