#include "Engine3D/VertexData.h"
#include "Engine3D/engine3D.pb.h"
#include "LogCapture.h"
#include "RecordingGL.h"
#include "Math/Transform3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using engine3D::VertexData;
using engine3D::VertexFormat;

namespace
{
// In the layout masks used below, 0x2 is the 3D position, 0x4 the normal, 0x8 the tangent and 0x10
// the texture coordinates. 0x16 is therefore a layout without tangents and 0x1E the same with
// them.
constexpr uint32_t kPosition = engine3D::eVertexAttributePosition3D;
constexpr uint32_t kNormal = engine3D::eVertexAttributeNormal;
constexpr uint32_t kTangent = engine3D::eVertexAttributeTangent;
constexpr uint32_t kTexCoord = engine3D::eVertexAttributeTexCoord0;

struct Corner
{
    math::Vector3<float> position;
    math::Vector3<float> normal;
    math::Vector2<float> uv;
};

// Packs the corners in the given layout. The position is written without asking, so the format
// must have one. A tangent is not written at all: in a 0x1E record its bytes stay zero.
std::string vertexBytes(const VertexFormat& format, const std::vector<Corner>& corners)
{
    std::string bytes(format.getBufferSize(corners.size()), '\0');
    for (uint32_t i = 0; i < corners.size(); ++i)
    {
        format.writeAttribute(&bytes[0], i, kPosition, corners[i].position.data());
        if (format.hasAttribute(kNormal))
            format.writeAttribute(&bytes[0], i, kNormal, corners[i].normal.data());
        if (format.hasAttribute(kTexCoord))
            format.writeAttribute(&bytes[0], i, kTexCoord, &corners[i].uv.x);
    }
    return bytes;
}

// Copies the indices as two bytes each in the byte order of the machine, so a record always gets
// an even number of bytes from here.
std::string indexBytes(const std::vector<uint16_t>& indices)
{
    return std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * 2);
}

// Builds a valid record, provided the indices stay below the number of corners. The tests for
// damaged input start from one and change it.
proto::engine3D::VertexData record(uint32_t mask, const std::vector<Corner>& corners,
                                   const std::vector<uint16_t>& indices)
{
    proto::engine3D::VertexData message;
    // Deliberately not the box of the corners, so that a test can tell a box that was read from
    // one that was computed.
    math::AABB3(math::Vector3<float>(-1, -2, -3), math::Vector3<float>(4, 5, 6)).toMessage(*message.mutable_aabb());
    message.set_layout_attributes_mask(static_cast<int32_t>(mask));
    message.set_vertex_buffer(vertexBytes(VertexFormat(mask), corners));
    message.set_indice_buffer(indexBytes(indices));
    message.set_gl_vertex_mode(engine3D::kPrimitiveModeTriangles);
    message.set_auto_uniform_flags(0x30);
    message.set_vertex_buffer_shared(false);
    return message;
}

// A unit quad in the xy plane, normals +z; texture v along y, or mirrored.
std::vector<Corner> quad(float vSign, const math::Vector3<float>& normal)
{
    // The corners run counter-clockwise, and the indices 0, 1, 2, 2, 3, 0 split them along the
    // diagonal from corner 0 to corner 2.
    return {{{0, 0, 0}, normal, {0, 0}},
            {{1, 0, 0}, normal, {1, 0}},
            {{1, 1, 0}, normal, {1, vSign}},
            {{0, 1, 0}, normal, {0, vSign}}};
}

math::Vector3<float> tangentOf(const VertexData& data, uint32_t i)
{
    math::Vector3<float> t;
    data.getFormat().readAttribute(data.getVertices(), i, kTangent, t.data());
    return t;
}
} // namespace

