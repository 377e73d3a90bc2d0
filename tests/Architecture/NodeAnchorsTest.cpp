/*
 * Exercises the values kept on a node's anchor sides and the rule that tells whether a node is a
 * corner. Side values change through commands, inside begin and end so that undo and redo can run
 * them, or directly. The corner checks link three nodes into an open chain.
 */
#include "NodeFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using arch::Node;

namespace
{
class NodeAnchors : public arch_test::NodeFixture
{
};

TEST_F(NodeAnchors, AnchorThicknessIsSplitOverItsSidesUnlessSetDirectly)
{
    Node* node = makeNode(0, 0);
    arch::NodeAnchor* anchor = node->anchor(arch::eNodeAnchorNext);
    begin();
    anchor->setThickness(0.3f);
    end();
    EXPECT_EQ(0.15f, anchor->side(arch::eNodeAnchorSideLeft)->thickness());
    EXPECT_EQ(0.15f, anchor->side(arch::eNodeAnchorSideRight)->thickness());
    // The direct setter gives each side the full 0.3 instead of half. The undo below still reverts
    // the earlier command and brings back the 0.0 from before it, not the 0.15 that this call
    // overwrote.
    anchor->setSidesThicknessWithoutCommand(0.3f);
    EXPECT_EQ(0.3f, anchor->side(arch::eNodeAnchorSideLeft)->thickness());
    EXPECT_EQ(0.3f, anchor->side(arch::eNodeAnchorSideRight)->thickness());
    undo();
    EXPECT_EQ(0.0f, anchor->side(arch::eNodeAnchorSideLeft)->thickness());
}

TEST_F(NodeAnchors, SideCommandChangesOnlyItsSideOnEveryRun)
{
    Node* node = makeNode(0, 0);
    const std::string untouched = sides(*node);
    begin();
    node->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideRight)->setMaterial("stone");
    node->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideRight)->setHeight(2.0f);
    end();
    const std::string changed = sides(*node);
    // The trailing space stands before an empty material.
    const std::string fresh = "0.000000 0.000000 v - ";
    EXPECT_EQ(fresh + " | " + fresh + " | " + fresh + " | 2.000000 0.000000 v - stone", changed);
    for (int round = 0; round < 2; ++round)
    {
        undo();
        EXPECT_EQ(untouched, sides(*node));
        redo();
        EXPECT_EQ(changed, sides(*node));
    }
}

TEST_F(NodeAnchors, CornerWhereTheListTurnsOrEnds)
{
    const float pi = 3.14159265358979f;
    auto turn = [pi](float degrees) {
        const float radians = degrees * pi / 180.0f;
        // Puts the next node one unit from the node at (1, 0), turned by the angle away from
        // straight on along x. The cases of 2 and 3 degrees bracket the tolerance from both sides.
        return math::Vector2<float>(1.0f + std::cos(radians), std::sin(radians));
    };
    struct Case
    {
        const char* name;
        math::Vector2<float> prev, next;
        bool corner;
    };
    // A neighbour at the node's own position gives no direction to compare, and that counts as a
    // corner.
    const Case cases[] = {
        {"straight", {-1, 0}, {2, 0}, false},
        {"straight, far", {-100, 0}, {1.5f, 0}, false},
        {"both on one side", {-1, 0}, {-2, 0}, true},
        {"right angle", {-1, 0}, {1, 1}, true},
        {"turn of 3 degrees", {-1, 0}, turn(3.0f), true},
        {"turn of 2 degrees", {-1, 0}, turn(2.0f), false},
        {"neighbour on the node", {1, 0}, {2, 0}, true},
    };
    for (const Case& c : cases)
    {
        Node* prev = makeNode(c.prev.x, c.prev.y);
        Node* node = makeNode(1, 0);
        Node* next = makeNode(c.next.x, c.next.y);
        link(prev, node);
        link(node, next);
        EXPECT_EQ(c.corner, node->isCorner()) << c.name;
        EXPECT_TRUE(prev->isCorner()) << c.name << ": start of an open chain";
        EXPECT_TRUE(next->isCorner()) << c.name << ": end of an open chain";
        storey.clear();
    }
}
} // namespace
