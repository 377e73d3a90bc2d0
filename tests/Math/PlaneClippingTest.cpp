/*
 * Clips segments and triangles against planes and against convex volumes made of planes, and
 * compares the pieces with ones worked out by hand. A plane's front is where its distance is
 * positive. Clipping by a plane keeps the front, while a volume is the space behind all its
 * outward planes. The table tests run one clipping call per case into an empty list, and other
 * tests start from a filled list to see what happens to earlier content. The indexed mesh is
 * checked against the plain triangle clipping, and then for input it must refuse.
 */
#include "Math/PlaneClipping.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace math;

namespace
{
using V3 = Vector3<float>;
using Seg = Segment3<float>;

// The box from lo to hi as outward planes.
ConvexVolume box(const V3& lo, const V3& hi)
{
    // The distance is normal times point plus the second argument, so the face at hi.x = 1 gives x
    // - 1: positive at x = 2, outside, and negative at 0.5, inside. The lower faces use lo - x in
    // the same way.
    return {Plane(V3(1, 0, 0), -hi.x), Plane(V3(-1, 0, 0), lo.x), Plane(V3(0, 1, 0), -hi.y),
            Plane(V3(0, -1, 0), lo.y), Plane(V3(0, 0, 1), -hi.z), Plane(V3(0, 0, -1), lo.z)};
}

const ConvexVolume kUnitCube = box(V3(0, 0, 0), V3(1, 1, 1));

// Points on the line y = z = 0.5 through the middle of the cubes, so a segment between two of them
// can cross only the faces at constant x.
V3 along(float x)
{
    return V3(x, 0.5f, 0.5f);
}

void expectSegments(const std::vector<Seg>& expected, const std::vector<Seg>& actual)
{
    // A failed ASSERT leaves this helper but not the calling test; it is here to keep the loop
    // from indexing past the shorter list. Order and direction of the segments both count.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        for (size_t c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(expected[i].start[c], actual[i].start[c], 1e-6) << "segment " << i;
            EXPECT_NEAR(expected[i].end[c], actual[i].end[c], 1e-6) << "segment " << i;
        }
    }
}

// Twice the area of every triangle, with its normal's z sign.
float signedAreaXY(const std::vector<V3>& triangles)
{
    // The z of the cross product is twice a triangle's area, hence the halving: (0,0), (2,0),
    // (0,2) gives 4 / 2 = 2, and -2 when listed clockwise.
    float sum = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        sum += (triangles[i + 1] - triangles[i]).cross(triangles[i + 2] - triangles[i]).z / 2;
    return sum;
}
} // namespace

