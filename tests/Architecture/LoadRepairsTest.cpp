#include "PersistenceFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Utilities/UndoCommandGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
proto::arch::Node& addNode(proto::arch::Storey& storey, uint32_t id, float x, float y)
{
    proto::arch::Node& node = *storey.add_nodes();
    node.mutable_super()->mutable_super()->mutable_id()->set_value(id);
    node.mutable_position()->set_x(x);
    node.mutable_position()->set_y(y);
    return node;
}

void addList(proto::arch::Storey& storey, uint32_t id, std::initializer_list<uint32_t> nodes)
{
    proto::arch::NodeList& list = *storey.add_node_lists();
    list.mutable_super()->mutable_super()->mutable_id()->set_value(id);
    list.set_closed(false);
    list.set_altitude(0.0f);
    for (uint32_t node : nodes)
        list.add_node_ids()->set_value(node);
}

void addControlPoint(proto::arch::Storey& storey, uint32_t id, std::initializer_list<uint32_t> nodes)
{
    proto::arch::ControlPoint& point = *storey.add_control_points();
    point.mutable_super()->mutable_super()->mutable_id()->set_value(id);
    for (uint32_t node : nodes)
        point.add_node_ids()->set_value(node);
}

void setSides(proto::arch::NodeAnchor& anchor, float height, float thickness)
{
    for (proto::arch::NodeAnchorSide* side : {anchor.mutable_left_side(), anchor.mutable_right_side()})
    {
        side->set_height(height);
        side->set_thickness(thickness);
        side->set_visible(true);
        side->mutable_meta_data();
    }
}

class LoadRepairs : public arch_test::PersistenceFixture
{
protected:
    proto::arch::Storey& saved() { return *fixture.mutable_storeys(0); }
    arch::Storey& storey() { return *architecture.currentStorey(); }
    // Loads with a group of the caller's open around the load: the repairs
    // must give it back as it was.
    void load()
    {
        architecture.setCurrentCommandGroup(&outer);
        architecture.load(fixture, architecture.version());
        EXPECT_EQ(&outer, architecture.currentCommandGroup());
        EXPECT_TRUE(outer.commands().empty());
    }
    const arch::NodeAnchorSide& side(uint32_t node, arch::ENodeAnchor anchor, arch::ENodeAnchorSide index)
    {
        const arch::Node* found = storey().node(arch::Id(node));
        EXPECT_NE(nullptr, found) << node;
        return *found->anchorSide(anchor, index);
    }

    // Without the room: an open list of nodes 80 and 81 from (10, 0) to
    // (14, 0), 2.5 high, with each node's sides of the given thickness, on
    // control points 83 and 84. Answers node 80.
    proto::arch::Node& addSegment(float firstThickness, float secondThickness)
    {
        saved().clear_rooms();
        for (uint32_t id : {81u, 80u})
        {
            const float thickness = id == 80u ? firstThickness : secondThickness;
            proto::arch::Node& node = addNode(saved(), id, id == 80u ? 10.0f : 14.0f, 0.0f);
            setSides(*node.mutable_prev_anchor(), 2.5f, thickness);
            setSides(*node.mutable_next_anchor(), 2.5f, thickness);
            addControlPoint(saved(), id + 3u, {id});
        }
        addList(saved(), 82, {80, 81});
        return *saved().mutable_nodes(saved().nodes_size() - 1);
    }

    utilities::UndoCommandGroup outer;
};

