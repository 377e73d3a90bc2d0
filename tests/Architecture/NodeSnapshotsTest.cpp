/*
 * Snapshots are followed in both directions: a node is built from one, a new one is taken from the
 * live node, and altered ones are applied to a side or restored on a node. Alongside the values,
 * the tests watch who gets told, through a listener that journals the storey's callbacks and
 * through probes on single properties. The last test does the same for a lookup by id.
 */
#include "NodeFixture.h"
#include "PropertyProbe.h"

#include "Architecture/StoreyListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using arch::Node;
using arch::NodeAnchorSide;
using arch::NodeAnchorSideSnapshot;
using arch::NodeSnapshot;

namespace
{
class NodeSnapshots : public arch_test::NodeFixture
{
};

// Every callback the storey has, journalled by name.
struct AnyCallback : arch::StoreyListener
{
    void elementDestroyed(arch::Element*) override { calls.push_back("elementDestroyed"); }
    void wallCreated(arch::Wall*) override { calls.push_back("wallCreated"); }
    void wallDestroyed(arch::Wall*) override { calls.push_back("wallDestroyed"); }
    void roomCreated(arch::Room*) override { calls.push_back("roomCreated"); }
    void roomDestroyed(arch::Room*) override { calls.push_back("roomDestroyed"); }
    void objectCreated(arch::Object*) override { calls.push_back("objectCreated"); }
    void objectDestroyed(arch::Object*) override { calls.push_back("objectDestroyed"); }
    void planCreated(arch::Plan*) override { calls.push_back("planCreated"); }
    void planDestroyed(arch::Plan*) override { calls.push_back("planDestroyed"); }
    void wireCreated(arch::Wire*) override { calls.push_back("wireCreated"); }
    void wireDestroyed(arch::Wire*) override { calls.push_back("wireDestroyed"); }
    void commentCreated(arch::Comment*) override { calls.push_back("commentCreated"); }
    void commentDestroyed(arch::Comment*) override { calls.push_back("commentDestroyed"); }
    // Kept in order of arrival, so comparing the whole vector catches extra and repeated calls as
    // well as missing ones.
    std::vector<std::string> calls;
};

TEST_F(NodeSnapshots, NodeIsBuiltWithItsSidesAndFlagsAndLeavesTellingOnlyElementDestroyed)
{
    AnyCallback listener;
    storey.addListener(&listener);
    NodeSnapshot snapshot;
    // The id is reserved beforehand and the node is built under it, which lets the storey and the
    // architecture be asked for it afterwards.
    snapshot.id = architecture.newId();
    snapshot.position = {3, 4};
    snapshot.flags = arch::eNodeFlagCustomized;
    // Each side departs from the defaults in a different field, so a side stored in the wrong
    // place would fail the comparison below.
    snapshot.prevLeft.height = 1;
    snapshot.prevRight.thickness = 0.2f;
    snapshot.nextLeft.visible = false;
    snapshot.nextRight.forTerrain = true;
    snapshot.nextRight.material = "glass";
    Node* node = storey.createNodeWithoutCommand(snapshot);
    // Building a node is silent: the listener hears nothing until the node is destroyed.
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(node, storey.node(snapshot.id));
    EXPECT_EQ(node, architecture.element(snapshot.id));
    EXPECT_EQ(arch::eNodeFlagCustomized, node->flags().value());

    // Taken from the node itself, so type and storey, which the test never filled in, must come
    // from the live object.
    const NodeSnapshot taken(*node);
    EXPECT_EQ(snapshot.id, taken.id);
    EXPECT_EQ(arch::eElementTypeNode, taken.type);
    EXPECT_EQ(&storey, taken.storey);
    EXPECT_EQ(arch::Id::INVALID, taken.controlPointId) << "a node without control point";
    EXPECT_EQ(snapshot.position, taken.position);
    EXPECT_EQ(snapshot.flags, taken.flags);
    for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
        for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
        {
            const NodeAnchorSideSnapshot& want = snapshot.side(anchor, side);
            const NodeAnchorSideSnapshot& got = taken.side(anchor, side);
            EXPECT_EQ(want.height, got.height);
            EXPECT_EQ(want.thickness, got.thickness);
            EXPECT_EQ(want.visible, got.visible);
            EXPECT_EQ(want.forTerrain, got.forTerrain);
            EXPECT_EQ(want.material, got.material);
        }

    storey.destroyNodeWithoutCommand(node);
    EXPECT_EQ(std::vector<std::string>{"elementDestroyed"}, listener.calls);
    // From here on only the id may be used, as the node pointer is dangling. The id must be free
    // again in the architecture as well.
    EXPECT_EQ(nullptr, storey.node(snapshot.id));
    EXPECT_FALSE(architecture.isIdUsed(snapshot.id));
    // The listener is a local while the storey belongs to the fixture, so it has to be taken off
    // before the test returns.
    storey.removeListener(&listener);
}

// With one probe per property, a write of an equal value that notified would be seen, even though
// the values themselves would look right.
TEST_F(NodeSnapshots, ApplyingASideSnapshotWritesOnlyWhatDiffers)
{
    Node* node = makeNode(0, 0);
    NodeAnchorSide& side = *node->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft);
    side.setHeightWithoutCommand(2.5f);
    side.setMaterialWithoutCommand("brick");
    // The order matters: index 2 is the visibility, which the final loop expects to be the only
    // dirty one.
    const std::function<void()> reads[] = {[&] { side.height(); }, [&] { side.thickness(); },
                                           [&] { side.isVisible(); }, [&] { side.isForTerrain(); },
                                           [&] { side.material(); }};
    // Held by pointer, so that the probes keep their addresses when the vector grows.
    std::vector<std::unique_ptr<arch_test::PropertyProbe>> probes;
    for (const auto& read : reads)
    {
        probes.push_back(std::make_unique<arch_test::PropertyProbe>(read));
        probes.back()->read();
    }
    // Copies the side's present state and then alters one field, leaving four equal ones that must
    // not be written.
    NodeAnchorSideSnapshot snapshot(side);
    snapshot.visible = false;
    side.applySnapshot(snapshot);
    EXPECT_FALSE(side.isVisible());
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ(i == 2, probes[i]->isDirty()) << "property " << i;
}

