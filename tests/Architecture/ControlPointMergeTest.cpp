/*
 * Checks how a control point takes in its neighbours and gives nodes up again. Walls are drawn to
 * end on chosen points; collectMergeCandidates then tells what would merge, merge does it, and
 * splitNode parts lists that meet. Edits run between begin and end, and a text dump of the model
 * taken beforehand must come back after undo. The merge tests need drawing without shared control
 * points, while the split test switches sharing on.
 */
#include "ModelDump.h"
#include "WallFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/MergeCandidate.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using arch::ControlPoint;
using arch::MergeCandidate;
using arch::Node;
using arch::NodeList;
using math::Vector2;

namespace
{
// Every point drawn gets a control point of its own, even where two lists
// meet: merging is what brings them together.
class ControlPointMerge : public arch_test::WallFixture
{
protected:
    ControlPointMerge() { builder.shareControlPoints = false; }

    // A wall from the point 3 away along the direction up to the point, at
    // the altitude with the height; answers the node at the point.
    Node* wallEndingAt(Vector2<float> point, Vector2<float> direction, float altitude, float height)
    {
        // The point is drawn last, so lastNode is the node standing on it. For the point (0, 0)
        // and direction (-1, 0) the wall runs from (-3, 0) to (0, 0).
        NodeList* list = draw({point + direction * 3.0f, point}, false, height, altitude);
        return list->lastNode();
    }
    static bool holds(const ControlPoint* point, const Node* node)
    {
        return std::find(point->nodes().begin(), point->nodes().end(), node) != point->nodes().end();
    }
};

TEST_F(ControlPointMerge, NeighboursCloserThanTwoDecimetresWithOverlappingSpansMerge)
{
    struct Case
    {
        const char* what;
        Vector2<float> other;
        float altitude, height;             // this control point's walls
        float otherAltitude, otherHeight;   // the other one's
        bool merges;
    };
    // A span runs from the altitude to altitude plus height: 0 to 2.5 overlaps 1 to 3.5 but only
    // touches 2.5 to 5, which must not merge. The limit of 0.2 is itself excluded and applies to
    // the straight distance: (0.12, -0.15) is about 0.192 long and merges.
    const std::vector<Case> cases{
        {"0.19 apart", {0.19f, 0.0f}, 0, 2.5f, 0, 2.5f, true},
        {"0.2 apart", {0.2f, 0.0f}, 0, 2.5f, 0, 2.5f, false},
        {"offset in x and y", {0.12f, -0.15f}, 0, 2.5f, 1.0f, 2.5f, true},
        {"walls above", {0.0f, 0.0f}, 3.0f, 2.5f, 0, 2.5f, false},
        {"touching spans", {0.0f, 0.0f}, 0, 2.5f, 2.5f, 2.5f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Node* mine = wallEndingAt({0.0f, 0.0f}, {-1.0f, 0.0f}, c.altitude, c.height);
        Node* theirs = wallEndingAt(c.other, {0.0f, 1.0f}, c.otherAltitude, c.otherHeight);
        ControlPoint* self = mine->controlPoint();
        ControlPoint* other = theirs->controlPoint();
        // Read before the merge, because afterwards the test asks the storey for this id to show
        // that the control point is gone.
        const arch::Id otherId = other->getId();
        const std::string before = arch_test::dumpModel(storey);

        std::vector<MergeCandidate> candidates;
        self->collectMergeCandidates(candidates);
        if (c.merges)
        {
            ASSERT_EQ(1u, candidates.size());
            EXPECT_EQ(MergeCandidate::eControlPointOntoControlPoint, candidates[0].kind);
            EXPECT_EQ(nullptr, candidates[0].node);
            EXPECT_EQ(nullptr, candidates[0].segmentNode);
            EXPECT_EQ(self, candidates[0].source);
            EXPECT_EQ(other, candidates[0].target);
            // The offset leads from source to target; with the source at the origin it equals the
            // other point's position.
            EXPECT_FLOAT_EQ(c.other.x, candidates[0].offset.x);
            EXPECT_FLOAT_EQ(c.other.y, candidates[0].offset.y);
        }
        else
        {
            EXPECT_TRUE(candidates.empty());
        }

        std::vector<ControlPoint*> absorbed;
        begin();
        self->merge(absorbed);
        end();
        if (c.merges)
        {
            EXPECT_EQ(std::vector<ControlPoint*>{other}, absorbed);
            EXPECT_EQ(nullptr, storey.controlPoint(otherId));
            EXPECT_EQ(2u, self->nodeCount());
            EXPECT_TRUE(holds(self, mine));
            EXPECT_TRUE(holds(self, theirs));
            EXPECT_EQ(self, theirs->controlPoint());
            EXPECT_FLOAT_EQ(c.other.x, self->position().x);
            EXPECT_FLOAT_EQ(c.other.y, self->position().y);
            EXPECT_EQ(c.other, mine->position());
            undo();
        }
        else
        {
            EXPECT_TRUE(absorbed.empty());
            EXPECT_EQ(0u, commandCount());
        }
        EXPECT_EQ(before, arch_test::dumpModel(storey));
        // Empties the storey so that this row's walls cannot become neighbours of the next row's.
        architecture.clearCurrentStorey();
    }
}

TEST_F(ControlPointMerge, EveryNeighbourIsTakenInAndReported)
{
    // Two neighbours on either side: this control point ends at the last
    // one's place, holding the three nodes.
    Node* mine = wallEndingAt({0.0f, 0.0f}, {0.0f, -1.0f}, 0, 2.5f);
    // Left and right are each 0.1 from mine but 0.2 from each other, too far to merge by
    // themselves, so mine has to take in both.
    Node* left = wallEndingAt({-0.1f, 0.0f}, {-1.0f, 0.0f}, 0, 2.5f);
    Node* right = wallEndingAt({0.1f, 0.0f}, {1.0f, 0.0f}, 0, 2.5f);
    ControlPoint* self = mine->controlPoint();
    const std::vector<ControlPoint*> neighbours{left->controlPoint(), right->controlPoint()};
    const std::string before = arch_test::dumpModel(storey);

    // The null entry shows that merge appends and keeps what the list held. The size is asserted
    // first because is_permutation reads one entry per neighbour from the second on; their order
    // is left open.
    std::vector<ControlPoint*> absorbed{nullptr};
    begin();
    self->merge(absorbed);
    end();
    ASSERT_EQ(3u, absorbed.size());
    EXPECT_EQ(nullptr, absorbed[0]);
    EXPECT_TRUE(std::is_permutation(neighbours.begin(), neighbours.end(), absorbed.begin() + 1));
    EXPECT_EQ(3u, self->nodeCount());
    for (Node* node : {mine, left, right})
    {
        EXPECT_EQ(self, node->controlPoint());
        EXPECT_EQ(mine->position(), node->position());
    }
    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));
}

