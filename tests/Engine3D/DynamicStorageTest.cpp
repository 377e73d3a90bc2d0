/*
 * Builds vertex storages in memory, by single triangles, quads, merging or copying from indexed
 * data, and reads the vertices back to check positions, normals, texture coordinates and tangents.
 * A storage holds one vertex per corner and no indices; for upload it borrows a table of 16-bit
 * indices 0, 1, 2 and so on, which limits its size. Normals and tangents are packed into signed
 * bytes, so +1 reads back as 0.9921875 while -1 is exact. In the format masks, positions add 0x2,
 * normals 0x4 and texture coordinates 0x10.
 */
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/VertexData.h"
#include "LogCapture.h"
#include "Math/GeometryText.h"
#include "Math/Transform3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace dynamic_storage_test
{
using engine3D::DynamicStorage;
using engine3D::VertexData;
using V3 = math::Vector3<float>;
using V2 = math::Vector2<float>;

namespace
{
// Shortens the mode for the begin calls, whose three flags ask for normals, texture coordinates
// and tangents, in that order.
constexpr int32_t kTriangles = engine3D::kPrimitiveModeTriangles;

// count vertices in triangles along x.
void fill(DynamicStorage& storage, uint32_t count, float offset = 0.0f)
{
    // Vertex i lies at x = offset + i, so a vertex read back tells where it came from. The middle
    // corner of each triangle is raised to y = 1, which keeps the triangles from being degenerate.
    std::vector<V3> points(count);
    for (uint32_t i = 0; i < count; ++i)
        points[i] = V3(offset + float(i), float(i % 3 == 1), 0.0f);
    storage.addGeometry(points, {}, {}, {});
}

// A unit axis as it reads back from packed bytes.
V3 packed(const V3& v)
{
    // 127/128 is the largest value a signed byte gives when divided by 128. Only 0, 1 and -1 are
    // handled, so this suits axis-aligned normals alone.
    const auto component = [](float c) { return c == 1.0f ? 0.9921875f : c; };
    return V3(component(v.x), component(v.y), component(v.z));
}

// Reads the vertices one by one through the accessor, so a test can compare the whole list in
// order.
std::vector<V3> positions(const DynamicStorage& storage)
{
    std::vector<V3> points;
    for (uint32_t i = 0; i < storage.getVertexCount(); ++i)
        points.push_back(storage.getVertexPosition(i));
    return points;
}

} // namespace

TEST(DynamicStorage, AppendKeepsMergedStoragesWithinTheIdentityTable)
{
    DynamicStorage big;
    // 65000 is only the room asked for; the vertices are added by fill. Other tests pass 0 and the
    // storage grows as needed.
    big.begin(kTriangles, 65000, false, false, false);
    fill(big, 65000);
    // 65000 + 535 = 65535 vertices are refused and 65000 + 534 = 65534 are taken, so these two
    // cases enclose the limit.
    const struct
    {
        uint32_t added;
        bool accepted;
    } cases[] = {{535, false}, {534, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.added);
        // A fresh copy for each case, so that one append cannot affect the next.
        DynamicStorage merged(big);
        ASSERT_EQ(merged.getVertexCount(), 65000u);
        DynamicStorage small;
        small.begin(kTriangles, 0, false, false, false);
        fill(small, c.added, 1e5f);
        EXPECT_EQ(merged.append(small), c.accepted);
        // A refused append adds nothing at all, not even the part that would have fitted.
        EXPECT_EQ(merged.getVertexCount(), c.accepted ? 65534u : 65000u);
        if (c.accepted)
        {
            // The last vertex is number 533 of the small storage, and the large offset tells it
            // from those of the big one.
            EXPECT_EQ(merged.getVertexPosition(65533), V3(1e5f + 533, 0, 0));
        }
    }
}

TEST(DynamicStorage, AppendIntoAnEmptyStorageTakesTheOthersLayoutAndTransform)
{
    DynamicStorage source;
    source.begin(engine3D::kPrimitiveModeLines, 0, true, true, false);
    // One normal for three vertices is spread over all of them.
    source.addGeometry({{1, 2, 3}, {2, 2, 3}, {1, 3, 3}}, {{0, 0, 1}}, {{0, 0}, {1, 0}, {0, 1}}, {});
    // Translation (10, 0, 0), then division by w = 2.
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 2};
    // The matrix is stored by columns, so elements 12 to 14 are the translation and 15 is w. The
    // first point becomes ((1 + 10) / 2, 2 / 2, 3 / 2) = (5.5, 1, 1.5).
    source.setTransform(matrix);

    DynamicStorage batch;
    // Begun as plain triangles without attributes; since it is still empty, the append replaces
    // both mode and layout.
    batch.begin(kTriangles, 0, false, false, false);
    ASSERT_TRUE(batch.append(source));
    EXPECT_EQ(batch.getMode(), engine3D::kPrimitiveModeLines);
    EXPECT_EQ(batch.getFormat()->getMask(), 0x16u);
    EXPECT_EQ(positions(batch), (std::vector<V3>{{5.5f, 1, 1.5f}, {6, 1, 1.5f}, {5.5f, 1.5f, 1.5f}}));
    EXPECT_EQ(batch.getVertexTexCoord(2), V2(0, 1));
    // The normal is still of unit length: neither the translation nor the division by w has
    // touched it.
    EXPECT_EQ(batch.getVertexNormal(1), V3(0, 0, 0.9921875f));

    // A member of another layout is converted, not copied past the end.
    DynamicStorage plain;
    plain.addQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    ASSERT_TRUE(batch.append(plain));
    EXPECT_EQ(batch.getVertexCount(), 9u);
    // Vertex 7 is number 4 of the quad, after the three from the source, and that is its fourth
    // corner.
    EXPECT_EQ(batch.getVertexPosition(7), V3(0, 1, 0));
}

