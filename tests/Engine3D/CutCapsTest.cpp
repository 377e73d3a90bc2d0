#include "Engine3D/CutCaps.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/VertexFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine3D::DynamicStorage;
using math::ConvexVolume;
using math::Plane;
using V3 = math::Vector3<float>;
using Segment = math::Segment3<float>;

namespace
{
// A closed box of 12 triangles wound counter-clockwise seen from outside.
std::vector<V3> boxMesh(const V3& lo, const V3& hi)
{
    const V3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    std::vector<V3> triangles;
    for (const auto& f : faces)
        triangles.insert(triangles.end(), {c[f[0]], c[f[1]], c[f[2]], c[f[2]], c[f[3]], c[f[0]]});
    return triangles;
}

ConvexVolume boxVolume(const V3& lo, const V3& hi)
{
    return {Plane(V3(1, 0, 0), -hi.x), Plane(V3(-1, 0, 0), lo.x), Plane(V3(0, 1, 0), -hi.y),
            Plane(V3(0, -1, 0), lo.y), Plane(V3(0, 0, 1), -hi.z), Plane(V3(0, 0, -1), lo.z)};
}

struct Clipped
{
    std::vector<V3> kept;
    std::vector<V3> caps;
};

Clipped clipAndCap(const std::vector<V3>& mesh, const std::vector<ConvexVolume>& clip,
                   const std::vector<ConvexVolume>& keep, bool joined)
{
    DynamicStorage input;
    input.begin(engine3D::kPrimitiveModeTriangles, 0, false, false, false);
    input.addGeometry(mesh, {}, {}, {});
    DynamicStorage output;
    DynamicStorage::CutRecord cuts;
    input.clip(clip, keep, output, &cuts);
    std::vector<Plane> planes;
    std::vector<bool> keepBits;
    std::vector<std::vector<Segment>> segments;
    engine3D::collectVolumePlanes(clip, keep, cuts, planes, keepBits, segments);
    Clipped result;
    (joined ? engine3D::buildJoinedCutCaps : engine3D::buildCutCaps)(planes, keepBits, segments, result.caps);
    for (uint32_t i = 0; i < output.getVertexCount(); ++i)
        result.kept.push_back(output.getVertexPosition(i));
    return result;
}

V3 normalOf(const V3* t)
{
    return (t[1] - t[0]).cross(t[2] - t[0]).normalized(0.0f);
}

} // namespace

TEST(CutCaps, CollectingPlanes)
{
    std::vector<Plane> planes;
    std::vector<bool> keepBits;
    std::vector<std::vector<Segment>> segments;
    const ConvexVolume volume = {Plane(V3(0, 1, 0), -5)};
    engine3D::collectVolumePlanes({volume}, {}, DynamicStorage::CutRecord{{{}}}, planes, keepBits, segments);
    EXPECT_TRUE(planes.empty());
    std::vector<V3> triangles;
    engine3D::buildCutCaps(planes, keepBits, segments, triangles);
    engine3D::buildJoinedCutCaps(planes, keepBits, segments, triangles);
    EXPECT_TRUE(triangles.empty());

    // The same plane for a keep and a clip volume: two entries; two clip
    // volumes sharing it: one.
    const Segment s1(V3(0, 5, 0), V3(1, 5, 0)), s2(V3(1, 5, 0), V3(2, 5, 0)), s3(V3(2, 5, 0), V3(3, 5, 0));
    engine3D::collectVolumePlanes({volume, volume}, {volume}, DynamicStorage::CutRecord{{{s1}}, {{s2}}, {{s3}}},
                                  planes, keepBits, segments);
    ASSERT_EQ(planes.size(), 2u);
    EXPECT_EQ(keepBits, (std::vector<bool>{true, false}));
    EXPECT_EQ(segments[0].size(), 1u);
    EXPECT_EQ(segments[1].size(), 2u);
}

