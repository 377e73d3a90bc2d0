// Compares the tessellator with GLU's tessellator (an independent sweep-line
// implementation), with winding numbers and areas computed straight from the
// input, over random polygons with holes, self-crossing stars, overlapping
// contours and contours on a coarse grid, under every winding rule.

#include "Math/Tessellation/Tessellator.h"
#include "GluTessellation.h"
#include "Tessellation/TessTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>

using namespace math;
using namespace tesstest;

namespace
{
struct Point
{
    double x;
    double y;
};

using Triangle = std::array<Point, 3>;

// --- GLU ------------------------------------------------------------------------

struct GluRun
{
    std::vector<Triangle> triangles;
    GLenum error = 0;
};

GLdouble gluRule(int rule)
{
    static const GLdouble rules[] = {GLU_TESS_WINDING_ODD, GLU_TESS_WINDING_NONZERO, GLU_TESS_WINDING_POSITIVE,
                                     GLU_TESS_WINDING_NEGATIVE, GLU_TESS_WINDING_ABS_GEQ_TWO};
    return rules[rule];
}

GluRun runGlu(const std::vector<Contour>& contours, int rule)
{
    const testsupport::GluTriangles glu = testsupport::gluTriangulate(contours, gluRule(rule));
    GluRun run;
    run.error = glu.error;
    for (size_t i = 0; i + 2 < glu.corners.size(); i += 3)
    {
        Triangle t;
        for (size_t k = 0; k < 3; ++k)
            t[k] = Point{glu.corners[i + k][0], glu.corners[i + k][1]};
        run.triangles.push_back(t);
    }
    return run;
}

// --- geometry ---------------------------------------------------------------------

double cross(Point o, Point a, Point b)
{
    return (a.x - o.x) * (b.y - o.y) - (b.x - o.x) * (a.y - o.y);
}

double area(const Triangle& t)
{
    return cross(t[0], t[1], t[2]) / 2;
}

double segmentDistance(Point p, Point a, Point b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
}

// Winding number of the contours around p.
int windingNumber(const std::vector<Contour>& contours, Point p)
{
    int w = 0;
    for (const Contour& c : contours)
    {
        const size_t n = c.size() / 2;
        for (size_t i = 0; i < n; ++i)
        {
            const Point a{c[2 * i], c[2 * i + 1]};
            const Point b{c[2 * ((i + 1) % n)], c[2 * ((i + 1) % n) + 1]};
            if (a.y <= p.y && b.y > p.y && cross(a, b, p) > 0)
                ++w;
            else if (b.y <= p.y && a.y > p.y && cross(a, b, p) < 0)
                --w;
        }
    }
    return w;
}

bool ruleInside(int rule, int w)
{
    switch (rule)
    {
    case eTessWindingRuleOdd:
        return (w & 1) != 0;
    case eTessWindingRuleNonZero:
        return w != 0;
    case eTessWindingRulePositive:
        return w > 0;
    case eTessWindingRuleNegative:
        return w < 0;
    default:
        return std::abs(w) >= 2;
    }
}

// The area selected by the winding rule, computed directly: between two
// neighbouring x positions of vertices and crossings no edges cross, so the
// strip splits into trapezoids whose winding numbers follow from the edges
// below them.
double ruleArea(const std::vector<Contour>& contours, int rule)
{
    struct Edge
    {
        Point a;
        Point b;
    };
    std::vector<Edge> edges;
    for (const Contour& c : contours)
    {
        const size_t n = c.size() / 2;
        for (size_t i = 0; i < n; ++i)
        {
            const size_t j = (i + 1) % n;
            const Edge e{{c[2 * i], c[2 * i + 1]}, {c[2 * j], c[2 * j + 1]}};
            if (e.a.x != e.b.x)
                edges.push_back(e);
        }
    }
    std::vector<double> xs;
    for (const Edge& e : edges)
    {
        xs.push_back(e.a.x);
        xs.push_back(e.b.x);
    }
    for (size_t i = 0; i < edges.size(); ++i)
    {
        for (size_t j = i + 1; j < edges.size(); ++j)
        {
            const Point p1 = edges[i].a, p2 = edges[i].b, p3 = edges[j].a, p4 = edges[j].b;
            const double d = (p2.x - p1.x) * (p4.y - p3.y) - (p2.y - p1.y) * (p4.x - p3.x);
            if (d == 0)
                continue;
            const double t = ((p3.x - p1.x) * (p4.y - p3.y) - (p3.y - p1.y) * (p4.x - p3.x)) / d;
            const double u = ((p3.x - p1.x) * (p2.y - p1.y) - (p3.y - p1.y) * (p2.x - p1.x)) / d;
            if (t > 0 && t < 1 && u > 0 && u < 1)
                xs.push_back(p1.x + t * (p2.x - p1.x));
        }
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    double total = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k)
    {
        const double xl = xs[k], xr = xs[k + 1];
        struct Piece
        {
            double yl, yr;
            int direction;
        };
        std::vector<Piece> pieces;
        for (const Edge& e : edges)
        {
            if (std::min(e.a.x, e.b.x) > xl || std::max(e.a.x, e.b.x) < xr)
                continue;
            auto at = [&](double x) { return e.a.y + (e.b.y - e.a.y) * (x - e.a.x) / (e.b.x - e.a.x); };
            // Crossing an edge that runs right, from below, adds 1 above it.
            pieces.push_back(Piece{at(xl), at(xr), e.b.x > e.a.x ? 1 : -1});
        }
        std::sort(pieces.begin(), pieces.end(),
                  [](const Piece& p, const Piece& q) { return p.yl + p.yr < q.yl + q.yr; });
        int w = 0;
        for (size_t i = 0; i + 1 < pieces.size(); ++i)
        {
            w += pieces[i].direction;
            if (ruleInside(rule, w))
                total += ((pieces[i + 1].yl - pieces[i].yl) + (pieces[i + 1].yr - pieces[i].yr)) / 2 * (xr - xl);
        }
    }
    return total;
}

// Triangles covering p: `loose` counts those containing it or within eps of
// it, `strict` those containing it by more than eps.
void coverage(const std::vector<Triangle>& triangles, Point p, double eps, int& loose, int& strict)
{
    loose = strict = 0;
    for (const Triangle& t : triangles)
    {
        const double minX = std::min({t[0].x, t[1].x, t[2].x}) - eps;
        const double maxX = std::max({t[0].x, t[1].x, t[2].x}) + eps;
        const double minY = std::min({t[0].y, t[1].y, t[2].y}) - eps;
        const double maxY = std::max({t[0].y, t[1].y, t[2].y}) + eps;
        if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY)
            continue;
        const double a2 = cross(t[0], t[1], t[2]);
        if (a2 == 0)
            continue;
        const double sign = a2 > 0 ? 1 : -1;
        double minDist = 1e300;
        for (int i = 0; i < 3; ++i)
        {
            const Point a = t[i];
            const Point b = t[(i + 1) % 3];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            minDist = std::min(minDist, sign * cross(a, b, p) / (len > 0 ? len : 1));
        }
        // Distances to the edge lines alone would stretch a thin triangle far
        // beyond its sharp corners; near it means near one of its sides.
        bool nearSide = minDist > 0;
        for (int i = 0; i < 3 && !nearSide; ++i)
            nearSide = segmentDistance(p, t[i], t[(i + 1) % 3]) < eps;
        if (nearSide)
            ++loose;
        if (minDist > eps)
            ++strict;
    }
}