TEST(DynamicStorage, QuadBuilders)
{
    const V3 a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    DynamicStorage quad;
    quad.addQuad(a, b, c, d);
    EXPECT_EQ(quad.getMode(), kTriangles);
    EXPECT_EQ(quad.getFormat()->getStride(), 12u);
    // The quad is split along the diagonal from a to c, and both triangles keep the winding of the
    // corners.
    EXPECT_EQ(positions(quad), (std::vector<V3>{a, b, c, c, d, a}));

    // Three normals are not enough: the quad's first triangle gives them.
    DynamicStorage withNormals;
    // The corners come as a, c, b, d, so the first triangle winds the other way and its normal is
    // -z. The +x normals passed in must not appear.
    withNormals.addQuadWithNormals({a, c, b, d}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {});
    EXPECT_EQ(withNormals.getFormat()->getMask(), 0x16u);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(withNormals.getVertexNormal(i), V3(0, 0, -1));
    DynamicStorage fourNormals;
    fourNormals.addQuadWithNormals({a, b, c, d}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}}, {});
    // Vertices 4 and 5 are the corners d and a, so they carry the fourth and the first normal.
    EXPECT_EQ(fourNormals.getVertexNormal(4), V3(-1, 0, 0));
    EXPECT_EQ(fourNormals.getVertexNormal(5), V3(0.9921875f, 0, 0));

    DynamicStorage textured;
    textured.addTexturedQuad({a, b, c, d}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_EQ(textured.getFormat()->getMask(), 0x12u);
    // Vertices 3 and 4 are the corners c and d, in the same a, b, c, c, d, a order as the
    // positions.
    EXPECT_EQ(textured.getVertexTexCoord(3), V2(2, 2));
    EXPECT_EQ(textured.getVertexTexCoord(4), V2(0, 2));
}

