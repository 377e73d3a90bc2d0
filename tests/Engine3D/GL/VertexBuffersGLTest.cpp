/*
 * Tests VertexData on a live GL context by drawing quads whose colour comes from their normals and
 * reading single pixels back, and by asking GL which object names still exist. Vertices go from
 * quad() into a VertexData, then through the two small shaders into a 16 x 16 framebuffer, where
 * colourAt() reads the outcome. The detected extensions and the bound program outlast a single
 * test, so the tests that need vertex arrays run the detection themselves and the drawing ones
 * unbind their program at the end.
 */
#include "GLFixture.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/engine3D.pb.h"
#include "Math/AABB3.h"
#include "Math/Transform3.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using engine3D::GLuint;
using engine3D::VertexData;

namespace
{
// Paints the raw normal bytes as colour: a normal of 127 on one axis gives
// full intensity only when the bytes reach the shader unnormalised.
const char* const kBuffersVertex = "attribute vec3 in_position3D;\n"
                            "attribute vec3 in_normal;\n"
                            "varying vec3 v_colour;\n"
                            "void main() { v_colour = in_normal / 127.0; gl_Position = vec4(in_position3D, 1.0); }\n";
const char* const kBuffersFragment = "varying vec3 v_colour;\n"
                              "void main() { gl_FragColor = vec4(v_colour, 1.0); }\n";

constexpr uint32_t kPositionAndNormal = 0x6;
// Halves meet at column 8, so the sampled columns 4 and 12 lie well inside the left and right
// quads and no edge rule can affect them.
constexpr int kSize = 16;

// Position and packed normal, the layout of mask 0x6.
struct Vertex
{
    float x, y, z;
    // The shader reads three components; the fourth byte brings the vertex to 12 + 4 = 16 bytes.
    int8_t n[4];
};

// Two triangles covering x0..x1 over the whole height, coloured by normal.
std::vector<Vertex> quad(float x0, float x1, int8_t r, int8_t g)
{
    const Vertex corners[4] = {{x0, -1, 0, {r, g, 0, 0}}, {x1, -1, 0, {r, g, 0, 0}},
                               {x1, 1, 0, {r, g, 0, 0}}, {x0, 1, 0, {r, g, 0, 0}}};
    // The fourth corner ends up at index 5, after the repeated corners 0 and 2; a caller that
    // wants the four corners takes 0, 1, 2 and 5.
    return {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
}

class VertexBuffers : public gltest::GLFixture
{
protected:
    // The red and green bytes at pixel (x, y) after a draw.
    std::array<int, 2> colourAt(int x, int y) const
    {
        // Reads from the framebuffer bound at the time, with y counted from the bottom as GL does.
        unsigned char pixel[4] = {};
        f.readPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1]};
    }
    void clear() const
    {
        // Black makes an undrawn pixel read {0, 0}, distinct from both quad colours.
        f.clearColor(0, 0, 0, 1);
        f.clear(GL_COLOR_BUFFER_BIT);
    }

    const engine3D::GLFunctions& f = engine3D::gl();
};

