/*
 * Loads node lists from protobuf messages and saves them back, then checks the box and the maximum
 * height that a list derives from its nodes. Loading links nodes that already exist in the storey,
 * found by id, so the tests create the nodes first and the message only refers to them. Nodes that
 * cannot be linked are logged and skipped, which the tests read from the captured log.
 */
#include "LogCapture.h"
#include "NodeListFixture.h"

#include "Architecture/architecture.pb.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

using arch::NodeList;
using testing_support::LogCapture;

namespace
{
class NodeListPersistence : public arch_test::NodeListFixture
{
protected:
    // A list loaded from a message naming the nodes by their names, as
    // deprecated numbers first and then as ids.
    NodeList* load(const std::vector<std::string>& deprecated, const std::vector<std::string>& ids, bool closed)
    {
        proto::arch::NodeList message;
        message.mutable_super()->mutable_super()->mutable_id()->set_value(architecture.newId().value());
        message.set_closed(closed);
        for (const std::string& name : deprecated)
            message.add_deprecated_node_ids(idOf(name));
        for (const std::string& name : ids)
            message.add_node_ids()->set_value(idOf(name));
        arch::NodeListSnapshot snapshot;
        NodeList* list = storey.createNodeListWithoutCommand(snapshot);
        list->load(message);
        return list;
    }
    // An unknown name gives an id that no node of these tests is expected to have; the same number
    // is looked for in the logged error.
    uint32_t idOf(const std::string& name) { return node(name) ? node(name)->getId().value() : 999999u; }
};

TEST_F(NodeListPersistence, LoadLinksTheNamedNodesAndSkipsWhatCannotBeLinked)
{
    for (const char* name : {"a", "b", "c", "d"})
        named(name);
    LogCapture log;
    // Takes a into a list that stays alive, which the last load in this test relies on.
    EXPECT_EQ("a | a..a 1 open", describe(*load({}, {"a"}, true))) << "a closed flag with one node loads open";
    EXPECT_EQ(0, log.problems());
    // The deprecated ids are linked before the current ones: b first, then c and d.
    EXPECT_EQ("b c d | b..b 3 closed", describe(*load({"b"}, {"c", "d"}, true)));

    named("e");
    named("f");
    // Only e and f can be linked. "missing" has no node, a belongs to the first list, and the
    // second e is already in this very list, which gives one error of the first kind and two of
    // the other.
    NodeList* list = load({}, {"e", "missing", "a", "f", "e"}, false);
    EXPECT_EQ("e f | e..f 2 open", describe(*list));
    EXPECT_EQ(1, log.count(eLogLevelError, "no node has id 999999"));
    EXPECT_EQ(2, log.count(eLogLevelError, "is already in a list"));
}

TEST_F(NodeListPersistence, SavedListLoadsBack)
{
    NodeList* list = listOf("abc", true);
    list->setAltitudeWithoutCommand(3.0f);
    proto::arch::NodeList message;
    list->save(message);
    EXPECT_TRUE(message.IsInitialized());
    ASSERT_EQ(3, message.node_ids_size());
    EXPECT_EQ(node("a")->getId().value(), message.node_ids(0).value());
    // Saving writes the current id field only; the deprecated one is just read.
    EXPECT_EQ(0, message.deprecated_node_ids_size());
    EXPECT_TRUE(message.closed());
    EXPECT_EQ(3.0f, message.altitude());

    // The nodes outlive their list but have to be free of it, or loading would report them as
    // already in a list.
    storey.destroyNodeListWithoutCommand(list);
    arch::NodeListSnapshot snapshot;
    NodeList* loaded = storey.createNodeListWithoutCommand(snapshot);
    loaded->load(message);
    EXPECT_EQ("a b c | a..a 3 closed", describe(*loaded));
    EXPECT_EQ(3.0f, loaded->altitude());
    message.clear_altitude();
    loaded->setAltitudeWithoutCommand(1.0f);
    storey.destroyNodeListWithoutCommand(loaded);
    loaded = storey.createNodeListWithoutCommand(snapshot);
    // Set before loading, so that the value can only survive if the load leaves the altitude
    // alone.
    loaded->setAltitudeWithoutCommand(1.0f);
    loaded->load(message);
    EXPECT_EQ(1.0f, loaded->altitude()) << "an absent altitude changes nothing";
}

TEST_F(NodeListPersistence, BoxIsFlatAtTheAltitudeOverTheSidePoints)
{
    NodeList* empty = listOf("");
    EXPECT_TRUE(empty->aabb().isEmpty());

    NodeList* list = listOf("ab");
    node("b")->setPositionWithoutCommand({4, 0});
    list->setAltitudeWithoutCommand(1.5f);
    for (arch::Node* n : {node("a"), node("b")})
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            n->anchor(anchor)->setSidesThicknessWithoutCommand(0.1f);
    // The nodes lie at (0, 0) and (4, 0), and the sides reach 0.1 to either side of the line
    // between them. Both z values are the altitude, whatever the side heights.
    EXPECT_EQ(math::AABB3({0, -0.1f, 1.5f}, {4, 0.1f, 1.5f}), list->aabb());

    // The box follows what it was computed from.
    node("b")->anchorSide(arch::eNodeAnchorPrev, arch::eNodeAnchorSideLeft)->setThicknessWithoutCommand(0.3f);
    // The list runs towards +x, so its left side faces +y: only the upper y bound grows, from 0.1
    // to 0.3.
    EXPECT_EQ(math::AABB3({0, -0.1f, 1.5f}, {4, 0.3f, 1.5f}), list->aabb());
    list->setAltitudeWithoutCommand(2.0f);
    EXPECT_EQ(2.0f, list->aabb().minimum.z);
    node("b")->setPositionWithoutCommand({5, 0});
    EXPECT_EQ(5.0f, list->aabb().maximum.x);
}

TEST_F(NodeListPersistence, MaxHeightCountsVisibleSidesOfLinkedAnchors)
{
    NodeList* list = listOf("abc");
    for (const char* name : {"a", "b", "c"})
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
        {
            // Everything is hidden but 3 high, so the height stays 0 until a side that counts is
            // shown.
            node(name)->anchor(anchor)->setVisibleWithoutCommand(false);
            node(name)->anchor(anchor)->side(arch::eNodeAnchorSideLeft)->setHeightWithoutCommand(3.0f);
        }
    EXPECT_EQ(0.0f, list->maxHeight());
    // The open end's outer anchor links nothing: it does not count.
    node("a")->anchorSide(arch::eNodeAnchorPrev, arch::eNodeAnchorSideLeft)->setVisibleWithoutCommand(true);
    EXPECT_EQ(0.0f, list->maxHeight());
    // This anchor faces the segment a-b, so its side counts as soon as it is visible.
    node("b")->anchorSide(arch::eNodeAnchorPrev, arch::eNodeAnchorSideLeft)->setVisibleWithoutCommand(true);
    EXPECT_EQ(3.0f, list->maxHeight());
}
} // namespace
