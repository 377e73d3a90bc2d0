/*
 * Checks what a control point derives from its nodes and the lists they belong to: position,
 * height, corner and straight nodes, neighbours and rooms. Control points are either made empty
 * and given nodes by hand, or come from drawing a plan. Most values are read again after a node, a
 * side or a list has changed, so an answer remembered from before would fail. Moving a control
 * point goes the other way, from the point to its nodes, and has to be undoable.
 */
#include "LogCapture.h"
#include "NodeListFixture.h"
#include "PlanBuilder.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch::ControlPoint;
using arch::Node;
using arch::NodeList;

namespace
{
class ControlPoints : public arch_test::NodeListFixture
{
protected:
    ControlPoint* makeControlPoint()
    {
        arch::ControlPointSnapshot snapshot;
        snapshot.id = architecture.newId();
        return storey.createControlPointWithoutCommand(snapshot);
    }
};

TEST_F(ControlPoints, PositionAndHeightFollowTheNodesAndTheirLists)
{
    ControlPoint* empty = makeControlPoint();
    EXPECT_EQ(math::Vector3<float>(0.0f), empty->position());
    EXPECT_EQ(0.0f, empty->height());

    // Two lists meet at (1, 0): one on the ground, one at 2.7 with a 2.5 m side.
    NodeList* ground = listOf("abc");
    NodeList* upper = listOf("xyz");
    upper->setAltitudeWithoutCommand(2.7f);
    ControlPoint* point = makeControlPoint();
    point->registerNode(node("b"));
    point->registerNode(node("y"));
    node("y")->setPositionWithoutCommand({1, 0});
    // The segment from x to y gets its height at both ends. The upper list then reaches 2.7 + 2.5
    // = 5.2 while z is the lowest altitude, 0, so the height is 5.2. With the ground list at 1.0
    // it becomes 5.2 - 1.0 = 4.2.
    node("x")->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft)->setHeightWithoutCommand(2.5f);
    node("y")->anchorSide(arch::eNodeAnchorPrev, arch::eNodeAnchorSideLeft)->setHeightWithoutCommand(2.5f);
    EXPECT_EQ(math::Vector3<float>(1, 0, 0), point->position());
    EXPECT_FLOAT_EQ(5.2f, point->height());
    EXPECT_FLOAT_EQ(5.2f, point->topAltitude());

    // Lifting the ground list moves z and lowers the height.
    ground->setAltitudeWithoutCommand(1.0f);
    EXPECT_EQ(1.0f, point->position().z);
    EXPECT_FLOAT_EQ(4.2f, point->height());

    // Sides that end below z never make the height negative.
    for (Node* n : {node("x"), node("y"), node("z")})
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            n->anchorSide(anchor, arch::eNodeAnchorSideLeft)->setHeightWithoutCommand(-3.0f);
    // The upper list's left sides now end at 2.7 - 3.0 = -0.3, below z at 1.0; the difference is
    // cut off at 0.
    EXPECT_EQ(0.0f, point->height());

    // A node outside every list is skipped, not read through.
    Node* loose = named("loose", 1, 0);
    point->registerNode(loose);
    EXPECT_EQ(1.0f, point->position().z);
    EXPECT_EQ(0.0f, point->height());
    EXPECT_EQ(3u, point->nodeCount());
}

TEST_F(ControlPoints, MovingTheControlPointMovesEveryNodeUndoably)
{
    arch_test::PlanBuilder plan(storey);
    begin();
    NodeList* first = plan.draw({{{0, 0}, {4, 0}}});
    NodeList* second = plan.draw({{{4, 0}, {4, 3}}});
    end();
    ControlPoint* shared = first->lastNode()->controlPoint();
    ControlPoint* other = second->firstNode()->controlPoint();
    // Put the second list's first node on the first list's end.
    begin();
    // The node leaves its own control point before it joins the shared one, so it is not listed by
    // two at once.
    other->unregisterNodeWithCommand(second->firstNode());
    shared->registerNodeWithCommand(second->firstNode());
    end();
    ASSERT_EQ(2u, shared->nodeCount());

    begin();
    shared->setPosition({5, 1});
    end();
    // One command for each of the two nodes; a single undo takes both back.
    EXPECT_EQ(2u, commandCount());
    EXPECT_EQ(math::Vector2<float>(5, 1), first->lastNode()->position());
    EXPECT_EQ(math::Vector2<float>(5, 1), second->firstNode()->position());
    EXPECT_EQ(math::Vector3<float>(5, 1, 0), shared->position());
    undo();
    EXPECT_EQ(math::Vector3<float>(4, 0, 0), shared->position());
    EXPECT_EQ(math::Vector2<float>(4, 0), second->firstNode()->position());
}

