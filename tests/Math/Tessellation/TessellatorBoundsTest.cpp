// The tessellator's bounds: the memory a run may take, which decides before a
// run whether a polygon fits a fixed pool, and the work of the Delaunay
// refinement, which must stay linear on outlines whose points lie on a circle.

#include "Math/Tessellation/Tessellator.h"
#include "LogCapture.h"
#include "Tessellation/TessTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>

using namespace math;
using namespace tesstest;

namespace
{
// A regular n-gon, counter-clockwise, around (cx, cy).
Contour circle(int n, double radius, double cx = 0, double cy = 0)
{
    Contour c;
    for (int i = 0; i < n; ++i)
    {
        const double a = 2 * M_PI * i / n;
        c.push_back(static_cast<float>(cx + radius * std::cos(a)));
        c.push_back(static_cast<float>(cy + radius * std::sin(a)));
    }
    return c;
}

// A simple polygon of n points at random radii around the origin.
Contour randomStar(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(0, 0.9);
    std::uniform_real_distribution<double> radius(0.3, 1.0);
    Contour c;
    for (int i = 0; i < n; ++i)
    {
        const double a = (i + jitter(random)) * 2 * M_PI / n;
        const double r = 100 * radius(random);
        c.push_back(static_cast<float>(r * std::cos(a)));
        c.push_back(static_cast<float>(r * std::sin(a)));
    }
    return c;
}

// A comb of n points: teeth pointing up, so that the sweep keeps many
// regions open at once.
Contour comb(int n)
{
    const int teeth = n / 4 < 1 ? 1 : n / 4;
    Contour c = {static_cast<float>(2 * teeth), -1.0f};
    for (int t = teeth - 1; t >= 0; --t)
    {
        const float x = static_cast<float>(2 * t);
        for (float p : {x + 1.0f, 0.0f, x + 1.0f, 10.0f, x, 10.0f, x, 0.0f})
            c.push_back(p);
    }
    c.push_back(0.0f);
    c.push_back(-1.0f);
    return c;
}

// A square with a grid of small square holes, about n points in all.
std::vector<Contour> holes(int n)
{
    const int side = static_cast<int>(std::sqrt(n / 4.0)) < 1 ? 1 : static_cast<int>(std::sqrt(n / 4.0));
    std::vector<Contour> contours = {{0, 0, static_cast<float>(2 * side + 1), 0, static_cast<float>(2 * side + 1),
                                      static_cast<float>(2 * side + 1), 0, static_cast<float>(2 * side + 1)}};
    for (int i = 0; i < side; ++i)
    {
        for (int j = 0; j < side; ++j)
        {
            const float x = static_cast<float>(2 * i + 1);
            const float y = static_cast<float>(2 * j + 1);
            contours.push_back({x, y, x, y + 0.5f, x + 0.5f, y + 0.5f, x + 0.5f, y}); // clockwise
        }
    }
    return contours;
}

// Thin bow-ties stacked along y, each crossing itself once.
std::vector<Contour> bowTies(int count)
{
    std::vector<Contour> contours;
    for (int j = 0; j < count; ++j)
    {
        const float y = static_cast<float>(j);
        contours.push_back({0, y, 100, y + 0.5f, 100, y, 0, y + 0.5f});
    }
    return contours;
}

int pointCount(const std::vector<Contour>& contours)
{
    int n = 0;
    for (const Contour& c : contours)
        n += static_cast<int>(c.size() / 2);
    return n;
}

// Memory that is never reused, as in a fixed pool: every request counts,
// rounded up to 8 bytes.
struct BumpCounter
{
    size_t taken = 0;

    static void* allocate(void* context, size_t size)
    {
        static_cast<BumpCounter*>(context)->taken += (size + 7) / 8 * 8;
        return std::malloc(size);
    }
    static void release(void*, void* memory) { std::free(memory); }
};

double contourArea(const Contour& c)
{
    const size_t n = c.size() / 2;
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = (i + 1) % n;
        sum += static_cast<double>(c[2 * i]) * c[2 * j + 1] - static_cast<double>(c[2 * j]) * c[2 * i + 1];
    }
    return sum / 2;
}
} // namespace