// Lists of fewer than two nodes go with their lone node, and with its control
// point when that holds nothing else; so does a node of no list. The square
// room beside them stays whole.
TEST_F(LoadRepairs, ShortListsAndStrayNodesGoWithTheirLoneControlPoints)
{
    struct Case
    {
        std::string name;
        std::function<void(proto::arch::Storey&)> damage;
    };
    const std::vector<Case> cases = {
        {"one-node list on its own point",
         [](proto::arch::Storey& s) {
             addNode(s, 80, 9, 9);
             addList(s, 81, {80});
             addControlPoint(s, 82, {80});
         }},
        {"one-node list on a shared point",
         [](proto::arch::Storey& s) {
             addNode(s, 80, 0, 0);
             addList(s, 81, {80});
             s.mutable_control_points(0)->add_node_ids()->set_value(80);
         }},
        {"empty list", [](proto::arch::Storey& s) { addList(s, 81, {}); }},
        {"node of no list",
         [](proto::arch::Storey& s) {
             addNode(s, 80, 9, 9);
             addControlPoint(s, 82, {80});
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        arch::Architecture fresh(9);
        proto::arch::Architecture message = arch_test::readArchitectureFixture("square-room.txtpb");
        c.damage(*message.mutable_storeys(0));
        utilities::UndoCommandGroup open;
        fresh.setCurrentCommandGroup(&open);
        fresh.load(message, 9);
        EXPECT_EQ(&open, fresh.currentCommandGroup());
        EXPECT_TRUE(open.commands().empty());
        arch::Storey& loaded = *fresh.currentStorey();
        EXPECT_EQ(nullptr, loaded.node(arch::Id(80)));
        EXPECT_EQ(nullptr, loaded.nodeList(arch::Id(81)));
        EXPECT_EQ(nullptr, loaded.controlPoint(arch::Id(82)));
        EXPECT_FALSE(fresh.isIdUsed(arch::Id(80)));
        EXPECT_FALSE(fresh.isIdUsed(arch::Id(81)));
        ASSERT_EQ(4u, loaded.nodes().size());
        ASSERT_EQ(1u, loaded.nodeLists().size());
        EXPECT_EQ(4u, loaded.nodeLists()[0]->nodeCount());
        EXPECT_EQ(4u, loaded.controlPoints().size());
        ASSERT_NE(nullptr, loaded.controlPoint(arch::Id(30)));
        EXPECT_EQ(1u, loaded.controlPoint(arch::Id(30))->nodeCount());
        // The shared point keeps the square's node when the stray one goes.
        EXPECT_TRUE(loaded.controlPoint(arch::Id(30))->containsNode(loaded.node(arch::Id(10))));
        EXPECT_EQ(1u, loaded.rooms().size());
    }
}

// The two sides of an anchor take the higher of their heights, even at an
// open end no chunk reads.
TEST_F(LoadRepairs, BothSidesOfAnAnchorTakeTheHigherHeight)
{
    addSegment(0.1f, 0.1f).mutable_prev_anchor()->mutable_right_side()->set_height(3.0f);
    load();
    EXPECT_FLOAT_EQ(3.0f, side(80, arch::eNodeAnchorPrev, arch::eNodeAnchorSideLeft).height());
    EXPECT_FLOAT_EQ(3.0f, side(80, arch::eNodeAnchorPrev, arch::eNodeAnchorSideRight).height());
}

// The two ends of a chunk share the mean thickness of each face.
TEST_F(LoadRepairs, TheEndsOfAChunkShareTheMeanThickness)
{
    addSegment(0.2f, 0.1f);
    load();
    for (arch::ENodeAnchorSide index : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
    {
        EXPECT_FLOAT_EQ(0.15f, side(80, arch::eNodeAnchorNext, index).thickness());
        EXPECT_FLOAT_EQ(0.15f, side(81, arch::eNodeAnchorPrev, index).thickness());
    }
}

// A room's walls all take the height of its highest linked side.
TEST_F(LoadRepairs, ARoomsWallsTakeItsHighestWall)
{
    for (proto::arch::NodeAnchor* anchor :
         {saved().mutable_nodes(1)->mutable_prev_anchor(), saved().mutable_nodes(1)->mutable_next_anchor()})
        setSides(*anchor, 2.8f, 0.2f);
    load();
    for (uint32_t node : {10u, 11u, 12u, 13u})
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            for (arch::ENodeAnchorSide index : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
                EXPECT_FLOAT_EQ(2.8f, side(node, anchor, index).height()) << node;
}

// Projects before the stacked-chunk model kept a stack's sides on its bottom
// chunk: from them the visible chunk above takes its thickness.
TEST_F(LoadRepairs, OldProjectsGiveTheBottomChunksSidesToTheChunkAbove)
{
    for (int32_t version : {4, 5})
    {
        SCOPED_TRACE(version);
        proto::arch::Architecture message = fixture;
        proto::arch::Storey& s = *message.mutable_storeys(0);
        s.clear_rooms();
        const float altitudes[2] = {0.0f, 2.5f};
        const float thicknesses[2] = {0.2f, 0.3f};
        for (uint32_t level = 0; level < 2; ++level)
        {
            const uint32_t first = 80u + level * 5u;
            for (uint32_t id : {first, first + 1u})
            {
                proto::arch::Node& node = addNode(s, id, id == first ? 10.0f : 14.0f, 0.0f);
                setSides(*node.mutable_prev_anchor(), 2.5f, thicknesses[level]);
                setSides(*node.mutable_next_anchor(), 2.5f, thicknesses[level]);
            }
            addList(s, first + 2u, {first, first + 1u});
            s.mutable_node_lists(s.node_lists_size() - 1)->set_altitude(altitudes[level]);
        }
        addControlPoint(s, 83, {80, 85});
        addControlPoint(s, 84, {81, 86});
        arch::Architecture loaded(9);
        loaded.load(message, version);
        const arch::Node* upper = loaded.currentStorey()->node(arch::Id(85));
        ASSERT_NE(nullptr, upper);
        EXPECT_FLOAT_EQ(version < 5 ? 0.2f : 0.3f,
                        upper->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft)->thickness());
    }
}
} // namespace
