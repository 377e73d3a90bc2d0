// The node lists of the current storey whose plan boxes meet a box: what is
// found, what is not, and how the answer follows the lists as they move.

#include "WallFixture.h"

#include "Architecture/FindCollidingNodeListsQuery.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Math/AABB2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace collidingnodeliststest
{
using V2 = math::Vector2<float>;

class CollidingNodeLists : public arch_test::WallFixture
{
protected:
    CollidingNodeLists()
    {
        query.architecture = &architecture;
        query.boxCallback = [this] { return box; };
    }
    bool found(const arch::NodeList* list) const
    {
        const std::vector<arch::NodeList*>& lists = query.getCollidingElements();
        return std::find(lists.begin(), lists.end(), list) != lists.end();
    }
    // Moves every node of the closed list by the offset, in one group.
    void shift(arch::NodeList* list, V2 offset)
    {
        begin();
        arch::Node* first = list->firstNode();
        arch::Node* node = first;
        do
        {
            node->setPosition(node->position() + offset);
            node = node->nextNode();
        } while (node && node != first);
        end();
    }

    math::AABB2 box{V2(0, 0), V2(4, 4)};
    arch::FindCollidingNodeListsQuery<math::AABB2> query;
};

// Lists placed around the box (0, 0)-(4, 4): the outer polygon of a list
// includes its walls, so a list whose axis stops 0.05 short of the box
// still meets it.
TEST_F(CollidingNodeLists, ListsAroundTheBox)
{
    struct Case
    {
        const char* what;
        V2 origin;
        float size;
        bool meets;
    };
    const Case cases[] = {
        {"overlapping", V2(2, 2), 4, true},
        {"inside", V2(1, 1), 1, true},
        {"around", V2(-2, -2), 10, true},
        {"wall touching", V2(4.05f, 0), 2, true},
        {"beside", V2(6, 0), 2, false},
        {"diagonally beyond", V2(5, 5), 2, false},
    };
    std::vector<arch::NodeList*> lists;
    for (const Case& c : cases)
        lists.push_back(square(c.origin.x, c.origin.y, c.size));
    for (size_t i = 0; i < lists.size(); ++i)
        EXPECT_EQ(found(lists[i]), cases[i].meets) << cases[i].what;
}

// A list beside the box is not found; moved onto it, the next read finds it
// without any call on the query, and moving the box away loses it again.
TEST_F(CollidingNodeLists, FollowsTheListsAndTheBox)
{
    arch::NodeList* beside = square(8, 0, 2);
    EXPECT_FALSE(found(beside));
    shift(beside, V2(-6, 0));
    EXPECT_TRUE(found(beside));

    box = math::AABB2(V2(20, 20), V2(21, 21));
    EXPECT_TRUE(found(beside)) << "a plain member is no source of the query";
    query.collidingElements.setDirty();
    EXPECT_FALSE(found(beside));
}

// No box callback, no architecture, an empty box or no current storey: an
// empty list (the missing callback with an ERROR).
TEST_F(CollidingNodeLists, NothingToSearch)
{
    square(0, 0, 2);
    arch::FindCollidingNodeListsQuery<math::AABB2> bare;
    bare.architecture = &architecture;
    EXPECT_TRUE(bare.getCollidingElements().empty());

    arch::FindCollidingNodeListsQuery<math::AABB2> noModel;
    noModel.boxCallback = [] { return math::AABB2(V2(0, 0), V2(4, 4)); };
    EXPECT_TRUE(noModel.getCollidingElements().empty());

    box = math::AABB2();
    EXPECT_TRUE(query.getCollidingElements().empty());
}
} // namespace collidingnodeliststest
