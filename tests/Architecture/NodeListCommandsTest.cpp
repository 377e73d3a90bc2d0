/*
 * Exercises the edits of a node list and their way back through the command history. An edit runs
 * between begin() and end(), which make it one group for undo() and redo(), and describe() turns
 * the list into text so that a whole state is compared at once. Nodes go by one-letter names kept
 * in mNames, which has to stay in step with the nodes that exist. The last test works outside the
 * history and destroys a node directly.
 */
#include "LogCapture.h"
#include "NodeListFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using arch::NodeList;
using testing_support::LogCapture;

namespace
{
class NodeListCommands : public arch_test::NodeListFixture
{
};

TEST_F(NodeListCommands, EveryEditIsUndoneToTheStateBefore)
{
    // The texts read: node names in order, first..last, count, open or closed. A ring of three is
    // "a b c | a..a 3 closed", since its last node is given as the first one again; an empty list
    // shows dashes.
    struct Case
    {
        const char* names;
        bool closed;
        std::function<void(NodeListCommands&, NodeList&)> edit;
        const char* after;
        const char* undone;
    };
    using F = NodeListCommands;
    // Edits that change nothing are cases too: closing a ring again, or openAfter on a list that
    // is already open. On the ring a b c d, openAfter(b) cuts between b and c, so the list now
    // starts at c and ends at b. A null predecessor in addNodeAfter puts the node in front.
    const Case cases[] = {
        {"abc", false, [](F& f, NodeList& l) { l.removeNode(f.node("b")); }, "a c | a..c 2 open", "a b c | a..c 3 open"},
        {"abc", false, [](F& f, NodeList& l) { l.removeNode(f.node("a")); }, "b c | b..c 2 open", "a b c | a..c 3 open"},
        {"abc", true, [](F& f, NodeList& l) { l.removeNode(f.node("b")); }, "a c | a..a 2 closed",
         "a b c | a..a 3 closed"},
        {"abc", false, [](F&, NodeList& l) { l.close(); }, "a b c | a..a 3 closed", "a b c | a..c 3 open"},
        {"", false, [](F&, NodeList& l) { l.close(); }, "- | -..- 0 closed", "- | -..- 0 open"},
        {"abc", true, [](F&, NodeList& l) { l.close(); }, "a b c | a..a 3 closed", "a b c | a..a 3 closed"},
        // Undo gives the ring back from its first node.
        {"abcd", true, [](F& f, NodeList& l) { l.openAfter(f.node("b")); }, "c d a b | c..b 4 open",
         "a b c d | a..a 4 closed"},
        {"abc", false, [](F& f, NodeList& l) { l.openAfter(f.node("b")); }, "a b c | a..c 3 open",
         "a b c | a..c 3 open"},
        {"ab", false, [](F& f, NodeList& l) { l.addNodeAfter(f.named("x"), nullptr); }, "x a b | x..b 3 open",
         "a b | a..b 2 open"},
        {"ab", false, [](F& f, NodeList& l) { l.addNodeAfter(f.named("x"), f.node("a")); }, "a x b | a..b 3 open",
         "a b | a..b 2 open"},
        {"ab", false, [](F& f, NodeList& l) { l.appendNode(f.named("x")); }, "a b x | a..x 3 open",
         "a b | a..b 2 open"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.after);
        // The names left from the previous case belong to nodes that storey.clear() has removed.
        mNames.clear();
        NodeList* list = listOf(c.names, c.closed);
        const std::string before = describe(*list);
        LogCapture log;
        begin();
        c.edit(*this, *list);
        end();
        EXPECT_EQ(c.after, describe(*list));
        undo();
        EXPECT_EQ(c.undone, describe(*list));
        // The second undo starts from the state redo built, not from the one the edit left, so
        // both must lead back.
        redo();
        EXPECT_EQ(c.after, describe(*list));
        undo();
        EXPECT_EQ(c.undone, describe(*list));
        EXPECT_EQ(0, log.problems());
        storey.clear();
    }
}

TEST_F(NodeListCommands, SplitMovesTheTailIntoANewListAtTheSameAltitude)
{
    NodeList* list = listOf("abcd");
    // A non-zero altitude shows that the new list takes it over from the old one.
    list->setAltitudeWithoutCommand(2.7f);
    const arch::Id listId = list->getId();
    begin();
    NodeList* split = list->splitAt(node("b"));
    end();
    ASSERT_NE(nullptr, split);
    // Undo destroys the new list, so from here on it is looked up by id and the pointer is not
    // used again.
    const arch::Id splitId = split->getId();
    EXPECT_EQ("a b | a..b 2 open", describe(*list));
    EXPECT_EQ("c d | c..d 2 open", describe(*split));
    EXPECT_EQ(2.7f, split->altitude());
    undo();
    EXPECT_EQ(nullptr, storey.nodeList(splitId));
    EXPECT_EQ("a b c d | a..d 4 open", describe(*storey.nodeList(listId)));
    redo();
    ASSERT_NE(nullptr, storey.nodeList(splitId));
    EXPECT_EQ("c d | c..d 2 open", describe(*storey.nodeList(splitId)));
    EXPECT_EQ(2.7f, storey.nodeList(splitId)->altitude());
}

TEST_F(NodeListCommands, AltitudeCommandOnlyForAChange)
{
    NodeList* list = listOf("ab");
    begin();
    list->setAltitude(0.0f);
    // Setting the altitude the list already has records no command; the count is read while the
    // group is still open.
    EXPECT_EQ(0u, commandCount());
    list->setAltitude(1.5f);
    EXPECT_EQ(1u, commandCount());
    end();
    undo();
    EXPECT_EQ(0.0f, list->altitude());
}

TEST_F(NodeListCommands, CreatedListComesBackUnderItsIdAndCommandsOfAGoneListAreSkipped)
{
    begin();
    NodeList* list = storey.createNodeList();
    ASSERT_NE(nullptr, list);
    const arch::Id id = list->getId();
    list->appendNode(named("a"));
    end();
    undo();
    EXPECT_EQ(nullptr, storey.nodeList(id));
    EXPECT_EQ(nullptr, node("a")->nodeList());
    redo();
    ASSERT_NE(nullptr, storey.nodeList(id));
    EXPECT_EQ("a | a..a 1 open", describe(*storey.nodeList(id)));

    // Something outside the history destroyed the list.
    storey.destroyNodeListWithoutCommand(storey.nodeList(id));
    EXPECT_EQ(nullptr, node("a")->nodeList()) << "a destroyed list unlinks its nodes";
    LogCapture log;
    undo();
    // One error for each of the two recorded steps, the creation and the append.
    EXPECT_EQ(2, log.count(eLogLevelError, "no element has id " + std::to_string(id.value())));
}

TEST_F(NodeListCommands, DestroyingANodeTakesItOutOfItsList)
{
    NodeList* list = listOf("abc", true);
    storey.destroyNodeWithoutCommand(node("b"));
    // The entry is keyed by the node's pointer and would otherwise outlive the node.
    mNames.erase(node("b"));
    EXPECT_EQ("a c | a..a 2 closed", describe(*list));
}
} // namespace