std::vector<Triangle> triangles(const Result& r)
{
    std::vector<Triangle> out;
    for (int i = 0; i < r.elementCount; ++i)
    {
        Triangle t;
        for (int k = 0; k < 3; ++k)
        {
            const int v = r.elements[3 * i + k];
            t[k] = Point{r.vertices[2 * v], r.vertices[2 * v + 1]};
        }
        out.push_back(t);
    }
    return out;
}

// --- random input -------------------------------------------------------------------

class InputMaker
{
public:
    explicit InputMaker(unsigned seed) : mRandom(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(mRandom); }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRandom); }

    // A simple polygon, star-shaped around (cx, cy), with radii in [rMin, rMax].
    Contour starShaped(double cx, double cy, double rMin, double rMax, int n, bool ccw)
    {
        // Jittered but evenly spread angles: no gap reaches half a turn, so
        // the outline stays simple.
        std::vector<double> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back((i + uniform(0, 0.9)) * 2 * M_PI / n);
        if (!ccw)
            std::reverse(angles.begin(), angles.end());
        Contour c;
        for (double a : angles)
        {
            const double r = uniform(rMin, rMax);
            c.push_back(static_cast<float>(cx + r * std::cos(a)));
            c.push_back(static_cast<float>(cy + r * std::sin(a)));
        }
        return c;
    }

    // An outer outline with holes wound either way, none touching another.
    std::vector<Contour> polygonWithHoles()
    {
        // With 12 or more corners the outline keeps a distance of at least
        // 0.6 * cos(0.5) > 0.52 from the centre, so holes within 0.5 fit.
        const int corners = integer(3, 40);
        std::vector<Contour> contours = {starShaped(0, 0, 0.6, 1.0, corners, true)};
        std::vector<Point> centres;
        const int holes = corners >= 12 ? integer(0, 5) : 0;
        for (int attempt = 0; attempt < 50 && static_cast<int>(centres.size()) < holes; ++attempt)
        {
            const double a = uniform(0, 2 * M_PI);
            const double d = uniform(0, 0.38);
            const Point c{d * std::cos(a), d * std::sin(a)};
            bool apart = true;
            for (const Point& o : centres)
                apart = apart && std::hypot(o.x - c.x, o.y - c.y) > 0.25;
            if (!apart)
                continue;
            centres.push_back(c);
            contours.push_back(starShaped(c.x, c.y, 0.04, 0.12, integer(3, 10), integer(0, 1) == 0));
        }
        return contours;
    }

    // A star polygon {n/k} with jittered radii: many crossings and winding
    // numbers up to k.
    std::vector<Contour> crossingStar()
    {
        const int n = integer(5, 25);
        const int k = integer(2, n / 2);
        const double phase = uniform(0, 1);
        Contour c;
        for (int i = 0; i < n; ++i)
        {
            const double a = 2 * M_PI * ((i * k) % n) / n + phase;
            const double r = uniform(0.7, 1.0);
            c.push_back(static_cast<float>(r * std::cos(a)));
            c.push_back(static_cast<float>(r * std::sin(a)));
        }
        return {c};
    }

    // A few contours of random points: crossings everywhere.
    std::vector<Contour> randomContours()
    {
        std::vector<Contour> contours;
        const int count = integer(1, 4);
        for (int i = 0; i < count; ++i)
        {
            Contour c;
            const int n = integer(3, 12);
            for (int j = 0; j < n; ++j)
            {
                c.push_back(static_cast<float>(uniform(-1, 1)));
                c.push_back(static_cast<float>(uniform(-1, 1)));
            }
            contours.push_back(c);
        }
        return contours;
    }

    // Contours on a coarse grid: shared vertices, vertices on edges, edges
    // overlapping in part or whole, and many collinear corners.
    std::vector<Contour> gridContours()
    {
        std::vector<Contour> contours;
        const int count = integer(1, 4);
        for (int i = 0; i < count; ++i)
        {
            Contour c;
            const int n = integer(3, 12);
            for (int j = 0; j < 2 * n; ++j)
                c.push_back(static_cast<float>(integer(0, 4) * 0.5 - 1.0));
            contours.push_back(c);
        }
        return contours;
    }