TEST_F(VertexBuffers, DrawsOwnAndSharedIndicesWithAndWithoutVertexArrays)
{
    for (bool vertexArrays : {false, true})
    {
        SCOPED_TRACE(vertexArrays ? "with vertex arrays" : "without vertex arrays");
        // Drops what an earlier test or pass detected; otherwise the first pass could run with
        // vertex arrays and the name check below would fail.
        engine3D::RenderDriver::reset();
        if (vertexArrays)
        {
            engine3D::RenderDriver::detectExtensions();
            ASSERT_TRUE(engine3D::RenderDriver::hasExtension(engine3D::RenderDriver::eVertexArrayObject));
        }
        gltest::CallerFramebuffer caller(kSize, kSize);
        ASSERT_TRUE(caller.complete());
        engine3D::ShaderProgram program(kBuffersVertex, kBuffersFragment, false, "vertexBuffers");
        ASSERT_NE(program.getGLName(), 0u);
        program.bind();

        // Red on the left half with its own indices (a square's four
        // corners), green on the right half through the shared indices.
        VertexData own(kPositionAndNormal, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageStaticDraw, true,
                       false);
        // In clip space -1 to 0 is the left half, columns 0 to 7; the normal 127 on x becomes 127
        // / 127.0 = 1.0, read back as red 255.
        const std::vector<Vertex> left = quad(-1, 0, 127, 0);
        const Vertex corners[4] = {left[0], left[1], left[2], left[5]};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        own.setData(4, corners, 6, indices);
        VertexData shared(kPositionAndNormal, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageDynamicDraw,
                          true, true);
        // No indices are passed, so the six vertices are drawn in their own order through the
        // shared index buffer. The temporary vector dies at the end of this statement, so its data
        // has to be copied during the call.
        shared.setVertices(6, quad(0, 1, 0, 127).data());
        EXPECT_NE(VertexData::getSharedElementBufferName(), 0u);
        // Both sides are bools: a vertex array must exist in the pass with the extension and must
        // be absent in the other.
        EXPECT_EQ(own.getVertexArrayName() != 0, vertexArrays);

        clear();
        own.draw();
        shared.draw();
        EXPECT_EQ(colourAt(4, 8), (std::array<int, 2>{255, 0}));
        EXPECT_EQ(colourAt(12, 8), (std::array<int, 2>{0, 255}));

        // Moving the red square moves the copy that draws, not only the CPU one.
        own.transform(math::Transform3(math::Vector3<float>(1, 0, 0), math::Quaternion::IDENTITY,
                                       math::Vector3<float>(1, 1, 1)));
        // Without this clear the red from the first draw would still be at column 4. Only the red
        // square is redrawn: shifted by 1 it covers 0 to 1, so column 12 turns from green to red.
        clear();
        own.draw();
        EXPECT_EQ(colourAt(4, 8), (std::array<int, 2>{0, 0}));
        EXPECT_EQ(colourAt(12, 8), (std::array<int, 2>{255, 0}));

        // A draw leaves nothing bound for the next caller.
        GLuint bound[3] = {1, 1, 1};
        // The names start at 1, so a query that wrote nothing would leave a non-zero sum and fail
        // the check.
        f.getIntegerv(GL_VERTEX_ARRAY_BINDING, reinterpret_cast<GLint*>(&bound[0]));
        f.getIntegerv(GL_ARRAY_BUFFER_BINDING, reinterpret_cast<GLint*>(&bound[1]));
        f.getIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, reinterpret_cast<GLint*>(&bound[2]));
        EXPECT_EQ(bound[0] + bound[1] + bound[2], 0u);
        EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
        // GL keeps a deleted program alive while it is current, so it is unbound before the
        // program object goes at the end of the pass.
        f.useProgram(0);
    }
}

TEST_F(VertexBuffers, LoadedRecordUploadsAndDraws)
{
    engine3D::RenderDriver::detectExtensions();
    gltest::CallerFramebuffer caller(kSize, kSize);
    engine3D::ShaderProgram program(kBuffersVertex, kBuffersFragment, false, "vertexBuffers");
    program.bind();
    const std::vector<Vertex> right = quad(0, 1, 0, 127);
    proto::engine3D::VertexData record;
    record.set_layout_attributes_mask(kPositionAndNormal);
    // The explicit length matters: the 6 * 16 = 96 bytes contain zeros, which would end a plain C
    // string early.
    record.set_vertex_buffer(std::string(reinterpret_cast<const char*>(right.data()), right.size() * sizeof(Vertex)));
    // The quad is already spelled out as six vertices, so the indices simply count up.
    const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
    record.set_indice_buffer(std::string(reinterpret_cast<const char*>(indices), sizeof indices));
    record.set_gl_vertex_mode(engine3D::kPrimitiveModeTriangles);

    // The record has no tangents: loading widens the layout, and the widened
    // vertices are what the buffer and the vertex array read.
    VertexData loaded(0x2, engine3D::kPrimitiveModeTriangles, engine3D::kBufferUsageStaticDraw, true, false);
    // The object starts with mask 0x2 alone; loading has to replace that layout with the record's,
    // widened by four bytes from 16 to a stride of 20.
    ASSERT_TRUE(loaded.load(record));
    EXPECT_EQ(loaded.getFormat().getStride(), 20u);
    clear();
    loaded.draw();
    // The left half has to stay black as well: vertices read with the wrong stride would land
    // elsewhere.
    EXPECT_EQ(colourAt(4, 8), (std::array<int, 2>{0, 0}));
    EXPECT_EQ(colourAt(12, 8), (std::array<int, 2>{0, 255}));
    EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
    f.useProgram(0);
}

