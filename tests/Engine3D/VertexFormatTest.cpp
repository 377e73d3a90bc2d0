/*
 * Checks that a bit mask alone decides how a vertex is laid out in memory, and that reading,
 * writing, copying and dumping vertices all go by that layout. The tests build a format from a
 * mask, size a plain byte buffer with it, fill the buffer through writeAttribute and compare what
 * comes back. The masks recur: 0x12 is position and texture coordinate, 0x16 adds the normal
 * between them, 0x6 is position and normal.
 */
#include "Engine3D/VertexFormat.h"
#include "LogCapture.h"
#include "Math/GeometryText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using engine3D::VertexFormat;

namespace
{
// One mask with the stride and the offsets it must give. The offsets may list only some of the set
// bits, since the attribute count is checked separately against the mask.
struct LayoutCase
{
    uint32_t mask;
    uint16_t stride;
    std::vector<std::pair<uint32_t, uint16_t>> offsets; // bit, offset (some of them)
};
} // namespace

// Attributes are packed from the lowest set bit upwards without gaps, so an offset is the sum of
// the sizes of the lower set bits.
TEST(VertexFormat, LayoutFollowsTheMaskInBitOrder)
{
    // For 0x1E, bits 1 to 4 take 12, 4, 4 and 8 bytes: the offsets are 0, 12, 16 and 20, the
    // stride 28. With all thirteen bits set, the last attribute starts at 92 and ends at 104.
    const LayoutCase cases[] = {
        {0x12, 20, {{1, 0}, {4, 12}}},
        {0x1E, 28, {{1, 0}, {2, 12}, {3, 16}, {4, 20}}},
        {0x11, 16, {{0, 0}, {4, 8}}},
        {0x0, 0, {}},
        {0x1000, 12, {{12, 0}}},
        {0x1FFF, engine3D::kMaxVertexStride, {{0, 0}, {1, 8}, {2, 20}, {3, 24}, {4, 28}, {11, 84}, {12, 92}}},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.mask);
        // Bits from 13 upwards name no attribute. They must vanish from the mask and leave stride
        // and offsets alone.
        for (const uint32_t high : {0u, 0x2000u, 0xFFFFE000u})
        {
            const VertexFormat format(c.mask | high);
            EXPECT_EQ(format.getMask(), c.mask);
            EXPECT_EQ(format.getStride(), c.stride);
            EXPECT_EQ(format.getAttributes().size(), size_t(__builtin_popcount(c.mask)));
            EXPECT_EQ(format.getBufferSize(3), 3u * c.stride);
            for (const auto& entry : c.offsets)
            {
                // A missing attribute ends the test here, before its offset is asked for.
                ASSERT_TRUE(format.hasAttribute(entry.first));
                EXPECT_EQ(format.getAttributeOffset(entry.first), entry.second) << "bit " << entry.first;
            }
        }
    }
    EXPECT_STREQ(engine3D::vertexAttributeName(4), "in_texCoord0");
    EXPECT_STREQ(engine3D::vertexAttributeName(12), "in_texCoord3D");
    // Equality sees the mask after the unknown bit 0x2000 is dropped.
    EXPECT_EQ(VertexFormat(0x1E), VertexFormat(0x201E));
    // Compatible means that the bits asked for are all present, extra ones being allowed: 0x1E
    // contains 0x16, while 0x12 lacks bit 2.
    EXPECT_TRUE(VertexFormat(0x1E).isCompatible(0x16));
    EXPECT_FALSE(VertexFormat(0x12).isCompatible(0x16));
}

TEST(VertexFormat, PackedTriplesTruncateAndClamp)
{
    const struct
    {
        float value;
        int8_t byte;
        float readBack;
    } cases[] = {
        {1.0f, 127, 0.9921875f}, {-1.0f, -128, -1.0f},  {0.5f, 64, 0.5f},       {-0.3f, -38, -0.296875f},
        {2.0f, 127, 0.9921875f}, {-7.0f, -128, -1.0f},  {0.0f, 0, 0.0f},        {0.00390625f, 0, 0.0f},
        {1e30f, 127, 0.9921875f}, {-1e30f, -128, -1.0f}, {NAN, 0, 0.0f},        {INFINITY, 127, 0.9921875f},
    };
    const VertexFormat format(0x6); // position3D, normal at 12
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        uint8_t vertex[16];
        // The filler makes an unwritten byte show: the fourth byte of the packed normal must be
        // written as 0, not left at 0xAB.
        std::memset(vertex, 0xAB, sizeof(vertex));
        const float in[3] = {c.value, 0.0f, -c.value};
        format.writeAttribute(vertex, 0, engine3D::eVertexAttributeNormal, in);
        EXPECT_EQ(static_cast<int8_t>(vertex[12]), c.byte);
        EXPECT_EQ(vertex[15], 0);
        float out[3];
        format.readAttribute(vertex, 0, engine3D::eVertexAttributeNormal, out);
        EXPECT_EQ(out[0], c.readBack);
        EXPECT_EQ(out[1], 0.0f);
    }
}