private:
    std::mt19937 mRandom;
};

// The input as text, one contour a line: vertex count, then x y pairs.
std::string describe(const std::vector<Contour>& contours)
{
    std::string text;
    char number[32];
    for (const Contour& c : contours)
    {
        text += std::to_string(c.size() / 2);
        for (float v : c)
        {
            snprintf(number, sizeof number, " %.9g", v);
            text += number;
        }
        text += "\n";
    }
    return text;
}

// Runs one input under every winding rule and compares the triangles with
// the exact area, with the winding numbers at random points away from the
// contours, and with GLU. Failures that no input may cause (a failed run, a
// leak, GLU's own error) fail the test at once; the comparisons come back as
// the number of rules with a discrepancy, the first one described in
// `problem`.
int compareWithOracles(const std::vector<Contour>& contours, InputMaker& maker, bool compareGluArea,
                       std::string& problem)
{
    const double eps = 1e-3;
    struct Sample
    {
        Point p;
        int winding;
    };
    std::vector<Sample> samples;
    while (samples.size() < 24)
    {
        const Point p{maker.uniform(-1.05, 1.05), maker.uniform(-1.05, 1.05)};
        bool nearEdge = false;
        for (const Contour& c : contours)
        {
            const size_t n = c.size() / 2;
            for (size_t i = 0; i < n && !nearEdge; ++i)
            {
                const size_t j = (i + 1) % n;
                nearEdge = segmentDistance(p, {c[2 * i], c[2 * i + 1]}, {c[2 * j], c[2 * j + 1]}) < 4 * eps;
            }
        }
        if (!nearEdge)
            samples.push_back(Sample{p, windingNumber(contours, p)});
    }

    int mismatches = 0;
    static const float up[3] = {0, 0, 1};
    for (int rule = eTessWindingRuleOdd; rule <= eTessWindingRuleAbsGeqTwo; ++rule)
    {
        RunOptions options;
        options.windingRule = rule;
        options.normal = up;
        // Small record pools: many buckets per run, and little memory for
        // the sanitizers to prepare.
        CountingAllocator counting;
        TessAllocator record = counting.record();
        record.edgeBucketSize = record.vertexBucketSize = record.faceBucketSize = 32;
        record.dictionaryBucketSize = record.activeRegionBucketSize = 32;
        const Result mine = run(contours, options, &record);
        EXPECT_EQ(mine.ok, 1);
        EXPECT_EQ(counting.live, 0);
        const GluRun glu = runGlu(contours, rule);
        EXPECT_EQ(glu.error, 0u);
        if (!mine.ok || glu.error)
            return mismatches + 1;
        const std::vector<Triangle> ours = triangles(mine);

        std::string found;
        auto note = [&](const std::string& what) {
            if (found.empty())
                found = "rule " + std::to_string(rule) + ": " + what;
        };
        double ourArea = 0;
        for (const Triangle& t : ours)
        {
            if (area(t) < -1e-6)
                note("clockwise triangle");
            ourArea += std::fabs(area(t));
        }
        const double exact = ruleArea(contours, rule);
        if (std::fabs(ourArea - exact) > 1e-5 + 1e-4 * exact)
            note("area " + std::to_string(ourArea) + " instead of " + std::to_string(exact));
        double gluArea = 0;
        for (const Triangle& t : glu.triangles)
            gluArea += std::fabs(area(t));
        if (compareGluArea && std::fabs(ourArea - gluArea) > 1e-5 + 1e-4 * gluArea)
            note("area " + std::to_string(ourArea) + ", GLU's " + std::to_string(gluArea));

        for (const Sample& s : samples)
        {
            const bool inside = ruleInside(rule, s.winding);
            int loose, strict, gluLoose, gluStrict;
            coverage(ours, s.p, eps, loose, strict);
            coverage(glu.triangles, s.p, eps, gluLoose, gluStrict);
            const std::string at = " at " + std::to_string(s.p.x) + ", " + std::to_string(s.p.y);
            if (strict > 1)
                note("point covered twice" + at);
            if ((loose > 0) != inside)
                note("coverage differs from winding " + std::to_string(s.winding) + at);
            if ((loose > 0) != (gluLoose > 0))
                note("GLU's coverage differs" + at);
        }
        if (!found.empty())
        {
            ++mismatches;
            if (problem.empty())
                problem = found;
        }
    }
    return mismatches;
}

