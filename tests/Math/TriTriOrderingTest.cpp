#include "Math/TriTriOrdering.h"

#include "TriangleFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

// Which vertices, in which order, the shared orderings of the two triangle tests in
// space hand to their last step or to the coplanar test.
namespace
{
using namespace trianglefixtures;

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// "rejected", or "decide" / "coplanar" followed by the six vertex names.
std::string route(const Triangle3& first, const Triangle3& second)
{
    const double* const points[6] = {first[0].data(), first[1].data(), first[2].data(),
                                     second[0].data(), second[1].data(), second[2].data()};
    const char* const names[6] = {"p1", "q1", "r1", "p2", "q2", "r2"};
    const auto name = [&](const double* p) {
        for (int i = 0; i < 6; ++i)
        {
            if (points[i] == p)
            {
                return std::string(names[i]);
            }
        }
        return std::string("?");
    };
    std::string text;
    const auto record = [&](const char* step) {
        return [&, step](const double* a, const double* b, const double* c,
                         const double* d, const double* e, const double* f) {
            text = std::string(step) + " " + name(a) + " " + name(b) + " " + name(c) + " " + name(d) + " " +
                   name(e) + " " + name(f);
            return 1;
        };
    };
    math::tritri::Planes planes;
    if (!math::tritri::computePlanes(points[0], points[1], points[2], points[3], points[4], points[5], planes))
    {
        return "rejected";
    }
    math::tritri::orderTriangles(points[0], points[1], points[2], points[3], points[4], points[5], planes,
                                 record("decide"), record("coplanar"));
    return text;
}

const Triangle3 kFirst = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
const Triangle3 kPiercing = {{{0.2, 0.2, -1}, {0.2, 0.2, 1}, {2, 2, 0}}};

TEST(TriTriOrdering, VerticesHandedOn)
{
    struct Case
    {
        const char* what;
        Triangle3 first;
        Triangle3 second;
        const char* expected;
    };
    const Case cases[] = {
        // dp1 = 0, dq1 < 0, dr1 > 0, then the second triangle's -1, 0, 1.
        {"piercing", kFirst, kPiercing, "decide q1 p1 r1 p2 r2 q2"},
        {"parallel planes", kFirst, shifted(kFirst, {{0, 0, 1}}), "rejected"},
        {"second strictly on one side of the first plane",
         {{{10, 0, -1}, {10, 0, 1}, {10, 1, 0}}}, kFirst, "rejected"},
        {"identical", kFirst, kFirst, "coplanar p1 q1 r1 p2 q2 r2"},
        {"identical, reversed", kFirst, reversed(kFirst), "coplanar p1 q1 r1 p2 q2 r2"},
        // A zero first normal zeroes the second triangle's distances: the second ordering is coplanar.
        {"collinear first", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, {{{0.5, -1, -1}, {0.5, 1, -1}, {0.5, 0, 1}}},
         "coplanar p1 q1 r1 p2 r2 q2"},
        {"first with two equal vertices", {{{0, 0, -1}, {0, 0, -1}, {1, 1, 1}}}, kFirst,
         "coplanar r1 p1 q1 p2 q2 r2"},
        {"second with two equal vertices", kFirst, {{{0.2, 0.2, -1}, {0.2, 0.2, -1}, {0.3, 0.3, 1}}},
         "coplanar p1 q1 r1 p2 q2 r2"},
        // NaN fails every test and so counts as zero where a row asks > 0 or < 0.
        {"NaN in p1", {{{kNan, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, kPiercing, "coplanar q1 r1 p1 p2 r2 q2"},
        {"infinity in p1", {{{kInf, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, kPiercing, "coplanar r1 p1 q1 p2 q2 r2"},
        {"NaN in q2", kFirst, {{{0.2, 0.2, -1}, {kNan, 0.2, 1}, {2, 2, 0}}}, "coplanar p1 q1 r1 p2 q2 r2"},
        {"NaN in r2", kFirst, {{{0.2, 0.2, -1}, {0.2, 0.2, 1}, {2, 2, kNan}}}, "coplanar p1 q1 r1 p2 q2 r2"},
        // Products of distances that underflow do not reject.
        {"tiny, parallel", scaled(kFirst, 1e-60), scaled(shifted(kFirst, {{0, 0, 1}}), 1e-60),
         "decide r1 q1 p1 r2 p2 q2"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(route(c.first, c.second), c.expected) << c.what;
    }
}
} // namespace