TEST(DynamicStorage, AddTrianglesGivesTheWholeCallTheFirstNormal)
{
    // Each case holds two triangles. normal is expected on all six vertices after adding;
    // secondFlat is expected on the second triangle once flat normals are computed for each
    // triangle. Three points on a line have no normal, and +z is taken instead.
    const struct
    {
        const char* name;
        std::vector<V3> points;
        V3 normal;
        V3 secondFlat;
    } cases[] = {
        {"first triangle facing +z", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {0, 0, 1},
         {-1, 0, 0}},
        {"first triangle facing -x", {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {-1, 0, 0},
         {0, 0, 1}},
        {"degenerate first triangle", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1},
         {0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicStorage storage;
        storage.begin(kTriangles, 0, true, false, false);
        storage.addTriangles(c.points);
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(storage.getVertexNormal(i), packed(c.normal)) << "vertex " << i;
        storage.computeFlatNormals();
        EXPECT_EQ(storage.getVertexNormal(0), packed(c.normal));
        // Vertex 4 belongs to the second triangle, whose own normal replaces the shared one here.
        EXPECT_EQ(storage.getVertexNormal(4), packed(c.secondFlat));
    }
}

TEST(DynamicStorage, PlanarTextureCoordinatesFollowTheFace)
{
    // The axis the face looks along is dropped: a horizontal face takes (x, y), and a wall facing
    // +x takes (y, z), so (5, 2, 3) gives (2, 3).
    const struct
    {
        const char* name;
        std::vector<V3> triangle;
        uint32_t vertex;
        V2 expected;
    } cases[] = {
        {"horizontal face", {{0, 0, 0}, {4, 0, 0}, {2, 3, 0}}, 2, {2, 3}},
        {"wall facing +x", {{5, 0, 0}, {5, 4, 0}, {5, 2, 3}}, 2, {2, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicStorage added;
        added.begin(kTriangles, 0, false, true, false);
        // The coordinates were asked for in begin but none are passed, so adding the geometry
        // derives them.
        added.addGeometry(c.triangle, {}, {}, {});
        EXPECT_EQ(added.getVertexTexCoord(c.vertex), c.expected);

        // computeTexCoords reads the placed triangle: a placement by (0, 0, 0)
        // gives the same coordinates, and the positions stay.
        DynamicStorage computed;
        computed.begin(kTriangles, 0, false, true, false);
        // Filled with 9s first, so that only a real recalculation can give the expected values.
        computed.addGeometry(c.triangle, {}, {{9, 9}, {9, 9}, {9, 9}}, {});
        computed.computeTexCoords(math::Transform3());
        EXPECT_EQ(computed.getVertexTexCoord(c.vertex), c.expected);
        EXPECT_EQ(computed.getVertexPosition(c.vertex), c.triangle[c.vertex]);
    }
}

TEST(DynamicStorage, UploadsThroughTheIdentityTable)
{
    DynamicStorage storage;
    storage.begin(kTriangles, 0, true, false, false);
    // Fractions that have no exact float form, so that any rounding on the way to the upload would
    // change the bytes.
    storage.addTriangles({{0.1f, 0.2f, 0.3f}, {1.7f, 0.2f, 0.3f}, {0.1f, 3.3f, 0.3f}});
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    storage.setTransform(identity);
    std::unique_ptr<VertexData> data = storage.createVertexData(true, false, false);
    ASSERT_EQ(data->getVertexCount(), 3u);
    EXPECT_EQ(data->getUsage(), engine3D::kBufferUsageDynamicDraw);
    EXPECT_EQ(data->getFormat().getMask(), 0x6u);
    // 16 bytes a vertex: 12 for the position and 4 for the packed normal. The identity transform
    // must leave them all unchanged.
    EXPECT_EQ(std::memcmp(data->getVertices(), storage.getVertices(), 3 * 16), 0);
    EXPECT_EQ(data->getIndices(), (std::vector<uint16_t>{0, 1, 2}));

    storage.setVertexCount(0);
    // An empty storage is a valid update, which leaves the vertex data with neither vertices nor
    // indices.
    EXPECT_TRUE(storage.updateVertexData(*data));
    EXPECT_EQ(data->getVertexCount(), 0u);
    EXPECT_EQ(data->getIndexCount(), 0u);
    // Even a storage that was never begun gives an object with no vertices, not null.
    EXPECT_EQ(DynamicStorage().createVertexData(false, false, false)->getVertexCount(), 0u);

    // One vertex more than the table holds: refused, nothing read past it.
    DynamicStorage huge;
    huge.begin(kTriangles, 0, false, false, false);
    // Sets the count without adding geometry; only the number matters to this check.
    huge.setVertexCount(DynamicStorage::kIdentityIndexCount + 1);
    testing_support::LogCapture capture;
    std::unique_ptr<VertexData> refused = huge.createVertexData(false, false, false);
    // The refusal still returns an object, merely an empty one, whereas updateVertexData reports
    // it by returning false. Each refusal logs its own error.
    EXPECT_EQ(refused->getVertexCount(), 0u);
    EXPECT_EQ(capture.count(eLogLevelError, "65536 vertices"), 1);
    EXPECT_FALSE(huge.updateVertexData(*data));
    EXPECT_EQ(capture.count(eLogLevelError, "65536 vertices"), 2);
}

TEST(DynamicStorage, CopyFromIndexedGivesOneVertexPerIndex)
{
    VertexData indexed(0x16, kTriangles, engine3D::kBufferUsageStaticDraw, false, false);
    const engine3D::VertexFormat& format = indexed.getFormat();
    const V3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<uint8_t> bytes(format.getBufferSize(4));
    for (uint32_t i = 0; i < 4; ++i)
    {
        const float n[3] = {0, 0, 1};
        // The index of the vertex is its u coordinate, so a texture coordinate read back names the
        // vertex it was copied from.
        const float uv[2] = {float(i), 0};
        format.writeAttribute(bytes.data(), i, engine3D::eVertexAttributePosition3D, corners[i].data());
        format.writeAttribute(bytes.data(), i, engine3D::eVertexAttributeNormal, n);
        format.writeAttribute(bytes.data(), i, engine3D::eVertexAttributeTexCoord0, uv);
    }
    // Six indices over four corners, so corners 0 and 2 have to be duplicated by the copy.
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    indexed.setData(4, bytes.data(), 6, indices);

    DynamicStorage storage;
    storage.copyFromIndexed(indexed);
    EXPECT_EQ(storage.getFormat()->getMask(), 0x16u);
    EXPECT_EQ(positions(storage),
              (std::vector<V3>{corners[0], corners[1], corners[2], corners[2], corners[3], corners[0]}));
    // Output vertex 4 comes from index 3, hence u = 3.
    EXPECT_EQ(storage.getVertexTexCoord(4), V2(3, 0));
    // A triangle is found from whichever corner it starts, but not with the opposite winding.
    EXPECT_TRUE(storage.containsTriangle(corners[1], corners[2], corners[0], 1e-6f));
    EXPECT_FALSE(storage.containsTriangle(corners[0], corners[2], corners[1], 1e-6f));
}

TEST(DynamicStorage, TangentsAndEditing)
{
    DynamicStorage storage;
    storage.begin(kTriangles, 4, true, true, true);
    storage.addGeometry({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 1}}, {{0, 0}, {1, 0}, {1, 1}}, {});
    // No tangents are passed, so they are computed: u grows along x, which makes the tangent +x.
    EXPECT_EQ(storage.getVertexTangent(2), V3(0.9921875f, 0, 0));
    storage.setAllNormals({0, 0, -1});
    // Mirrors u, which now falls as x grows, so the recomputed tangent points along -x.
    storage.setVertexTexCoord(1, {-1, 0});
    storage.setVertexTexCoord(2, {-1, 1});
    storage.computeTangents();
    EXPECT_EQ(storage.getVertexTangent(0), V3(-1, 0, 0));

    DynamicStorage target;
    target.begin(kTriangles, 0, false, false, false);
    // Copies two vertices, starting at number 1, to position 1 of the target. The empty target
    // grows to three vertices and keeps its own layout, which has positions only.
    storage.copyVerticesTo(1, 2, target, 1);
    EXPECT_EQ(target.getVertexCount(), 3u);
    EXPECT_EQ(target.getVertexPosition(2), V3(1, 1, 0));

    testing_support::LogCapture capture;
    target.dumpVertices();
    storage.dumpVertices2D("piece");
    // An assertion that ends the test, because the entries are accessed by index below.
    ASSERT_EQ(capture.entries.size(), 2u);
    EXPECT_EQ(capture.entries[0].level, eLogLevelInfo);
    EXPECT_EQ(capture.entries[0].text, math::trianglesToExecuteCommand(positions(target)));
    // Searching backwards from position 0 can match only at the start, so this checks how the text
    // begins: the given name, then the first triangle with two coordinates a point.
    EXPECT_EQ(capture.entries[1].text.rfind("piece Execute[{\"Polygon[(0.000000,0.000000),", 0), 0u);
}
} // namespace dynamic_storage_test
