/*
 * Edits node lists directly, without commands, and compares the described state after each step,
 * so a wrong link shows up at the edit that caused it. The steps within a test build on each
 * other: each expected text assumes the edits before it. Further tests open a ring whose links
 * were cut by hand, and query a list by position and distance.
 */
#include "NodeListFixture.h"

#include <gtest/gtest.h>

using arch::NodeList;

namespace
{
class NodeListLinks : public arch_test::NodeListFixture
{
};

TEST_F(NodeListLinks, DirectEditsKeepTheChainAndRingInvariants)
{
    NodeList* list = listOf("");
    EXPECT_EQ("- | -..- 0 open", describe(*list));
    for (const char* name : {"a", "b", "c"})
        list->appendNodeWithoutCommand(named(name));
    EXPECT_EQ("a b c | a..c 3 open", describe(*list));
    list->closeWithoutCommand();
    EXPECT_EQ("a b c | a..a 3 closed", describe(*list));
    list->closeWithoutCommand();
    EXPECT_EQ("a b c | a..a 3 closed", describe(*list));
    list->addNodeAfterWithoutCommand(named("d"), node("c"));
    EXPECT_EQ("a b c d | a..a 4 closed", describe(*list));
    // A null predecessor puts the node at the front. In a ring the last node is the first one, so
    // both ends move to e.
    list->addNodeAfterWithoutCommand(named("e"), nullptr);
    EXPECT_EQ("e a b c d | e..e 5 closed", describe(*list)) << "the front of a ring keeps the ring whole";
    list->removeNodeWithoutCommand(node("e"));
    EXPECT_EQ("a b c d | a..a 4 closed", describe(*list));
    list->removeNodeWithoutCommand(node("a"));
    EXPECT_EQ("b c d | b..b 3 closed", describe(*list)) << "removing the first node of a ring";
    list->removeNodeWithoutCommand(node("c"));
    EXPECT_EQ("b d | b..b 2 closed", describe(*list));
    list->removeNodeWithoutCommand(node("b"));
    EXPECT_EQ("d | d..d 1 closed", describe(*list));
    list->removeNodeWithoutCommand(node("d"));
    EXPECT_EQ("- | -..- 0 closed", describe(*list)) << "removing the only node keeps the closed flag";

    NodeList* ring = listOf("WXYZ", true);
    EXPECT_EQ("W X Y Z | W..W 4 closed", describe(*ring));
    // The ring is cut between X and Y: Y becomes the first node, and the walk runs on through Z
    // and W to X, the new last node.
    ring->openAfterWithoutCommand(node("X"));
    EXPECT_EQ("Y Z W X | Y..X 4 open", describe(*ring));
    ring->reverse();
    EXPECT_EQ("X W Z Y | X..Y 4 open", describe(*ring));

    NodeList* chain = listOf("pqr");
    chain->removeNodeWithoutCommand(node("p"));
    chain->removeNodeWithoutCommand(node("r"));
    EXPECT_EQ("q | q..q 1 open", describe(*chain));
    chain->closeWithoutCommand();
    EXPECT_EQ("q | q..q 1 open", describe(*chain)) << "a single node does not close";
}

// A ring whose closing link is missing opens without losing its end.
TEST_F(NodeListLinks, OpeningARingThatIsNotLinkedKeepsBothEndsOnTheNode)
{
    NodeList* list = listOf("");
    // An empty list takes the closed flag, while an open list of one node does not. Closing before
    // appending is what gives a ring of one node here.
    list->closeWithoutCommand();
    list->appendNodeWithoutCommand(named("x"));
    EXPECT_EQ("x | x..x 1 closed", describe(*list));
    node("x")->setNextNodeWithoutCommand(nullptr);
    node("x")->setPrevNodeWithoutCommand(nullptr);
    list->openAfterWithoutCommand(node("x"));
    EXPECT_EQ("x | x..x 1 open", describe(*list));
}

TEST_F(NodeListLinks, QueriesWalkTheList)
{
    NodeList* list = listOf("abcd");
    // c leaves the line, so the segments run (0, 0) - (1, 0) - (2, 2) - (3, 0).
    node("c")->setPositionWithoutCommand({2, 2});
    std::vector<arch::Node*> nodes;
    list->nodes(nodes);
    EXPECT_EQ(4u, nodes.size());
    // The point is off by 0.05 on each axis, about 0.07 in a straight line, so a plain radius of
    // 0.05 would miss the node.
    EXPECT_EQ(node("c"), list->nodeAt({2.05f, 1.95f}, 0.05f));
    EXPECT_EQ(nullptr, list->nodeAt({2.2f, 2.0f}, 0.05f));
    EXPECT_TRUE(list->containsNode(node("d")));
    math::Vector2<float> closest(-1, -1);
    // A segment is named by the node it starts from: a stands for a-b, 0.5 below the point.
    EXPECT_EQ(node("a"), list->nearestSegment({0.5f, 0.5f}, closest, 1.0f));
    EXPECT_EQ(math::Vector2<float>(0.5f, 0), closest);
    EXPECT_EQ(node("b"), list->nearestSegment({1.5f, 1.2f}, closest, 1.0f));
    // Reset so that the miss below can show that it leaves the output point untouched.
    closest = {-1, -1};
    EXPECT_EQ(nullptr, list->nearestSegment({10, 10}, closest, 1.0f));
    EXPECT_EQ(math::Vector2<float>(-1, -1), closest);
    // The walk of a ring ends back at the first node.
    list->closeWithoutCommand();
    EXPECT_EQ(4u, list->countLinkedNodes());
    // The point lies on the segment from d back to a, at distance 0; a-b, the nearest along y = 0
    // otherwise, is 0.5 away.
    EXPECT_EQ(node("d"), list->nearestSegment({1.5f, 0.0f}, closest, 3.0f)) << "the closing segment counts";
}
} // namespace
