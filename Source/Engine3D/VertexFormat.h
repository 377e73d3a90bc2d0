#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace engine3D
{
// Bits of a vertex format's attribute mask. The attribute's name is also the
// name of the vertex-shader input that receives it.
enum EVertexAttribute : uint32_t
{
    eVertexAttributePosition2D = 0,
    eVertexAttributePosition3D = 1,
    eVertexAttributeNormal = 2,
    eVertexAttributeTangent = 3,
    eVertexAttributeTexCoord0 = 4,
    eVertexAttributeTexCoord7 = 11,
    eVertexAttributeTexCoord3D = 12,
    eVertexAttributeCount = 13,
};

// The stride of a vertex holding every attribute (mask 0x1FFF).
constexpr uint32_t kMaxVertexStride = 104;

// How one attribute is stored in a vertex.
enum EVertexStorageType : uint8_t
{
    eVertexStorageTypeFloat1,
    eVertexStorageTypeFloat2,
    eVertexStorageTypeFloat3,
    eVertexStorageTypeFloat4,
    eVertexStorageTypeUInt1,
    eVertexStorageTypeUInt2,
    eVertexStorageTypeUInt3,
    eVertexStorageTypeUInt4,
    // Three signed bytes (component x 128, truncated and clamped) and a zero byte.
    eVertexStorageTypePackedByte3,
};

// OpenGL enumerants kept on the CPU side (primitive modes, buffer usages),
// spelled out so that this header needs no GL header.
constexpr int32_t kPrimitiveModeLines = 1;
constexpr int32_t kPrimitiveModeTriangles = 4;
constexpr uint32_t kBufferUsageStaticDraw = 0x88E4;
constexpr uint32_t kBufferUsageDynamicDraw = 0x88E8;

// The shader input name of an attribute bit ("in_position3D", "in_texCoord0"...);
// an empty text for a bit outside 0..12.
const char* vertexAttributeName(uint32_t bit);
EVertexStorageType vertexAttributeStorageType(uint32_t bit);
// Floats read or written per attribute (2 or 3).
uint32_t vertexAttributeFloatCount(uint32_t bit);
uint32_t vertexStorageTypeSize(EVertexStorageType type);
// The GL attribute location of an attribute bit: both positions share 0,
// every other attribute uses its bit.
inline uint32_t vertexAttributeLocation(uint32_t bit) { return bit == eVertexAttributePosition3D ? 0 : bit; }

// One component of a packed byte triple: clamp(truncate(c x 128), -128, 127);
// a NaN packs to 0. Unpacking gives byte / 128.
int8_t packVertexComponent(float c);
float unpackVertexComponent(int8_t b);

// An interleaved vertex layout made from a 13-bit attribute mask: the present
// attributes follow each other in ascending bit order without gaps.
class VertexFormat
{
public:
    struct Attribute
    {
        EVertexStorageType type;
        uint16_t offset;
    };

    // Bits 13 and above are ignored.
    explicit VertexFormat(uint32_t mask);

    bool operator==(const VertexFormat& o) const { return mMask == o.mMask; }
    bool operator!=(const VertexFormat& o) const { return mMask != o.mMask; }

    uint32_t getMask() const { return mMask; }
    uint16_t getStride() const { return mStride; }
    const std::map<uint32_t, Attribute>& getAttributes() const { return mAttributes; }

    bool hasAttribute(uint32_t bit) const { return bit < eVertexAttributeCount && (mMask >> bit & 1u) != 0; }
    // Every attribute a program reads is present.
    bool isCompatible(uint32_t programMask) const { return (programMask & mMask) == programMask; }
    // The caller asks only for present attributes.
    uint16_t getAttributeOffset(uint32_t bit) const { return mAttributes.at(bit).offset; }
    size_t getBufferSize(size_t count) const { return count * mStride; }

    // The attribute of vertex vertexIndex as floats (2 or 3 of them); the
    // attribute must be present.
    void readAttribute(const void* vertices, uint32_t vertexIndex, uint32_t bit, float* out) const;
    void writeAttribute(void* vertices, uint32_t vertexIndex, uint32_t bit, const float* in) const;

    // For each present attribute: enables its GL location and points it at
    // the bound array buffer (baseOffset + its offset, the stride, no
    // normalisation, so packed bytes arrive as -128 .. 127).
    void setAttributePointers(size_t baseOffset) const;
    // Disables the locations setAttributePointers enabled.
    void disableAttributes() const;

    // Copies count vertices between layouts: at once when the masks are
    // equal, otherwise attribute by attribute for those present in both; the
    // destination's other attributes are left as they are.
    static void copyVertices(const VertexFormat& destFormat, void* dest, uint32_t destFirst,
                             const VertexFormat& srcFormat, const void* src, uint32_t srcFirst, uint32_t count);

    // Per-vertex tangents of a triangle list, written into "in_tangent" of
    // vertices firstVertex .. firstVertex + vertexCount - 1 (indices, when
    // given, count from firstVertex). Acts only on triangles with positions,
    // normals and texture coordinates and a tangent attribute; triangles with
    // degenerate texture coordinates or indices past vertexCount add nothing.
    static void computeTangents(const VertexFormat& format, int32_t mode, uint32_t vertexCount, void* vertices,
                                uint32_t indexCount, const uint16_t* indices, uint32_t firstVertex);

    // Log the "in_position3D" of vertices first .. first + count - 1 as
    // triangles, in 3D and in 2D.
    void dumpTriangles(const void* vertices, uint32_t first, uint32_t count, const std::string& name) const;
    void dumpTriangles2D(const void* vertices, uint32_t first, uint32_t count, const std::string& name) const;
    // The triangle text of dumpTriangles, without logging it.
    std::string trianglesText(const void* vertices, uint32_t first, uint32_t count) const;

private:
    uint32_t mMask = 0;
    std::map<uint32_t, Attribute> mAttributes;
    uint16_t mStride = 0;
};
} // namespace engine3D
