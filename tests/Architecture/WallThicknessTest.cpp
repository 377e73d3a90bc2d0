/*
 * Checks how a wall chunk's thickness and height are read from, and written to, the anchors of the
 * node lists running along it. Reading goes through the chunk's left and right sides, which may be
 * swapped against those of the list, and the total is their sum. Writing goes the other way: a
 * total or a height set on the chunk spreads to the anchors of each contour sharing it, and to no
 * others. The writing tests open a command group first, since the setters belong to the undo
 * history.
 */
#include "ModelDump.h"
#include "WallFixture.h"

#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using arch::NodeList;
using arch::Wall;

namespace
{
class WallThickness : public arch_test::WallFixture
{
protected:
    // Two rooms side by side sharing the chunk (2, 0)-(2, 2); every node's
    // flags cleared, so that the customized mark shows.
    Wall* sharedChunk()
    {
        // The contours are drawn separately, so each has its own nodes at (2, 0) and (2, 2), and
        // the shared chunk is reached through two lists.
        roomOn(draw({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true));
        roomOn(draw({{2, 0}, {4, 0}, {4, 2}, {2, 2}}, true));
        for (arch::Node* node : storey.nodes())
            node->setFlagsWithoutCommand(util::Flags<arch::ENodeFlag>());
        return storey.wallBetween(controlPointAt(2, 0), controlPointAt(2, 2), 0.0f);
    }
};

TEST_F(WallThickness, ReadFromTheBestSides)
{
    draw({{0, 0}, {4, 0}}, false, 2.7f);
    Wall* free = storey.walls().at(0);
    EXPECT_FLOAT_EQ(0.1f, free->getThickness(arch::eWallSideLeft));
    EXPECT_FLOAT_EQ(0.1f, free->getThickness(arch::eWallSideRight));
    EXPECT_FLOAT_EQ(0.2f, free->getThickness());

    // A chunk no list runs along has the fallback width on each side.
    arch::ControlPointSnapshot a;
    // Both control points are made by hand with fresh ids and no node on them, which leaves the
    // chunk without a list to read.
    a.id = architecture.newId();
    arch::ControlPointSnapshot b;
    b.id = architecture.newId();
    Wall* bare = storey.createWall(storey.createControlPointWithoutCommand(a), 0,
                                   storey.createControlPointWithoutCommand(b), 0, 0.0f, 1.0f, arch::eWallTypeNormal);
    EXPECT_FLOAT_EQ(0.1f, bare->getThickness(arch::eWallSideLeft));
    EXPECT_FLOAT_EQ(0.2f, bare->getThickness());
    EXPECT_FALSE(bare->isVisible());
    // The bare chunk belongs to no list, so the test removes it itself.
    storey.destroyWallWithoutCommand(bare);
}

// Each side of a chunk reads the thickness of its own side of the list, and
// the total adds the two; a chunk running against its list swaps them.
TEST_F(WallThickness, UnequalSidesAreReadSideBySide)
{
    struct Case
    {
        float left;
        float right;
    };
    // The pairs have different sides, so a swap shows up: 0.05 and 0.15 give the right total of
    // 0.2 even when read the wrong way round, and only the checks per side would notice. The
    // second pair has a side of zero, which must be read as 0 and not as the 0.1 fallback.
    const std::vector<Case> cases{{0.05f, 0.15f}, {0.0f, 0.3f}, {0.12f, 0.02f}};
    for (bool backwards : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.left) + " | " + std::to_string(c.right) +
                         (backwards ? " drawn backwards" : ""));
            NodeList* list = backwards ? draw({{4, 0}, {0, 0}}, false, 2.7f) : draw({{0, 0}, {4, 0}}, false, 2.7f);
            // Both anchors of every node get the same pair, so the result does not depend on the
            // end or anchor from which the chunk reads its widths.
            for (arch::Node* node = list->firstNode(); node; node = node->nextNode())
                for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                {
                    node->anchorSide(anchor, arch::eNodeAnchorSideLeft)->setThicknessWithoutCommand(c.left);
                    node->anchorSide(anchor, arch::eNodeAnchorSideRight)->setThicknessWithoutCommand(c.right);
                }
            ASSERT_EQ(1u, storey.walls().size());
            const Wall* wall = storey.walls().at(0);
            // The chunk's direction is compared with the list instead of being assumed from the
            // drawing order. For 0.05 and 0.15, a chunk starting at the list's first node reads
            // 0.05 on its left; one starting at the last node reads 0.15 there.
            const bool withList = wall->getControlPoint(0) == list->firstNode()->controlPoint();
            EXPECT_FLOAT_EQ(withList ? c.left : c.right, wall->getThickness(arch::eWallSideLeft));
            EXPECT_FLOAT_EQ(withList ? c.right : c.left, wall->getThickness(arch::eWallSideRight));
            EXPECT_FLOAT_EQ(c.left + c.right, wall->getThickness());
            // The next pass expects exactly one wall in the storey, so this one's list and chunk
            // have to go.
            storey.clear();
        }
}

