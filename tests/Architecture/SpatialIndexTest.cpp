#include "NodeListFixture.h"
#include "PlanBuilder.h"
#include "PropertyProbe.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/ControlPointSnapshot.h"
#include "Math/AABB2.h"
#include "Math/Ring2.h"
#include "Math/Vector3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

using arch::ControlPoint;
using arch::NodeList;
using Points = std::vector<ControlPoint*>;
using math::Vector2;

namespace
{
class SpatialIndexFixture : public arch_test::NodeListFixture
{
protected:
    // A control point at (x, y) standing from z over height, the first end of
    // a one-segment list drawn without command.
    ControlPoint* standing(float x, float y, float z, float height)
    {
        arch_test::PlanBuilder plan(storey);
        begin();
        arch_test::PlanBuilder::Line line;
        line.points = {{x, y}, {x + 100.0f, y + 100.0f}};
        line.height = height;
        line.altitude = z;
        NodeList* list = plan.draw(line);
        end();
        return list->firstNode()->controlPoint();
    }

    static std::set<ControlPoint*> asSet(const Points& points) { return std::set<ControlPoint*>(points.begin(), points.end()); }

    static math::Ring2<float> square(float x0, float y0, float x1, float y1)
    {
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
    ControlPoint* outside = standing(2.001f, 1, 0, 3);
    ControlPoint* inside = standing(1, 1, -1, 1);   // span [-1, 0]

    struct Case
    {
        std::string what;
        Points result;
        std::set<ControlPoint*> expected;
    };
    std::vector<Case> cases;
    auto run = [&](const std::string& what, std::set<ControlPoint*> expected, auto query) {
        Points out;
        query(out);
        cases.push_back({what, out, expected});
    };
    run("box", {corner, edge, inside}, [&](Points& out) { storey.queryControlPoints(math::AABB2({0, 0}, {2, 2}), out); });
    run("ring", {corner, edge, inside}, [&](Points& out) { storey.queryControlPointsInRing(square(0, 0, 2, 2), out); });
    run("clockwise ring", {corner, edge, inside}, [&](Points& out) {
        math::Ring2<float> ring = square(0, 0, 2, 2);
        std::reverse(ring.begin(), ring.end());
        storey.queryControlPointsInRing(ring, out);
    });
    run("two-point ring", {}, [&](Points& out) { storey.queryControlPointsInRing(math::Ring2<float>({{0, 0}, {2, 2}}), out); });
    // [0, 3] overlaps [0, 3]; the span [-1, 0] ends at bottom, [3, 4] starts at the top.
    run("range", {corner}, [&](Points& out) { storey.queryControlPointsInRingAndRange(square(0, 0, 2, 2), 0, 3, out); });
    run("near strict radius", {inside}, [&](Points& out) { storey.controlPointsNear(Vector2<float>(1, 1), 1.0f, out); });
    run("near", {inside, edge, corner, outside}, [&](Points& out) { storey.controlPointsNear(Vector2<float>(1, 1), 1.5f, out); });
    // The span [-1, 0] tops at point.z = 0 and [3, 4] starts at the band's
    // top: both only touch [0, 3].
    run("near 3D", {corner, outside}, [&](Points& out) { storey.controlPointsNear(math::Vector3<float>(1, 1, 0), 1.5f, 3.0f, out); });
    run("near 3D below", {inside}, [&](Points& out) { storey.controlPointsNear(math::Vector3<float>(1, 1, -0.5f), 1.5f, 0.1f, out); });
    run("empty box", {}, [&](Points& out) { storey.queryControlPoints(math::AABB2(), out); });

    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, asSet(c.result)) << c.what;
        EXPECT_EQ(c.result.size(), asSet(c.result).size()) << c.what << ": a control point came twice";
    }
}

TEST_F(SpatialIndexBounds, QueriesAppendAfterWhatTheCallerHolds)
{
    ControlPoint* point = standing(1, 1, 0, 1);
    Points out{nullptr};
    storey.controlPointsNear(Vector2<float>(1, 1), 0.5f, out);
    EXPECT_EQ((Points{nullptr, point}), out);
}