// The snapshot differs in the position and on two opposite sides, so one restore has to reach
// several parts of the node and one undo has to take them all back.
TEST_F(NodeSnapshots, RestoringASnapshotIsUndoable)
{
    Node* node = makeNode(0, 0);
    const std::string before = sides(*node);
    NodeSnapshot snapshot(*node);
    snapshot.position = {5, 6};
    snapshot.prevRight.material = "tile";
    snapshot.nextLeft.height = 3;
    begin();
    node->restoreSnapshot(snapshot);
    end();
    EXPECT_EQ(math::Vector2<float>(5, 6), node->position());
    EXPECT_EQ("tile", node->anchorSide(arch::eNodeAnchorPrev, arch::eNodeAnchorSideRight)->material());
    EXPECT_EQ(3.0f, node->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft)->height());
    undo();
    EXPECT_EQ(before, sides(*node));
}

// A binding that looked a node up follows that node, not the node list.
TEST_F(NodeSnapshots, LookUpFollowsTheFoundNodeOnly)
{
    Node* node = makeNode(0, 0);
    // The id is captured by value and the node is not, since the node is destroyed while the probe
    // still exists.
    const arch::Id id = node->getId();
    arch_test::PropertyProbe probe([this, id] { storey.node(id); });
    probe.read();
    // Adding an unrelated node changes the storey's set of nodes and yet must leave the probe
    // clean.
    makeNode(1, 1);
    EXPECT_FALSE(probe.isDirty());
    storey.destroyNodeWithoutCommand(node);
    EXPECT_TRUE(probe.isDirty());
}
} // namespace