TEST(VertexData, LoadAddsTangentsAndSaveWritesTheWiderLayout)
{
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 3, 0};
    // The expected 0.9921875 is 127/128, the nearest a signed byte in steps of 1/128 comes to 1,
    // while -1 fits exactly as -128/128. Mirroring v turns the expected tangent to -x although u
    // still grows along +x. In the last case all texture coordinates lie on one line and span no
    // area, so the tangent is zero and not NaN.
    const struct
    {
        const char* name;
        std::vector<Corner> corners;
        math::Vector3<float> expected;
    } cases[] = {
        {"textured quad", quad(1, {0, 0, 1}), {0.9921875f, 0, 0}},
        {"mirrored v", quad(-1, {0, 0, 1}), {-1, 0, 0}},
        {"zero normals use +z", quad(1, {0, 0, 0}), {0.9921875f, 0, 0}},
        {"degenerate texture coordinates", {{{0, 0, 0}, {0, 0, 1}, {0, 0}}, {{1, 0, 0}, {0, 0, 1}, {1, 1}},
                                             {{1, 1, 0}, {0, 0, 1}, {2, 2}}, {{0, 1, 0}, {0, 0, 1}, {3, 3}}},
         {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const proto::engine3D::VertexData stored = record(0x16, c.corners, indices);
        // Starts with a layout of positions only, so the mask checked after the load must come
        // from the record plus the added tangent.
        VertexData data(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageStaticDraw, false, false);
        testing_support::LogCapture capture;
        ASSERT_TRUE(data.load(stored));
        EXPECT_EQ(capture.problems(), 0);
        EXPECT_EQ(data.getFormat().getMask(), 0x1Eu);
        // A tangent takes four bytes: the stride goes from 24 to 28, and the four saved vertices
        // below take 112 bytes.
        EXPECT_EQ(data.getFormat().getStride(), VertexFormat(0x16).getStride() + 4);
        EXPECT_EQ(data.getVertexCount(), 4u);
        EXPECT_EQ(data.getIndices(), indices);
        EXPECT_EQ(data.getAutoUniformFlags(), 0x30u);
        // The box is the stored one, not the quad's.
        EXPECT_EQ(data.getAABB().minimum, math::Vector3<float>(-1, -2, -3));
        EXPECT_EQ(data.getAABB().maximum, math::Vector3<float>(4, 5, 6));
        for (uint32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(tangentOf(data, i), c.expected) << "vertex " << i;
            math::Vector3<float> p;
            data.getFormat().readAttribute(data.getVertices(), i, kPosition, p.data());
            EXPECT_EQ(p, c.corners[i].position);
        }

        proto::engine3D::VertexData saved;
        data.save(saved);
        EXPECT_EQ(saved.layout_attributes_mask(), 0x1E);
        EXPECT_EQ(saved.vertex_buffer().size(), 4u * 28u);
        EXPECT_EQ(saved.indice_buffer(), stored.indice_buffer());
        proto::engine3D::VertexData parsed;
        ASSERT_TRUE(parsed.ParseFromString(saved.SerializeAsString()));
        EXPECT_EQ(parsed.SerializeAsString(), saved.SerializeAsString());
        VertexData again(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageStaticDraw, false, false);
        ASSERT_TRUE(again.load(parsed));
        // The second record already carries tangents. Loading it must give the same bytes, so
        // saving and loading again does not make the data drift.
        EXPECT_EQ(std::memcmp(again.getVertices(), data.getVertices(), saved.vertex_buffer().size()), 0);
    }
}

TEST(VertexData, TangentsCoverMeshesWithMoreIndicesThanSixteenBitsCount)
{
    // 255 x 257 = 65,535 vertices, 390,144 indices.
    const uint32_t columns = 255, rows = 257;
    const VertexFormat format(0x1E);
    // The filler byte shows which tangents were never written: 0x55 reads back as neither 127/128
    // nor 0.
    std::vector<uint8_t> bytes(format.getBufferSize(columns * rows), 0x55);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
        {
            const uint32_t i = r * columns + c;
            const float p[3] = {float(c), float(r), 0.0f};
            const float n[3] = {0.0f, 0.0f, 1.0f};
            const float uv[2] = {float(c) * 0.1f, float(r) * 0.1f};
            format.writeAttribute(bytes.data(), i, kPosition, p);
            format.writeAttribute(bytes.data(), i, kNormal, n);
            format.writeAttribute(bytes.data(), i, kTexCoord, uv);
        }
    std::vector<uint16_t> indices;
    for (uint32_t r = 0; r + 1 < rows; ++r)
        for (uint32_t c = 0; c + 1 < columns; ++c)
        {
            // For row 1, column 0 the corners are a = 255, b = 256, d = 510 and e = 511. The
            // largest index is 65,534, so the 16-bit sums do not wrap.
            const uint16_t a = uint16_t(r * columns + c), b = uint16_t(a + 1), d = uint16_t(a + columns),
                           e = uint16_t(d + 1);
            indices.insert(indices.end(), {a, b, e, e, d, a});
        }
    // Makes sure that the mesh still tests what it is for. A count cut to 16 bits would be 390,144
    // - 5 x 65,536 = 62,464 and leave most rows without tangents.
    ASSERT_GT(indices.size(), 65535u);
    VertexFormat::computeTangents(format, engine3D::kPrimitiveModeTriangles, columns * rows, bytes.data(),
                                  uint32_t(indices.size()), indices.data(), 0);
    // Counted and checked once, so that a failure gives one line and not one per vertex.
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < columns * rows; ++i)
    {
        float t[3];
        format.readAttribute(bytes.data(), i, kTangent, t);
        wrong += t[0] == 0.9921875f && t[1] == 0.0f && t[2] == 0.0f ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(VertexData, MalformedRecordsAreRefused)
{
    const std::vector<Corner> corners = quad(1, {0, 0, 1});
    proto::engine3D::VertexData oddIndices = record(0x16, corners, {0, 1, 2});
    // Three indices take 6 bytes. The seventh is half an index.
    oddIndices.mutable_indice_buffer()->push_back('\0');
    proto::engine3D::VertexData partialVertex = record(0x16, corners, {0, 1, 2});
    // Four vertices of 24 bytes take 96. The 93 left are no whole number of vertices.
    partialVertex.mutable_vertex_buffer()->resize(partialVertex.vertex_buffer().size() - 3);
    // Four vertices allow the indices 0 to 3, so 4 is the first one out of range.
    const proto::engine3D::VertexData indexAtCount = record(0x16, corners, {0, 1, 4});
    const proto::engine3D::VertexData emptyWithIndices = record(0x16, {}, {0, 0, 0});
    proto::engine3D::VertexData bytesWithoutLayout = record(0x16, corners, {0, 1, 2});
    bytesWithoutLayout.set_layout_attributes_mask(0);

    const struct
    {
        const char* name;
        // A reference, so the messages above have to outlive this table.
        const proto::engine3D::VertexData& message;
    } cases[] = {{"odd index bytes", oddIndices},
                 {"partial vertex", partialVertex},
                 {"index equal to the vertex count", indexAtCount},
                 {"empty vertex buffer with indices", emptyWithIndices},
                 {"vertex bytes without a layout", bytesWithoutLayout}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageStaticDraw, false, false);
        const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        // Gives the object valid contents first: the checks below then prove that a refused load
        // also clears what was there before, and does not just leave a new object empty.
        data.setVertices(3, triangle);
        testing_support::LogCapture capture;
        EXPECT_FALSE(data.load(c.message));
        EXPECT_EQ(capture.count(eLogLevelError, "Can't load vertex data"), 1);
        // One entry in all, so the refusal is reported once and nothing else is logged beside it.
        EXPECT_EQ(capture.entries.size(), 1u);
        EXPECT_EQ(data.getVertexCount(), 0u);
        EXPECT_EQ(data.getIndexCount(), 0u);
        EXPECT_TRUE(data.getIndices().empty());
        EXPECT_TRUE(data.getVertexPositions().empty());
        EXPECT_TRUE(data.getAABB().isEmpty());
    }
}

// Each run damages one field of a valid record and loads it. Either answer is accepted; what
// counts is that a record that loads can also be walked and saved.
TEST(VertexData, MutatedRecordsLoadOrAreRefusedSafely)
{
    const proto::engine3D::VertexData base = record(0x16, quad(1, {0, 0, 1}), {0, 1, 2, 2, 3, 0});
    std::mt19937 random(20261212);
    uint32_t loaded = 0;
    testing_support::LogCapture capture; // keeps the refusals off standard error
    for (int run = 0; run < 100000; ++run)
    {
        proto::engine3D::VertexData mutated = base;
        switch (random() % 4)
        {
        case 0:
            mutated.set_layout_attributes_mask(static_cast<int32_t>(random()));
            break;
        case 1:
            // Growing fills the new bytes with one random value. Shrinking below 96 bytes leaves
            // fewer than four vertices, so index 3 is out of range even where the size is a whole
            // number of vertices.
            mutated.mutable_vertex_buffer()->resize(random() % 200, char(random()));
            break;
        case 2:
        {
            std::string& indices = *mutated.mutable_indice_buffer();
            // The length runs from 0 to 19 bytes, odd ones included. About a third of the bytes
            // are then replaced, so many indices stay in range and some records still load.
            indices.resize(random() % 20, '\0');
            for (char& byte : indices)
                byte = random() % 3 == 0 ? char(random()) : byte;
            break;
        }
        default:
            mutated.set_gl_vertex_mode(static_cast<int32_t>(random() % 8));
            break;
        }
        VertexData data(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageStaticDraw, false, false);
        if (data.load(mutated))
        {
            ++loaded;
            std::vector<math::Vector3<float>> points;
            data.appendTriangles(points);
            // Walking the triangles reads a vertex for each index, so an index wrongly let through
            // would read outside the array here.
            ASSERT_EQ(points.size(), data.getIndexCount());
            proto::engine3D::VertexData saved;
            data.save(saved);
        }
        // Dropped after each run, or the entries of 100,000 runs would pile up.
        capture.entries.clear();
    }
    // Without this the test would also pass if every record were refused and nothing had been
    // walked.
    EXPECT_GT(loaded, 0u);
}

TEST(VertexData, CpuArraysPickListsAndBox)
{
    // A 2D format (stride 8): positions are read only as far as the vertex
    // reaches.
    VertexData flat(0x1, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageStaticDraw, false, false);
    const float points2D[6] = {1, 2, 3, 4, 5, 6};
    flat.setVertices(3, points2D);
    // Vertices set without indices get the sequence 0, 1, 2 and so on, one for each vertex.
    EXPECT_EQ(flat.getIndices(), (std::vector<uint16_t>{0, 1, 2}));
    // The missing third coordinate comes out as 0 and not as the first number of whatever follows
    // the vertex.
    EXPECT_EQ(flat.getVertexPositions()[2], math::Vector3<float>(5, 6, 0));
    EXPECT_EQ(flat.getAABB().maximum, math::Vector3<float>(5, 6, 0));

    VertexData data(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageDynamicDraw, false, false);
    // An empty box is inside out, so the first point added becomes both its minimum and its
    // maximum.
    EXPECT_EQ(data.getAABB().minimum, math::Vector3<float>(FLT_MAX));
    EXPECT_EQ(data.getAABB().maximum, math::Vector3<float>(-FLT_MAX));
    const float big[12] = {0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6};
    const uint16_t bigIndices[6] = {0, 1, 2, 0, 2, 3};
    data.setData(4, big, 6, bigIndices);
    // Kept to compare with the pointer after the smaller upload below.
    const uint8_t* array = data.getVertices();
    const float small[6] = {1, 1, 1, 2, 2, 2};
    const uint16_t smallIndices[3] = {1, 0, 1};
    data.setData(2, small, 3, smallIndices);
    EXPECT_EQ(data.getVertices(), array); // shrinking reuses the array
    EXPECT_EQ(data.getIndices(), (std::vector<uint16_t>{1, 0, 1}));
    // The box is computed afresh: one merged with the earlier vertices would still start at 0.
    EXPECT_EQ(data.getAABB().minimum, math::Vector3<float>(1, 1, 1));
    // The point already in the list must stay, and the new ones follow in index order: 1, 0, 1
    // gives (2,2,2), (1,1,1), (2,2,2).
    std::vector<math::Vector3<float>> triangles{{9, 9, 9}};
    data.appendTriangles(triangles);
    EXPECT_EQ(triangles, (std::vector<math::Vector3<float>>{{9, 9, 9}, {2, 2, 2}, {1, 1, 1}, {2, 2, 2}}));

    data.transform(math::Transform3(math::Vector3<float>(10, 0, 0), math::Quaternion::IDENTITY,
                                    math::Vector3<float>(2, 2, 2)));
    // Scaled first and then moved: vertex 1 has x = 2, and 2 x 2 + 10 = 14.
    EXPECT_EQ(reinterpret_cast<const float*>(data.getVertex(1))[0], 14.0f);
    EXPECT_EQ(data.getAABB().minimum, math::Vector3<float>(1, 1, 1)); // not touched
    data.setVertexPosition(0, 7, 8, 9);
    EXPECT_EQ(reinterpret_cast<const float*>(data.getVertex(0))[2], 9.0f);

    // Only the addresses of these two are used. They are compared and stored as pointers and must
    // not be followed.
    int a = 0, b = 0;
    auto* first = reinterpret_cast<engine3D::Renderable*>(&a);
    auto* second = reinterpret_cast<engine3D::Renderable*>(&b);
    data.addRenderable(first);
    data.addRenderable(second);
    data.addRenderable(first);
    data.removeRenderable(first);
    data.removeRenderable(nullptr);
    // Adding twice lists twice, and a removal takes out the first match only: first, second, first
    // becomes second, first. Removing null changes nothing.
    EXPECT_EQ(data.getRenderables(), (std::vector<engine3D::Renderable*>{second, first}));
    // The stand-ins are no renderables: a dying vertex data tells the
    // renderables still listed.
    data.removeRenderable(first);
    data.removeRenderable(second);

    data.freeClientData();
    EXPECT_EQ(data.getVertices(), nullptr);
    // The count and the picking lists still answer after the vertex array is gone, so picking does
    // not depend on it.
    EXPECT_EQ(data.getIndexCount(), 3u);
    EXPECT_EQ(data.getIndices().size(), 3u);
    EXPECT_EQ(data.getVertexPositions().size(), 2u);
}

TEST(VertexData, LayoutChangesAndSharedVertexBuffers)
{
    // A wider layout with the same vertex count needs a larger array.
    VertexData data(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageStaticDraw, false, false);
    // Three vertices take 36 bytes here and 72 in the 0x16 layout. Reusing the array because the
    // vertex count is the same would write past its end.
    const float narrow[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    data.setVertices(3, narrow);
    // The layout has to change before the vertices are set, since their size in bytes follows from
    // it.
    data.setFormat(0x16);
    std::vector<uint8_t> wide(VertexFormat(0x16).getBufferSize(3), 0x11);
    data.setVertices(3, wide.data());
    EXPECT_EQ(std::memcmp(data.getVertices(), wide.data(), wide.size()), 0);

    // A shared vertex buffer survives freeClientData and goes with its owner.
    proto::engine3D::VertexData stored = record(0x1E, quad(1, {0, 0, 1}), {0, 1, 2});
    stored.set_vertex_buffer_shared(true);
    auto loaded = std::make_unique<VertexData>(0x2, engine3D::kPrimitiveModeTriangles,
                                               engine3D::kBufferUsageStaticDraw, false, false);
    ASSERT_TRUE(loaded->load(stored));
    EXPECT_TRUE(loaded->isVertexBufferShared());
    loaded->freeClientData();
    EXPECT_NE(loaded->getVertices(), nullptr);
    EXPECT_EQ(loaded->getIndexArray(), nullptr);
    loaded.reset(); // the leak check at exit sees the array released
}

namespace
{
// The uploads of the shared element buffer the recording saw, as byte counts.
std::vector<std::string> sharedIndexUploads(const rendertest::RecordingGL& recording)
{
    std::vector<std::string> sizes;
    // Keeps the calls whose target is the element array buffer and cuts out what lies between the
    // eight characters of the prefix and the last comma: "0x8893, 20, 0x88E4" would give "20".
    for (const std::string& args : recording.argsOf("glBufferData"))
        if (args.rfind("0x8893, ", 0) == 0)
            sizes.push_back(args.substr(8, args.rfind(',') - 8));
    return sizes;
}
} // namespace

TEST(VertexData, SharedIndexStateOnlyGrowsAndKeepsTheBox)
{
    rendertest::RecordingGL recording;
    // Earlier tests in the same process may have grown the sequence already, so every length below
    // is counted from here.
    const uint32_t before = VertexData::getSharedIndexLength();
    std::vector<uint16_t> identity(before + 64);
    for (uint32_t i = 0; i < identity.size(); ++i)
        identity[i] = uint16_t(i);
    std::vector<float> vertices(64 * 3, 0.0f);
    // The x of vertex 1, which makes the first box reach to 2.
    vertices[3] = 2.0f;

    VertexData batch(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageDynamicDraw, true, true);
    // A sequence left by an earlier GL table is first copied into this one's
    // buffer; only the uploads after that are counted here.
    recording.calls.clear();
    const auto indexUploads = [&recording] { return sharedIndexUploads(recording); };
    // Asks for more entries than the sequence has, so it grows and is uploaded.
    batch.setData(3, vertices.data(), before + 10, identity.data());
    EXPECT_EQ(VertexData::getSharedIndexLength(), before + 10);
    // A shorter draw changes the object's own count to 6 but neither shortens the sequence nor
    // uploads it again, so the list of uploads still has one entry.
    batch.setData(3, vertices.data(), 6, identity.data());
    EXPECT_EQ(VertexData::getSharedIndexLength(), before + 10);
    EXPECT_EQ(batch.getIndexCount(), 6u);
    EXPECT_EQ(indexUploads(), std::vector<std::string>{std::to_string(2 * (before + 10))});
    // Picking reads the entries the object draws with.
    EXPECT_EQ(batch.getIndices(), std::vector<uint16_t>(identity.begin(), identity.begin() + 6));
    EXPECT_EQ(batch.getVertexPositions().size(), 3u);

    // The first box stays while it is valid, whatever the later vertices.
    EXPECT_EQ(batch.getAABB().maximum.x, 2.0f);
    vertices[3] = 50.0f;
    batch.setData(3, vertices.data(), 3, identity.data());
    EXPECT_EQ(batch.getAABB().maximum.x, 2.0f);

    VertexData other(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageDynamicDraw, true, true);
    // Another object extends the same sequence. Growing by two entries uploads the whole of it
    // again, at two bytes an entry, not just the new part.
    other.setData(3, vertices.data(), before + 12, identity.data());
    EXPECT_EQ(VertexData::getSharedIndexLength(), before + 12);
    EXPECT_EQ(indexUploads(), (std::vector<std::string>{std::to_string(2 * (before + 10)),
                                                         std::to_string(2 * (before + 12))}));
    // Each entry equals its own position, here checked for the last one added.
    EXPECT_EQ(VertexData::getSharedIndices()[before + 11], before + 11);
}

TEST(VertexData, SharedIndexBufferIsMadeAgainUnderANewGLTable)
{
    // Longer than the current sequence whatever ran before, so the first table certainly sees it
    // grow.
    std::vector<uint16_t> identity(VertexData::getSharedIndexLength() + 100);
    for (uint32_t i = 0; i < identity.size(); ++i)
        identity[i] = uint16_t(i);
    std::vector<float> vertices(100 * 3, 0.0f);
    {
        // Declared before the vertex data and so destroyed after it: the table is still in place
        // while the object goes.
        rendertest::RecordingGL first;
        VertexData data(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageDynamicDraw, true, true);
        data.setData(100, vertices.data(), uint32_t(identity.size()), identity.data());
    }
    const uint32_t length = VertexData::getSharedIndexLength();
    ASSERT_EQ(length, identity.size());

    // The buffer the first table made is no name of the second: the next
    // shared-index data makes one of its own holding the whole sequence,
    // though a shorter draw would not upload it again.
    rendertest::RecordingGL second;
    VertexData later(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageDynamicDraw, true, true);
    later.setData(100, vertices.data(), 6, identity.data());
    EXPECT_EQ(sharedIndexUploads(second), std::vector<std::string>{std::to_string(2 * length)});
    VertexData another(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageDynamicDraw, true, true);
    another.setData(100, vertices.data(), 6, identity.data());
    // Still the one upload: a second object under the same table shares the buffer that the first
    // one made.
    EXPECT_EQ(sharedIndexUploads(second).size(), 1u);
}

TEST(VertexData, DrawWithoutVertexArraysSetsAndClearsThePointers)
{
    rendertest::RecordingGL recording;
    // Four floats make the 16 bytes of a 0x6 vertex: 12 for the position, and the last four for
    // the normal, whose bytes are all zero.
    const float vertices[3][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    VertexData data(0x6, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageStaticDraw, true, false);
    VertexData empty(0x6, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageStaticDraw, true, false);
    VertexData cpuOnly(0x6, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageStaticDraw, false, false);
    data.setVertices(3, vertices);
    cpuOnly.setVertices(3, vertices);
    // Forgets the uploads made by setting the vertices, so that the trace holds the draws alone.
    recording.calls.clear();
    // Neither may touch GL: the first has buffers enabled but no vertices, the second has vertices
    // but no buffers.
    empty.draw();
    cpuOnly.draw();
    EXPECT_EQ(recording.trace(), "");

    data.draw();
    const std::string element = std::to_string(data.getElementBufferName());
    const std::string array = std::to_string(data.getArrayBufferName());
    // The exact sequence matters. Both buffers are bound before the pointers are set, because a
    // pointer refers to the array buffer bound at that moment. Afterwards the arrays are disabled
    // and both bindings go back to 0, so the next draw inherits nothing from this one. The
    // attributes sit at offsets 0 and 12 of the 16-byte stride.
    EXPECT_EQ(recording.trace(), "glBindBuffer(0x8893, " + element + ")\n"
                                 "glBindBuffer(0x8892, " + array + ")\n"
                                 "glEnableVertexAttribArray(0)\n"
                                 "glVertexAttribPointer(0, 3, 0x1406, 0, 16, 0)\n"
                                 "glEnableVertexAttribArray(2)\n"
                                 "glVertexAttribPointer(2, 3, 0x1400, 0, 16, 12)\n"
                                 "glDrawElements(0x0004, 3, 0x1403)\n"
                                 "glDisableVertexAttribArray(0)\n"
                                 "glDisableVertexAttribArray(2)\n"
                                 "glBindBuffer(0x8892, 0)\n"
                                 "glBindBuffer(0x8893, 0)\n");
}

TEST(VertexData, TransformMovesOnlyTheUploadedBufferVertices)
{
    rendertest::RecordingGL recording;
    const float first[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const float longer[6][3] = {};
    const uint16_t indices[3] = {0, 1, 2};
    VertexData data(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageStaticDraw, true, false);
    data.setData(3, first, 3, indices);
    // Six vertices without indices upload nothing: the buffer still holds three.
    data.setData(6, longer, 0, nullptr);
    // Stands for the memory that mapping the buffer hands out: 36 bytes for three vertices. Moving
    // all six vertices of the CPU array in it would run past its end.
    recording.mappedBuffer.assign(reinterpret_cast<const unsigned char*>(first),
                                  reinterpret_cast<const unsigned char*>(first) + sizeof first);
    data.transform(math::Transform3(math::Vector3<float>(0, 0, 5), math::Quaternion::IDENTITY,
                                    math::Vector3<float>(1, 1, 1)));
    ASSERT_EQ(recording.mappedBuffer.size(), sizeof first);
    float mapped[3][3];
    std::memcpy(mapped, recording.mappedBuffer.data(), sizeof mapped);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mapped[i][2], 5.0f) << i;
    // The mapping has to be closed again, and only once.
    EXPECT_EQ(recording.count("glUnmapBuffer"), 1);
    // The last vertex of the longer CPU array has moved too, so each copy is transformed by its
    // own number of vertices.
    EXPECT_EQ(reinterpret_cast<const float*>(data.getVertex(5))[2], 5.0f);
}