TEST(PlaneClipping, SegmentsByVolumes)
{
    // Shares the face x = 1 with the unit cube, so together they cover x from 0 to 2 without a
    // gap.
    const ConvexVolume nextCube = box(V3(1, 0, 0), V3(2, 1, 1));
    struct Case
    {
        const char* name;
        Seg segment;
        std::vector<ConvexVolume> removal;
        std::vector<ConvexVolume> keep;
        std::vector<Seg> expected;
    };
    const Seg inside(along(0.2f), along(0.8f));
    const Seg outside(along(3), along(4));
    // A keep volume wins over a removal volume. In the mixed case the segment runs from 0.5 to 3,
    // the removal takes 1 to 2 and the keep volume protects 0.5 to 1, so 3 to 2 and 1 to 0.5
    // remain. Pieces cut at a face may run against the segment's own direction, and uncut ones
    // keep it. A volume without planes contains everything, and merely touching a volume does not
    // count as being inside.
    const Case cases[] = {
        {"inside a keep and a removal volume", inside, {kUnitCube}, {kUnitCube}, {inside}},
        {"inside a removal volume", inside, {kUnitCube}, {}, {}},
        {"outside the removal volume", outside, {kUnitCube}, {}, {outside}},
        {"crossing one face: the outside piece, from the front end",
         Seg(along(0.5f), along(2)),
         {kUnitCube},
         {},
         {Seg(along(2), along(1))}},
        {"through the cube: both outside pieces",
         Seg(along(-1), along(2)),
         {kUnitCube},
         {},
         {Seg(along(2), along(1)), Seg(along(-1), along(0))}},
        {"in a face plane of the removal cube",
         Seg(V3(1, 0.2f, 0.5f), V3(1, 0.8f, 0.5f)),
         {kUnitCube},
         {},
         {Seg(V3(1, 0.2f, 0.5f), V3(1, 0.8f, 0.5f))}},
        {"a keep volume without planes keeps", inside, {kUnitCube}, {ConvexVolume()}, {inside}},
        {"a removal volume without planes drops", outside, {ConvexVolume()}, {}, {}},
        {"inside the keep volume, across the removal volume",
         Seg(along(0.5f), along(3)),
         {nextCube},
         {kUnitCube},
         {Seg(along(3), along(2)), Seg(along(1), along(0.5f))}},
        // With keep volumes and no removal volume, the keep volumes alone
        // decide: only what lies inside one of them is kept.
        {"keep volumes only: outside", outside, {}, {kUnitCube}, {}},
        {"keep volumes only: across", Seg(along(0.5f), along(3)), {}, {kUnitCube}, {Seg(along(1), along(0.5f))}},
        {"the second keep volume", Seg(along(1.2f), along(1.8f)), {}, {kUnitCube, nextCube},
         {Seg(along(1.2f), along(1.8f))}},
        {"touching a keep volume from outside", Seg(V3(1, 0.2f, 0.5f), V3(3, 0.2f, 0.5f)), {}, {kUnitCube}, {}},
        {"no volume at all", outside, {}, {}, {outside}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Seg> out;
        clipSegmentByVolumes(c.segment, c.removal, c.keep, out);
        expectSegments(c.expected, out);
    }

    // The list form appends every segment's pieces in order.
    std::vector<Seg> out = {Seg(V3(9, 9, 9), V3(9, 9, 8))};
    // The first segment gives two pieces, the one inside the cube none and the one outside itself;
    // with the segment already in the list that makes four.
    clipSegmentsByVolumes({Seg(along(-1), along(2)), inside, outside}, {kUnitCube}, {}, out);
    expectSegments({Seg(V3(9, 9, 9), V3(9, 9, 8)), Seg(along(2), along(1)), Seg(along(-1), along(0)), outside}, out);
}

TEST(PlaneClipping, SegmentsByPlane)
{
    // The front is x > 0. From (-1,0,0) to (1,2,0) the distances are -1 and 1, so the cut lies
    // halfway, at (0,1,0).
    const Plane plane(V3(1, 0, 0), 0.0f);
    struct Case
    {
        const char* name;
        Seg segment;
        std::vector<Seg> expected;
    };
    // Unlike the volume form, these pieces keep the direction of their segment. The last case has
    // one end 0.0004 in front and the other as far behind; within the tolerance it counts as lying
    // on the plane and gives nothing.
    const Case cases[] = {
        {"from -1 to +1: the second half, same direction", Seg(V3(-1, 0, 0), V3(1, 2, 0)),
         {Seg(V3(0, 1, 0), V3(1, 2, 0))}},
        {"from +1 to -1: the first half", Seg(V3(1, 0, 0), V3(-1, 0, 0)), {Seg(V3(1, 0, 0), V3(0, 0, 0))}},
        {"in front", Seg(V3(1, 0, 0), V3(2, 5, 0)), {Seg(V3(1, 0, 0), V3(2, 5, 0))}},
        {"behind", Seg(V3(-1, 0, 0), V3(-2, 5, 0)), {}},
        {"on the plane", Seg(V3(0, 0, 0), V3(0, 5, 0)), {}},
        {"along the plane within 0.001", Seg(V3(0.0004f, 0, 0), V3(-0.0004f, 5, 0)), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Seg> out;
        clipSegmentsByPlane({c.segment}, plane, out);
        expectSegments(c.expected, out);
    }
}

TEST(PlaneClipping, TrianglesByPlane)
{
    // Legs of length 2 give area 2. Cutting at x = 1 leaves a corner triangle of 0.5 on one side
    // and a four-sided piece of 1.5, written as two triangles, on the other.
    const std::vector<V3> triangle = {V3(0, 0, 0), V3(2, 0, 0), V3(0, 2, 0)};
    const std::vector<V3> clockwise = {V3(0, 0, 0), V3(0, 2, 0), V3(2, 0, 0)};
    // Slanted so that (10, 0.0005) lies 0.0005 in front of the plane y = 0.
    const std::vector<V3> nearlyOnThePlane = {V3(0, 0, 0), V3(10, 0.0005f, 0), V3(0, 10, 0)};
    struct Case
    {
        const char* name;
        std::vector<V3> triangles;
        Plane plane;
        size_t triangleCount;
        float area; // signed, counter-clockwise seen from +z
    };
    // In the case of the edge along the plane the distances are 0.0004, -0.0004 and -1.9996: the
    // one corner in front is within the tolerance, so nothing is kept. In the last case they are
    // 0, 0.0005 and 10, and the area of 50 must come through whole.
    const Case cases[] = {
        {"wholly in front", triangle, Plane(V3(1, 0, 0), 1.0f), 1, 2.0f},
        {"wholly behind", triangle, Plane(V3(1, 0, 0), -3.0f), 0, 0.0f},
        {"one corner in front", triangle, Plane(V3(1, 0, 0), -1.0f), 1, 0.5f},
        {"two corners in front", triangle, Plane(V3(-1, 0, 0), 1.0f), 2, 1.5f},
        {"one corner in front, clockwise", clockwise, Plane(V3(1, 0, 0), -1.0f), 1, -0.5f},
        {"two corners in front, clockwise", clockwise, Plane(V3(-1, 0, 0), 1.0f), 2, -1.5f},
        {"an edge along the plane within 0.001", {V3(0, 0, 0), V3(2, 0.0008f, 0), V3(0, 2, 0)},
         Plane(V3(0, -1, 0), 0.0004f), 0, 0.0f},
        // The whole triangle but a sliver is in front: it used to vanish.
        {"a corner on the plane, the next just in front", nearlyOnThePlane, Plane(V3(0, 1, 0), 0.0f), 1, 50.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<V3> out;
        clipTrianglesByPlane(c.triangles, c.plane, out);
        // Three points per triangle are needed for the loop below, and the exact count also shows
        // that no extra slivers are written.
        ASSERT_EQ(3 * c.triangleCount, out.size());
        EXPECT_NEAR(c.area, signedAreaXY(out), 1e-3);
        for (size_t i = 0; i + 2 < out.size(); i += 3)
        {
            const float area = (out[i + 1] - out[i]).cross(out[i + 2] - out[i]).z;
            // A piece of zero area has no orientation, so it is exempt. For the others the sign
            // must match the input's, or faces would turn inside out.
            EXPECT_TRUE(area == 0 || std::signbit(area) == std::signbit(c.area)) << "orientation kept";
            // Cut points are computed and may land slightly behind the plane by rounding, hence
            // the small negative limit.
            for (size_t k = 0; k < 3; ++k)
                EXPECT_GE(c.plane.distance(out[i + k]), -1e-6f);
        }
    }
}

TEST(PlaneClipping, IndexedMeshByPlane)
{
    // A quad of four shared positions: the old reading of positions 3k ..
    // 3k + 2 ran past this array.
    const std::vector<V3> positions = {V3(0, 0, 0), V3(2, 0, 0), V3(2, 2, 0), V3(0, 2, 0)};
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
    // Keeps x > 1, the right half of the 2 by 2 quad, with area 2. Both triangles are cut.
    const Plane plane(V3(1, 0, 0), -1.0f);

    // The earlier position must survive, but the 42 must not: the check below wants index i to be
    // i for the whole list, including the one for the earlier position.
    std::vector<V3> outPositions = {V3(7, 7, 7)};
    std::vector<uint16_t> outIndices = {42};
    ASSERT_TRUE(clipMeshByPlane(positions, indices, plane, outPositions, outIndices));

    // The reference is the same quad with its indices written out as plain triangles and put
    // through the unindexed clipping, compared without tolerance.
    std::vector<V3> expected = {V3(7, 7, 7)};
    clipTrianglesByPlane({positions[0], positions[1], positions[2], positions[0], positions[2], positions[3]}, plane,
                         expected);
    EXPECT_EQ(expected, outPositions);
    ASSERT_EQ(outPositions.size(), outIndices.size());
    for (size_t i = 0; i < outIndices.size(); ++i)
        EXPECT_EQ(i, outIndices[i]);
    // Leaves out the earlier position at the front; with it, the triples would be shifted by one
    // point.
    EXPECT_NEAR(2.0f, signedAreaXY(std::vector<V3>(outPositions.begin() + 1, outPositions.end())), 1e-6);
}

TEST(PlaneClipping, IndexedMeshRefusesBadIndicesAndOverflow)
{
    const Plane plane(V3(0, 0, 1), 1.0f); // everything at z = 0 is in front
    const std::vector<V3> positions = {V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0)};
    {
        testing_support::LogCapture log;
        std::vector<V3> outPositions = {V3(7, 7, 7)};
        std::vector<uint16_t> outIndices = {0};
        // Index 3 is the first one past three positions. A refused mesh must leave both output
        // lists exactly as they were and log one error.
        EXPECT_FALSE(clipMeshByPlane(positions, {0, 1, 3}, plane, outPositions, outIndices));
        EXPECT_EQ(std::vector<V3>{V3(7, 7, 7)}, outPositions);
        EXPECT_EQ(std::vector<uint16_t>{0}, outIndices);
        EXPECT_EQ(1, log.count(eLogLevelError, "beyond the 3 positions"));
    }
    {
        // 21846 triangles make 65538 positions, two more than 16 bits index.
        testing_support::LogCapture log;
        // Index 0 throughout makes triangles of zero area, all wholly in front of the plane, so
        // none is clipped away and the number of positions decides alone.
        const std::vector<uint16_t> indices(3 * 21846, 0);
        std::vector<V3> outPositions;
        std::vector<uint16_t> outIndices;
        EXPECT_FALSE(clipMeshByPlane(positions, indices, plane, outPositions, outIndices));
        EXPECT_TRUE(outPositions.empty());
        EXPECT_TRUE(outIndices.empty());
        EXPECT_EQ(1, log.count(eLogLevelError, "16-bit indices"));
    }
    {
        // 21845 triangles fit exactly.
        const std::vector<uint16_t> indices = {0, 1, 2};
        // 21845 triangles make 65535 positions, so the last index is 65534 and still fits into 16
        // bits.
        std::vector<uint16_t> many;
        for (int i = 0; i < 21845; ++i)
            many.insert(many.end(), indices.begin(), indices.end());
        std::vector<V3> outPositions;
        std::vector<uint16_t> outIndices;
        EXPECT_TRUE(clipMeshByPlane(positions, many, plane, outPositions, outIndices));
        EXPECT_EQ(65535u, outPositions.size());
        EXPECT_EQ(65534, outIndices.back());
    }
}
