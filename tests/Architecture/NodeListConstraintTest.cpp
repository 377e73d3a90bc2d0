/*
 * Tests which node list carries another: the carrier is read from constraint(), the reverse
 * relation from constrainedNodeLists(). The tests draw rooms and free walls at chosen places and
 * altitudes, then compare the carriers with expected ones, first on one level, then across levels.
 * Later tests change the plan by moving, destroying or deleting a level, and check that the
 * relation and the carried lists follow. The last one feeds the reduction to the innermost list a
 * made-up relation. Cases in a loop share one storey, so each is drawn well away from the one
 * before.
 */
#include "ModelFixture.h"
#include "PlanBuilder.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeListConstraint.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/StoreyDesc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

using arch::NodeList;
using math::Vector2;

namespace
{
// Lists drawn through the undoable operations inside one open group.
class NodeListConstraint : public arch_test::ModelFixture
{
protected:
    // Every test starts inside this group. A test that needs a step of its own to undo must call
    // end() first and then open a new group.
    NodeListConstraint() { begin(); }

    // The corner (x, y) is the lowest one: square(1, 1, 6) covers 1 to 7 on both axes.
    static std::vector<Vector2<float>> square(float x, float y, float size)
    {
        return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    }
    NodeList* line(const std::vector<Vector2<float>>& points, float altitude = 0.0f, bool closed = false,
                   float height = 2.5f)
    {
        arch_test::PlanBuilder::Line drawn;
        drawn.points = points;
        drawn.closed = closed;
        drawn.altitude = altitude;
        drawn.height = height;
        return plan.draw(drawn);
    }
    // A closed list with a room on it.
    NodeList* room(const std::vector<Vector2<float>>& points, float altitude = 0.0f, float height = 2.5f,
                   bool ceiling = true)
    {
        NodeList* contour = line(points, altitude, true, height);
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        arch::Room* made = storey.createRoom(snapshot);
        made->setIsCeilingVisible(ceiling, true);
        return contour;
    }
    // Null means that nothing carries the list.
    static NodeList* carrier(const NodeList* list) { return list->constraint().nodeList; }
    // The altitude of the level made by the top of the room on the contour.
    float slabTopLevel(const NodeList* contour) const
    {
        for (const arch::Architecture::StoreyDesc* desc : architecture.storeyDescs())
            for (NodeList* below : desc->mNodeListsBelow.get())
                if (below == contour)
                    return desc->mAltitude;
        // ADD_FAILURE does not stop the test, so the caller goes on with 0 and the failure stays
        // recorded.
        ADD_FAILURE() << "no level over the contour";
        return 0.0f;
    }

