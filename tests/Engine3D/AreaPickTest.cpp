#include "PickFixture.h"

#include "Engine3D/AreaPickResult.h"
#include "Math/Quaternion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>

using engine3D::AreaPickResult;
using engine3D::PickLayer;
using engine3D::PickRecord;
using engine3D::PickRecordList;
using engine3D::Renderable;
using engine3D::RenderList;
using Results = std::vector<std::unique_ptr<AreaPickResult>>;
using namespace picktest;

namespace
{
constexpr int kSide = PickRecord::kGridSide;
constexpr float kNone = FLT_MAX;
const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// 96 dpi at ratio 1: 2 mm are 7.56 pixels, the radius is 22 pixels and a
// grid step 44/61 of a pixel.
const PickLayer::TouchSize kTouch = PickLayer::touchSize(96.0, 1.0);

PickRecord recordOf(Renderable* renderable, const std::function<float(int column, int row)>& depth)
{
    PickRecord record;
    record.renderable = renderable;
    for (int row = 0; row < kSide; ++row)
    {
        for (int column = 0; column < kSide; ++column)
            record.depth[size_t(row * kSide + column)] = depth(column, row);
    }
    return record;
}

// Objects keyed by the renderables' names: "a" is 1, "b" 2 and so on.
unsigned int keyOf(Renderable* renderable)
{
    return unsigned(renderable->getName()[0] - 'a' + 1);
}

Results rank(const std::vector<PickRecordList>& lists, const PickLayer::TouchSize& touch = kTouch)
{
    Results results;
    PickLayer::pickArea(lists, keyOf, touch, &results);
    return results;
}

const AreaPickResult* resultOf(const Results& results, const Renderable& renderable)
{
    for (const auto& result : results)
    {
        if (result->records.front().renderable == &renderable)
            return result.get();
    }
    return nullptr;
}

float cellDepth(const AreaPickResult& result, int column, int row)
{
    return result.cells[size_t(row * kSide + column)].cellDepth;
}

std::unique_ptr<AreaPickResult> scored(float score, float nearestDistance)
{
    auto result = std::make_unique<AreaPickResult>();
    result->score = score;
    result->nearestDistance = nearestDistance;
    return result;
}

float orderScore(float score)
{
    return std::isnan(score) ? -kInfinity : score;
}
} // namespace

