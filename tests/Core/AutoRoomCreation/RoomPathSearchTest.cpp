#include "PathSearchFixture.h"

#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Core/AutoRoomCreation/GraphNode.h"
#include "Core/AutoRoomCreation/HierarchyNode.h"
#include "LogCapture.h"

#include <memory>

using path_search_test::PathSearchFixture;
using path_search_test::Point;

namespace
{
const char* const kNoPairMessage = "Error : no pair of nodes found from control point";

class RoomPathSearch : public PathSearchFixture
{
protected:
    bool search(arch::Node* start, bool strict)
    {
        mOutput.clear();
        return AutoRoomCreation::generateNodeGraphAndFindBestPath(start, mOutput, strict);
    }
    // A 4 x 3 rectangle split by the free wall x = 1 into 1 x 3 and 3 x 3.
    void drawSplitRectangle()
    {
        smallHalf = {wall({0, 0}, {1, 0}), wall({1, 0}, {1, 3}), wall({1, 3}, {0, 3}), wall({0, 3}, {0, 0})};
        bigHalf = {wall({1, 0}, {4, 0}), wall({4, 0}, {4, 3}), wall({4, 3}, {1, 3}), smallHalf[1]};
    }

    std::vector<arch::Node*> mOutput;
    const std::vector<Point> smallRing{{0, 0}, {1, 0}, {1, 3}, {0, 3}};
    const std::vector<Point> bigRing{{1, 0}, {4, 0}, {4, 3}, {1, 3}};
    std::vector<arch::NodeList*> smallHalf;
    std::vector<arch::NodeList*> bigHalf;
};

TEST_F(RoomPathSearch, SquareOfFreeWallsGivesItsRingFromEveryNode)
{
    const std::vector<Point> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const std::vector<arch::NodeList*> walls = ringOfWalls(square);
    for (const arch::NodeList* list : walls)
        for (arch::Node* start : {list->firstNode(), list->lastNode()})
            for (bool strict : {true, false})
            {
                SCOPED_TRACE(text({start->position()}) + (strict ? " strict" : " not strict"));
                AutoRoomCreation::nodeIdsToRemove.clear();
                ASSERT_TRUE(search(start, strict));
                EXPECT_EQ(mOutput.size(), 8u);
                EXPECT_TRUE(isRing(mOutput, square));
                EXPECT_FLOAT_EQ(areaOf(mOutput), 16.0f);
                EXPECT_EQ(sortedRemovals(), firstNodeIds(walls));
            }
}

TEST_F(RoomPathSearch, SmallerHalfWinsWhicheverHalfTheStartIsOn)
{
    drawSplitRectangle();
    for (Point start : {Point(0, 0), Point(0, 3), Point(1, 0), Point(4, 0), Point(4, 3)})
    {
        SCOPED_TRACE(text({start}));
        AutoRoomCreation::nodeIdsToRemove.clear();
        ASSERT_TRUE(search(nodeAt(start), false));
        EXPECT_TRUE(isRing(mOutput, smallRing));
        EXPECT_FLOAT_EQ(areaOf(mOutput), 3.0f);
        EXPECT_EQ(sortedRemovals(), firstNodeIds(smallHalf));
    }
}

TEST_F(RoomPathSearch, RequestedControlPointsAndTheStrictFlag)
{
    drawSplitRectangle();
    // A lone node marks a control point inside the big half, on no wall,
    // and one outside the rectangle.
    draw({{2.5f, 1.5f}});
    draw({{6, 1.5f}});
    const arch::Id inside = controlPointAt(2.5f, 1.5f)->getId();
    const arch::Id outside = controlPointAt(6, 1.5f)->getId();
    const arch::Id corner = controlPointAt(1, 0)->getId();
    const arch::Id gone(999999);
    struct Case
    {
        const char* name;
        Point start;
        std::vector<arch::Id> requested;
        bool strict;
        const std::vector<Point>* ring;
    };
    const Case cases[] = {
        {"inside, not strict: the half around it", {0, 0}, {inside}, false, &bigRing},
        {"inside, strict: on no cycle", {0, 0}, {inside}, true, nullptr},
        {"outside, not strict", {0, 0}, {outside}, false, nullptr},
        {"strict: the small half misses the start", {4, 0}, {}, true, &bigRing},
        {"strict, on the small half", {0, 0}, {corner}, true, &smallRing},
        {"a control point that is gone is ignored", {0, 0}, {gone}, true, &smallRing},
        {"one of two rejects", {0, 0}, {corner, outside}, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AutoRoomCreation::requestedControlPointIds = c.requested;
        AutoRoomCreation::nodeIdsToRemove.clear();
        EXPECT_EQ(search(nodeAt(c.start), c.strict), c.ring != nullptr);
        if (c.ring)
        {
            EXPECT_TRUE(isRing(mOutput, *c.ring));
            EXPECT_EQ(sortedRemovals(), firstNodeIds(c.ring == &bigRing ? bigHalf : smallHalf));
        }
        else
        {
            EXPECT_TRUE(mOutput.empty());
            EXPECT_TRUE(AutoRoomCreation::nodeIdsToRemove.empty());
        }
    }
}

// Two rooms sharing a wall, and three free walls closing a 3 x 2 ring on
// the first room's outer wall. Were the shared wall an edge, the first room's
// own 2 x 2 contour would win.
TEST_F(RoomPathSearch, RingsUseWallsWithAFreeSideOnly)
{
    roomOnRing({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    roomOnRing({{2, 0}, {4, 0}, {4, 2}, {2, 2}});
    const std::vector<arch::NodeList*> freeWalls = {wall({0, 2}, {-3, 2}), wall({-3, 2}, {-3, 0}),
                                                    wall({-3, 0}, {0, 0})};
    ASSERT_TRUE(search(nodeAt({-3, 0}), false));
    EXPECT_TRUE(isRing(mOutput, {{-3, 0}, {0, 0}, {0, 2}, {-3, 2}}));
    EXPECT_FLOAT_EQ(areaOf(mOutput), 6.0f);
    // The room's contour keeps its segment.
    EXPECT_EQ(sortedRemovals(), firstNodeIds(freeWalls));
}

// Two rooms sharing a wall at altitude 3, and a square of free walls at
// altitude 0 closed by the free wall under the shared one. The chunks of the
// rooms' level, above the free wall's, have rooms on both sides.
TEST_F(RoomPathSearch, WallsOfAnotherLevelDoNotDecideWhetherAWallIsFree)
{
    roomOnRing({{10, 0}, {12, 0}, {12, 2}, {10, 2}}, 3.0f);
    roomOnRing({{12, 0}, {14, 0}, {14, 2}, {12, 2}}, 3.0f);
    const std::vector<arch::NodeList*> square = ringOfWalls({{12, 0}, {12, 2}, {10, 2}, {10, 0}});

    arch::Wall* sharedAbove = storey.wallBetween(controlPointAt(12, 0), controlPointAt(12, 2), 3.0f);
    ASSERT_NE(sharedAbove, nullptr);
    ASSERT_TRUE(sharedAbove->hasTwoRooms());

    struct Case
    {
        Point from;
        Point to;
        float altitude;
        bool free;
    };
    const Case cases[] = {
        {{12, 0}, {12, 2}, 0.0f, true},  // a free wall under two rooms' shared wall
        {{12, 0}, {12, 2}, 3.0f, false}, // that shared wall
        {{10, 0}, {12, 0}, 3.0f, true},  // a room's outer wall
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(text({c.from, c.to}) + " at " + number(c.altitude));
        arch::Node* node = segmentStart(c.from, c.to, c.altitude);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(AutoRoomCreation::isFreeNeighbour(node, node->nextNode()), c.free);
        EXPECT_EQ(AutoRoomCreation::isFreeNeighbour(node->nextNode(), node), c.free);
    }

    ASSERT_TRUE(search(nodeAt({10, 0}), true));
    EXPECT_TRUE(isRing(mOutput, {{10, 0}, {12, 0}, {12, 2}, {10, 2}}));
    EXPECT_EQ(sortedRemovals(), firstNodeIds(square));
}

// Two 2 x 2 squares of free walls sharing the wall x = 2; the search starts
// at its foot. The walk follows the neighbours in the order the graph found
// them, so the square of the wall drawn first from the foot is met first.
TEST_F(RoomPathSearch, OfEqualAreasTheFirstFoundWins)
{
    // The two plans lie apart: the walk never leaves the start's plan.
    for (bool leftFirst : {true, false})
    {
        SCOPED_TRACE(leftFirst ? "left drawn first" : "right drawn first");
        const Point o(leftFirst ? 0.0f : 20.0f, 0.0f);
        wall(o + Point(2, 0), o + (leftFirst ? Point(0, 0) : Point(4, 0)));
        for (auto [from, to] : {std::pair<Point, Point>{{2, 0}, {0, 0}}, {{2, 0}, {4, 0}}, {{0, 0}, {0, 2}},
                                {{0, 2}, {2, 2}}, {{4, 0}, {4, 2}}, {{4, 2}, {2, 2}}, {{2, 0}, {2, 2}}})
            if (!segmentStart(o + from, o + to))
                wall(o + from, o + to);
        const std::vector<Point> left{o + Point(0, 0), o + Point(2, 0), o + Point(2, 2), o + Point(0, 2)};
        const std::vector<Point> right{o + Point(2, 0), o + Point(4, 0), o + Point(4, 2), o + Point(2, 2)};
        ASSERT_TRUE(search(nodeAt(o + Point(2, 0)), false));
        EXPECT_TRUE(isRing(mOutput, leftFirst ? left : right));
    }
}

// A triangle of free walls whose apex stands h above its 2 m base.
TEST_F(RoomPathSearch, SliversAreNoRooms)
{
    const struct
    {
        float apexHeight;
        bool ring;
    } cases[] = {{0.0009f, false}, {0.0011f, true}};
    float x = 0.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(number(c.apexHeight));
        AutoRoomCreation::nodeIdsToRemove.clear();
        const std::vector<Point> triangle{{x, 0}, {x + 2, 0}, {x + 1, c.apexHeight}};
        ringOfWalls(triangle);
        x += 10.0f;
        EXPECT_EQ(search(nodeAt(triangle[0]), false), c.ring);
        EXPECT_EQ(AutoRoomCreation::nodeIdsToRemove.size(), c.ring ? 3u : 0u);
        if (c.ring)
        {
            EXPECT_TRUE(isRing(mOutput, triangle));
        }
    }
}

TEST_F(RoomPathSearch, DanglingFreeWallsArePrunedAndYieldNoCandidate)
{
    // On a graph by hand: a ring a-b-c-d with the stub b-e-f.
    std::vector<std::unique_ptr<AutoRoomCreation::GraphNode>> owned;
    std::vector<AutoRoomCreation::GraphNode*> graph;
    for (int i = 0; i < 6; ++i)
    {
        owned.push_back(std::make_unique<AutoRoomCreation::GraphNode>());
        graph.push_back(owned.back().get());
    }
    enum
    {
        a,
        b,
        c,
        d,
        e,
        f
    };
    const auto join = [&graph](int x, int y) {
        graph[x]->neighbours.push_back(graph[y]);
        graph[y]->neighbours.push_back(graph[x]);
    };
    join(a, b);
    join(b, e);
    join(e, f);
    join(b, c);
    join(c, d);
    join(d, a);
    const std::vector<AutoRoomCreation::GraphNode*> ring{graph[a], graph[b], graph[c], graph[d]};
    AutoRoomCreation::GraphNode* stubE = graph[e];
    AutoRoomCreation::GraphNode* stubF = graph[f];

    AutoRoomCreation::HierarchyNode root{graph[a], nullptr, {}};
    std::vector<std::vector<AutoRoomCreation::GraphNode*>> candidates;
    AutoRoomCreation::parseHierarchy(graph, &root, candidates);
    EXPECT_FALSE(candidates.empty());
    for (const auto& path : candidates)
    {
        EXPECT_EQ(std::count(path.begin(), path.end(), stubE), 0);
        EXPECT_EQ(std::count(path.begin(), path.end(), stubF), 0);
    }
    EXPECT_EQ(graph, ring);
    EXPECT_EQ(std::count(ring[b]->neighbours.begin(), ring[b]->neighbours.end(), stubE), 0);
    EXPECT_TRUE(root.children.empty());

    // In a plan, from the stub's far end.
    const std::vector<Point> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const std::vector<arch::NodeList*> walls = ringOfWalls(square);
    wall({4, 0}, {6, -2});
    wall({6, -2}, {8, -2});
    ASSERT_TRUE(search(nodeAt({8, -2}), false));
    EXPECT_TRUE(isRing(mOutput, square));
    EXPECT_EQ(sortedRemovals(), firstNodeIds(walls));
}

TEST_F(RoomPathSearch, StartWithoutAGraphNodeFindsNothing)
{
    ringOfWalls({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // A node taken off its control point stands where no graph node is.
    arch::Node* detached = wall({7, 7}, {9, 7})->firstNode();
    detached->controlPoint()->unregisterNode(detached);
    // A node in no list has no altitude to search at.
    arch::NodeSnapshot snapshot;
    snapshot.position = {7, 9};
    begin();
    arch::Node* loose = storey.createNode(snapshot);
    end();
    ASSERT_TRUE(loose && !loose->nodeList());

    const struct
    {
        arch::Node* start;
        int errors;
    } cases[] = {{detached, 0}, {loose, 1}, {nullptr, 1}};
    for (const auto& c : cases)
    {
        testing_support::LogCapture log;
        EXPECT_FALSE(search(c.start, false));
        EXPECT_TRUE(mOutput.empty());
        EXPECT_TRUE(AutoRoomCreation::nodeIdsToRemove.empty());
        EXPECT_EQ(log.count(eLogLevelError, "room path search: the start node"), c.errors);
    }
}

// Triangle a = (0,0), b = (4,0), c = (0,4): b-c is a free wall at altitude
// 0, c-a and a-b are free walls at altitude 3 only.
TEST_F(RoomPathSearch, NodePairsFollowTheWallsAtTheStartAltitude)
{
    arch::NodeList* bc = wall({4, 0}, {0, 4});
    wall({0, 4}, {0, 0}, 3.0f);
    wall({0, 0}, {4, 0}, 3.0f);
    arch::ControlPoint* a = controlPointAt(0, 0);
    arch::ControlPoint* b = controlPointAt(4, 0);
    arch::ControlPoint* c = controlPointAt(0, 4);
    ASSERT_EQ(storey.wallBetween(a, b, 0.0f), nullptr);
    ASSERT_NE(storey.wallBetween(a, b, 3.0f), nullptr);

    arch::Node* start = bc->lastNode();
    std::vector<std::unique_ptr<AutoRoomCreation::GraphNode>> owned;
    std::vector<AutoRoomCreation::GraphNode*> graph;
    AutoRoomCreation::generateNodeGraph(start, owned, graph);
    // a has no list at the start's altitude: no graph node.
    ASSERT_EQ(AutoRoomCreation::findGraphNodeByControlPoint(graph, a), nullptr);
    AutoRoomCreation::GraphNode ga{a, {}, {}};
    AutoRoomCreation::GraphNode* gb = AutoRoomCreation::findGraphNodeByControlPoint(graph, b);
    AutoRoomCreation::GraphNode* gc = AutoRoomCreation::findGraphNodeAtPosition(graph, {0, 4.0005f});
    ASSERT_TRUE(gb && gc);
    EXPECT_EQ(AutoRoomCreation::findGraphNodeAtPosition(graph, {0, 4.002f}), nullptr);

    testing_support::LogCapture log;
    std::vector<arch::Node*> pairs;
    AutoRoomCreation::findNodePair(start, {&ga, gb, gc}, pairs);
    EXPECT_EQ(pairs, (std::vector<arch::Node*>{bc->firstNode(), bc->lastNode()}));
    EXPECT_EQ(log.problems(), 0);

    // The wall b-c exists, but b's graph node lacks the nodes that carry it.
    gb->nodes.clear();
    AutoRoomCreation::findNodePair(start, {&ga, gb, gc}, pairs);
    EXPECT_TRUE(pairs.empty());
    const std::string message = std::string(kNoPairMessage) + " ( " + std::to_string(b->getId().value()) +
                                " ) to control point ( " + std::to_string(c->getId().value()) + " )";
    EXPECT_EQ(log.count(eLogLevelError, message), 1);
    EXPECT_EQ(log.problems(), 1);
}
} // namespace