    arch_test::PlanBuilder plan{storey};
};

TEST_F(NodeListConstraint, InnermostContainingListAtTheSameLevel)
{
    // Three nested squares, 0 to 10, 1 to 7 and 2 to 4. The inner one lies in both others, and the
    // middle one wins because it is itself carried by the outer one.
    NodeList* outer = room(square(0, 0, 10));
    NodeList* middle = room(square(1, 1, 6));
    NodeList* inner = room(square(2, 2, 2));
    // Two equal outlines: neither carries the other.
    NodeList* twin = room(square(20, 0, 4));
    NodeList* twinCopy = room(square(20, 0, 4));
    // At x = 8 and 9 this wall is past the middle room, which ends at 7, so only the outer one
    // holds it. The next wall runs from 8 to 12 and crosses the outer edge at 10, so nothing
    // carries it.
    NodeList* wallInside = line({{8, 1}, {8, 5}, {9, 5}});
    NodeList* wallLeaving = line({{8, 8}, {12, 8}});
    NodeList* alone = line({{40, 0}, {44, 0}});
    // The top of the covered room reaches the list above it: it does not
    // carry it while its ceiling shows.
    NodeList* low = room(square(30, 0, 4), -0.0005f, 0.0012f);
    NodeList* onLow = room(square(31, 1, 2));
    // The same numbers as the low room: from -0.0005 with a height of 0.0012 it ends at 0.0007,
    // just over the list at 0. Only the ceiling differs, so it alone decides between the two
    // pairs.
    NodeList* hidden = room(square(50, 0, 4), -0.0005f, 0.0012f, false);
    NodeList* onHidden = room(square(51, 1, 2));

    const std::map<NodeList*, NodeList*> expected = {
        {outer, nullptr},  {middle, outer},      {inner, middle},     {twin, nullptr},
        {twinCopy, nullptr}, {wallInside, outer}, {wallLeaving, nullptr}, {alone, nullptr},
        {low, nullptr},    {onLow, nullptr},     {hidden, nullptr},   {onHidden, hidden},
    };
    for (const auto& entry : expected)
        EXPECT_EQ(entry.second, carrier(entry.first)) << "list " << entry.first->getId().value();

    for (NodeList* list : storey.nodeLists())
    {
        // The reverse relation has to agree: a list without a carrier appears under no list,
        // itself included.
        const std::vector<NodeList*>& carried = list->constrainedNodeLists();
        EXPECT_EQ(carried.end(), std::find(carried.begin(), carried.end(), alone));
        EXPECT_EQ(carried.end(), std::find(carried.begin(), carried.end(), twin));
    }
}

TEST_F(NodeListConstraint, AnOpenListIsCarriedOnlyWhereItStandsInsideTheOutline)
{
    // A 10 x 6 room with a node at (5, 0) between its corners; each list is
    // drawn beside a room of its own.
    struct Case
    {
        const char* what;
        std::vector<Vector2<float>> points;
        bool carried;
    };
    // Touching the outline is not enough, the wall itself must run inside. The wall from (5, -3)
    // to (5, 0) and the one from (5, 4) to (5, 0) end on the same node, yet only the second is
    // carried. Pairs drawn in opposite directions show that the order of the points does not
    // matter. A wall that starts even 2 mm outside is not carried, although nearly all of its last
    // segment lies inside.
    const Case cases[] = {
        {"outside, up to a corner", {{-2, -2}, {0, 0}}, false},
        {"outside, from a corner", {{0, 0}, {-2, -2}}, false},
        {"outside, up to the node between corners", {{5, -3}, {5, 0}}, false},
        {"outside, up to an edge between corners", {{3, -3}, {3, 0}}, false},
        {"outside, slanted onto an edge", {{1, -2}, {3, 0}}, false},
        {"outside, two segments up to a corner", {{-3, -3}, {-1, -2}, {0, 0}}, false},
        {"along the outline", {{1, 0}, {4, 0}}, false},
        {"a partition from the node between corners", {{5, 0}, {5, 4}}, true},
        {"a partition up to the node between corners", {{5, 4}, {5, 0}}, true},
        {"a partition from a corner", {{10, 6}, {8, 4}}, true},
        {"a partition from an edge", {{3, 0}, {3, 4}}, true},
        {"a partition across, edge to edge", {{7, 0}, {7, 6}}, true},
        // The outline is 1 mm wide: a wall a little off it is not on it.
        {"a partition 2 cm inside, along an edge", {{1, 0.02f}, {4, 0.02f}}, true},
        {"outside, 2 cm along an edge, then in", {{1, -0.02f}, {4, -0.02f}, {4, 3}}, false},
        {"outside, 2 mm along an edge, then in", {{1, -0.002f}, {4, -0.002f}, {4, 3}}, false},
    };
    // Earlier rooms stay in the storey. A case reaches from 3 left of its origin to 10 right of
    // it, so a step of 30 leaves 17 between neighbours.
    float x = 0;
    for (const Case& c : cases)
    {
        NodeList* contour = room({{x, 0}, {x + 5, 0}, {x + 10, 0}, {x + 10, 6}, {x, 6}});
        std::vector<Vector2<float>> points;
        for (const Vector2<float>& point : c.points)
            points.push_back(point + Vector2<float>(x, 0));
        NodeList* drawn = line(points);
        EXPECT_EQ(c.carried ? contour : nullptr, carrier(drawn)) << c.what;
        // Checked from the carrier's side as well, so that the two directions cannot disagree.
        const std::vector<NodeList*>& carried = contour->constrainedNodeLists();
        EXPECT_EQ(c.carried, std::find(carried.begin(), carried.end(), drawn) != carried.end()) << c.what;
        x += 30;
    }
}

TEST_F(NodeListConstraint, AnotherLevelCarriesOnlyThroughTheRoomBelow)
{
    // (outer ceiling shown, outer height above B's slab top) → A's carrier.
    struct Case
    {
        // The room named above stands at the level over the room below, and both lie inside the
        // outer outline. The outer room stands at 0, so its height is also the altitude of its
        // top.
        const char* name;
        bool roomBelow;
        bool ceiling;
        float heightAboveLevel;
        bool carried;
    };
    // With a hidden ceiling, a top exactly at the level is enough, but only with a room below.
    // With the ceiling shown, the top has to pass the level by more than 0.001: 0.0005 is not
    // enough, 0.01 is.
    const Case cases[] = {
        {"hidden ceiling", true, false, 0.0f, true},
        {"hidden ceiling, no room below", false, false, 0.0f, false},
        {"top at the level", true, true, 0.0f, false},
        {"top within 0.001 above", true, true, 0.0005f, false},
        {"top clearly above", true, true, 0.01f, true},
    };
    float x = 0;
    for (const Case& c : cases)
    {
        // The level over a 2.5 m room at 0, measured once.
        NodeList* probe = room(square(x + 100, 0, 2));
        // The level is measured from a real room instead of being taken as 2.5, because the
        // comparisons below turn on differences under a millimetre.
        const float level = slabTopLevel(probe);
        // The probe goes before the case is drawn, so that it takes no part in it.
        storey.destroyNodeList(probe);

        NodeList* outer = room(square(x, 0, 10), 0.0f, level + c.heightAboveLevel, c.ceiling);
        NodeList* below = c.roomBelow ? room(square(x + 1, 1, 5)) : nullptr;
        NodeList* above = room(square(x + 2, 2, 2), level);
        if (below)
        {
            EXPECT_EQ(outer, carrier(below)) << c.name;
        }
        EXPECT_EQ(c.carried ? outer : nullptr, carrier(above)) << c.name;
        x += 30;
    }
}

TEST_F(NodeListConstraint, AnotherLevelCarriesThroughAListSharingAControlPoint)
{
    // A tall room at 0 carries a free wall; a room drawn at 2.5 inside it
    // has a corner on the wall's end.
    struct Case
    {
        // The wall stands at 0, so its height is where it ends: 4 passes the upper room's altitude
        // of 2.5, 2 stays under it. Both the shared control point and the reach are needed.
        const char* name;
        bool shared;
        float wallHeight;
        bool carried;
    };
    const Case cases[] = {
        {"shared corner, wall reaching up", true, 4.0f, true},
        {"shared corner, wall ending below", true, 2.0f, false},
        {"corner on its own control point", false, 4.0f, false},
    };
    float x = 0;
    for (const Case& c : cases)
    {
        NodeList* outer = room(square(x, 0, 10), 0.0f, 5.0f);
        NodeList* wall = line({{x + 2, 2}, {x + 2, 5}}, 0.0f, false, c.wallHeight);
        // Built node by node because line() takes bare points, while here one corner must either
        // name the wall's control point or get its own.
        NodeList* above = storey.createNodeList();
        above->setAltitude(2.5f);
        for (const Vector2<float>& corner : square(x + 2, 2, 2))
        {
            arch::NodeSnapshot snapshot;
            snapshot.position = corner;
            // Exact comparison works because the corner and the wall's end both come from the same
            // x + 2 and 2.
            if (c.shared && corner == wall->firstNode()->position())
                snapshot.controlPointId = wall->firstNode()->controlPoint()->getId();
            arch::Node* node = storey.createNode(snapshot);
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                node->anchor(anchor)->setHeight(2.5f);
            above->appendNode(node);
        }
        above->close();
        // Makes sure the setup gave the sharing the case is about; without it the expected carrier
        // would prove nothing.
        ASSERT_EQ(c.shared, wall->firstNode()->controlPoint() == above->firstNode()->controlPoint()) << c.name;
        EXPECT_EQ(outer, carrier(wall)) << c.name;
        EXPECT_EQ(c.carried ? outer : nullptr, carrier(above)) << c.name;
        x += 30;
    }
}

TEST_F(NodeListConstraint, CarriedListsFirstLevelBeforeDeeperOnes)
{
    NodeList* outer = room(square(0, 0, 10));
    NodeList* middle = room(square(1, 1, 6));
    NodeList* inner = room(square(2, 2, 2));
    NodeList* wall = line({{8, 1}, {8, 5}});

    // The order within the first level is left open, so its members are searched for and not
    // compared in sequence.
    const std::vector<NodeList*> firstLevel = outer->constrainedNodeLists();
    EXPECT_EQ(2u, firstLevel.size());
    EXPECT_NE(firstLevel.end(), std::find(firstLevel.begin(), firstLevel.end(), middle));
    EXPECT_NE(firstLevel.end(), std::find(firstLevel.begin(), firstLevel.end(), wall));
    EXPECT_EQ(std::vector<NodeList*>{inner}, middle->constrainedNodeLists());

    std::vector<NodeList*> all;
    outer->collectConstrainedNodeLists(all);
    // The collected list must repeat the first level in its own order and put the inner room, two
    // levels down, last.
    std::vector<NodeList*> expected = firstLevel;
    expected.push_back(inner);
    EXPECT_EQ(expected, all);
}

TEST_F(NodeListConstraint, MovingOutFollowsAtOnce)
{
    NodeList* outer = room(square(0, 0, 10));
    NodeList* inner = room(square(2, 2, 2));
    // Reading the relation before the move matters: an answer kept from here would show up as
    // wrong below.
    ASSERT_EQ(outer, carrier(inner));
    ASSERT_EQ(std::vector<NodeList*>{inner}, outer->constrainedNodeLists());

    std::vector<arch::Node*> nodes;
    inner->nodes(nodes);
    // Moves the square from 2..4 to 22..24 along x, clear of the outer room's edge at 10. Each
    // corner has its own control point, so none is moved twice.
    for (arch::Node* node : nodes)
        node->controlPoint()->setPosition(node->position() + Vector2<float>(20, 0));
    EXPECT_EQ(nullptr, carrier(inner));
    EXPECT_TRUE(outer->constrainedNodeLists().empty());

    for (arch::Node* node : nodes)
        node->controlPoint()->setPosition(node->position() - Vector2<float>(20, 0));
    EXPECT_EQ(outer, carrier(inner));
    EXPECT_EQ(std::vector<NodeList*>{inner}, outer->constrainedNodeLists());
}

TEST_F(NodeListConstraint, DestroyingACarrierDestroysWhatItCarriesInOneStep)
{
    NodeList* outer = room(square(0, 0, 10));
    NodeList* middle = room(square(1, 1, 6));
    NodeList* inner = room(square(2, 2, 2));
    NodeList* wall = line({{8, 1}, {8, 5}});
    // Starts on the room's edge at x = 0 and stops at 0.8, short of the middle room at 1, so the
    // outer room carries it.
    NodeList* partition = line({{0, 0.5f}, {0.8f, 0.5f}});
    NodeList* outside = line({{20, 0}, {24, 0}});
    // Walls drawn from outside up to the room's corner and to its wall: they
    // stay when the room's walls go.
    const std::vector<NodeList*> touching = {line({{-3, -3}, {0, 0}}), line({{5, -3}, {5, 0}})};
    // The order counts: the checks after undo pick outer, middle, inner, wall and partition by
    // index 0 to 4. Ids are kept because the destroyed lists' pointers cannot be used afterwards.
    const std::vector<arch::Id> ids = {outer->getId(), middle->getId(), inner->getId(), wall->getId(),
                                       partition->getId()};
    const arch::Id outsideId = outside->getId();
    const std::vector<arch::Id> touchingIds = {touching[0]->getId(), touching[1]->getId()};
    // Closes the group the constructor opened, so that the undo below takes back the destruction
    // and not the drawing too.
    end();

    begin();
    storey.destroyNodeList(outer);
    end();
    for (arch::Id id : ids)
        EXPECT_EQ(nullptr, storey.nodeList(id)) << id.value();
    EXPECT_EQ(outside, storey.nodeList(outsideId));
    for (size_t i = 0; i < touching.size(); ++i)
        EXPECT_EQ(touching[i], storey.nodeList(touchingIds[i])) << "touching wall " << i;

    undo();
    for (arch::Id id : ids)
        ASSERT_NE(nullptr, storey.nodeList(id)) << id.value();
    // Undo must restore the nesting as well as the lists: middle, wall and partition under outer,
    // inner under middle, and the inner room on its contour.
    EXPECT_EQ(storey.nodeList(ids[0]), carrier(storey.nodeList(ids[1])));
    EXPECT_EQ(storey.nodeList(ids[1]), carrier(storey.nodeList(ids[2])));
    EXPECT_EQ(storey.nodeList(ids[0]), carrier(storey.nodeList(ids[3])));
    EXPECT_EQ(storey.nodeList(ids[0]), carrier(storey.nodeList(ids[4])));
    EXPECT_NE(nullptr, storey.nodeList(ids[2])->room());
}

TEST_F(NodeListConstraint, DeletingALevelWithNestedRoomsDestroysEachOnce)
{
    room(square(0, 0, 10));
    room(square(1, 1, 6));
    line({{8, 1}, {8, 5}});
    // Stands at 3, above the deleted level, and is the one list that must remain.
    NodeList* upper = room(square(0, 0, 4), 3.0f);
    // The middle room and the wall belong to the level and are also carried by the outer room, so
    // two ways lead to their destruction.
    architecture.deleteStorey(0);
    EXPECT_EQ(std::vector<NodeList*>{upper}, storey.nodeLists());
}

TEST_F(NodeListConstraint, ReductionOfACycleEndsWithNull)
{
    // These serve only as distinct pointers. The carriers come from the map below, not from where
    // the lines stand.
    NodeList* a = line({{0, 0}, {1, 0}});
    NodeList* b = line({{0, 1}, {1, 1}});
    NodeList* c = line({{0, 2}, {1, 2}});
    // Each carried by the other: no scan removes anything.
    const std::map<NodeList*, NodeList*> cycle = {{a, b}, {b, a}, {c, a}};
    auto reduce = [&](std::vector<NodeList*> set) {
        // The set is copied because the parameter ends with the call to reduce, while the map
        // outlives both futures and is only read.
        return std::async(std::launch::async, [set, &cycle] {
            return arch::NodeListConstraint::innermost(set, [&cycle](NodeList* l) { return cycle.at(l); });
        });
    };
    std::future<NodeList*> pair = reduce({a, b});
    ASSERT_EQ(std::future_status::ready, pair.wait_for(std::chrono::seconds(1)));
    // Both carriers are in the set, so neither list can be preferred and the result is null.
    EXPECT_EQ(nullptr, pair.get());
    // a's carrier b is not in the set: a falls away and c is left.
    std::future<NodeList*> chain = reduce({c, a});
    ASSERT_EQ(std::future_status::ready, chain.wait_for(std::chrono::seconds(1)));
    EXPECT_EQ(c, chain.get());
    // An empty set has no innermost list and gives null as well.
    EXPECT_EQ(nullptr, arch::NodeListConstraint::innermost({}, [](NodeList*) { return nullptr; }));
}
} // namespace