TEST(AreaPick, TouchSizeFromDpiAndRatio)
{
    struct Case
    {
        double dpi, ratio;
        float limit;
        int radius;
    };
    const Case cases[] = {
        {96, 1, 7.5590554f, 22}, {96, 2, 15.118111f, 45}, {127, 1, 10.0f, 30}, {144, 1.5, 17.007874f, 51}, {0, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi x " << c.ratio);
        const PickLayer::TouchSize size = PickLayer::touchSize(c.dpi, c.ratio);
        EXPECT_FLOAT_EQ(size.limit, c.limit);
        EXPECT_EQ(size.radius, c.radius);
    }
}

// One object over the whole square: every measure at its extreme. Its
// record carries zero inverses (a singular camera): the world point is
// undefined, and the object still ranks.
TEST(AreaPick, OneObjectCoveringTheSquare)
{
    Renderable a("a");
    std::vector<PickRecordList> lists(1);
    lists[0].records.push_back(recordOf(&a, [](int, int) { return 1.0f; }));
    const Results results = rank(lists);
    ASSERT_EQ(results.size(), 1u);
    const AreaPickResult& r = *results[0];
    EXPECT_EQ(r.footprintSquare, 61);
    EXPECT_EQ(r.visibleSquare, 61);
    EXPECT_FLOAT_EQ(r.visibility, 1.0f);
    EXPECT_EQ(r.nearestDistance, 0.0f);
    EXPECT_EQ(r.nearestColumn, 30);
    EXPECT_EQ(r.nearestRow, 30);
    EXPECT_EQ(r.distanceTerm, 0.0f);
    EXPECT_TRUE(std::signbit(r.distanceTerm));
    EXPECT_NEAR(r.sizeTerm, -1.05f, 1e-6f);
    EXPECT_FLOAT_EQ(r.visibilityTerm, 1.0f);
    EXPECT_NEAR(r.score, -0.05f, 1e-6f);
    EXPECT_TRUE(std::isnan(r.worldPosition.x));
    EXPECT_TRUE(std::isnan(r.viewDepth));
}

// An object sampled only beyond a line to the right of the touch: within
// 2 mm it is found, beyond 2 mm (up to the 6 mm of the square) it is not.
TEST(AreaPick, OnlySamplesWithinTwoMillimetresCount)
{
    const float step = float(2 * kTouch.radius) / float(kSide);
    struct Case
    {
        float nearest; // pixels
        bool found;
    };
    const Case cases[] = {{kTouch.limit * 0.9f, true}, {kTouch.limit * 1.001f, false}, {kTouch.limit * 2.5f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nearest);
        Renderable a("a");
        std::vector<PickRecordList> lists(1);
        lists[0].records.push_back(
            recordOf(&a, [&](int column, int) { return float(column - 30) * step >= c.nearest ? 1.0f : kNone; }));
        const Results results = rank(lists);
        ASSERT_EQ(results.size(), c.found ? 1u : 0u);
        if (c.found)
        {
            EXPECT_LE(results[0]->nearestDistance, kTouch.limit);
            EXPECT_GE(results[0]->nearestDistance, c.nearest);
        }
    }
}

// Object a has a vertical slit one sample wide through the touch point
// (column 30); object d hides the lowest rows. The slit is closed along the
// rows unless a farther object of which half or more shows, or any nearer
// object, owns it.
TEST(AreaPick, SlitsAreClosedAlongRows)
{
    enum Occupant
    {
        Nothing,
        FartherMostlyVisible,
        FartherMostlyHidden,
        NearerMostlyHidden
    };
    struct Case
    {
        const char* name;
        Occupant occupant;
        bool closed;
    };
    const Case cases[] = {
        {"background", Nothing, true},
        {"farther, mostly visible", FartherMostlyVisible, false},
        {"farther, mostly hidden", FartherMostlyHidden, true},
        {"nearer, mostly hidden", NearerMostlyHidden, false},
    };
    const float step = float(2 * kTouch.radius) / float(kSide);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Renderable a("a"), slit("c"), d("d");
        std::vector<PickRecordList> lists(1);
        std::vector<PickRecord>& records = lists[0].records;
        records.push_back(recordOf(&a, [](int column, int) { return column == 30 ? kNone : 1.0f + 0.001f * column; }));
        records.push_back(recordOf(&d, [](int, int row) { return row >= 50 ? 0.2f : kNone; }));
        if (c.occupant != Nothing)
        {
            const float depth = c.occupant == NearerMostlyHidden ? 0.5f : 1.5f;
            const bool hiddenBlock = c.occupant != FartherMostlyVisible;
            records.push_back(recordOf(&slit, [=](int column, int row) {
                return column == 30 || (hiddenBlock && row >= 50) ? depth : kNone;
            }));
        }
        const Results results = rank(lists);
        const AreaPickResult* ra = resultOf(results, a);
        ASSERT_NE(ra, nullptr);
        const AreaPickResult* rc = resultOf(results, slit);
        if (c.closed)
        {
            EXPECT_EQ(ra->nearestDistance, 0.0f);
            EXPECT_NEAR(cellDepth(*ra, 30, 30), 1.030f, 1e-6f);
            EXPECT_EQ(ra->cells[30 * kSide + 30].recordIndex, 0);
            EXPECT_EQ(rc, nullptr);
        }
        else
        {
            EXPECT_FLOAT_EQ(ra->nearestDistance, step);
            EXPECT_EQ(cellDepth(*ra, 30, 30), kNone);
            ASSERT_NE(rc, nullptr);
            EXPECT_EQ(rc->nearestDistance, 0.0f);
        }
        EXPECT_EQ(resultOf(results, d), nullptr); // beyond 2 mm
    }
}

