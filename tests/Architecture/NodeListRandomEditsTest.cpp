/*
 * Two node lists draw from one pool of twelve nodes and go through 2000 random steps, each an
 * undo, a redo or one command group with at most one edit. Members and free nodes are read from
 * the model again at every step, because undo and redo move nodes in and out of the lists without
 * the test keeping track. Both lists are checked each time, also the one that was not picked.
 */
#include "NodeListFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using arch::Node;
using arch::NodeList;

namespace
{
class NodeListRandomEdits : public arch_test::NodeListFixture
{
};

// Random undoable edits of two lists, with undos and redos in between: after
// every step the walks end, the counts match the links and the ends are
// where an open, closed or empty list keeps them.
TEST_F(NodeListRandomEdits, InvariantsHoldAfterEveryStep)
{
    // The fixed seed makes a failing step number reproducible, though only with the same standard
    // library, since uniform_int_distribution is not specified to the bit.
    std::mt19937 random(20261212u);
    std::vector<Node*> pool;
    for (int i = 0; i < 12; ++i)
        pool.push_back(named(std::string(1, char('a' + i)), float(i), float(i % 3)));
    NodeList* lists[2] = {listOf(""), listOf("")};
    // Needs a count of at least 1: for 0 the upper bound would wrap around, hence the empty()
    // tests before the calls below.
    auto pick = [&random](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };

    int edits = 0;
    for (int step = 0; step < 2000; ++step)
    {
        NodeList* list = lists[pick(2)];
        std::vector<Node*> members;
        list->nodes(members);
        std::vector<Node*> free;
        for (Node* node : pool)
            if (!node->nodeList())
                free.push_back(node);
        // 0 and 1 both add, so adding comes up twice as often as removing, closing or opening.
        const size_t action = pick(7);
        std::string what;
        if (action == 5)
        {
            what = "undo";
            undo();
        }
        else if (action == 6)
        {
            what = "redo";
            redo();
        }
        else
        {
            // The group is opened even if the drawn action then finds no node to work on, so empty
            // groups take part in the undo history too.
            begin();
            if (action <= 1 && !free.empty())
            {
                // A null previous is passed for an empty list and, otherwise, in one draw out of
                // four.
                Node* previous = members.empty() || pick(4) == 0 ? nullptr : members[pick(members.size())];
                what = "add after " + nameOf(previous);
                list->addNodeAfter(free[pick(free.size())], previous);
            }
            else if (action == 2 && !members.empty())
            {
                what = "remove";
                list->removeNode(members[pick(members.size())]);
            }
            else if (action == 3)
            {
                what = "close";
                list->close();
            }
            else if (action == 4 && !members.empty())
            {
                what = "open";
                list->openAfter(members[pick(members.size())]);
            }
            end();
            ++edits;
        }
        for (NodeList* checked : lists)
        {
            const std::string state = describe(*checked);
            ASSERT_EQ(std::string::npos, state.find("BROKEN")) << "step " << step << " " << what << ": " << state;
        }
    }
    // Five of seven actions open a group, about 1430 of 2000 steps, so 1000 leaves a wide margin.
    EXPECT_GT(edits, 1000);
}
} // namespace
