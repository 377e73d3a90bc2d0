// Compares the tessellator with GLU's tessellator (an independent sweep-line
// implementation) and with winding numbers computed straight from the input,
// over random polygons with holes, self-crossing stars and overlapping
// contours, under every winding rule.

#include "Math/Tessellation/Tessellator.h"
#include "Tessellation/TessTestSupport.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <random>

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
    std::vector<const double*> pending;
    std::deque<std::array<double, 3>> combined;
    GLenum error = 0;
    GLenum mode = 0;
};

void APIENTRY gluBegin(GLenum mode, void* data)
{
    static_cast<GluRun*>(data)->mode = mode;
}

void APIENTRY gluEdgeFlag(GLboolean, void*)
{
    // Having this callback makes GLU give plain triangles only.
}

void APIENTRY gluVertex(void* vertex, void* data)
{
    GluRun* run = static_cast<GluRun*>(data);
    run->pending.push_back(static_cast<const double*>(vertex));
    if (run->pending.size() == 3)
    {
        Triangle t;
        for (int i = 0; i < 3; ++i)
            t[i] = Point{run->pending[i][0], run->pending[i][1]};
        run->triangles.push_back(t);
        run->pending.clear();
    }
}

void APIENTRY gluEnd(void*)
{
}

void APIENTRY gluCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data)
{
    GluRun* run = static_cast<GluRun*>(data);
    run->combined.push_back({coords[0], coords[1], coords[2]});
    *out = run->combined.back().data();
}

void APIENTRY gluError(GLenum error, void* data)
{
    static_cast<GluRun*>(data)->error = error;
}

GLdouble gluRule(int rule)
{
    static const GLdouble rules[] = {GLU_TESS_WINDING_ODD, GLU_TESS_WINDING_NONZERO, GLU_TESS_WINDING_POSITIVE,
                                     GLU_TESS_WINDING_NEGATIVE, GLU_TESS_WINDING_ABS_GEQ_TWO};
    return rules[rule];
}

GluRun runGlu(const std::vector<Contour>& contours, int rule)
{
    GluRun run;
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&gluBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&gluEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&gluVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&gluEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&gluCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&gluError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, gluRule(rule));
    gluTessNormal(tess, 0, 0, 1);

    std::vector<std::vector<std::array<double, 3>>> coords;
    for (const Contour& c : contours)
    {
        std::vector<std::array<double, 3>> points;
        for (size_t i = 0; i + 1 < c.size(); i += 2)
            points.push_back({c[i], c[i + 1], 0.0});
        coords.push_back(points);
    }
    gluTessBeginPolygon(tess, &run);
    for (auto& contour : coords)
    {
        gluTessBeginContour(tess);
        for (auto& p : contour)
            gluTessVertex(tess, p.data(), p.data());
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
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

private:
    std::mt19937 mRandom;
};

double signedArea(const Contour& c)
{
    double a = 0;
    const size_t n = c.size() / 2;
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = (i + 1) % n;
        a += static_cast<double>(c[2 * i]) * c[2 * j + 1] - static_cast<double>(c[2 * j]) * c[2 * i + 1];
    }
    return a / 2;
}

// Runs one input under every winding rule and checks the triangles against
// GLU's and against the winding numbers at random points away from the
// contours.
void compareWithOracles(const std::vector<Contour>& contours, InputMaker& maker, const std::string& label)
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

    static const float up[3] = {0, 0, 1};
    for (int rule = eTessWindingRuleOdd; rule <= eTessWindingRuleAbsGeqTwo; ++rule)
    {
        SCOPED_TRACE(label + ", rule " + std::to_string(rule));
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
        ASSERT_EQ(mine.ok, 1);
        EXPECT_EQ(counting.live, 0);
        const std::vector<Triangle> ours = triangles(mine);
        const GluRun glu = runGlu(contours, rule);
        ASSERT_EQ(glu.error, 0u);

        double ourArea = 0;
        for (const Triangle& t : ours)
        {
            EXPECT_GE(area(t), -1e-6) << "clockwise triangle";
            ourArea += std::fabs(area(t));
        }
        double gluArea = 0;
        for (const Triangle& t : glu.triangles)
            gluArea += std::fabs(area(t));
        EXPECT_NEAR(ourArea, gluArea, 1e-5 + 1e-4 * gluArea);

        for (const Sample& s : samples)
        {
            const bool inside = ruleInside(rule, s.winding);
            int loose, strict, gluLoose, gluStrict;
            coverage(ours, s.p, eps, loose, strict);
            coverage(glu.triangles, s.p, eps, gluLoose, gluStrict);
            EXPECT_LE(strict, 1) << "point covered twice at " << s.p.x << ", " << s.p.y;
            EXPECT_EQ(loose > 0, inside) << "at " << s.p.x << ", " << s.p.y << " winding " << s.winding;
            EXPECT_EQ(loose > 0, gluLoose > 0) << "GLU disagrees at " << s.p.x << ", " << s.p.y;
        }
    }
}
} // namespace

TEST(TessellatorOracle, PolygonsWithHoles)
{
    InputMaker maker(1201);
    for (int i = 0; i < 1000; ++i)
    {
        const std::vector<Contour> contours = maker.polygonWithHoles();
        compareWithOracles(contours, maker, "polygon " + std::to_string(i));

        // Under the odd rule the covered area is the outline's minus the holes'.
        double expected = signedArea(contours[0]);
        for (size_t h = 1; h < contours.size(); ++h)
            expected -= std::fabs(signedArea(contours[h]));
        RunOptions options;
        options.windingRule = eTessWindingRuleOdd;
        const Result r = run(contours, options);
        ASSERT_EQ(r.ok, 1);
        EXPECT_NEAR(totalArea(r), expected, 1e-4 * expected) << "polygon " << i;
        if (HasFailure())
        {
            for (const Contour& c : contours)
            {
                printf("%zu", c.size() / 2);
                for (float v : c)
                    printf(" %.9g", v);
                printf("\n");
            }
            return;
        }
    }
}

TEST(TessellatorOracle, SelfCrossingStars)
{
    InputMaker maker(2402);
    for (int i = 0; i < 600; ++i)
    {
        compareWithOracles(maker.crossingStar(), maker, "star " + std::to_string(i));
        if (HasFailure())
            return;
    }
}

TEST(TessellatorOracle, OverlappingRandomContours)
{
    InputMaker maker(3603);
    for (int i = 0; i < 400; ++i)
    {
        compareWithOracles(maker.randomContours(), maker, "contours " + std::to_string(i));
        if (HasFailure())
            return;
    }
}