// The bound decides whether a polygon runs in the triangulation pool: no run
// may take more, whatever the shape, the pool sizes or the crossings it has
// room for.
TEST(TessellatorMemoryBound, NoRunTakesMoreThanTheBound)
{
    struct Case
    {
        std::string name;
        std::vector<Contour> contours;
        int extraVertices;
    };
    std::vector<Case> cases;
    for (int n : {3, 10, 100, 1000, 3000})
    {
        const std::string size = std::to_string(n);
        cases.push_back({"circle " + size, {circle(n, 50)}, 256});
        cases.push_back({"random star " + size, {randomStar(n, static_cast<unsigned>(n))}, 256});
        cases.push_back({"comb " + size, {comb(n)}, 256});
        cases.push_back({"holes " + size, holes(n), 256});
    }
    cases.push_back({"crossings filling the room", bowTies(250), 256});
    cases.push_back({"crossings in a small room", bowTies(12), 16});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int bucketSize : {0, 16, 4096})
        {
            BumpCounter counter;
            TessAllocator allocator{};
            allocator.allocate = &BumpCounter::allocate;
            allocator.release = &BumpCounter::release;
            allocator.context = &counter;
            allocator.extraVertexCount = c.extraVertices;
            allocator.edgeBucketSize = allocator.vertexBucketSize = allocator.faceBucketSize = bucketSize;
            allocator.dictionaryBucketSize = allocator.activeRegionBucketSize = bucketSize;

            const Result r = run(c.contours, RunOptions(), &allocator);
            ASSERT_EQ(1, r.ok) << "bucket size " << bucketSize;
            EXPECT_LE(counter.taken, Tessellator::memoryBound(pointCount(c.contours), allocator))
                << "bucket size " << bucketSize;
        }
    }
}

// On a round outline every in-circle value is rounding noise. Flipping on
// noise used to take the refinement into quadratic time (a regular 4,000-gon
// took 70 times as long as the plain triangulation) until a step limit of
// faces squared ended it silently.
TEST(DelaunayRefinement, FlipsStayLinearAndKeepAValidTriangulation)
{
    struct Case
    {
        const char* name;
        Contour contour;
        bool expectFlips;
    };
    const Case cases[] = {
        {"regular 5,000-gon", circle(5000, 100), false},
        {"regular 5,000-gon off the origin", circle(5000, 100, 150, -100), false},
        {"random 2,000-point polygon", randomStar(2000, 7), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.contour.size() / 2);
        testing_support::LogCapture log;
        Tessellator* tess = Tessellator::create(nullptr);
        ASSERT_NE(nullptr, tess);
        tess->setOption(eTessOptionConstrainedDelaunay, 1);
        addContours(tess, {c.contour});
        RunOptions options;
        options.delaunay = true;
        const int ok = tess->tessellate(options.windingRule, options.elementType, 3, 2, nullptr);
        const Result r = collect(tess, ok, options);
        const long long flips = tess->delaunayFlipCount();
        Tessellator::destroy(tess);

        ASSERT_EQ(1, r.ok);
        EXPECT_EQ(0, log.problems()) << "the step bound was reached";
        ASSERT_EQ(n - 2, r.elementCount);
        EXPECT_LE(flips, 4LL * r.elementCount);
        if (c.expectFlips)
        {
            EXPECT_GT(flips, 0);
        }

        // Every triangle counter-clockwise and not flat, every inside edge
        // shared by exactly two triangles, and the area the polygon's.
        std::map<std::pair<int, int>, int> edges;
        for (int i = 0; i < r.elementCount; ++i)
        {
            EXPECT_GT(triangleArea2(r, i), 0) << "triangle " << i;
            for (int k = 0; k < 3; ++k)
            {
                const int a = r.vertexIndices[r.elements[3 * i + k]];
                const int b = r.vertexIndices[r.elements[3 * i + (k + 1) % 3]];
                ++edges[{a, b}];
            }
        }
        int boundary = 0;
        for (const auto& [edge, count] : edges)
        {
            EXPECT_EQ(1, count) << "edge " << edge.first << "-" << edge.second;
            const bool outline = (edge.second - edge.first + n) % n == 1;
            if (outline)
            {
                ++boundary;
            }
            else
            {
                EXPECT_EQ(1u, edges.count({edge.second, edge.first})) << "inside edge without a twin";
            }
        }
        EXPECT_EQ(n, boundary);
        EXPECT_NEAR(contourArea(c.contour), totalArea(r), 1e-6 * contourArea(c.contour));
    }
}

// A contour with a coordinate the sweep cannot order is refused: the run
// fails instead of crashing, and the next run on the same tessellator works.
TEST(TessellatorInput, UnusableCoordinatesFailTheRun)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {inf, -inf, nan, 2e18f})
    {
        SCOPED_TRACE(bad);
        testing_support::LogCapture log;
        Tessellator* tess = Tessellator::create(nullptr);
        ASSERT_NE(nullptr, tess);
        addContours(tess, {{0, 0, 4, 0, 4, 4, 0, 4}, {1, 1, 1, bad, 2, 2}});
        EXPECT_EQ(0, tess->tessellate(eTessWindingRulePositive, eTessElementTypePolygons, 3, 2, nullptr));
        EXPECT_EQ(1, log.count(eLogLevelError, "not finite or beyond"));

        addContours(tess, {{0, 0, 4, 0, 4, 4, 0, 4}});
        EXPECT_EQ(1, tess->tessellate(eTessWindingRulePositive, eTessElementTypePolygons, 3, 2, nullptr));
        EXPECT_EQ(2, tess->elementCount());
        Tessellator::destroy(tess);
    }
}