TEST_F(ControlPoints, NodeQueriesSortCornersFromStraightNodes)
{
    NodeList* list = listOf("abcd");
    // Moving d off the line makes the list turn at c, while b stays between two nodes in line with
    // it.
    node("d")->setPositionWithoutCommand({3, 1});
    ControlPoint* point = makeControlPoint();
    for (const char* name : {"a", "b", "c"})
        point->registerNode(node(name));
    // With its flags cleared, b is judged by its place alone and counts as straight; the
    // customized flag set further down makes the same node a corner.
    node("b")->setFlagsWithoutCommand(util::Flags<arch::ENodeFlag>());
    auto names = [this](const std::vector<Node*>& nodes) {
        std::string text;
        for (const Node* n : nodes)
            text += nameOf(n);
        return text;
    };
    std::vector<Node*> out;
    point->collectCornerNodes(out);
    EXPECT_EQ("ac", names(out)) << "a ends the list, c turns";
    out.clear();
    point->collectStraightNodes(out);
    EXPECT_EQ("b", names(out));
    node("b")->setFlagsWithoutCommand(arch::eNodeFlagCustomized);
    out.clear();
    point->collectCornerNodesOfNodeList(list, out);
    EXPECT_EQ("abc", names(out)) << "a customized node counts as a corner";
    out.clear();
    point->collectNeighbourNodes(out);
    // Each node gives its previous neighbour, then its next, and repeats stay: a gives b, b gives
    // a and c, c gives b and d. Node d appears although the control point does not hold it.
    EXPECT_EQ("bacbd", names(out));
    out.clear();
    point->collectOtherNodes(node("b"), out);
    EXPECT_EQ("ac", names(out));
    // Three nodes of this list are registered; the first of them is the answer.
    EXPECT_EQ(node("a"), point->nodeOfNodeList(list));
    EXPECT_FALSE(point->hasNodeOfNodeList(nullptr));
    EXPECT_TRUE(point->hasSeveralNodes());
}
TEST_F(ControlPoints, CollectRoomsGivesEachRoomOfTheNodesListsOnceInNodeOrder)
{
    // Four lists meet at the origin: the contour of room A, an open list
    // that room A adopted, an open list without room, and the contour of
    // room B, drawn in that order.
    arch_test::PlanBuilder plan(storey);
    // Lets the first nodes of all four lists land on one control point, in drawing order.
    plan.shareControlPoints = true;
    begin();
    NodeList* contourA = plan.draw({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true});
    NodeList* adopted = plan.draw({{{0, 0}, {2, 2}}, false});
    NodeList* roomless = plan.draw({{{0, 0}, {-3, 1}}, false});
    NodeList* contourB = plan.draw({{{0, 0}, {0, -4}, {-4, -4}, {-4, 0}}, true});
    end();
    std::vector<arch::Room*> rooms;
    for (NodeList* contour : {contourA, contourB})
    {
        arch::RoomSnapshot snapshot;
        snapshot.id = architecture.newId();
        snapshot.contourId = contour->getId();
        if (contour == contourA)
            snapshot.adoptedNodeListIds.push_back(adopted->getId());
        rooms.push_back(storey.createRoomWithoutCommand(snapshot));
        ASSERT_NE(nullptr, rooms.back());
    }
    ASSERT_EQ(rooms[0], adopted->room());

    ControlPoint* origin = contourA->firstNode()->controlPoint();
    ASSERT_NE(nullptr, origin);
    ASSERT_EQ(4u, origin->nodeCount());
    std::vector<arch::Room*> collected;
    origin->collectRooms(collected);
    // Room A is reached through its contour and its adopted list but listed once, the roomless
    // list adds nothing, and room B comes last.
    EXPECT_EQ(rooms, collected);

    // Appending: a room already in the list is not added again.
    std::vector<arch::Room*> prefilled{rooms[1]};
    origin->collectRooms(prefilled);
    EXPECT_EQ((std::vector<arch::Room*>{rooms[1], rooms[0]}), prefilled);

    // A control point whose only list has no room adds nothing.
    std::vector<arch::Room*> none;
    // The far end at (-3, 1) lies apart from the other lists, so its control point holds this one
    // node.
    roomless->lastNode()->controlPoint()->collectRooms(none);
    EXPECT_TRUE(none.empty());
}
} // namespace