TEST_F(VertexBuffers, DestructionDeletesEveryBufferButTheSharedOne)
{
    // Without vertex arrays the recorded names would be 0, which GL never reports as a vertex
    // array, and the count at the end would prove nothing.
    engine3D::RenderDriver::detectExtensions();
    const std::vector<Vertex> vertices = quad(0, 1, 0, 127);
    proto::engine3D::VertexData record;
    record.set_layout_attributes_mask(kPositionAndNormal | 8);
    // The mask with bit 8 added describes 20-byte vertices, so this is 6 * 20 = 120 bytes, and the
    // 12 bytes of indices are six 16-bit zeros. Nothing is drawn here, so the contents do not
    // matter.
    record.set_vertex_buffer(std::string(vertices.size() * 20, '\0'));
    record.set_indice_buffer(std::string(12, '\0'));
    record.set_gl_vertex_mode(engine3D::kPrimitiveModeTriangles);
    record.set_vertex_buffer_shared(true);

    std::vector<GLuint> buffers;
    std::vector<GLuint> arrays;
    {
        std::vector<std::unique_ptr<VertexData>> all;
        for (int i = 0; i < 1000; ++i)
        {
            // Own indices, shared indices, and a record whose vertex buffer
            // is marked shared.
            const int kind = i % 3;
            all.push_back(std::make_unique<VertexData>(kPositionAndNormal, engine3D::kPrimitiveModeTriangles,
                                                       engine3D::kBufferUsageStaticDraw, true, kind == 1));
            VertexData& data = *all.back();
            if (kind == 2)
                ASSERT_TRUE(data.load(record));
            else
                data.setVertices(6, vertices.data());
            buffers.push_back(data.getArrayBufferName());
            // The shared buffer's name must not get into this list: it outlives the objects and
            // would make buffersLeft non-zero.
            if (data.getElementBufferName() != 0)
                buffers.push_back(data.getElementBufferName());
            arrays.push_back(data.getVertexArrayName());
        }
        // Confirms the names while their owners live; otherwise names that never became buffers
        // would pass as deleted below.
        for (GLuint name : buffers)
            ASSERT_TRUE(f.isBuffer(name)) << name;
    }
    // The vector of owners has gone out of scope, so what GL still knows by these names has
    // leaked.
    int buffersLeft = 0;
    for (GLuint name : buffers)
        buffersLeft += f.isBuffer(name) ? 1 : 0;
    int arraysLeft = 0;
    for (GLuint name : arrays)
        arraysLeft += f.isVertexArray(name) ? 1 : 0;
    EXPECT_EQ(buffersLeft, 0);
    EXPECT_EQ(arraysLeft, 0);
    EXPECT_TRUE(f.isBuffer(VertexData::getSharedElementBufferName()));
    EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
}

// The box has a different extent on each axis, so swapped axes show up in the corner check. Twelve
// edges with two ends each make 24 indices over 8 shared corners, and 24 / 8 gives three ends per
// corner.
TEST_F(VertexBuffers, BoxLinesHoldTheTwelveEdges)
{
    math::AABB3 box;
    box.minimum = math::Vector3<float>(0, 0, 0);
    box.maximum = math::Vector3<float>(1, 2, 3);
    std::unique_ptr<VertexData> lines = engine3D::createBoxLines(box);
    EXPECT_EQ(lines->getMode(), engine3D::kPrimitiveModeLines);
    EXPECT_EQ(lines->getVertexCount(), 8u);
    ASSERT_EQ(lines->getIndexCount(), 24u);
    const float* p5 = reinterpret_cast<const float*>(lines->getVertex(5));
    EXPECT_EQ((std::array<float, 3>{p5[0], p5[1], p5[2]}), (std::array<float, 3>{1, 0, 3}));
    // Every corner ends three edges.
    int ends[8] = {};
    for (uint16_t index : lines->getIndices())
        ++ends[index];
    for (int corner = 0; corner < 8; ++corner)
        EXPECT_EQ(ends[corner], 3) << corner;
    EXPECT_TRUE(f.isBuffer(lines->getArrayBufferName()));
}
} // namespace
