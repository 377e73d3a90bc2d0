/*
 * Checks the plan outline of wall chunks: square at free ends, mitred where a neighbour meets them
 * at an angle, and square again when the mitred corners would cross. Chunks come from drawn lists,
 * from a room, or are built by hand between two points, and their rings are compared with
 * coordinates worked out for a thickness of 0.2. A ring has six points: the axis start, the right
 * side from start to end, the axis end, then the left side back. Indices 1 and 5 are therefore the
 * two corners at the start. The unmitred outline from getVirtualGeometry is the yardstick for a
 * square result.
 */
#include "WallFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using arch::NodeList;
using arch::Wall;
using Point = math::Vector2<float>;

namespace
{
class WallOutlines : public arch_test::WallFixture
{
protected:
    // Compares index by index, so a ring with the right shape but another first point or winding
    // fails. The size is asserted first because the loop reads both by the same index; that
    // assertion leaves only this helper, and the calling test goes on.
    static void expectRing(const std::vector<Point>& expected, const math::Ring2<float>& ring)
    {
        ASSERT_EQ(expected.size(), ring.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR(expected[i].x, ring[i].x, 1e-6f) << "point " << i;
            EXPECT_NEAR(expected[i].y, ring[i].y, 1e-6f) << "point " << i;
        }
    }
};

TEST_F(WallOutlines, FreeChunkHasSquareEnds)
{
    draw({{0, 0}, {4, 0}});
    Wall* wall = storey.walls().at(0);
    // The chunk may run either way between its two control points, and the ring follows its
    // direction. Running along +x its right side is y = -0.1; running back from (4, 0) its right
    // side is y = 0.1.
    const bool forward = wall->getControlPoint(arch::eControlPointStart) == controlPointAt(0, 0);
    const std::vector<Point> fromOrigin = {{0, 0}, {0, -0.1f}, {4, -0.1f}, {4, 0}, {4, 0.1f}, {0, 0.1f}};
    const std::vector<Point> towardsOrigin = {{4, 0}, {4, 0.1f}, {0, 0.1f}, {0, 0}, {0, -0.1f}, {4, -0.1f}};
    const std::vector<Point>& expected = forward ? fromOrigin : towardsOrigin;
    expectRing(expected, wall->getGeometry().outer);
    EXPECT_EQ(wall->getVirtualGeometry(), wall->getGeometry().outer);
    EXPECT_TRUE(wall->hasSquareStart());
    EXPECT_TRUE(wall->hasSquareEnd());

    std::vector<Point> strokes;
    wall->getVisibleStrokeSegments(strokes);
    // Twelve points fit the six edges of the ring at two points for each stroke.
    EXPECT_EQ(12u, strokes.size());

    const math::Segment2<float> limits = wall->getLimitPoints();
    const math::Segment2<float> axis = wall->getSegment();
    EXPECT_NEAR(axis.start.x, limits.start.x, 1e-6f);
    EXPECT_NEAR(axis.start.y, limits.start.y, 1e-6f);
    EXPECT_NEAR(axis.end.x, limits.end.x, 1e-6f);
    EXPECT_NEAR(axis.end.y, limits.end.y, 1e-6f);

    // The box spans the outline from the chunk's bottom to its top.
    const math::AABB3 box = wall->computeWorldAABB();
    EXPECT_FLOAT_EQ(0.0f, box.minimum.x);
    EXPECT_FLOAT_EQ(-0.1f, box.minimum.y);
    EXPECT_FLOAT_EQ(0.0f, box.minimum.z);
    EXPECT_FLOAT_EQ(4.0f, box.maximum.x);
    EXPECT_FLOAT_EQ(0.1f, box.maximum.y);
    EXPECT_FLOAT_EQ(2.5f, box.maximum.z);
}

TEST_F(WallOutlines, CornerIsMitred)
{
    Wall* wall = handChunk({0, 0}, {4, 0});
    Wall* other = handChunk({0, 0}, {0, 4});
    // Taken once both chunks stand, since it is the neighbour at the shared start that turns the
    // square end into a mitre.
    const math::Ring2<float>& ring = wall->getGeometry().outer;
    ASSERT_EQ(6u, ring.size());
    // The inner corner where the long edges cross, the outer one where the
    // outer edges meet.
    EXPECT_NEAR(0.1f, ring[5].x, 1e-6f);
    EXPECT_NEAR(0.1f, ring[5].y, 1e-6f);
    EXPECT_NEAR(-0.1f, ring[1].x, 1e-6f);
    EXPECT_NEAR(-0.1f, ring[1].y, 1e-6f);
    EXPECT_FALSE(wall->hasSquareStart());
    EXPECT_TRUE(wall->hasSquareEnd());
    std::vector<Point> strokes;
    wall->getVisibleStrokeSegments(strokes);
    // The two edges at the mitred start, 5 to 0 and 0 to 1, are no longer stroked, which leaves
    // four edges or eight points.
    EXPECT_EQ(8u, strokes.size());
    // The other chunk mitres the same corner from its side.
    const math::Ring2<float>& otherRing = other->getGeometry().outer;
    // This chunk runs along +y, so its left is -x: index 5 is now the outer corner and index 1 the
    // inner one, the reverse of the first ring.
    EXPECT_NEAR(-0.1f, otherRing[5].x, 1e-6f);
    EXPECT_NEAR(-0.1f, otherRing[5].y, 1e-6f);
    EXPECT_NEAR(0.1f, otherRing[1].x, 1e-6f);
    EXPECT_NEAR(0.1f, otherRing[1].y, 1e-6f);
    EXPECT_TRUE(wall->isIntersecting(other));

    // The band under the slabs mitres only against walls by a room with a
    // shown ceiling: these have none. The band of the slabs below mitres
    // like the wall.
    EXPECT_EQ(wall->getVirtualGeometry(), wall->getTopSlabGeometry().outer);
    EXPECT_EQ(wall->getGeometry(), wall->getBottomSlabGeometry());
}

TEST_F(WallOutlines, BandUnderTheSlabsMitresOnlyByShownCeilings)
{
    NodeList* contour = roomOfSize(4, 3);
    Wall* wall = storey.wallBetween(controlPointAt(0, 0), controlPointAt(4, 0), 0.0f);
    ASSERT_NE(nullptr, wall);
    // If the mitred and the unmitred outline were equal here, the comparisons below could not tell
    // them apart.
    ASSERT_NE(wall->getVirtualGeometry(), wall->getGeometry().outer);
    EXPECT_EQ(wall->getGeometry(), wall->getTopSlabGeometry());

    begin();
    // Hiding the ceiling changes only the band under the slabs, which falls back to the unmitred
    // outline; the wall and the lower slab band keep their mitres.
    contour->room()->setIsCeilingVisible(false, true);
    end();
    EXPECT_EQ(wall->getVirtualGeometry(), wall->getTopSlabGeometry().outer);
    EXPECT_NE(wall->getVirtualGeometry(), wall->getGeometry().outer);
    EXPECT_EQ(wall->getGeometry(), wall->getBottomSlabGeometry());
}

TEST_F(WallOutlines, NeighboursThatLeaveEndsSquare)
{
    struct Case
    {
        const char* name;
        Point to;
        arch::EWallType type;
    };
    // Straight on; a hidden neighbour at a right angle.
    const Case cases[] = {{"straight", {-4, 0}, arch::eWallTypeGable}, {"hidden", {0, 4}, arch::eWallTypeNormal}};
    for (const Case& c : cases)
    {
        Wall* wall = handChunk({0, 0}, {4, 0});
        Wall* other = handChunk({0, 0}, c.to, 0.0f, 2.5f, c.type);
        const math::Ring2<float>& ring = wall->getGeometry().outer;
        ASSERT_EQ(6u, ring.size());
        EXPECT_NEAR(0.0f, ring[1].x, 1e-6f) << c.name;
        EXPECT_NEAR(-0.1f, ring[1].y, 1e-6f) << c.name;
        EXPECT_NEAR(0.0f, ring[5].x, 1e-6f) << c.name;
        EXPECT_NEAR(0.1f, ring[5].y, 1e-6f) << c.name;
        EXPECT_TRUE(wall->hasSquareStart()) << c.name;
        // Both chunks go before the next case, or the straight neighbour would still meet the new
        // chunk at (0, 0) beside the hidden one.
        storey.destroyWallWithoutCommand(other);
        storey.destroyWallWithoutCommand(wall);
    }
    // Chunks continuing each other bisect along the left normal.
    Wall* wall = handChunk({0, 0}, {4, 0});
    // Seen from the shared point the two directions are (1, 0) and (-1, 0). They cancel out, so
    // their sum gives no bisector and the normal has to stand in.
    Wall* other = handChunk({-4, 0}, {0, 0});
    const math::Line2<float> bisector = wall->getBisector(other);
    EXPECT_EQ(Point(0, 0), bisector.origin);
    EXPECT_NEAR(0.0f, bisector.direction.x, 1e-6f);
    EXPECT_NEAR(1.0f, bisector.direction.y, 1e-6f);
}

TEST_F(WallOutlines, CrossingMitreFallsBackToTheSquareOutline)
{
    // A chunk 5 cm long between two neighbours leaving at 10 degrees: the
    // mitred corners pass each other.
    const float c = 3.0f * std::cos(0.1745f);
    const float s = 3.0f * std::sin(0.1745f);
    // With neighbours at 10 degrees the left edges at the start cross 0.1 / tan(5 degrees), about
    // 1.14, along the axis, while the left corner at the far end lies near 0.04.
    Wall* wall = handChunk({0, 0}, {0.05f, 0});
    handChunk({0, 0}, {c, s});
    handChunk({0.05f, 0}, {0.05f + c, s});
    math::Ring2<float> mitred;
    wall->computeOutline(0.0f, Wall::eOutlineWall, mitred, true);
    // Proves that the plain mitre does cross itself, so that the equality below shows the fallback
    // and not a neighbour that was ignored.
    ASSERT_TRUE(mitred.isSelfIntersecting(0.001f));
    EXPECT_EQ(wall->getVirtualGeometry(), wall->getGeometry().outer);
}

TEST_F(WallOutlines, BottomFaceContours)
{
    Wall* wall = handChunk({0, 0}, {4, 0}, 3.0f, 2.0f);
    std::vector<std::vector<math::Vector3<float>>> contours;
    wall->computeWallFaceContour(arch::eWallFaceBottom, true, contours);
    ASSERT_EQ(2u, contours.size());
    const math::Ring2<float>& ring = wall->getGeometry().outer;
    // The first contour is the half right of the axis, walked backwards through ring points 3, 2,
    // 1, 0. That winding runs counter-clockwise when seen from below, the side this face looks to.
    const int order[] = {3, 2, 1, 0};
    ASSERT_EQ(4u, contours[0].size());
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(ring[order[i]].x, contours[0][i].x);
        EXPECT_EQ(ring[order[i]].y, contours[0][i].y);
    }
    for (const std::vector<math::Vector3<float>>& contour : contours)
        for (const math::Vector3<float>& point : contour)
            EXPECT_EQ(3.0f, point.z);

    // A side face is a vertical band over its side segment.
    wall->computeWallFaceContour(arch::eWallFaceLeft, true, contours);
    // The vector still held the two bottom contours, so a size of 1 also shows that the call
    // replaces what it is given.
    ASSERT_EQ(1u, contours.size());
    ASSERT_EQ(4u, contours[0].size());
    EXPECT_EQ(3.0f, contours[0][0].z);
    // The top of the band is the altitude plus the height, 3 + 2.
    EXPECT_EQ(5.0f, contours[0][2].z);

    // A band along the left side, its square ends cut straight.
    std::vector<Point> band;
    wall->computeWallFaceLine(arch::eWallSideLeft, 0.02f, band);
    ASSERT_EQ(4u, band.size());
    // A band 0.02 wide centred on the side at y = 0.1 reaches from 0.09 to 0.11. One lying wholly
    // to one side would reach 0.08 or 0.12 and fail; the last digit of the tolerance allows for
    // rounding.
    for (const Point& point : band)
        EXPECT_NEAR(0.1f, point.y, 0.0100001f);
}
} // namespace
