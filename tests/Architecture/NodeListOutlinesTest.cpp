#include "LogCapture.h"
#include "WallFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"
#include "Math/PolygonBooleans.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using arch::NodeList;
using arch::Wall;

namespace
{
class NodeListOutlines : public arch_test::WallFixture
{
protected:
    void hideEveryAnchor()
    {
        begin();
        for (arch::Node* node : storey.nodes())
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                node->anchor(anchor)->setVisible(false);
        end();
    }
};

TEST_F(NodeListOutlines, RoomWithWallsAtItsAltitude)
{
    NodeList* contour = roomOfSize(4, 3);
    // 3.8 x 2.8 inside the walls; 4.2 x 3.2 around them, which needs the
    // mitred corners (square ends would leave 13.40).
    EXPECT_NEAR(10.64f, math::signedArea(contour->floorPolygon()), 1e-4f);
    EXPECT_NEAR(13.44f, math::signedArea(contour->externalPolygon()), 1e-4f);
    EXPECT_NEAR(13.44f, math::signedArea(contour->topSlabPolygon()), 1e-4f);
    // No wall along the segments stands at the ceiling: the top slab lies
    // above the segments' band.
    EXPECT_NEAR(12.0f, math::signedArea(contour->ceilingPolygon()), 1e-4f);
    const math::AABB2& box = contour->externalPolygonAABB();
    EXPECT_NEAR(-0.1f, box.minimum.x, 1e-6f);
    EXPECT_NEAR(-0.1f, box.minimum.y, 1e-6f);
    EXPECT_NEAR(4.1f, box.maximum.x, 1e-6f);
    EXPECT_NEAR(3.1f, box.maximum.y, 1e-6f);

    std::vector<Wall*> walls;
    contour->room()->getWalls(walls, false);
    EXPECT_EQ(4u, walls.size());
    for (const Wall* wall : walls)
        EXPECT_TRUE(contour->room()->hasWall(wall));
    walls.clear();
    contour->room()->getWalls(walls, true);
    // With the slab above (the room's floor slab lies under the band).
    EXPECT_EQ(8u, walls.size());

    hideEveryAnchor();
    EXPECT_EQ(contour->polygon(), contour->externalPolygon());
    EXPECT_EQ(contour->polygon(), contour->floorPolygon());
}

TEST_F(NodeListOutlines, WallsAtAnotherAltitudeStayOutOfTheFloor)
{
    // The contour's own sides along y = 0 are hidden; a list 1 m thick
    // stands along that side at 1 m and carries the chunk [1, 2] there.
    NodeList* contour = draw({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true);
    draw({{0, 0}, {4, 0}}, false, 1.0f, 1.0f, 1.0f);
    std::vector<arch::Node*> nodes;
    contour->nodes(nodes);
    begin();
    nodes[0]->anchor(arch::eNodeAnchorNext)->setVisible(false);
    nodes[1]->anchor(arch::eNodeAnchorPrev)->setVisible(false);
    end();
    Wall* raised = storey.wallBetween(controlPointAt(0, 0), controlPointAt(4, 0), 1.0f);
    ASSERT_NE(nullptr, raised);
    ASSERT_TRUE(raised->isVisible());
    ASSERT_FLOAT_EQ(1.0f, raised->getThickness());
    // Only the three other sides cut the floor: 3.8 x 2.9.
    EXPECT_NEAR(11.02f, math::signedArea(contour->floorPolygon()), 1e-4f);
}

TEST_F(NodeListOutlines, ListsWithoutAreaOrRoom)
{
    // No room: no ceiling and no top slab.
    NodeList* bare = draw({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true);
    EXPECT_TRUE(bare->ceilingPolygon().empty());
    EXPECT_TRUE(bare->topSlabPolygon().empty());
    EXPECT_TRUE(bare->bottomSlabPolygon().empty());
    EXPECT_FALSE(bare->floorPolygon().empty());

    // Points on a line: no outline and the empty box.
    NodeList* flat = draw({{10, 0}, {11, 0}, {13, 0}}, true);
    EXPECT_TRUE(flat->externalPolygon().empty());
    EXPECT_TRUE(flat->floorPolygon().empty());
    EXPECT_TRUE(flat->externalPolygonAABB().isEmpty());

    // A list running back over its own segment lists its chunk once.
    NodeList* back = draw({{20, 0}, {24, 0}, {20, 0}});
    std::vector<Wall*> walls;
    back->collectWalls(walls, false);
    ASSERT_EQ(1u, walls.size());
    EXPECT_FALSE(roomOn(draw({{30, 0}, {34, 0}, {34, 3}, {30, 3}}, true))->hasWall(walls[0]));
}

TEST_F(NodeListOutlines, SplitFloorKeepsTheLargestPart)
{
    NodeList* contour = drawSplitContour();
    testing_support::LogCapture log;
    const math::Ring2<float>& floor = contour->floorPolygon();
    ASSERT_FALSE(floor.empty());
    for (const math::Vector2<float>& point : floor)
    {
        EXPECT_LE(point.x, 3.0001f);
        EXPECT_GE(point.x, -0.0001f);
        EXPECT_GE(point.y, -0.0001f);
        EXPECT_LE(point.y, 3.0001f);
    }
    EXPECT_NEAR(2.8f * 2.8f, math::signedArea(floor), 0.05f);
    // One line per evaluation, naming the list and the dropped 2 x 2 part.
    ASSERT_EQ(1, log.count(eLogLevelWarning, "floor outline split in 2 parts, the largest kept, 1 dropped (3.24"));
    EXPECT_NE(std::string::npos,
              log.entries[0].text.find("Node list " + std::to_string(contour->getId().value()) + ":"));
    contour->floorPolygon();
    EXPECT_EQ(1, log.problems());
}

TEST_F(NodeListOutlines, OddNormalCrossings)
{
    // The contour passes straight through (4, 0): a vertical line just left
    // of it meets the bottom side within 0.005 of that corner. Each list
    // runs from a to b.
    arch::Room* room = roomOn(draw({{0, 0}, {4, 0}, {6, 4}, {0, 4}}, true));
    struct Case
    {
        math::Vector2<float> a;
        math::Vector2<float> b;
        float margin;
        bool oddFromA; // the chunk running from a to b
        bool oddFromB; // the chunk running from b to a
    };
    const Case cases[] = {
        // Inside, crossing the bottom and the top.
        {{1, 2}, {3, 2}, 0.01f, false, false},
        // Outside: the line misses the room.
        {{10, 2}, {12, 2}, 0.01f, false, false},
        // Just left of the corner. Running to +x, the bottom side ends
        // within the margin and lies behind the line, so only the top
        // counts; running to -x it lies ahead and counts.
        {{2.995f, -1}, {4.995f, -1}, 0.01f, true, false},
        {{4.995f, -2}, {2.995f, -2}, 0.01f, false, true},
        // A margin smaller than the gap counts the bottom side.
        {{2.995f, -1}, {4.995f, -1}, 0.001f, false, false},
        // Through the corner itself: one of its two sides counts, and the top.
        {{3, -1}, {5, -1}, 0.01f, false, false},
    };
    std::set<int> directions;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.a.x << ", " << c.a.y << ") - (" << c.b.x << ", " << c.b.y
                                        << ") margin " << c.margin);
        if (!controlPointAt(c.a.x, c.a.y))
            draw({c.a, c.b});
        const Wall* wall = storey.wallBetween(controlPointAt(c.a.x, c.a.y), controlPointAt(c.b.x, c.b.y), 0);
        ASSERT_NE(nullptr, wall);
        const math::Segment2<float> segment = wall->getSegment();
        const bool fromA = segment.start == c.a;
        if (c.oddFromA != c.oddFromB)
            directions.insert(segment.end.x > segment.start.x ? 1 : -1);
        EXPECT_EQ(fromA ? c.oddFromA : c.oddFromB, arch::Storey::hasOddNormalCrossings(wall, room, c.margin));
    }
    // The two lists near the corner gave chunks running both ways.
    EXPECT_EQ(2u, directions.size());
}
} // namespace