// A gap of exactly 2 mm (three grid steps of 2 pixels against a limit of 6
// pixels) is closed along the columns but not along the rows.
TEST(AreaPick, GapOfExactlyTheLimit)
{
    PickLayer::TouchSize touch;
    touch.limit = 6.0f;
    touch.radius = 61;
    struct Case
    {
        const char* name;
        bool vertical;
        bool closed;
    };
    const Case cases[] = {{"two columns wide, across the rows", true, false},
                          {"two rows tall, across the columns", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Renderable a("a");
        std::vector<PickRecordList> lists(1);
        lists[0].records.push_back(recordOf(&a, [&](int column, int row) {
            const int across = c.vertical ? column : row;
            return across == 30 || across == 31 ? kNone : 1.0f;
        }));
        const Results results = rank(lists, touch);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(cellDepth(*results[0], 30, 30) == 1.0f, c.closed);
        EXPECT_EQ(cellDepth(*results[0], 31, 31) == 1.0f, c.closed);
        EXPECT_EQ(results[0]->nearestDistance, c.closed ? 0.0f : 2.0f);
    }
}

// A list that starts a depth group shows its samples over nearer samples of
// earlier lists.
TEST(AreaPick, DepthGroups)
{
    for (const bool startsGroup : {false, true})
    {
        SCOPED_TRACE(startsGroup);
        Renderable a("a"), b("b");
        std::vector<PickRecordList> lists(2);
        lists[0].records.push_back(recordOf(&a, [](int, int) { return 0.5f; }));
        lists[1].startsDepthGroup = startsGroup;
        lists[1].records.push_back(recordOf(&b, [](int column, int row) {
            return column >= 20 && column <= 40 && row >= 20 && row <= 40 ? 1.5f : kNone;
        }));
        const Results results = rank(lists);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]->records.front().renderable, startsGroup ? &b : &a);
    }
}