TEST(CutCaps, HoleThroughASlab)
{
    const struct
    {
        const char* name;
        bool keep;
        float facing; // sign of cap normal . plane normal
    } cases[] = {{"clip volume: the walls of the hole", false, -1}, {"keep volume: a column", true, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ConvexVolume hole = boxVolume(V3(3.5f, 4.25f, -1), V3(5.5f, 6.25f, 2));
        const std::vector<ConvexVolume> volumes = {hole};
        const Clipped result = clipAndCap(boxMesh(V3(0, 0, 0), V3(10, 10, 1)), c.keep ? std::vector<ConvexVolume>{}
                                                                                      : volumes,
                                          c.keep ? volumes : std::vector<ConvexVolume>{}, false);
        // One 2 x 1 rectangle per side plane; collinear points where the cut
        // was split along the way add triangles, not area.
        ASSERT_GE(result.caps.size(), 8u * 3);
        double capArea = 0;
        for (size_t t = 0; t < result.caps.size(); t += 3)
        {
            const double a =
                0.5 * (result.caps[t + 1] - result.caps[t]).cross(result.caps[t + 2] - result.caps[t]).length();
            capArea += a;
            if (a < 1e-6)
                continue; // a collinear corner's empty triangle
            const V3 n = normalOf(&result.caps[t]);
            bool onSide = false;
            for (size_t p = 0; p < 4; ++p)
                if (std::abs(hole[p].distance(result.caps[t])) < 1e-5f &&
                    std::abs(hole[p].distance(result.caps[t + 1])) < 1e-5f &&
                    std::abs(hole[p].distance(result.caps[t + 2])) < 1e-5f)
                {
                    onSide = true;
                    EXPECT_GT(n.dot(hole[p].normal) * c.facing, 0.99f);
                }
            EXPECT_TRUE(onSide);
        }
        EXPECT_NEAR(capArea, 8.0, 1e-4);
    }
}

TEST(CutCaps, JoinedCapsUnderARidge)
{
    // One open chain on each of two planes, meeting at both ends.
    const std::vector<Plane> planes = {Plane(V3(0, -1, 0), 0), Plane(V3(0, 0, -1), 0)};
    const std::vector<std::vector<Segment>> segments = {
        {Segment(V3(0, 0, 0), V3(1, 0, -1)), Segment(V3(1, 0, -1), V3(2, 0, 0))},
        {Segment(V3(2, 0, 0), V3(1, 1, 0)), Segment(V3(1, 1, 0), V3(0, 0, 0))}};
    std::vector<V3> triangles;
    engine3D::buildJoinedCutCaps(planes, {false, false}, segments, triangles);
    ASSERT_EQ(triangles.size(), 6u);
    for (size_t p = 0; p < 2; ++p)
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(planes[p].distance(triangles[3 * p + i]), 0.0f, 1e-6f);
    EXPECT_LT(normalOf(&triangles[0]).dot(planes[0].normal), -0.99f);
    EXPECT_LT(normalOf(&triangles[3]).dot(planes[1].normal), -0.99f);
}

TEST(CutCaps, AChainThatCannotBeJoinedLeavesTheOthersCapped)
{
    const std::vector<Plane> planes = {Plane(V3(0, -1, 0), 0), Plane(V3(0, 0, -1), 0)};
    // Plane 0: a dangling open chain first; plane 1: a closed square.
    const std::vector<std::vector<Segment>> segments = {
        {Segment(V3(0, 0, 0), V3(1, 0, -1))},
        {Segment(V3(5, 5, 0), V3(6, 5, 0)), Segment(V3(6, 5, 0), V3(6, 6, 0)), Segment(V3(6, 6, 0), V3(5, 6, 0)),
         Segment(V3(5, 6, 0), V3(5, 5, 0))}};
    std::vector<V3> triangles;
    engine3D::buildJoinedCutCaps(planes, {false, false}, segments, triangles);
    ASSERT_EQ(triangles.size(), 6u);
    for (const V3& p : triangles)
        EXPECT_EQ(p.z, 0.0f);
}
