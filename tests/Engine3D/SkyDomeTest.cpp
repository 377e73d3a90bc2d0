// The sky dome's meshes, built against the recording GL table and read back
// from their CPU copies.

#include "Engine3D/SkyDome.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "LogCapture.h"
#include "Math/Vector3.h"
#include "RecordingGL.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using engine3D::SkyDome;
using engine3D::VertexData;
using Vector3f = math::Vector3<float>;

namespace
{
struct Vertex
{
    Vector3f position;
    float u;
    float v;
};

Vertex vertexOf(const VertexData& data, uint32_t index)
{
    const engine3D::VertexFormat& format = data.getFormat();
    Vertex vertex;
    float texCoord[2];
    format.readAttribute(data.getVertices(), index, engine3D::eVertexAttributePosition3D, vertex.position.data());
    format.readAttribute(data.getVertices(), index, engine3D::eVertexAttributeTexCoord0, texCoord);
    vertex.u = texCoord[0];
    vertex.v = texCoord[1];
    return vertex;
}

// The summed area of the mesh's triangles.
double meshArea(const VertexData& data)
{
    double area = 0.0;
    const uint16_t* indices = data.getIndexArray();
    for (uint32_t i = 0; i + 2 < data.getIndexCount(); i += 3)
    {
        const Vector3f a = vertexOf(data, indices[i]).position;
        const Vector3f b = vertexOf(data, indices[i + 1]).position;
        const Vector3f c = vertexOf(data, indices[i + 2]).position;
        area += 0.5 * double((b - a).cross(c - a).length());
    }
    return area;
}

using Builder = std::function<VertexData*(float, int, int)>;
} // namespace

// Each dome mesh at the system's size: counts, the seam, the pole, the
// horizon ring, every vertex on the sphere and the triangles covering the
// half or whole sphere once.
TEST(SkyDome, DomeMeshesCloseTheirSeamAndCoverTheirPartOfTheSphere)
{
    rendertest::RecordingGL recording;
    constexpr int S = 32;
    constexpr int N = 32;
    constexpr float R = 10.0f;
    const double pi = 3.14159265358979323846;
    struct Case
    {
        const char* name;
        Builder build;
        // u of the first and the last column.
        float firstU;
        float lastU;
        float poleZ;
        // z of ring 0: the horizon or the nadir.
        float ring0Z;
        // The part of the sphere's area covered.
        double sphereShare;
    };
    const Case cases[] = {
        {"sky", SkyDome::createSkyVertexData, 1.0f, 0.0f, R, 0.0f, 0.5},
        {"ground", SkyDome::createGroundVertexData, 1.0f, 0.0f, -R, 0.0f, 0.5},
        {"stars", SkyDome::createStarsVertexData, 0.0f, 1.0f, R, -R, 1.0},
        {"sun dome", SkyDome::createSunDomeVertexData, 0.5f, 0.0f, R, -R, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VertexData> mesh(c.build(R, S, N));
        ASSERT_EQ(mesh->getVertexCount(), 1089u);
        ASSERT_EQ(mesh->getIndexCount(), 6048u);
        EXPECT_TRUE(mesh->hasGL());

        for (uint32_t i = 0; i < uint32_t(N); ++i)
        {
            const Vertex first = vertexOf(*mesh, i);
            const Vertex last = vertexOf(*mesh, S * N + i);
            EXPECT_NEAR(first.position.x, last.position.x, 1e-6f) << "ring " << i;
            EXPECT_NEAR(first.position.y, last.position.y, 1e-6f) << "ring " << i;
            EXPECT_NEAR(first.position.z, last.position.z, 1e-6f) << "ring " << i;
            EXPECT_FLOAT_EQ(first.u, c.firstU);
            EXPECT_FLOAT_EQ(last.u, c.lastU);
            EXPECT_FLOAT_EQ(first.v, float(i) / float(N));
        }
        for (uint32_t d = 0; d <= uint32_t(S); ++d)
        {
            EXPECT_NEAR(vertexOf(*mesh, d * N).position.z, c.ring0Z, 1e-5f) << "column " << d;
            const Vertex pole = vertexOf(*mesh, (S + 1) * N + d);
            EXPECT_EQ(pole.position, Vector3f(0.0f, 0.0f, c.poleZ)) << "pole " << d;
            EXPECT_FLOAT_EQ(pole.v, 1.0f);
        }
        for (uint32_t n = 0; n < mesh->getVertexCount(); ++n)
            ASSERT_NEAR(vertexOf(*mesh, n).position.length(), R, 1e-4f) << "vertex " << n;

        const uint16_t* indices = mesh->getIndexArray();
        for (uint32_t i = 0; i < mesh->getIndexCount(); ++i)
            ASSERT_LT(indices[i], mesh->getVertexCount());
        // A mesh of 32 x 32 facets falls short of the sphere by well under 1 %.
        const double sphere = 4.0 * pi * double(R) * double(R) * c.sphereShare;
        EXPECT_NEAR(meshArea(*mesh) / sphere, 0.995, 0.005);
    }
}

TEST(SkyDome, SunDiskIsOneSquareBelowTheOrigin)
{
    rendertest::RecordingGL recording;
    std::unique_ptr<VertexData> disk(SkyDome::createSunDiskVertexData());
    ASSERT_EQ(disk->getVertexCount(), 4u);
    ASSERT_EQ(disk->getIndexCount(), 6u);
    const Vertex expected[4] = {{Vector3f(-0.2f, 0.2f, -0.1f), 0.0f, 1.0f},
                                {Vector3f(0.2f, 0.2f, -0.1f), 1.0f, 1.0f},
                                {Vector3f(0.2f, -0.2f, -0.1f), 1.0f, 0.0f},
                                {Vector3f(-0.2f, -0.2f, -0.1f), 0.0f, 0.0f}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        const Vertex actual = vertexOf(*disk, i);
        EXPECT_EQ(actual.position, expected[i].position) << i;
        EXPECT_EQ(actual.u, expected[i].u) << i;
        EXPECT_EQ(actual.v, expected[i].v) << i;
    }
    const uint16_t* indices = disk->getIndexArray();
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

// Sizes that 16-bit indices cannot address, or no slices or rings at all,
// give an empty mesh and an ERROR line instead of wrapped indices.
TEST(SkyDome, DomesBeyondSixteenBitIndicesAreRefused)
{
    rendertest::RecordingGL recording;
    testing_support::LogCapture log;
    const int sizes[][2] = {{0, 32}, {32, 0}, {300, 300}, {-4, 8}};
    for (const auto& size : sizes)
    {
        std::unique_ptr<VertexData> mesh(SkyDome::createSkyVertexData(10.0f, size[0], size[1]));
        EXPECT_EQ(mesh->getVertexCount(), 0u) << size[0] << " x " << size[1];
        EXPECT_EQ(mesh->getIndexCount(), 0u);
    }
    EXPECT_EQ(log.count(eLogLevelError, "cannot be built with 16-bit indices"), 4);
}
