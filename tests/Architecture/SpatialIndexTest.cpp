/*
 * Checks the storey's spatial queries over control points, nodes and node lists, together with the
 * index that answers them. New and changed elements wait in pending sets until a query brings the
 * index up to date; after that the pending set is empty and the indexed count can be compared with
 * the live elements. The bounds tests put elements exactly on a limit or just past it, and the
 * revision tests follow the pending sets, the counts and a binding that turns dirty. The oracle
 * test makes a long random series of edits and compares the query results with plain scans of the
 * storey.
 */
#include "NodeListFixture.h"
#include "PlanBuilder.h"
#include "PropertyProbe.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/NodeListSnapshot.h"
#include "Math/AABB2.h"
#include "Math/Ring2.h"
#include "Math/Vector3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using arch::ControlPoint;
using arch::Node;
using arch::NodeList;
using Points = std::vector<ControlPoint*>;
using Nodes = std::vector<Node*>;
using math::Vector2;

namespace
{
// Queries of one kind of element with the set each must return, checked
// together at the end; an element returned twice is a fault too.
template <typename T>
class QueryTable
{
public:
    // The query runs at once and its result is copied into the row, so what happens to the model
    // between run() and check() does not alter the row.
    template <typename Query>
    void run(const std::string& what, std::set<T*> expected, Query query)
    {
        std::vector<T*> out;
        query(out);
        mRows.push_back({what, out, std::move(expected)});
    }
    void check() const
    {
        for (const Row& row : mRows)
        {
            // The set drops the order of the result, which the tables do not prescribe, but also
            // hides repeats; comparing the sizes brings those out.
            const std::set<T*> found(row.result.begin(), row.result.end());
            EXPECT_EQ(row.expected, found) << row.what;
            EXPECT_EQ(row.result.size(), found.size()) << row.what << ": an element came twice";
        }
    }

private:
    struct Row
    {
        std::string what;
        std::vector<T*> result;
        std::set<T*> expected;
    };
    std::vector<Row> mRows;
};

class SpatialIndexFixture : public arch_test::NodeListFixture
{
protected:
    // A control point at (x, y) standing from z over height, the first end of
    // a one-segment list drawn without command.
    ControlPoint* standing(float x, float y, float z, float height)
    {
        // The other end goes 100 away on both axes, which keeps its control point out of the small
        // areas the tests query.
        arch_test::PlanBuilder plan(storey);
        begin();
        arch_test::PlanBuilder::Line line;
        line.points = {{x, y}, {x + 100.0f, y + 100.0f}};
        line.height = height;
        line.altitude = z;
        NodeList* list = plan.draw(line);
        end();
        // The span of the point runs from z to z + height: standing(1, 2, 3, 1) covers [3, 4].
        return list->firstNode()->controlPoint();
    }

    // A straight list drawn through the undoable operations from `from` to
    // `to` at the altitude, every side with the height and half the
    // thickness; answers its first node, the one that owns the segment.
    Node* segment(Vector2<float> from, Vector2<float> to, float altitude, float height = 2.0f, float thickness = 0.0f)
    {
        arch_test::PlanBuilder plan(storey);
        arch_test::PlanBuilder::Line line;
        line.points = {from, to};
        line.altitude = altitude;
        line.height = height;
        // At the default of 0 the segment has no width, so a horizontal one gets a flat box such
        // as [0, 4] x [0, 0].
        line.thickness = thickness;
        begin();
        NodeList* list = plan.draw(line);
        end();
        return list->firstNode();
    }

    static std::set<ControlPoint*> asSet(const Points& points) { return std::set<ControlPoint*>(points.begin(), points.end()); }
    static std::set<Node*> asSet(const Nodes& nodes) { return std::set<Node*>(nodes.begin(), nodes.end()); }