TEST_F(SpatialIndexBounds, NodeListBoxesThatOnlyTouchTheQueryBoxAreReturned)
{
    NodeList* list = listOf("ab");
    const math::AABB3 box = list->aabb();
    ASSERT_FALSE(box.isEmpty());
    struct Case
    {
        std::string what;
        math::AABB2 query;
        bool found;
    };
    const float x = box.maximum.x;
    const float y = box.maximum.y;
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

// The node-list index's revision and its lazy entries.
class SpatialIndexRevisions : public SpatialIndexFixture
{
};

TEST_F(SpatialIndexRevisions, ABindingThatAskedForNodeListsFollowsAnyListTurningDirty)
{
    listOf("ab");
    // Flushed first, so that the binding reads the revision and no box.
    std::vector<NodeList*> before;
    storey.queryNodeLists(math::AABB2({500, 500}, {501, 501}), before);
    arch_test::PropertyProbe probe([&] {
        std::vector<NodeList*> out;
        storey.queryNodeLists(math::AABB2({500, 500}, {501, 501}), out);
    });
    probe.read();
    ASSERT_FALSE(probe.isDirty());
    node("b")->setPositionWithoutCommand({3, 1});
    EXPECT_TRUE(probe.isDirty());
}

TEST_F(SpatialIndexRevisions, ListsWaitUntilTheFirstQueryAndFollowTheirBoxes)
{
    NodeList* first = listOf("ab");
    NodeList* second = listOf("cd");
    EXPECT_EQ((std::set<NodeList*>{first, second}), storey.pendingNodeLists());
    EXPECT_EQ(0u, storey.indexedNodeListCount());
    std::vector<NodeList*> out;
    const math::AABB2 everywhere({-100, -100}, {100, 100});
    storey.queryNodeLists(everywhere, out);
    EXPECT_EQ((std::set<NodeList*>{first, second}), std::set<NodeList*>(out.begin(), out.end()));
    EXPECT_TRUE(storey.pendingNodeLists().empty());

    // Without its last segment the box is empty: the entry goes, and comes
    // back with the next segment.
    first->removeNodeWithoutCommand(node("b"));
    out.clear();
    storey.queryNodeLists(everywhere, out);
    EXPECT_EQ(std::vector<NodeList*>{second}, out);
    EXPECT_EQ(1u, storey.indexedNodeListCount());
    first->appendNodeWithoutCommand(node("b"));
    node("b")->setPositionWithoutCommand({50, 50});
    out.clear();
    storey.queryNodeLists(math::AABB2({49, 49}, {51, 51}), out);
    EXPECT_EQ(std::vector<NodeList*>{first}, out);
    EXPECT_EQ(2u, storey.indexedNodeListCount());

    storey.destroyNodeListWithoutCommand(first);
    out.clear();
    storey.queryNodeLists(everywhere, out);
    EXPECT_EQ(std::vector<NodeList*>{second}, out);
    EXPECT_EQ(1u, storey.indexedNodeListCount());
}

// A linear scan over the live control points is the oracle for every query,
// over a seeded run of creations, moves, undos, redos and destructions
// without command, on a grid where every comparison is exact.
class SpatialIndexOracle : public SpatialIndexFixture
{
protected:
    static bool onSegment(const Vector2<float>& p, const Vector2<float>& a, const Vector2<float>& b)
    {
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        return cross == 0.0f && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
               p.y <= std::max(a.y, b.y);
    }
    static bool inOrOnRing(const Vector2<float>& p, const math::Ring2<float>& ring)
    {
        if (ring.size() < 3)
            return false;
        for (size_t i = 0; i < ring.size(); ++i)
            if (onSegment(p, ring[i], ring[(i + 1) % ring.size()]))
                return true;
        return ring.containsPoint(p);
    }
    static bool overlaps(float bottomA, float topA, float bottomB, float topB)
    {
        return std::min(topA, topB) - std::max(bottomA, bottomB) > 0.0f;
    }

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
        return dx * dx + dy * dy < s.radius * s.radius;
    }

    std::set<ControlPoint*> scan(bool (*keep)(const ControlPoint&, const void*), const void* context) const
    {
        std::set<ControlPoint*> kept;
        for (const auto& entry : storey.controlPoints())
            if (keep(*entry.second, context))
                kept.insert(entry.second);
        return kept;
    }
};

TEST_F(SpatialIndexOracle, EveryControlPointQueryMatchesALinearScan)
{
    std::mt19937 random(20261212);
    auto grid = [&](int from, int to) { return std::uniform_int_distribution<int>(from * 2, to * 2)(random) * 0.5f; };
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    arch_test::PlanBuilder plan(storey);
    std::vector<ControlPoint*> loose;  // made and destroyed without command

    for (int step = 0; step < 1000; ++step)
    {
        const int kind = std::uniform_int_distribution<int>(0, 5)(random);
        if (kind == 0)
        {
            arch_test::PlanBuilder::Line line;
            line.points = {{grid(0, 20), grid(0, 20)}, {grid(0, 20), grid(0, 20)}};
            if (line.points[0] == line.points[1])
                line.points[1].x += 0.5f;
            line.altitude = grid(-2, 4);
            line.height = grid(0, 3);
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
        const Vector2<float> a{grid(-1, 21), grid(-1, 21)};
        const Vector2<float> b{grid(-1, 21), grid(-1, 21)};
        const math::AABB2 box({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
        math::Ring2<float> ring({a, {b.x, a.y}, b});
        if (chance(50))
            ring.push_back({a.x, b.y});
        const float bottom = grid(-2, 4);
        const float height = grid(0, 3);
        const float radius = grid(0, 6);
        const math::Vector3<float> centre{a.x, a.y, bottom};

        const Query query{&box, &ring, bottom, height, radius, &centre};

        Points out;
        const std::string where = " at step " + std::to_string(step);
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
        ASSERT_EQ(storey.controlPoints().size(), storey.indexedControlPointCount()) << where;

        std::vector<NodeList*> lists;
        storey.queryNodeLists(box, lists);
        std::set<NodeList*> expectedLists;
        size_t withBox = 0;
        for (NodeList* list : storey.nodeLists())
        {
            const math::AABB3& b = list->aabb();
            if (b.isEmpty())
                continue;
            ++withBox;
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
        storey.controlPointsNear(centre, radius, height, out);
        EXPECT_EQ(scan([](const ControlPoint& c, const void* q) {
                      const Query& s = *static_cast<const Query*>(q);
                      return isNear(c, s) && overlaps(c.bottomAltitude(), c.topAltitude(), s.centre->z, s.centre->z + s.height);
                  },
                       &query),
                  asSet(out))
            << "near 3D" << where;
        if (testing::Test::HasFailure())
            break;
    }
}
} // namespace