// Copying between different layouts moves the attributes both have and leaves the others in the
// destination as they were.
TEST(VertexFormat, CopyBetweenLayoutsKeepsTheDestinationsOwnAttributes)
{
    const VertexFormat source(0x12);
    const VertexFormat dest(0x16);
    std::vector<uint8_t> src(source.getBufferSize(2));
    std::vector<uint8_t> dst(dest.getBufferSize(3));
    const float normal[3] = {0.0f, 1.0f, 0.0f};
    // Normals go in before the copy, as the source has none to offer and these must survive it.
    for (uint32_t i = 0; i < 3; ++i)
        dest.writeAttribute(dst.data(), i, engine3D::eVertexAttributeNormal, normal);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const float p[3] = {float(i), 2.0f * i, 3.0f * i};
        const float uv[2] = {0.25f * i, 0.5f};
        source.writeAttribute(src.data(), i, engine3D::eVertexAttributePosition3D, p);
        source.writeAttribute(src.data(), i, engine3D::eVertexAttributeTexCoord0, uv);
    }
    // Source vertices 0 and 1 land on destination vertices 1 and 2, hence the i + 1 in the reads
    // below.
    VertexFormat::copyVertices(dest, dst.data(), 1, source, src.data(), 0, 2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        float p[3], uv[2], n[3];
        dest.readAttribute(dst.data(), i + 1, engine3D::eVertexAttributePosition3D, p);
        dest.readAttribute(dst.data(), i + 1, engine3D::eVertexAttributeTexCoord0, uv);
        dest.readAttribute(dst.data(), i + 1, engine3D::eVertexAttributeNormal, n);
        EXPECT_EQ(p[2], 3.0f * i);
        EXPECT_EQ(uv[0], 0.25f * i);
        // The normal's 1.0 comes back as 127 / 128 because of its packing, not because of the
        // copy.
        EXPECT_EQ(n[1], 0.9921875f);
    }
    // Equal layouts copy the bytes as they are.
    std::vector<uint8_t> same(source.getBufferSize(2));
    VertexFormat::copyVertices(source, same.data(), 0, source, src.data(), 0, 2);
    EXPECT_EQ(same, src);
}

// Both dumps take a first vertex and a vertex count, put the given name in front and log one entry
// each.
TEST(VertexFormat, DumpsUseTheTriangleTexts)
{
    const VertexFormat format(0x6);
    std::vector<uint8_t> bytes(format.getBufferSize(4));
    std::vector<math::Vector3<float>> points;
    for (uint32_t i = 0; i < 4; ++i)
    {
        points.emplace_back(float(i), 1.0f, -0.5f);
        format.writeAttribute(bytes.data(), i, engine3D::eVertexAttributePosition3D, points.back().data());
    }
    // The capture has to exist before the dumps, whose log entries it collects.
    testing_support::LogCapture capture;
    format.dumpTriangles(bytes.data(), 1, 3, "walls");
    format.dumpTriangles2D(bytes.data(), 0, 3, "plan");
    ASSERT_EQ(capture.entries.size(), 2u);
    EXPECT_EQ(capture.entries[0].level, eLogLevelInfo);
    // Starting at vertex 1 with three vertices must give the text of points 1 to 3, so point 0 is
    // left out.
    EXPECT_EQ(capture.entries[0].text,
              "walls " + math::trianglesToExecuteCommand({points.begin() + 1, points.end()}));
    // The 2D dump drops z: vertices 0 to 2 appear as x and y only, and their -0.5 is nowhere in
    // the text.
    EXPECT_EQ(capture.entries[1].text,
              "plan Execute[{\"Polygon[(0.000000,1.000000),(1.000000,1.000000),(2.000000,1.000000)]\"}]\n");
}