// The lists that stay keep the control point; the nodes of the others are
// left on a new one at the same place.
TEST_F(ControlPointMerge, SplitLeavesTheNodesOfTheOtherListsOnANewControlPoint)
{
    // Sharing puts the middle nodes of both lists on one control point, which is what the split
    // takes apart.
    builder.shareControlPoints = true;
    NodeList* across = draw({{-1, 0}, {0, 0}, {1, 0}});
    NodeList* along = draw({{0, -1}, {0, 0}, {0, 1}});
    Node* acrossNode = across->firstNode()->nextNode();
    Node* alongNode = along->firstNode()->nextNode();
    ControlPoint* point = acrossNode->controlPoint();
    ASSERT_EQ(point, alongNode->controlPoint());
    const std::string before = arch_test::dumpModel(storey);

    struct Case
    {
        const char* what;
        std::vector<NodeList*> staying;
        bool splits;
        bool acrossLeaves;
    };
    // With no list staying, both nodes move and the old control point remains with none. With
    // every list staying there is nothing to move, so the answer is null and no command is
    // recorded.
    const std::vector<Case> cases{
        {"every list stays", {along, across}, false, false},
        {"no list stays", {}, true, true},
        {"one of two stays", {across}, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        begin();
        ControlPoint* split = point->splitNode(c.staying);
        end();
        if (!c.splits)
        {
            EXPECT_EQ(nullptr, split);
            EXPECT_EQ(0u, commandCount());
            continue;
        }
        ASSERT_NE(nullptr, split);
        EXPECT_EQ(c.acrossLeaves ? split : point, acrossNode->controlPoint());
        EXPECT_EQ(split, alongNode->controlPoint());
        EXPECT_EQ(c.acrossLeaves ? 0u : 1u, point->nodeCount());
        EXPECT_EQ(c.acrossLeaves ? 2u : 1u, split->nodeCount());
        EXPECT_EQ(0.0f, split->position().x);
        EXPECT_EQ(0.0f, split->position().y);
        // The next row reuses the same point and nodes, so this undo must bring both nodes back to
        // it.
        undo();
        EXPECT_EQ(before, arch_test::dumpModel(storey));
    }
}
} // namespace