    static math::Ring2<float> square(float x0, float y0, float x1, float y1)
    {
        // Counter-clockwise as long as x0 < x1 and y0 < y1. The last corner joins the first
        // without being repeated.
        return math::Ring2<float>({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
};

// Boundaries of every control-point query: what lies on a bound is in, spans
// that only touch are out, the near queries are strict.
class SpatialIndexBounds : public SpatialIndexFixture
{
};

TEST_F(SpatialIndexBounds, ControlPointQueriesKeepBoundsAndRejectTouchingSpans)
{
    ControlPoint* corner = standing(2, 2, 0, 3);    // on the box corner and ring corner
    ControlPoint* edge = standing(1, 2, 3, 1);      // on the box edge, span [3, 4]
    // Only 0.001 past the edge at x = 2: the box and the rings must leave it out, while the near
    // query with radius 1.5 takes it in.
    ControlPoint* outside = standing(2.001f, 1, 0, 3);
    ControlPoint* inside = standing(1, 1, -1, 1);   // span [-1, 0]

    QueryTable<ControlPoint> table;
    table.run("box", {corner, edge, inside}, [&](Points& out) { storey.queryControlPoints(math::AABB2({0, 0}, {2, 2}), out); });
    table.run("ring", {corner, edge, inside}, [&](Points& out) { storey.queryControlPointsInRing(square(0, 0, 2, 2), out); });
    table.run("clockwise ring", {corner, edge, inside}, [&](Points& out) {
        // The same outline walked the other way round must hold the same points.
        math::Ring2<float> ring = square(0, 0, 2, 2);
        std::reverse(ring.begin(), ring.end());
        storey.queryControlPointsInRing(ring, out);
    });
    // One end lies on corner and the line between the ends passes through inside, yet a ring of
    // fewer than three points holds nothing.
    table.run("two-point ring", {}, [&](Points& out) { storey.queryControlPointsInRing(math::Ring2<float>({{0, 0}, {2, 2}}), out); });
    // [0, 3] overlaps [0, 3]; the span [-1, 0] ends at bottom, [3, 4] starts at the top.
    table.run("range", {corner}, [&](Points& out) { storey.queryControlPointsInRingAndRange(square(0, 0, 2, 2), 0, 3, out); });
    // edge is exactly 1 away from (1, 1) and stays out. With the radius of 1.5 in the next row,
    // corner comes in too, at a distance of about 1.414.
    table.run("near strict radius", {inside}, [&](Points& out) { storey.controlPointsNear(Vector2<float>(1, 1), 1.0f, out); });
    table.run("near", {inside, edge, corner, outside}, [&](Points& out) { storey.controlPointsNear(Vector2<float>(1, 1), 1.5f, out); });
    // The span [-1, 0] tops at point.z = 0 and [3, 4] starts at the band's
    // top: both only touch [0, 3].
    table.run("near 3D", {corner, outside}, [&](Points& out) { storey.controlPointsNear(math::Vector3<float>(1, 1, 0), 1.5f, 3.0f, out); });
    // The band from -0.5 to -0.4 lies within the span [-1, 0] of inside; the other points start at
    // 0 or 3.
    table.run("near 3D below", {inside}, [&](Points& out) { storey.controlPointsNear(math::Vector3<float>(1, 1, -0.5f), 1.5f, 0.1f, out); });
    // A default box is empty and finds nothing.
    table.run("empty box", {}, [&](Points& out) { storey.queryControlPoints(math::AABB2(), out); });

    table.check();
}

TEST_F(SpatialIndexBounds, QueriesAppendAfterWhatTheCallerHolds)
{
    ControlPoint* point = standing(1, 1, 0, 1);
    // The null entry stands for what the caller already holds. It must stay in front, so a query
    // may not clear the vector, and a caller who reuses one has to clear it.
    Points out{nullptr};
    storey.controlPointsNear(Vector2<float>(1, 1), 0.5f, out);
    EXPECT_EQ((Points{nullptr, point}), out);
}

TEST_F(SpatialIndexBounds, NodeListBoxesThatOnlyTouchTheQueryBoxAreReturned)
{
    NodeList* list = listOf("ab");
    const math::AABB3 box = list->aabb();
    // The cases are built on the maximum corner, which would mean nothing for an empty box.
    ASSERT_FALSE(box.isEmpty());
    struct Case
    {
        std::string what;
        math::AABB2 query;
        bool found;
    };
    const float x = box.maximum.x;
    const float y = box.maximum.y;
    // The first box meets the list's box along an edge, the second in the single point (x, y), and
    // the third leaves a gap of 0.01.
    const std::vector<Case> cases{
        {"edge", math::AABB2({x, 0}, {x + 1, 1}), true},
        {"corner", math::AABB2({x, y}, {x + 1, y + 1}), true},
        {"beyond", math::AABB2({x + 0.01f, 0}, {x + 1, 1}), false},
    };
    for (const Case& c : cases)
    {
        std::vector<NodeList*> out;
        storey.queryNodeLists(c.query, out);
        EXPECT_EQ(c.found ? std::vector<NodeList*>{list} : std::vector<NodeList*>{}, out) << c.what;
    }
    std::vector<NodeList*> out;
    storey.queryNodeListsInRing(square(x, y, x + 1, y + 1), out);
    EXPECT_EQ(std::vector<NodeList*>{list}, out) << "ring touching a corner";
}

TEST_F(SpatialIndexBounds, NodeQueriesKeepTouchingBoxesAndRejectTouchingSpansAndAltitudes)
{
    // The segment box is [0, 4] x [0, 0]; its span [1, 3].
    Node* low = segment({0, 0}, {4, 0}, 1.0f);
    // Below the band of the crossing queries by exactly the tolerance, just
    // inside it, and at its top by exactly the tolerance.
    const float bottom = 10.0f;
    const float height = 2.0f;
    // Its span, 9.999 to 11.999, overlaps the band from 10 to 12, yet it is refused: the crossing
    // queries go by the altitude, not by the span.
    Node* under = segment({0, 5}, {4, 5}, bottom - 0.001f);
    // nextafter gives the very next float above the lower limit, the smallest altitude that a
    // strict comparison lets in.
    Node* justIn = segment({0, 6}, {4, 6}, std::nextafter(bottom - 0.001f, 100.0f));
    Node* over = segment({0, 7}, {4, 7}, bottom + height + 0.001f);
    // Reaches from y = -1 to y = 8, so its outline cuts the four segments and the altitude alone
    // decides between them.
    const math::Ring2<float> across = square(1, -1, 2, 8);

    QueryTable<Node> table;
    // Box and segment share just the point (4, 0).
    table.run("box at the end", {low}, [&](Nodes& out) { storey.queryNodes(math::AABB2({4, -1}, {5, 0}), out); });
    table.run("box beyond the end", {}, [&](Nodes& out) { storey.queryNodes(math::AABB2({4.001f, -1}, {5, 0}), out); });
    table.run("ring touching the end", {low}, [&](Nodes& out) { storey.queryNodesInRing(square(4, -1, 5, 0), out); });
    // The band [2.9, 4] shares 0.1 with the span [1, 3]; the bands of the next two rows meet it
    // just at 3 and at 1.
    table.run("span overlapping", {low}, [&](Nodes& out) {
        storey.queryNodesInBox(math::AABB3({0, -1, 2.9f}, {1, 1, 4}), out);
    });
    table.run("span touching the top", {}, [&](Nodes& out) {
        storey.queryNodesInBox(math::AABB3({0, -1, 3}, {1, 1, 4}), out);
    });
    table.run("span touching the bottom", {}, [&](Nodes& out) {
        storey.queryNodesInBox(math::AABB3({0, -1, 0}, {1, 1, 1}), out);
    });
    table.run("crossing between", {justIn}, [&](Nodes& out) { storey.queryNodesCrossingRingBetween(across, bottom, height, out); });
    // 0.0005 away from the altitude 1 of low, within the tolerance of 0.001; the next row is 0.002
    // away.
    table.run("crossing at", {low}, [&](Nodes& out) { storey.queryNodesCrossingRingAt(across, 1.0005f, out); });
    table.run("crossing at, too far", {}, [&](Nodes& out) { storey.queryNodesCrossingRingAt(across, 1.002f, out); });
    // A ring that holds the segment without crossing its outline.
    table.run("ring around", {}, [&](Nodes& out) { storey.queryNodesCrossingRingAt(square(-1, -1, 5, 1), 1.0f, out); });

    table.check();
    EXPECT_NE(nullptr, under);
    EXPECT_NE(nullptr, over);
}

// The revisions of the node-list and node indexes and their lazy entries.
class SpatialIndexRevisions : public SpatialIndexFixture
{
};

TEST_F(SpatialIndexRevisions, ABindingThatAskedForNodeListsFollowsAnyListTurningDirty)
{
    listOf("ab");
    // Flushed first, so that the binding reads the revision and no box.
    std::vector<NodeList*> before;
    storey.queryNodeLists(math::AABB2({500, 500}, {501, 501}), before);
    // The queried area is far from the list and its result is empty, so the binding can depend on
    // the list only through the index as a whole.
    arch_test::PropertyProbe probe([&] {
        std::vector<NodeList*> out;
        storey.queryNodeLists(math::AABB2({500, 500}, {501, 501}), out);
    });
    probe.read();
    ASSERT_FALSE(probe.isDirty());
    // The new place is still far from the queried area, but the binding has to turn dirty all the
    // same: where the changed box ends up is not known until it is computed again.
    node("b")->setPositionWithoutCommand({3, 1});
    EXPECT_TRUE(probe.isDirty());
}

TEST_F(SpatialIndexRevisions, ListsWaitUntilTheFirstQueryAndFollowTheirBoxes)
{
    NodeList* first = listOf("ab");
    NodeList* second = listOf("cd");
    EXPECT_EQ((std::set<NodeList*>{first, second}), storey.pendingNodeLists());
    // Making a list only puts it in the pending set; the entries come with the first query.
    EXPECT_EQ(0u, storey.indexedNodeListCount());
    std::vector<NodeList*> out;
    const math::AABB2 everywhere({-100, -100}, {100, 100});
    storey.queryNodeLists(everywhere, out);
    EXPECT_EQ((std::set<NodeList*>{first, second}), std::set<NodeList*>(out.begin(), out.end()));
    EXPECT_TRUE(storey.pendingNodeLists().empty());

    // Without its last segment the box is empty: the entry goes, and comes
    // back with the next segment.
    first->removeNodeWithoutCommand(node("b"));
    // Queries append, so the vector is emptied before each reuse.
    out.clear();
    storey.queryNodeLists(everywhere, out);
    EXPECT_EQ(std::vector<NodeList*>{second}, out);
    // first still exists with its one node, but without a box it has no entry.
    EXPECT_EQ(1u, storey.indexedNodeListCount());
    first->appendNodeWithoutCommand(node("b"));
    // Moved far out, so that the small query below can find the list only by its new box.
    node("b")->setPositionWithoutCommand({50, 50});
    out.clear();
    storey.queryNodeLists(math::AABB2({49, 49}, {51, 51}), out);
    EXPECT_EQ(std::vector<NodeList*>{first}, out);
    EXPECT_EQ(2u, storey.indexedNodeListCount());

    // An entry that outlived its list would make later queries hand out a pointer to a destroyed
    // list.
    storey.destroyNodeListWithoutCommand(first);
    out.clear();
    storey.queryNodeLists(everywhere, out);
    EXPECT_EQ(std::vector<NodeList*>{second}, out);
    EXPECT_EQ(1u, storey.indexedNodeListCount());
}

TEST_F(SpatialIndexRevisions, NodesWaitUntilTheFirstQueryAndABindingThatAskedFollowsAnyOfThemTurningDirty)
{
    listOf("abc");
    // Closed, so the two nodes own a segment each: d to e, and e back to d.
    listOf("de", true);
    // c waits as well, although it owns no segment; that comes out when the query evaluates the
    // pending nodes.
    EXPECT_EQ((std::set<Node*>{node("a"), node("b"), node("c"), node("d"), node("e")}), storey.pendingNodes());
    EXPECT_EQ(0u, storey.indexedNodeCount());
    Nodes out;
    storey.queryNodes(math::AABB2({-100, -100}, {100, 100}), out);
    // The end of the open list has no segment.
    EXPECT_EQ((std::set<Node*>{node("a"), node("b"), node("d"), node("e")}), asSet(out));
    EXPECT_TRUE(storey.pendingNodes().empty());
    EXPECT_EQ(4u, storey.indexedNodeCount());

    arch_test::PropertyProbe probe([&] {
        Nodes far;
        storey.queryNodes(math::AABB2({500, 500}, {501, 501}), far);
    });
    probe.read();
    ASSERT_FALSE(probe.isDirty());
    // e is an end of both segments of the closed list, so moving it changes the entries of d and e
    // together, and the query around (0, 3) has to find both.
    node("e")->setPositionWithoutCommand({0, 3});
    EXPECT_TRUE(probe.isDirty());
    out.clear();
    storey.queryNodes(math::AABB2({-1, 2}, {1, 3}), out);
    EXPECT_EQ((std::set<Node*>{node("d"), node("e")}), asSet(out));

    // A node that leaves takes its entry with it; its former neighbour's
    // segment now ends elsewhere.
    storey.destroyNodeWithoutCommand(node("b"));
    out.clear();
    storey.queryNodes(math::AABB2({-100, -100}, {100, 100}), out);
    EXPECT_EQ((std::set<Node*>{node("a"), node("d"), node("e")}), asSet(out));
    // a now runs straight to c, which is still the end of its list, so a, d and e are left.
    EXPECT_EQ(3u, storey.indexedNodeCount());
    EXPECT_TRUE(storey.pendingNodes().empty());
}

TEST_F(SpatialIndexRevisions, ARingRemovedNodeByNodeLeavesNoSegmentBehind)
{
    NodeList* ring = listOf("abc", true);
    // The ring shrinks from three nodes to none. A removed node that kept a neighbour would still
    // have a segment to index, hence the null checks after each step.
    for (const char* name : {"b", "c", "a"})
    {
        ring->removeNodeWithoutCommand(node(name));
        EXPECT_EQ(nullptr, node(name)->nextNode()) << name;
        EXPECT_EQ(nullptr, node(name)->prevNode()) << name;
    }
    Nodes out;
    storey.queryNodes(math::AABB2({-100, -100}, {100, 100}), out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(0u, storey.indexedNodeCount());
}

// A linear scan over the live elements is the oracle for every query, over a
// seeded run of creations, moves, node removals, undos, redos and creations
// and destructions without command, on a grid where the keys of the control
// points are exact.
class SpatialIndexOracle : public SpatialIndexFixture
{
protected:
    static bool onSegment(const Vector2<float>& p, const Vector2<float>& a, const Vector2<float>& b)
    {
        // Comparing with exactly 0 works on the half-unit grid: the products are multiples of 0.25
        // and small enough for a float to hold exactly. With free coordinates, rounding could make
        // a point on a slanted segment miss.
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        return cross == 0.0f && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
               p.y <= std::max(a.y, b.y);
    }
    static bool inOrOnRing(const Vector2<float>& p, const math::Ring2<float>& ring)
    {
        if (ring.size() < 3)
            return false;
        // The outline is tested first, so the answer does not depend on how containsPoint() treats
        // points that lie on it.
        for (size_t i = 0; i < ring.size(); ++i)
            if (onSegment(p, ring[i], ring[(i + 1) % ring.size()]))
                return true;
        return ring.containsPoint(p);
    }
    static bool overlaps(float bottomA, float topA, float bottomB, float topB)
    {
        // Spans that only touch give 0 and do not overlap. Neither does a span without height: [1,
        // 1] against [0, 3] gives 1 - 1 = 0.
        return std::min(topA, topB) - std::max(bottomA, bottomB) > 0.0f;
    }
    // Closed segments pq and rs share a point (in double precision).
    static bool segmentsMeet(const Vector2<float>& p, const Vector2<float>& q, const Vector2<float>& r,
                             const Vector2<float>& s)
    {
        // Gives 1 when c lies to the left of the line from a to b, -1 to the right and 0 on it.
        auto side = [](const Vector2<float>& a, const Vector2<float>& b, const Vector2<float>& c) {
            const double value = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
            return (value > 0) - (value < 0);
        };
        auto within = [](const Vector2<float>& a, const Vector2<float>& b, const Vector2<float>& c) {
            return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
                   c.y <= std::max(a.y, b.y);
        };
        // d1 and d2 tell on which sides of rs the points p and q lie, d3 and d4 the same for r and
        // s against pq. Opposite signs in both pairs mean a true crossing. A 0 means a point on
        // the other line, which counts only if it also lies between that segment's ends.
        const int d1 = side(r, s, p), d2 = side(r, s, q), d3 = side(p, q, r), d4 = side(p, q, s);
        if (d1 * d2 < 0 && d3 * d4 < 0)
            return true;
        return (d1 == 0 && within(r, s, p)) || (d2 == 0 && within(r, s, q)) || (d3 == 0 && within(p, q, r)) ||
               (d4 == 0 && within(p, q, s));
    }
    // The box (possibly flat) and the ring share a point.
    static bool boxMeetsRing(const math::AABB2& box, const math::Ring2<float>& ring)
    {
        // In walking order, so that corners k and k + 1 bound one side of the box.
        const Vector2<float> corners[4] = {box.minimum, {box.maximum.x, box.minimum.y}, box.maximum,
                                           {box.minimum.x, box.maximum.y}};
        // The two can meet in three ways: a ring point in the box, the box inside the ring, or
        // outlines that meet. One corner is enough for the second, since a box that is only partly
        // inside has sides that meet the ring, and the last loop finds those.
        for (const Vector2<float>& point : ring)
            if (box.contains(point))
                return true;
        if (ring.containsPoint(corners[0]))
            return true;
        for (size_t i = 0; i < ring.size(); ++i)
            for (int k = 0; k < 4; ++k)
                if (segmentsMeet(ring[i], ring[(i + 1) % ring.size()], corners[k], corners[(k + 1) % 4]))
                    return true;
        return false;
    }

    // What a scan needs to know of one step's query. It points to local variables of that step, so
    // it must not be used beyond it.
    struct Query
    {
        const math::AABB2* box;
        const math::Ring2<float>* ring;
        float bottom, height, radius;
        const math::Vector3<float>* centre;
    };
    static bool isNear(const ControlPoint& c, const Query& s)
    {
        const float dx = c.position().x - s.centre->x;
        const float dy = c.position().y - s.centre->y;
        // Strict and on squares: a point exactly at the radius is out, and a radius of 0 keeps
        // nothing.
        return dx * dx + dy * dy < s.radius * s.radius;
    }

    // keep is a plain function pointer, so the lambdas passed to it cannot capture anything; they
    // get the Query through context and cast it back.
    std::set<ControlPoint*> scan(bool (*keep)(const ControlPoint&, const void*), const void* context) const
    {
        std::set<ControlPoint*> kept;
        for (const auto& entry : storey.controlPoints())
            if (keep(*entry.second, context))
                kept.insert(entry.second);
        return kept;
    }
};

TEST_F(SpatialIndexOracle, EveryQueryMatchesALinearScan)
{
    // A fixed seed repeats the same run. The standard fixes the numbers of mt19937 but not how the
    // distributions use them, so another standard library may take other steps.
    std::mt19937 random(20261212);
    // Draws a whole number and halves it: grid(0, 20) gives 0, 0.5, 1 and so on up to 20, each
    // exact in a float.
    auto grid = [&](int from, int to) { return std::uniform_int_distribution<int>(from * 2, to * 2)(random) * 0.5f; };
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    arch_test::PlanBuilder plan(storey);
    std::vector<ControlPoint*> loose;  // made and destroyed without command
    std::vector<NodeList*> looseLists;

    // Each step makes at most one kind of edit and then runs the queries. Kind 7, and an undo or
    // redo with nothing on the stack, edit nothing, so the queries also meet an index that has
    // just been brought up to date.
    for (int step = 0; step < 1000; ++step)
    {
        const int kind = std::uniform_int_distribution<int>(0, 7)(random);
        if (kind == 0)
        {
            arch_test::PlanBuilder::Line line;
            // Points may fall on each other, so segments without length are part of the run.
            line.points = {{grid(0, 20), grid(0, 20)}, {grid(0, 20), grid(0, 20)}};
            if (chance(40))
                line.points.push_back({grid(0, 20), grid(0, 20)});
            line.closed = line.points.size() == 3 && chance(50);
            line.altitude = grid(-2, 4);
            line.height = grid(0, 3);
            line.thickness = std::uniform_int_distribution<int>(0, 2)(random) * 0.5f;
            begin();
            plan.draw(line);
            end();
        }
        else if (kind == 1)
        {
            std::vector<ControlPoint*> movable;
            for (const auto& entry : storey.controlPoints())
                if (entry.second->nodeCount() != 0)
                    movable.push_back(entry.second);
            // With an empty vector, size() - 1 would wrap round to the largest size_t and the
            // index drawn would be out of range.
            if (!movable.empty())
            {
                ControlPoint* moved = movable[std::uniform_int_distribution<size_t>(0, movable.size() - 1)(random)];
                begin();
                moved->setPosition({grid(0, 20), grid(0, 20)});
                end();
            }
        }
        else if (kind == 2 && stack.canUndo())
            undo();
        else if (kind == 3 && stack.canRedo())
            redo();
        else if (kind == 5)
        {
            // A node leaves its list, a node, a segment or a whole list is
            // deleted, through the undoable operations.
            std::vector<Node*> listed;
            // The cases below use nodeList() without a check, so nodes that belong to no list are
            // left out here.
            for (Node* node : storey.nodes())
                if (node->nodeList() && node->controlPoint())
                    listed.push_back(node);
            if (!listed.empty())
            {
                Node* node = listed[std::uniform_int_distribution<size_t>(0, listed.size() - 1)(random)];
                begin();
                switch (std::uniform_int_distribution<int>(0, 3)(random))
                {
                case 0:
                    node->nodeList()->removeNode(node);
                    break;
                case 1:
                    storey.destroyNode(node);
                    break;
                case 2:
                    if (node->nextNode())
                        storey.destroyNodes({node});
                    break;
                default:
                    storey.destroyNodeList(node->nodeList());
                }
                end();
            }
        }
        else if (kind == 6)
        {
            // Lists and nodes made and destroyed without command, apart from
            // everything the commands touch.
            if (!looseLists.empty() && chance(50))
            {
                NodeList* list = looseLists.back();
                // Fetched before the list is destroyed, because the nodes are destroyed after it
                // and it can no longer be asked for them then.
                std::vector<Node*> nodes;
                list->nodes(nodes);
                if (!nodes.empty() && chance(70))
                    storey.destroyNodeWithoutCommand(nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(random)]);
                else
                {
                    // Taken out of looseLists before it is destroyed, so that a later step cannot
                    // pick the dead pointer.
                    looseLists.pop_back();
                    storey.destroyNodeListWithoutCommand(list);
                    for (Node* node : nodes)
                        storey.destroyNodeWithoutCommand(node);
                }
            }
            else
            {
                arch::NodeListSnapshot snapshot;
                snapshot.id = architecture.newId();
                NodeList* list = storey.createNodeListWithoutCommand(snapshot);
                list->setAltitudeWithoutCommand(grid(-2, 4));
                // One to four nodes; an open list with a single node has no segment and must get
                // no entry.
                for (int i = std::uniform_int_distribution<int>(1, 4)(random); i > 0; --i)
                    list->appendNodeWithoutCommand(makeNode(grid(0, 20), grid(0, 20)));
                if (chance(30))
                    list->closeWithoutCommand();
                looseLists.push_back(list);
            }
        }
        else if (kind == 4)
        {
            if (!loose.empty() && chance(50))
            {
                storey.destroyControlPointWithoutCommand(loose.back());
                loose.pop_back();
            }
            else
            {
                arch::ControlPointSnapshot snapshot;
                snapshot.id = architecture.newId();
                loose.push_back(storey.createControlPointWithoutCommand(snapshot));
            }
        }

        // Queries, some right after the step and some after reading positions.
        if (chance(30))
            for (const auto& entry : storey.controlPoints())
                entry.second->position();
        // Reaches 1 beyond the drawing area of 0 to 20 on each side, so queries also extend past
        // its edge.
        const Vector2<float> a{grid(-1, 21), grid(-1, 21)};
        const Vector2<float> b{grid(-1, 21), grid(-1, 21)};
        // min and max put the corners in order whichever way a and b lie. When they share a
        // coordinate the box is flat.
        const math::AABB2 box({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
        // A right-angled triangle, which the fourth point below turns into a rectangle. Its
        // direction depends on where b lies from a, so clockwise and counter-clockwise rings both
        // come up.
        math::Ring2<float> ring({a, {b.x, a.y}, b});
        if (chance(50))
            ring.push_back({a.x, b.y});
        const float bottom = grid(-2, 4);
        const float height = grid(0, 3);
        const float radius = grid(0, 6);
        const math::Vector3<float> centre{a.x, a.y, bottom};

        const Query query{&box, &ring, bottom, height, radius, &centre};
        const std::string where = " at step " + std::to_string(step);

        // The node queries first: the scans below evaluate what the index
        // must evaluate by itself.
        Nodes nodesInBox, nodesInBox3, nodesInRing, crossingBetween, crossingAt;
        // Either queryNodes() or queryNodesInBox() is the first to run after the edit, so each of
        // them has to bring the pending nodes into the index by itself.
        const bool nodesFirst = chance(50);
        if (nodesFirst)
            storey.queryNodes(box, nodesInBox);
        storey.queryNodesInBox(math::AABB3({box.minimum.x, box.minimum.y, bottom}, {box.maximum.x, box.maximum.y, bottom + height}),
                               nodesInBox3);
        storey.queryNodesInRing(ring, nodesInRing);
        storey.queryNodesCrossingRingBetween(ring, bottom, height, crossingBetween);
        storey.queryNodesCrossingRingAt(ring, bottom, crossingAt);
        if (!nodesFirst)
            storey.queryNodes(box, nodesInBox);
        EXPECT_TRUE(storey.pendingNodes().empty()) << where;
        std::set<Node*> expectedInBox, expectedInBox3, expectedInRing, expectedBetween, expectedAt;
        size_t withSegment = 0;
        // When a and b share a coordinate, the ring is flat and encloses nothing. The ring query
        // still runs then, but its result is not compared.
        const bool ringHasArea = a.x != b.x && a.y != b.y;
        for (Node* node : storey.nodes())
        {
            const math::Ring2<float>& outline = node->virtualGeometryToNextNode();
            // No outline means no segment to a next node, as at the end of an open list. Such a
            // node belongs in no expected set and must not be counted in the index.
            if (outline.empty())
                continue;
            ++withSegment;
            // The box and ring queries go by the box around the outline, not by the outline
            // itself: a slanted wall is found even where the query touches just an empty corner of
            // its box.
            const math::AABB2 key = math::AABB2::fromPoints(outline);
            const float altitude = node->nodeList()->altitude();
            const float top = altitude + node->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft)->height();
            if (key.intersects(box))
            {
                expectedInBox.insert(node);
                if (overlaps(altitude, top, bottom, bottom + height))
                    expectedInBox3.insert(node);
            }
            if (ringHasArea && boxMeetsRing(key, ring))
                expectedInRing.insert(node);
            std::vector<Vector2<float>> crossings;
            if (outline.intersectionPoints(ring, &crossings, FLT_EPSILON))
            {
                // Altitudes and bottoms are multiples of 0.5, so the tolerance here only makes
                // equal values count: bottom 1 and height 2 take the altitudes from 1 to 3, both
                // included. The exact limits are tested in SpatialIndexBounds.
                if (bottom - 0.001f < altitude && altitude < bottom + height + 0.001f)
                    expectedBetween.insert(node);
                if (std::abs(altitude - bottom) <= 0.001f)
                    expectedAt.insert(node);
            }
        }
        EXPECT_EQ(expectedInBox, asSet(nodesInBox)) << "nodes" << where;
        EXPECT_EQ(nodesInBox.size(), asSet(nodesInBox).size()) << where;
        EXPECT_EQ(expectedInBox3, asSet(nodesInBox3)) << "nodes in box" << where;
        if (ringHasArea)
        {
            EXPECT_EQ(expectedInRing, asSet(nodesInRing)) << "nodes in ring" << where;
        }
        EXPECT_EQ(expectedBetween, asSet(crossingBetween)) << "crossing between" << where;
        EXPECT_EQ(expectedAt, asSet(crossingAt)) << "crossing at" << where;
        // Catches entries that were left behind or lost even when this step's queries happen not
        // to reach them.
        ASSERT_EQ(withSegment, storey.indexedNodeCount()) << where;

        Points out;
        storey.queryControlPoints(box, out);
        EXPECT_EQ(out.size(), asSet(out).size()) << where;
        EXPECT_EQ(scan(
                      [](const ControlPoint& c, const void* q) {
                          const Query& s = *static_cast<const Query*>(q);
                          const auto& p = c.position();
                          return s.box->minimum.x <= p.x && p.x <= s.box->maximum.x && s.box->minimum.y <= p.y &&
                                 p.y <= s.box->maximum.y;
                      },
                      &query),
                  asSet(out))
            << "box" << where;
        // Each control point has an entry, with or without nodes, whereas nodes and lists need a
        // segment to get one.
        ASSERT_EQ(storey.controlPoints().size(), storey.indexedControlPointCount()) << where;

        std::vector<NodeList*> lists;
        storey.queryNodeLists(box, lists);
        std::set<NodeList*> expectedLists;
        size_t withBox = 0;
        for (NodeList* list : storey.nodeLists())
        {
            // A list without a segment has an empty box; it is left out of the expected set and of
            // the count.
            const math::AABB3& b = list->aabb();
            if (b.isEmpty())
                continue;
            ++withBox;
            // Uses <= on both axes, so boxes that only touch are expected in the result.
            if (b.minimum.x <= box.maximum.x && box.minimum.x <= b.maximum.x && b.minimum.y <= box.maximum.y &&
                box.minimum.y <= b.maximum.y)
                expectedLists.insert(list);
        }
        EXPECT_EQ(expectedLists, std::set<NodeList*>(lists.begin(), lists.end())) << "node lists" << where;
        ASSERT_EQ(withBox, storey.indexedNodeListCount()) << where;
        EXPECT_TRUE(storey.pendingNodeLists().empty()) << where;
        EXPECT_TRUE(storey.pendingControlPoints().empty()) << where;

        out.clear();
        storey.queryControlPointsInRing(ring, out);
        EXPECT_EQ(scan([](const ControlPoint& c, const void* q) {
                      const Query& s = *static_cast<const Query*>(q);
                      return inOrOnRing({c.position().x, c.position().y}, *s.ring);
                  },
                       &query),
                  asSet(out))
            << "ring" << where;

        out.clear();
        storey.queryControlPointsInRingAndRange(ring, bottom, height, out);
        EXPECT_EQ(scan([](const ControlPoint& c, const void* q) {
                      const Query& s = *static_cast<const Query*>(q);
                      // The outline of the ring belongs to it, but the spans must share more than
                      // a single altitude.
                      return inOrOnRing({c.position().x, c.position().y}, *s.ring) &&
                             overlaps(c.bottomAltitude(), c.topAltitude(), s.bottom, s.bottom + s.height);
                  },
                       &query),
                  asSet(out))
            << "ring and range" << where;

        out.clear();
        storey.controlPointsNear(Vector2<float>(centre.x, centre.y), radius, out);
        EXPECT_EQ(scan([](const ControlPoint& c, const void* q) {
                      return isNear(c, *static_cast<const Query*>(q));
                  },
                       &query),
                  asSet(out))
            << "near" << where;

        out.clear();
        // centre.z equals bottom, so this is the same band as in the ring query above, now
        // combined with a distance.
        storey.controlPointsNear(centre, radius, height, out);
        EXPECT_EQ(scan([](const ControlPoint& c, const void* q) {
                      const Query& s = *static_cast<const Query*>(q);
                      return isNear(c, s) && overlaps(c.bottomAltitude(), c.topAltitude(), s.centre->z, s.centre->z + s.height);
                  },
                       &query),
                  asSet(out))
            << "near 3D" << where;
        // EXPECT lets the step finish, so its mismatches are reported together. The run then ends,
        // because a wrong index would go on failing in the steps that follow.
        if (testing::Test::HasFailure())
            break;
    }
}
} // namespace