// The order of the output: higher score first, scores within 0.001 by
// nearestDistance, undefined scores last; earlier entries of the output are
// sorted together with the new ones.
TEST(AreaPick, Order)
{
    struct Entry
    {
        float score, nearest;
    };
    struct Case
    {
        const char* name;
        std::vector<Entry> input;
        std::vector<Entry> expected;
    };
    const Case cases[] = {
        {"0.0005 apart", {{0.5005f, 2}, {0.5f, 1}}, {{0.5f, 1}, {0.5005f, 2}}},
        {"0.002 apart", {{0.5f, 1}, {0.502f, 2}}, {{0.502f, 2}, {0.5f, 1}}},
        {"clusters",
         {{kNaN, 0}, {0.5f, 3}, {1.0f, 2}, {-kInfinity, 1}, {1.0004f, 3}, {0.5002f, 1}, {0.9997f, 1}},
         {{0.9997f, 1}, {1.0f, 2}, {1.0004f, 3}, {0.5002f, 1}, {0.5f, 3}, {kNaN, 0}, {-kInfinity, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Results results;
        for (const Entry& e : c.input)
            results.push_back(scored(e.score, e.nearest));
        PickLayer::pickArea({}, keyOf, kTouch, &results);
        ASSERT_EQ(results.size(), c.expected.size());
        for (size_t i = 0; i < results.size(); ++i)
        {
            EXPECT_EQ(orderScore(results[i]->score), orderScore(c.expected[i].score)) << i;
            EXPECT_EQ(results[i]->nearestDistance, c.expected[i].nearest) << i;
        }
    }

    // New results join the output and the whole vector is sorted.
    Renderable a("a");
    std::vector<PickRecordList> lists(1);
    lists[0].records.push_back(recordOf(&a, [](int, int) { return 1.0f; }));
    Results results;
    results.push_back(scored(-5, 0));
    results.push_back(scored(5, 0));
    PickLayer::pickArea(lists, keyOf, kTouch, &results);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0]->score, 5.0f);
    EXPECT_EQ(results[1]->records.front().renderable, &a);
    EXPECT_EQ(results[2]->score, -5.0f);
}

// Random score sets with undefined, infinite, tied and nearly tied scores:
// every result stays in the vector, and no result follows one whose score is
// lower by more than the tolerance.
TEST(AreaPick, OrderOfRandomScoreSets)
{
    std::mt19937 random(94);
    std::uniform_int_distribution<int> countOf(0, 12);
    std::uniform_int_distribution<int> kindOf(0, 9);
    std::uniform_real_distribution<float> value(-2.0f, 1.0f);
    std::uniform_int_distribution<int> nearTie(-3, 3);
    Results pool;
    for (int i = 0; i < 12; ++i)
        pool.push_back(std::make_unique<AreaPickResult>());
    for (int set = 0; set < 100000; ++set)
    {
        const int count = countOf(random);
        const float base = value(random);
        Results results;
        std::set<const AreaPickResult*> before;
        for (int i = 0; i < count; ++i)
        {
            std::unique_ptr<AreaPickResult> result = std::move(pool.back());
            pool.pop_back();
            switch (kindOf(random))
            {
            case 0: result->score = kNaN; break;
            case 1: result->score = kInfinity; break;
            case 2: result->score = -kInfinity; break;
            case 3: case 4: result->score = base; break;
            case 5: case 6: result->score = base + 0.0004f * float(nearTie(random)); break;
            default: result->score = value(random); break;
            }
            result->nearestDistance = kindOf(random) == 0 ? kNaN : value(random) + 2.0f;
            before.insert(result.get());
            results.push_back(std::move(result));
        }
        PickLayer::pickArea({}, keyOf, kTouch, &results);
        ASSERT_EQ(results.size(), size_t(count));
        std::set<const AreaPickResult*> after;
        for (const auto& result : results)
            after.insert(result.get());
        ASSERT_EQ(after, before);
        for (size_t i = 0; i < results.size(); ++i)
        {
            for (size_t j = i + 1; j < results.size(); ++j)
                ASSERT_LE(orderScore(results[j]->score), orderScore(results[i]->score) + 0.001f) << set;
        }
        for (auto& result : results)
            pool.push_back(std::move(result));
    }
}

// Through sampling and ranking: the world point of the nearest sample lies
// on the sampled triangle, and its view depth is its distance in front of
// the camera.
TEST(AreaPick, WorldPointLiesOnTheSampledTriangle)
{
    CameraRig rig;
    const Vec eye(-2, 1.5f, 4);
    const math::Quaternion turn = math::Quaternion::fromAxisAngle(Vec(1, 2, 0.5f) * (1.0f / 2.2912878f), 0.4f);
    rig.node.setPosition(eye);
    rig.node.setRotation(turn);
    const Vec forward = turn.rotate(Vec(0, 0, -1));
    const Vec centre = eye + forward * 7.0f;
    const std::vector<Vec> triangle = {centre + Vec(20, -3, -4), centre + Vec(-10, 15, 2), centre + Vec(-10, -12, 2)};
    Item item("a", triangle);
    item.renderable.cullFaceEnabled = false;
    RenderList<Renderable> list;
    list.push(&item.renderable);

    std::vector<PickRecordList> lists;
    PickLayer::pickTriangles(list, rig.camera, 300, 200, kWidth, kHeight, kTouch.radius, nullptr, nullptr, &lists);
    const Results results = rank(lists);
    ASSERT_EQ(results.size(), 1u);
    const AreaPickResult& r = *results[0];
    EXPECT_EQ(r.nearestColumn, 30);
    EXPECT_EQ(r.nearestRow, 30);
    const Vec e1 = triangle[1] - triangle[0], e2 = triangle[2] - triangle[0];
    Vec normal = e1.cross(e2);
    normal = normal * (1.0f / normal.length());
    EXPECT_NEAR(normal.dot(r.worldPosition - triangle[0]), 0.0f, 1e-3f);
    const Vec inView = rig.camera.getViewMatrix().transformPoint(r.worldPosition);
    EXPECT_NEAR(r.viewDepth, -inView.z, 1e-3f);
    // The point lies on the camera ray through the sample, half a grid step
    // left of and below the pointer.
    const float step = float(2 * kTouch.radius) / float(kSide);
    const float px = 300.0f - 0.5f * step, py = 200.0f + 0.5f * step;
    const math::Ray ray = rig.camera.unproject(
        math::Vector2<float>(2.0f * px / kWidth - 1.0f, 2.0f * (kHeight - py) / kHeight - 1.0f));
    const Vec offset = r.worldPosition - ray.origin;
    EXPECT_NEAR((offset - ray.direction * offset.dot(ray.direction)).length(), 0.0f, 1e-3f);
}
