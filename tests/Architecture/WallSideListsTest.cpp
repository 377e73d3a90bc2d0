#include "WallFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <vector>

using arch::ControlPoint;
using arch::EControlPoint;
using arch::EWallSide;
using arch::NodeList;
using arch::Wall;

namespace
{
class WallSideLists : public arch_test::WallFixture
{
protected:
    static const NodeList* listOf(const Wall::NodeAnchorSideResult& entry)
    {
        return entry.nodeAnchorSide->anchor()->node()->nodeList();
    }
    Wall* chunk(float x0, float y0, float x1, float y1, float altitude = 0.0f)
    {
        return storey.wallBetween(controlPointAt(x0, y0), controlPointAt(x1, y1), altitude);
    }
    void hide(arch::Node* node, arch::ENodeAnchor anchor)
    {
        begin();
        node->anchor(anchor)->setVisible(false);
        end();
    }
};

const EControlPoint kEnds[] = {arch::eControlPointStart, arch::eControlPointEnd};
const EWallSide kSides[] = {arch::eWallSideLeft, arch::eWallSideRight};

TEST_F(WallSideLists, FreeListRunsAlongOneSideOrTheOther)
{
    NodeList* list = draw({{0, 0}, {4, 0}}, false, 2.7f);
    ASSERT_EQ(1u, storey.walls().size());
    Wall* wall = storey.walls()[0];
    arch::Node* first = list->firstNode();
    arch::Node* last = list->lastNode();
    // The chunk may run either way; the list runs along it from its start to
    // its end when the chunk starts at the list's first node.
    const bool along = wall->getControlPoint(arch::eControlPointStart) == first->controlPoint();

    for (EControlPoint end : kEnds)
        for (EWallSide side : kSides)
        {
            const std::vector<Wall::NodeAnchorSideResult>& entries = wall->getNodeAnchorSides(end, side);
            ASSERT_EQ(1u, entries.size());
            EXPECT_EQ(-9999.0f, entries[0].angle);
            arch::Node* node = wall->getControlPoint(end) == first->controlPoint() ? first : last;
            const arch::ENodeAnchor anchor = node == first ? arch::eNodeAnchorNext : arch::eNodeAnchorPrev;
            const arch::ENodeAnchorSide expected =
                (side == arch::eWallSideLeft) == along ? arch::eNodeAnchorSideLeft : arch::eNodeAnchorSideRight;
            EXPECT_EQ(node->anchorSide(anchor, expected), entries[0].nodeAnchorSide) << end << " " << side;
            EXPECT_EQ(expected, Wall::isNodeAnchorSideOfWall(*wall, *node, side));
        }
    // The best sides sit on the first node's next anchor, moved to each end.
    for (EWallSide side : kSides)
    {
        arch::NodeAnchorSide* best = wall->computeBestNextNodeAnchorSide(side);
        ASSERT_NE(nullptr, best);
        EXPECT_EQ(first->anchor(arch::eNodeAnchorNext), best->anchor());
        for (EControlPoint end : kEnds)
            EXPECT_EQ(wall->getControlPoint(end), wall->getNodeAnchorSide(end, side)->anchor()->node()->controlPoint());
    }

    EXPECT_TRUE(wall->isVisible());
    hide(first, arch::eNodeAnchorNext);
    hide(last, arch::eNodeAnchorPrev);
    EXPECT_FALSE(wall->isAnchorsVisible());
    EXPECT_FALSE(wall->isVisible());
}

TEST_F(WallSideLists, SharedChunkListsTheRoomOnEachSideFirst)
{
    NodeList* west = draw({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true);
    roomOn(west);
    NodeList* east = draw({{2, 0}, {4, 0}, {4, 2}, {2, 2}}, true);
    roomOn(east);
    Wall* wall = chunk(2, 0, 2, 2);
    ASSERT_NE(nullptr, wall);
    // Looking from the chunk's start to its end, the room on the left.
    const bool north = wall->getControlPoint(arch::eControlPointStart) == controlPointAt(2, 0);
    const NodeList* left = north ? west : east;
    const NodeList* right = north ? east : west;

    for (EControlPoint end : kEnds)
    {
        const std::vector<Wall::NodeAnchorSideResult>& onLeft = wall->getNodeAnchorSides(end, arch::eWallSideLeft);
        const std::vector<Wall::NodeAnchorSideResult>& onRight = wall->getNodeAnchorSides(end, arch::eWallSideRight);
        ASSERT_EQ(2u, onLeft.size());
        ASSERT_EQ(2u, onRight.size());
        EXPECT_EQ(left, listOf(onLeft[0])) << "end " << end;
        EXPECT_EQ(right, listOf(onRight[0])) << "end " << end;
        // Each contour turns a right angle onto its own side.
        EXPECT_NEAR(1.5707964f, onLeft[0].angle, 1e-6f);
        EXPECT_NEAR(-1.5707964f, onLeft[1].angle, 1e-6f);
    }
}

TEST_F(WallSideLists, TieIsOrderedByTheNextWallsFarEnd)
{
    // The open list is drawn first, so its nodes come first at every
    // control point; both lists go on from (4, 0) along the same wall.
    NodeList* open = draw({{0, 0}, {4, 0}, {4, 3}});
    NodeList* ring = draw({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true);
    Wall* wall = chunk(0, 0, 4, 0);
    ASSERT_NE(nullptr, wall);
    const EControlPoint corner = wall->getControlPointIndex(controlPointAt(4, 0));
    Wall* next = chunk(4, 0, 4, 3);
    ASSERT_NE(nullptr, next);
    const EControlPoint farEnd = next->getControlPointIndex(controlPointAt(4, 3));

    for (EWallSide side : kSides)
    {
        const std::vector<Wall::NodeAnchorSideResult>& entries = wall->getNodeAnchorSides(corner, side);
        ASSERT_EQ(2u, entries.size());
        // At (4, 3) only the ring goes on: it leads the next wall's list
        // there, and the open list, which ends there, follows.
        EXPECT_EQ(ring, listOf(entries[0])) << side;
        EXPECT_EQ(open, listOf(entries[1])) << side;
        EXPECT_EQ(-9999.0f, entries[1].angle);
        const EWallSide farSide = farEnd == corner ? side : (side == arch::eWallSideLeft ? arch::eWallSideRight
                                                                                        : arch::eWallSideLeft);
        EXPECT_EQ(next->getNodeAnchorSides(farEnd, farSide)[0].angle, entries[0].angle) << side;
    }
}

TEST_F(WallSideLists, EqualAnglesAtBothEndsMakeTheEndEntryBest)
{
    NodeList* first = draw({{0, 0}, {4, 0}});
    NodeList* second = draw({{0, 0}, {4, 0}});
    // At (0, 0) the first list's sides are hidden: the start and the end
    // offer different lists, both with the angle -9999.
    hide(first->firstNode(), arch::eNodeAnchorNext);
    Wall* wall = chunk(0, 0, 4, 0);
    ASSERT_NE(nullptr, wall);
    const bool endsAtOrigin = wall->getControlPoint(arch::eControlPointEnd) == controlPointAt(0, 0);
    // The end entry wins the tie: at (0, 0) the second list's first node; at
    // (4, 0) the first list's last node, whose segment starts at its first.
    const arch::NodeAnchor* expected = endsAtOrigin ? second->firstNode()->anchor(arch::eNodeAnchorNext)
                                                    : first->firstNode()->anchor(arch::eNodeAnchorNext);
    for (EWallSide side : kSides)
    {
        arch::NodeAnchorSide* best = wall->computeBestNextNodeAnchorSide(side);
        ASSERT_NE(nullptr, best);
        EXPECT_EQ(expected, best->anchor()) << side;
    }
}
} // namespace
