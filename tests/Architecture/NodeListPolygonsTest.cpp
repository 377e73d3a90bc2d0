/*
 * Checks the shapes a node list derives from its points: the ring as traced and in
 * counter-clockwise order, the slightly smaller ring, the line string, the runs of collinear
 * segments and the room for a traced direction. Lists are built straight from coordinates, without
 * commands. One test wraps a reader of the ring in a property and counts its evaluations, to see
 * when a change of the nodes reaches those who read the ring.
 */
#include "NodeListFixture.h"

#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch::NodeList;
using math::Vector2;

namespace
{
class NodeListPolygons : public arch_test::NodeListFixture
{
protected:
    // A list without command through the points, nodes named "0", "1" ...
    NodeList* through(const std::vector<Vector2<float>>& points, bool closed)
    {
        arch::NodeListSnapshot snapshot;
        snapshot.id = architecture.newId();
        NodeList* list = storey.createNodeListWithoutCommand(snapshot);
        // The name is the number of nodes named so far, so names stay unique across lists: after a
        // list of four nodes the next one starts at "4".
        for (size_t i = 0; i < points.size(); ++i)
            list->appendNodeWithoutCommand(named(std::to_string(mNames.size()), points[i].x, points[i].y));
        if (closed)
            list->closeWithoutCommand();
        return list;
    }
    static math::Ring2<float> ring(std::vector<Vector2<float>> points) { return math::Ring2<float>(points); }
};

TEST_F(NodeListPolygons, RingsFollowTheTracedOrderAndLineStringsTheOpenLists)
{
    const std::vector<Vector2<float>> clockwise{{0, 0}, {0, 4}, {4, 4}, {4, 0}};
    NodeList* square = through(clockwise, true);
    // The ring keeps the traced order, so its signed area is negative here: -16 for this clockwise
    // square.
    EXPECT_EQ(ring(clockwise), square->unorderedPolygon());
    EXPECT_LT(math::signedArea(square->unorderedPolygon()), 0.0f);
    // The same points in reverse, starting from the last one traced, which makes the area
    // positive.
    EXPECT_EQ(ring({{4, 0}, {4, 4}, {0, 4}, {0, 0}}), square->polygon());
    EXPECT_GT(math::signedArea(square->polygon()), 0.0f);
    // Each corner moves inwards by 0.001 on both axes: 0 becomes 0.001 and 4 becomes 3.999. The
    // order of the corners is left open.
    const math::Ring2<float> smaller = square->polygonSmaller();
    ASSERT_EQ(4u, smaller.size());
    for (const Vector2<float>& point : smaller)
    {
        EXPECT_TRUE(point.x == 0.001f || point.x == 3.999f) << point.x;
        EXPECT_TRUE(point.y == 0.001f || point.y == 3.999f) << point.y;
    }
    EXPECT_TRUE(square->lineString().empty());

    struct Case
    {
        std::string what;
        std::vector<Vector2<float>> points;
        bool closed;
    };
    // The closed cases enclose no area and give neither a ring nor a line string; the open one
    // gives its points as a line string.
    for (const Case& c : std::vector<Case>{{"two nodes", {{0, 0}, {4, 0}}, true},
                                            {"one line", {{0, 0}, {2, 0}, {4, 0}}, true},
                                            {"open", {{0, 0}, {4, 0}, {4, 4}}, false}})
    {
        NodeList* list = through(c.points, c.closed);
        EXPECT_TRUE(list->unorderedPolygon().empty()) << c.what;
        EXPECT_TRUE(list->polygon().empty()) << c.what;
        const std::vector<Vector2<float>> expected = c.closed ? std::vector<Vector2<float>>() : c.points;
        EXPECT_EQ(expected, std::vector<Vector2<float>>(list->lineString().begin(), list->lineString().end()))
            << c.what;
    }

    NodeList* open = through({{10, 0}, {14, 0}, {14, 4}}, false);
    EXPECT_EQ(3u, open->lineString().size());
    // Closing has to reach shapes that were already read: the line string empties and the ring
    // appears.
    open->closeWithoutCommand();
    EXPECT_TRUE(open->lineString().empty());
    EXPECT_EQ(3u, open->polygon().size());
}

TEST_F(NodeListPolygons, AnEqualRingTellsNobody)
{
    NodeList* square = through({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    int evaluations = 0;
    struct Reader
    {
        // Reading the polygon in here makes the property depend on it. The count goes up with
        // every run, so it tells how often the property was evaluated again.
        int binding()
        {
            ++*count;
            list->polygon();
            return *count;
        }
        void emptySlot() {}
        NodeList* list;
        int* count;
    } reader{square, &evaluations};
    utilities::Property<int, Reader, &Reader::binding, &Reader::emptySlot> watcher(&reader);
    // The first read runs the binding once and so sets up the dependency; without it the later
    // moves would have nobody to tell.
    watcher.get();
    ASSERT_EQ(1, evaluations);
    // Moved away and back: the ring is evaluated again, equal, and the
    // reader is not.
    arch::Node* corner = square->firstNode();
    corner->setPositionWithoutCommand({1, 1});
    corner->setPositionWithoutCommand({0, 0});
    watcher.get();
    EXPECT_EQ(1, evaluations);
    // This time the corner stays away, so the ring differs and the next read runs the binding
    // again.
    corner->setPositionWithoutCommand({1, 1});
    watcher.get();
    EXPECT_EQ(2, evaluations);
}

TEST_F(NodeListPolygons, CotationRunsJoinCollinearSegments)
{
    struct Case
    {
        std::string what;
        std::vector<Vector2<float>> points;
        bool closed;
        size_t runs;
    };
    // The rectangle with a node mid-side has five segments, of which the two along y = 0 join,
    // leaving four runs; the L joins its first two of three.
    const std::vector<Case> cases{
        {"five on a line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}}, false, 1},
        {"rectangle", {{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true, 4},
        {"rectangle with a node mid-side", {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {0, 2}}, true, 4},
        {"L", {{0, 0}, {2, 0}, {4, 0}, {4, 3}}, false, 2},
    };
    for (const Case& c : cases)
    {
        NodeList* list = through(c.points, c.closed);
        EXPECT_EQ(c.runs, list->cotationRuns().size()) << c.what;
        // A run is a pair of its end nodes, so a single run over an open list spans from the first
        // node to the last.
        if (c.runs == 1)
        {
            EXPECT_EQ(list->firstNode(), list->cotationRuns().front().first) << c.what;
            EXPECT_EQ(list->lastNode(), list->cotationRuns().front().second) << c.what;
        }
    }
}

TEST_F(NodeListPolygons, OrientedRoomAnswersForTheTracedDirectionOnly)
{
    NodeList* counter = through({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    NodeList* clockwise = through({{10, 0}, {10, 4}, {14, 4}, {14, 0}}, true);
    NodeList* open = through({{20, 0}, {24, 0}, {24, 4}}, false);
    std::vector<arch::Room*> rooms;
    // The rooms are stored in the order of this list, which the indices below rely on. The open
    // list gets a room as well, so its null answers do not come from having none.
    for (NodeList* list : {counter, clockwise, open})
    {
        arch::RoomSnapshot snapshot;
        snapshot.id = architecture.newId();
        snapshot.contourId = list->getId();
        rooms.push_back(storey.createRoomWithoutCommand(snapshot));
    }
    // The argument asks for the clockwise side: false matches a counter-clockwise trace and true a
    // clockwise one, and the other value gives null.
    EXPECT_EQ(rooms[0], counter->orientedRoom(false));
    EXPECT_EQ(nullptr, counter->orientedRoom(true));
    EXPECT_EQ(rooms[1], clockwise->orientedRoom(true));
    EXPECT_EQ(nullptr, clockwise->orientedRoom(false));
    EXPECT_EQ(nullptr, open->orientedRoom(false));
    EXPECT_EQ(nullptr, open->orientedRoom(true));
}
} // namespace
