#include "Engine3D/CutCaps.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/VertexFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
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

// The mesh and its caps with T-junctions split, welded at 1e-5: empty when
// every edge is used by exactly two triangles in opposite directions,
// otherwise the first edge that is not.
std::string openEdge(const Clipped& clipped)
{
    std::vector<V3> triangles = clipped.kept;
    triangles.insert(triangles.end(), clipped.caps.begin(), clipped.caps.end());
    engine3D::splitTJunctions(triangles, 1e-5f);
    std::vector<V3> welded;
    std::vector<size_t> index;
    for (const V3& p : triangles)
    {
        size_t i = 0;
        while (i < welded.size() && welded[i].distance(p) > 1e-5f)
            ++i;
        if (i == welded.size())
            welded.push_back(p);
        index.push_back(i);
    }
    std::map<std::pair<size_t, size_t>, int> uses;
    for (size_t t = 0; t + 2 < index.size(); t += 3)
        for (size_t e = 0; e < 3; ++e)
            ++uses[{index[t + e], index[t + (e + 1) % 3]}];
    for (const auto& [edge, count] : uses)
    {
        const auto back = uses.find({edge.second, edge.first});
        if (count != 1 || back == uses.end() || back->second != 1)
            return welded[edge.first].toString() + " - " + welded[edge.second].toString() + " used " +
                   std::to_string(count) + " times, back " +
                   std::to_string(back == uses.end() ? 0 : back->second);
    }
    return {};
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
        EXPECT_EQ(openEdge(result), "");
    }
}

TEST(CutCaps, SplittingTJunctions)
{
    // A box whose top face has one triangle split at the middle of the
    // edge it shares with a side: the side's triangle gets that corner.
    std::vector<V3> box = boxMesh(V3(0, 0, 0), V3(2, 2, 2));
    const V3 top[3] = {box[6], box[7], box[8]};
    const V3 middle = (top[0] + top[1]) * 0.5f;
    box.erase(box.begin() + 6, box.begin() + 9);
    box.insert(box.end(), {top[0], middle, top[2], middle, top[1], top[2]});
    EXPECT_EQ(openEdge(Clipped{box, {}}), "");

    // A corner thinner than the tolerance with a point near both its
    // edges (a cap triangle of a random clip): the tip is left out, the
    // point becomes a corner, the area changes by less than the tolerance
    // times the edge.
    const std::vector<V3> thin = {V3(1.322955132f, 1.999860883f, 2), V3(0.990601242f, 2, 0.845023394f),
                                  V3(1.322972417f, 2, 2), V3(0.992117286f, 2, 0.850291789f),
                                  V3(0.992117286f, 2, 0.850291789f), V3(0.992117286f, 2, 0.850291789f)};
    std::vector<V3> split = thin;
    engine3D::splitTJunctions(split, 1e-5f);
    double area = 0;
    bool pointIsCorner = false;
    for (size_t t = 0; t < split.size(); t += 3)
    {
        area += 0.5 * (split[t + 1] - split[t]).cross(split[t + 2] - split[t]).length();
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_NE(split[t + i], thin[1]);
            pointIsCorner |= split[t + i] == thin[3];
        }
    }
    EXPECT_TRUE(pointIsCorner);
    EXPECT_NEAR(area, 0.5 * (thin[1] - thin[0]).cross(thin[2] - thin[0]).length(),
                1e-5 * (thin[2] - thin[1]).length());

    // Triangles without area are dropped: three collinear corners.
    std::vector<V3> flat = {V3(0, 0, 0), V3(1, 0, 0), V3(2, 0, 0)};
    engine3D::splitTJunctions(flat, 1e-5f);
    EXPECT_TRUE(flat.empty());
}

TEST(CutCaps, ClippedBoxAndCapsAreClosed)
{
    // Fixtures: the clipping splits a piece of one input triangle where its
    // sibling is not split, and the cap outline is split where the mesh is not.
    const struct
    {
        const char* name;
        V3 lo, hi;
    } holes[] = {{"hole off the face diagonals", V3(3.5f, 4.25f, -1), V3(5.5f, 6.25f, 2)},
                 {"hole corners on the face diagonals", V3(4, 4, -1), V3(6, 6, 2)}};
    for (const auto& h : holes)
    {
        SCOPED_TRACE(h.name);
        EXPECT_EQ(openEdge(clipAndCap(boxMesh(V3(0, 0, 0), V3(10, 10, 1)), {boxVolume(h.lo, h.hi)}, {}, false)), "");
    }

    // Random oblique volumes through a 2 x 2 x 2 box, clip or keep by seed:
    // prisms capped by buildCutCaps, and every third seed a two-plane ridge
    // capped with joined outlines.
    const std::vector<V3> box = boxMesh(V3(0, 0, 0), V3(2, 2, 2));
    for (unsigned seed = 0; seed < 1000; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(-1, 1);
        auto direction = [&] {
            V3 n(unit(random), unit(random), unit(random));
            n.normalize(1e-3f);
            return n;
        };
        const V3 centre = V3(1, 1, 1) + V3(unit(random), unit(random), unit(random)) * 0.4f;
        const bool ridge = seed % 3 == 0;
        ConvexVolume volume;
        const V3 axis = direction();
        V3 side = axis.cross(direction());
        side.normalize(1e-3f);
        const V3 up = axis.cross(side);
        if (ridge)
        {
            const float slope = 0.3f + 0.6f * std::abs(unit(random));
            for (const float s : {1.0f, -1.0f})
            {
                V3 n = side * s + up * slope;
                n.normalize(1e-3f);
                volume.push_back(Plane(n, -n.dot(centre)));
            }
        }
        else
        {
            // An oblique prism with no end faces: its edges pass through
            // the box, as an opening passes through a wall.
            const int planes = 3 + int(random() % 4);
            for (int i = 0; i < planes; ++i)
            {
                const float angle = (float(i) + 0.4f * unit(random)) * 2 * float(M_PI) / float(planes);
                V3 n = side * std::cos(angle) + up * std::sin(angle);
                n.normalize(1e-3f);
                volume.push_back(Plane(n, -n.dot(centre) - (0.3f + 0.5f * std::abs(unit(random)))));
            }
        }
        const bool keep = seed % 2 == 1;
        const std::vector<ConvexVolume> volumes = {volume};
        const Clipped result = clipAndCap(box, keep ? std::vector<ConvexVolume>{} : volumes,
                                          keep ? volumes : std::vector<ConvexVolume>{}, ridge);
        ASSERT_EQ(openEdge(result), "");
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
