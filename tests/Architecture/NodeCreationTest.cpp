/*
 * Covers how nodes and their control points are created, linked and destroyed together, and how
 * ids tie them to the undo history. Creation runs between begin and end, which collect its
 * commands into one group; undo removes the elements and redo makes them again under the same ids.
 * Pointers therefore do not outlive an undo, and the tests look elements up by id afterwards.
 * Destruction without commands and the clearing of a whole storey are checked for links and ids
 * left behind.
 */
#include "LogCapture.h"
#include "NodeListFixture.h"
#include "PlanBuilder.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Environment.h"

#include <gtest/gtest.h>

#include <vector>

using arch::ControlPoint;
using arch::Id;
using arch::Node;

namespace
{
class NodeCreation : public arch_test::NodeListFixture
{
};

TEST_F(NodeCreation, NewNodeComesWithItsControlPointInOneUndoStep)
{
    begin();
    arch::NodeSnapshot snapshot;
    snapshot.position = {2, 3};
    // createNode writes the ids it assigned back into the snapshot, which is where the test takes
    // them from below.
    Node* node = storey.createNode(snapshot);
    end();
    ASSERT_NE(nullptr, node);
    std::vector<int32_t> kinds;
    for (const auto& command : group->commands())
        kinds.push_back(command->kind());
    EXPECT_EQ((std::vector<int32_t>{0, 5, 16}), kinds);
    const Id nodeId = snapshot.id;
    const Id pointId = snapshot.controlPointId;
    EXPECT_EQ(node, storey.node(nodeId));
    EXPECT_EQ(node->controlPoint(), storey.controlPoint(pointId));
    EXPECT_EQ(pointId, arch::NodeSnapshot(*node).controlPointId);

    undo();
    EXPECT_EQ(nullptr, storey.node(nodeId));
    EXPECT_EQ(nullptr, storey.controlPoint(pointId));
    EXPECT_FALSE(architecture.isIdUsed(nodeId));
    redo();
    // The old pointer went stale with the undo, so the node has to be fetched again by its id.
    node = storey.node(nodeId);
    ASSERT_NE(nullptr, node);
    ASSERT_NE(nullptr, node->controlPoint());
    EXPECT_EQ(pointId, node->controlPoint()->getId());
    EXPECT_EQ(math::Vector3<float>(0.0f), node->controlPoint()->position()) << "the node is in no list yet";
    EXPECT_TRUE(node->controlPoint()->containsNode(node));
}

// A node named after a control point that is gone is not made: it would
// stand without one and make no walls.
TEST_F(NodeCreation, AControlPointThatIsGoneMakesNoNode)
{
    begin();
    Node* first = storey.createNodeAt({2, 3}, arch::eNodeFlagCustomized);
    end();
    ASSERT_NE(nullptr, first);
    const Id pointId = first->controlPoint()->getId();
    undo();
    ASSERT_EQ(nullptr, storey.controlPoint(pointId));

    testing_support::LogCapture log;
    begin();
    arch::NodeSnapshot snapshot;
    snapshot.position = {2, 3};
    // With a control point id set, createNode looks for that point instead of making a new one.
    // The refusal must come before any command is pushed and before an id is written to the
    // snapshot.
    snapshot.controlPointId = pointId;
    EXPECT_EQ(nullptr, storey.createNode(snapshot));
    end();
    EXPECT_EQ(1, log.count(eLogLevelError, "no control point"));
    EXPECT_EQ(0u, commandCount());
    EXPECT_EQ(Id::INVALID, snapshot.id);
    EXPECT_TRUE(storey.nodes().empty());
}

TEST_F(NodeCreation, NodeIdsComeBeforeTheirControlPointIds)
{
    begin();
    std::vector<uint32_t> nodes, points;
    for (int i = 0; i < 4; ++i)
    {
        Node* node = storey.createNodeAt({float(i), 0}, arch::eNodeFlagCustomized);
        nodes.push_back(node->getId().value());
        points.push_back(node->controlPoint()->getId().value());
        EXPECT_TRUE(node->flags().testFlag(arch::eNodeFlagCustomized));
    }
    end();
    // Id 1 belongs to the environment, so the first node takes 2 and its control point 3, the next
    // pair 4 and 5.
    EXPECT_EQ((std::vector<uint32_t>{2, 4, 6, 8}), nodes);
    EXPECT_EQ((std::vector<uint32_t>{3, 5, 7, 9}), points);
}

TEST_F(NodeCreation, DestructionDetachesNodesAndControlPoints)
{
    begin();
    Node* a = storey.createNodeAt({0, 0}, arch::eNodeFlagCustomized);
    Node* b = storey.createNodeAt({0, 0}, arch::eNodeFlagCustomized);
    ControlPoint* point = a->controlPoint();
    // Nodes created at the same position still get a control point each, so b has to leave its own
    // before it joins the one of a.
    b->controlPoint()->unregisterNodeWithCommand(b);
    point->registerNodeWithCommand(b);
    end();
    ASSERT_EQ(2u, point->nodeCount());

    // Each destruction has to clear the link held at the other end, or the survivor would keep a
    // dangling pointer: first the point forgets a, then b forgets the point.
    storey.destroyNodeWithoutCommand(a);
    EXPECT_EQ(std::vector<Node*>{b}, point->nodes());
    storey.destroyControlPointWithoutCommand(point);
    EXPECT_EQ(nullptr, b->controlPoint());
}

// A command that attaches a node finds both again after other commands
// destroyed and re-created them.
TEST_F(NodeCreation, AttachCommandFollowsReCreatedElements)
{
    begin();
    Node* node = storey.createNodeAt({1, 1}, arch::eNodeFlagCustomized);
    end();
    const Id nodeId = node->getId();
    const Id pointId = node->controlPoint()->getId();
    // More than one round is needed because a command that kept pointers from its first run could
    // still pass once and fail after the next re-creation.
    for (int round = 0; round < 3; ++round)
    {
        undo();
        redo();
        node = storey.node(nodeId);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(storey.controlPoint(pointId), node->controlPoint());
        EXPECT_EQ(std::vector<Node*>{node}, storey.controlPoint(pointId)->nodes());
    }
}

TEST_F(NodeCreation, ClearingAPlanLeavesOnlyTheEnvironment)
{
    arch_test::PlanBuilder plan(storey);
    begin();
    plan.draw({{{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true});
    plan.draw({{{0, 0}, {-2, 0}}});
    end();
    // Four ring corners and two line ends make six: the position (0, 0) counts once for each list.
    EXPECT_EQ(6u, storey.controlPoints().size());
    architecture.clearCurrentStorey();
    EXPECT_TRUE(storey.controlPoints().empty());
    // The architecture finds elements by id apart from the storey's own lists, so empty lists
    // alone would not prove that the ids were released.
    for (uint32_t id = 2; id < 40; ++id)
        EXPECT_EQ(nullptr, architecture.element(Id(id))) << id;
    EXPECT_EQ(architecture.environment(), architecture.element(Id(1)));
}
} // namespace
