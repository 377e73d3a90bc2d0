/*
 * Checks how a storey finds chunks by control points, by distance and by height, and how a node
 * finds the chunks along its segments. Plans are drawn first and then queried, with the expected
 * chunk looked up through wallBetween where a test needs a particular one. The limits get the
 * closest attention: the 1 mm tolerance, equally near chunks, empty storeys, open list ends and
 * segments of no length.
 */
#include "WallFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using arch::ControlPoint;
using arch::Wall;

namespace
{
class WallQueries : public arch_test::WallFixture
{
};

TEST_F(WallQueries, WallBetweenMatchesTheAltitudeWithinAMillimetre)
{
    roomOfSize(4, 3);
    ControlPoint* a = controlPointAt(0, 0);
    ControlPoint* b = controlPointAt(4, 0);
    struct Case
    {
        float altitude;
        bool found;
    };
    // A side of the room carries three chunks, with bottoms at -0.25, 0 and 2.5: floor slab, wall
    // and top slab. Altitudes 0.9 mm off a bottom still match, those 1.1 mm off do not.
    for (const Case& c : {Case{-0.25f, true}, Case{0.0f, true}, Case{2.5f, true}, Case{0.0009f, true},
                          Case{0.0011f, false}, Case{-0.0011f, false}, Case{2.5011f, false}, Case{-0.2511f, false}})
    {
        // The points are passed in the opposite order to the check below, so the lookup must not
        // depend on the direction of the chunk.
        Wall* wall = storey.wallBetween(b, a, c.altitude);
        EXPECT_EQ(c.found, wall != nullptr) << c.altitude;
        if (wall)
        {
            EXPECT_TRUE(wall->hasControlPoint(a, b));
        }
    }
    // Opposite corners of the room are joined by no side, so there is nothing to find at any
    // altitude.
    EXPECT_EQ(nullptr, storey.wallBetween(a, controlPointAt(4, 3), 0.0f));
}

TEST_F(WallQueries, NearestWallTakesTheFirstOfEquallyNearOnes)
{
    EXPECT_EQ(nullptr, storey.nearestWall({0, 0}));
    draw({{0, 0}, {4, 0}});
    draw({{0, 2}, {4, 2}});
    draw({{10, 0}, {10.5f, 0}});
    const std::vector<Wall*> walls = storey.walls();
    ASSERT_EQ(3u, walls.size());
    Wall* lower = storey.wallBetween(controlPointAt(0, 0), controlPointAt(4, 0), 0.0f);
    Wall* upper = storey.wallBetween(controlPointAt(0, 2), controlPointAt(4, 2), 0.0f);
    // Only 0.5 long, so a minimum length of 1 rules it out even for a point right beside it.
    Wall* shortOne = storey.wallBetween(controlPointAt(10, 0), controlPointAt(10.5f, 0), 0.0f);
    // Of two equally near chunks, the one the storey lists first.
    Wall* listedFirst = std::find(walls.begin(), walls.end(), lower) < std::find(walls.begin(), walls.end(), upper)
                            ? lower
                            : upper;

    struct Case
    {
        math::Vector2<float> point;
        float minimumLength;
        Wall* expected;
    };
    // In the last case the short chunk is skipped and the ends at x = 4 decide: from (10.2, 0.1)
    // it is about 6.20 to the lower chunk and 6.48 to the upper. For (-3, 1.9) the ends at x = 0
    // are about 3.00 and 3.55 away.
    const Case cases[] = {
        {{2, 0.5f}, 0.0f, lower},
        {{2, 1.5f}, 0.0f, upper},
        // Halfway: both are 1 away.
        {{2, 1.0f}, 0.0f, listedFirst},
        // Beyond an end the distance is to that end.
        {{-3, 1.9f}, 0.0f, upper},
        {{10.2f, 0.1f}, 0.0f, shortOne},
        {{10.2f, 0.1f}, 1.0f, lower},
    };
    for (const Case& c : cases)
    {
        // A minimum length of 0 in the table selects the query without a length limit.
        Wall* found = c.minimumLength > 0.0f ? storey.nearestWallLongerThan(c.point, c.minimumLength)
                                             : storey.nearestWall(c.point);
        EXPECT_EQ(c.expected, found) << c.point.x << "," << c.point.y;
    }
    // The longest chunks measure 4, so none passes the limit and the result is null.
    EXPECT_EQ(nullptr, storey.nearestWallLongerThan({0, 0}, 5.0f));
}

TEST_F(WallQueries, HighestWallAndControlPointsWithoutWalls)
{
    // With no control points the condition holds trivially, while there is no chunk to return as
    // the highest.
    EXPECT_TRUE(storey.allControlPointsHaveWalls());
    EXPECT_EQ(nullptr, storey.highestWall());

    draw({{0, 0}, {4, 0}}, false, 2.5f);
    draw({{0, 2}, {4, 2}}, false, 3.0f);
    EXPECT_TRUE(storey.allControlPointsHaveWalls());
    Wall* highest = storey.highestWall();
    ASSERT_NE(nullptr, highest);
    EXPECT_FLOAT_EQ(3.0f, highest->getHeight());

    // A list of one node has a control point but no segment.
    draw({{9, 9}});
    EXPECT_FALSE(storey.allControlPointsHaveWalls());
}

TEST_F(WallQueries, WallsAlongASegment)
{
    arch::NodeList* contour = roomOfSize(4, 3);
    std::vector<arch::Node*> nodes;
    contour->nodes(nodes);
    for (arch::Node* node : nodes)
    {
        // The floor slab and the top slab only touch the segment's band.
        const std::vector<Wall*> band = node->wallsToNextNode(false);
        ASSERT_EQ(1u, band.size());
        EXPECT_EQ(arch::eWallTypeNormal, band[0]->getWallType());
        // Passing true also takes in the two slab chunks that merely touch the band from below and
        // above: 1 + 2.
        EXPECT_EQ(3u, node->wallsToNextNode(true).size());
        EXPECT_EQ(1u, node->wallsToPrevNode(false).size());
        std::vector<Wall*> anchored;
        node->anchor(arch::eNodeAnchorNext)->walls(anchored);
        EXPECT_EQ(band, anchored);
        // The wall ends at 2.5 and the top slab adds 0.25. No gable stands here, so both queries
        // agree.
        EXPECT_FLOAT_EQ(2.75f, node->topAltitudeWithSlabToNextNode());
        EXPECT_FLOAT_EQ(2.75f, node->topAltitudeWithSlabAndGableToNextNode());
    }
    // The end of an open list has no next segment: no walls, and the top is
    // the base top.
    arch::NodeList* open = draw({{10, 0}, {14, 0}});
    arch::Node* last = open->lastNode();
    EXPECT_TRUE(last->wallsToNextNode(true).empty());
    EXPECT_FLOAT_EQ(last->topAltitudeWithSlabToNextNode(), last->topAltitudeWithSlabAndGableToNextNode());
    EXPECT_EQ(1u, last->wallsToPrevNode(false).size());
}

TEST_F(WallQueries, PointOnSegment)
{
    struct Case
    {
        math::Vector2<float> q;
        bool on;
    };
    const math::Vector2<float> a(0, 0);
    const math::Vector2<float> b(4, 0);
    // The point (4.001, 0.001) counts although it is about 1.4 mm from the end, so near an end the
    // tolerance applies to x and y separately. (0.0005, 0.002) fails on y alone.
    const Case cases[] = {
        {{0, 0}, true},          {{4, 0}, true},           {{0.0009f, -0.0009f}, true}, {{4.001f, 0.001f}, true},
        {{2, 0}, true},          {{2, 0.001f}, true},      {{4.01f, 0}, false},         {{-0.01f, 0}, false},
        {{2, 0.2f}, false},      {{0.0005f, 0.002f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.on, arch::Node::isPointOnSegment(a, b, c.q, 0.001f)) << c.q.x << "," << c.q.y;
    // A segment of no length holds its end points only.
    EXPECT_TRUE(arch::Node::isPointOnSegment(a, a, {0.0005f, 0}, 0.001f));
    // With both ends equal the cross product is zero for every point, so a test for collinearity
    // alone would accept (1, 0).
    EXPECT_FALSE(arch::Node::isPointOnSegment(a, a, {1, 0}, 0.001f));
}
} // namespace