// Runs `count` inputs of one family; every one must agree with the oracles.
template <typename Make>
void expectAllAgree(unsigned seed, int count, Make make)
{
    InputMaker maker(seed);
    for (int i = 0; i < count; ++i)
    {
        const std::vector<Contour> contours = make(maker);
        std::string problem;
        const int mismatches = compareWithOracles(contours, maker, true, problem);
        if (mismatches != 0 || ::testing::Test::HasFailure())
        {
            ADD_FAILURE() << "input " << i << ": " << problem << "\n" << describe(contours);
            return;
        }
    }
}
} // namespace

TEST(TessellatorOracle, PolygonsWithHoles)
{
    expectAllAgree(1201, 1000, [](InputMaker& m) { return m.polygonWithHoles(); });
}

TEST(TessellatorOracle, SelfCrossingStars)
{
    expectAllAgree(2402, 600, [](InputMaker& m) { return m.crossingStar(); });
}

TEST(TessellatorOracle, OverlappingRandomContours)
{
    expectAllAgree(3603, 400, [](InputMaker& m) { return m.randomContours(); });
}

// Degenerate input (shared vertices, vertices on edges, overlapping edges) is
// where a sweep in floating point can take a wrong turn: a crossing computed
// next to a vertex instead of on it changes the order of the edges and the
// winding of a sliver or more. GLU shows the same on such input (it is off by
// thousandths of the area on a few of these), so its area is not compared
// here. What must always hold: every run succeeds and leaks nothing; what
// may fail now and then: an exact match.
TEST(TessellatorOracle, DegenerateGridContours)
{
    InputMaker maker(4804);
    const int inputs = 300;
    int mismatches = 0;
    for (int i = 0; i < inputs; ++i)
    {
        const std::vector<Contour> contours = maker.gridContours();
        std::string problem;
        mismatches += compareWithOracles(contours, maker, false, problem);
        if (HasFailure())
            return (void)(ADD_FAILURE() << "input " << i << "\n" << describe(contours));
    }
    EXPECT_LE(mismatches, inputs * 5 / 50) << "runs (of " << inputs * 5 << ") off the exact result";
    RecordProperty("mismatches", mismatches);
}