TEST_F(WallThickness, SettingTheTotalRewritesEveryListedAnchorInOneUndoStep)
{
    Wall* wall = sharedChunk();
    ASSERT_NE(nullptr, wall);
    // Each end and side lists both contours, which makes 2 x 2 x 2 = 8 entries. The left and right
    // sides of one anchor lead to the same anchor, so the set keeps four.
    std::set<arch::NodeAnchor*> listed;
    for (arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
        for (arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
            for (const Wall::NodeAnchorSideResult& entry : wall->getNodeAnchorSides(end, side))
                listed.insert(entry.nodeAnchorSide->anchor());
    // Both contours, at both ends.
    ASSERT_EQ(4u, listed.size());
    const std::string before = arch_test::dumpModel(storey);

    begin();
    wall->setWallThickness(0.3f);
    end();
    for (arch::NodeAnchor* anchor : listed)
    {
        // The total is split evenly: 0.3 gives 0.15 on each side, on all four anchors.
        EXPECT_FLOAT_EQ(0.15f, anchor->side(arch::eNodeAnchorSideLeft)->thickness());
        EXPECT_FLOAT_EQ(0.15f, anchor->side(arch::eNodeAnchorSideRight)->thickness());
        // sharedChunk() cleared the flags, so the value 1 can only come from setting the
        // thickness.
        EXPECT_EQ(1, anchor->node()->flags().value());
    }
    // Nothing else moved: the other sides of the contours keep 0.1.
    EXPECT_FLOAT_EQ(0.1f, storey.wallBetween(controlPointAt(0, 0), controlPointAt(2, 0), 0.0f)
                              ->getNodeAnchorSide(arch::eControlPointStart, arch::eWallSideLeft)
                              ->thickness());
    EXPECT_FLOAT_EQ(0.3f, wall->getThickness());

    // One undo has to bring back the whole model, flags included as far as the dump shows them,
    // since all the changes were made in one group.
    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));

    begin();
    wall->resetThickness();
    end();
    EXPECT_FLOAT_EQ(architecture.defaultWallThickness(), wall->getThickness());
}

TEST_F(WallThickness, WallHeightGoesToTheAnchorsAlongTheChunk)
{
    Wall* wall = sharedChunk();
    ASSERT_NE(nullptr, wall);
    // The anchor is part of the key because a node at an end of the chunk has two anchors, and
    // only the one pointing along the chunk may change.
    std::set<std::pair<arch::Node*, arch::ENodeAnchor>> expected;
    std::vector<arch::Node*> nodes;
    wall->getStructureNodes(nodes);
    for (arch::Node* node : nodes)
        expected.insert({node, arch::eNodeAnchorNext});
    // Emptied so that nodes from the first query are not also entered with their previous anchor.
    nodes.clear();
    wall->getStructurePrevNodes(nodes);
    for (arch::Node* node : nodes)
        expected.insert({node, arch::eNodeAnchorPrev});
    // Each contour has one segment along the chunk: a next anchor at one end
    // and a previous anchor at the other.
    ASSERT_EQ(4u, expected.size());

    begin();
    wall->setWallHeight(3.0f);
    end();
    for (arch::Node* node : storey.nodes())
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
        {
            // Only the four expected pairs get 3.0. The other anchors, including the second anchor
            // of the same nodes, keep the 2.5 they were drawn with.
            const float height = expected.count({node, anchor}) != 0 ? 3.0f : 2.5f;
            EXPECT_FLOAT_EQ(height, node->anchorSide(anchor, arch::eNodeAnchorSideLeft)->height());
            EXPECT_FLOAT_EQ(height, node->anchorSide(anchor, arch::eNodeAnchorSideRight)->height());
        }
}
} // namespace
