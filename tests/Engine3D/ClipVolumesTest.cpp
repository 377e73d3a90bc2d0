/*
 * Tests cutting triangles by convex volumes: what survives, and which cut segments are recorded on
 * each plane. A point is inside a volume when its signed distance to every plane is negative; clip
 * volumes remove what they contain, and keep volumes protect it. Cut records are indexed by
 * volume, then plane, with the keep volumes before the clip volumes. Hand-worked cases compare
 * exact triangles and segments, while seeded random cases are checked against an independent
 * polygon clipper, interpolated attributes and inside tests. The helpers in the anonymous
 * namespace build inputs and flatten results into point lists for both kinds.
 */
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/VertexFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using engine3D::DynamicStorage;
using math::ConvexVolume;
using math::Plane;
using V3 = math::Vector3<float>;
using V2 = math::Vector2<float>;
using Segment = math::Segment3<float>;

namespace
{
// Serves both as the distance allowed between matching points and as the half width of the band
// around a plane where a point counts as lying on it.
constexpr float kTolerance = 1e-5f;
const float kRoot2 = std::sqrt(2.0f);

// The inside is where x, y, z dotted with the point plus d is negative: plane(0, 1, 0, -5) means y
// < 5, and plane(0, -1, 0, 5) means y > 5.
Plane plane(float x, float y, float z, float d)
{
    return Plane(V3(x, y, z), d);
}

DynamicStorage positionsOnly(const std::vector<V3>& points)
{
    DynamicStorage storage;
    storage.begin(engine3D::kPrimitiveModeTriangles, 0, false, false, false);
    storage.addGeometry(points, {}, {}, {});
    return storage;
}

std::vector<V3> positions(const DynamicStorage& storage)
{
    std::vector<V3> points;
    for (uint32_t i = 0; i < storage.getVertexCount(); ++i)
        points.push_back(storage.getVertexPosition(i));
    return points;
}

::testing::AssertionResult near(const std::vector<V3>& actual, const std::vector<V3>& expected)
{
    // Comparing the counts first keeps expected[i] in range below.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " points, expected " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i].distance(expected[i]) > kTolerance)
            return ::testing::AssertionFailure()
                   << "point " << i << " is " << actual[i].toString() << ", expected " << expected[i].toString();
    return ::testing::AssertionSuccess();
}

// Keeps each start before its end, so comparing the flat list also checks the direction of every
// segment.
std::vector<V3> endPoints(const std::vector<Segment>& segments)
{
    std::vector<V3> points;
    for (const Segment& s : segments)
    {
        points.push_back(s.start);
        points.push_back(s.end);
    }
    return points;
}

// Cut segments as start, end pairs per volume and plane; nullptr entries are
// not checked.
using ExpectedCuts = std::vector<std::vector<std::vector<V3>>>;

float triangleArea(const V3& a, const V3& b, const V3& c)
{
    return 0.5f * (b - a).cross(c - a).length();
}

float area(const std::vector<V3>& triangles)
{
    // The sum is held in double so that adding many small triangles loses little. Points left over
    // after the last full triple are ignored.
    double sum = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        sum += triangleArea(triangles[i], triangles[i + 1], triangles[i + 2]);
    return float(sum);
}

// Sutherland-Hodgman: the part of a convex polygon behind every plane.
std::vector<math::Vector3<double>> clipPolygon(std::vector<math::Vector3<double>> polygon, const ConvexVolume& volume)
{
    for (const Plane& p : volume)
    {
        const math::Vector3<double> n(p.normal.x, p.normal.y, p.normal.z);
        std::vector<math::Vector3<double>> kept;
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            const math::Vector3<double>& a = polygon[i];
            const math::Vector3<double>& b = polygon[(i + 1) % polygon.size()];
            // Signed distances in double, which keeps this reference more precise than the float
            // code it judges.
            const double da = n.dot(a) + p.d, db = n.dot(b) + p.d;
            if (da <= 0)
                kept.push_back(a);
            // The crossing lies da / (da - db) of the way from a to b: with da = -1 and db = 3
            // that is a quarter. An end exactly on the plane can be added twice, which does not
            // matter because a repeated point adds no area.
            if ((da < 0) != (db < 0) && da != db)
                kept.push_back(a + (b - a) * (da / (da - db)));
        }
        polygon = kept;
    }
    return polygon;
}

double polygonArea(const std::vector<math::Vector3<double>>& polygon)
{
    // In a flat convex polygon the fan's cross products all point the same way, so the length of
    // their sum is twice the area. Fewer than three points, as when everything was clipped away,
    // give 0.
    math::Vector3<double> sum(0, 0, 0);
    for (size_t i = 1; i + 1 < polygon.size(); ++i)
        sum += (polygon[i] - polygon[0]).cross(polygon[i + 1] - polygon[0]);
    return 0.5 * sum.length();
}

V3 randomPoint(std::mt19937& random, float extent)
{
    std::uniform_real_distribution<float> u(-extent, extent);
    return V3(u(random), u(random), u(random));
}

// Planes tangent to a sphere around a random centre: a closed convex volume.
ConvexVolume randomVolume(std::mt19937& random)
{
    const V3 centre = randomPoint(random, 0.5f);
    std::uniform_real_distribution<float> radius(0.3f, 1.2f);
    ConvexVolume volume;
    // Four to eight planes.
    const int count = 4 + int(random() % 5);
    for (int i = 0; i < count; ++i)
    {
        V3 n = randomPoint(random, 1.0f);
        n.normalize(1e-3f);
        // This d makes the signed distance at the centre equal to -radius. The centre is therefore
        // inside every plane by at least 0.3, and the volume is never empty.
        volume.push_back(Plane(n, -n.dot(centre) - radius(random)));
    }
    return volume;
}

// Points up to the tolerance outside a plane still count as inside. A volume without planes
// contains every point.
bool insideOrOn(const ConvexVolume& volume, const V3& p)
{
    for (const Plane& plane : volume)
        if (plane.distance(p) > kTolerance)
            return false;
    return true;
}

// The strict counterpart of insideOrOn: a point within the tolerance of a plane is not inside.
// Using this for clip volumes and the looser test for keep volumes stops rounding at a face from
// failing a test.
bool strictlyInside(const ConvexVolume& volume, const V3& p)
{
    for (const Plane& plane : volume)
        if (plane.distance(p) >= -kTolerance)
            return false;
    return true;
}
} // namespace

TEST(ClipVolumes, WorkedExamples)
{
    // At height y the triangle reaches from -(5 - y / 2) to 5 - y / 2, which gives the x values
    // below: 4 at y = 2, 2.5 at y = 5 and 2 at y = 6.
    const std::vector<V3> triangle = {{-5, 0, 0}, {5, 0, 0}, {0, 10, 0}};
    // The oblique planes are the lines y = x + r and y = r - x, since their offset 3 is multiplied
    // by the root of 2. They meet at (0, r) and cross y = 0 at -r and r.
    const float r = 3 * kRoot2;
    const ConvexVolume cube = {plane(1, 0, 0, -1), plane(-1, 0, 0, -1), plane(0, 1, 0, -1),
                               plane(0, -1, 0, -1), plane(0, 0, 1, -1),  plane(0, 0, -1, -1)};
    // Some cuts come in pieces because an earlier plane has already split the triangle. In the
    // quarter case the part below y = 5 is two triangles sharing the edge from (5,0) to (-2.5,5).
    // That edge crosses x = 0 at y = 10/3, where the recorded cut is divided.
    const struct
    {
        const char* name;
        std::vector<V3> input;
        std::vector<ConvexVolume> clip;
        std::vector<ConvexVolume> keep;
        // When false, the output column is left empty and only the cuts are compared.
        bool checkOutput;
        std::vector<V3> output;
        ExpectedCuts cuts;
    } cases[] = {
        {"cube",
         {{-2, 0, 0}, {0, 0, 0}, {-2, 0.5f, 0}},
         {cube},
         {},
         true,
         {{-2, 0, 0}, {-1, 0.25f, 0}, {-2, 0.5f, 0}, {-1, 0, 0}, {-1, 0.25f, 0}, {-2, 0, 0}},
         {{{}, {{-1, 0.25f, 0}, {-1, 0, 0}}, {}, {}, {}, {}}}},
        {"y < 5",
         triangle,
         {{plane(0, 1, 0, -5)}},
         {},
         true,
         {{-2.5f, 5, 0}, {2.5f, 5, 0}, {0, 10, 0}},
         {{{{2.5f, 5, 0}, {-2.5f, 5, 0}}}}},
        {"y > 5",
         triangle,
         {{plane(0, -1, 0, 5)}},
         {},
         true,
         {{-5, 0, 0}, {5, 0, 0}, {-2.5f, 5, 0}, {5, 0, 0}, {2.5f, 5, 0}, {-2.5f, 5, 0}},
         {{{{-2.5f, 5, 0}, {2.5f, 5, 0}}}}},
        {"quarter y < 5, x > 0",
         triangle,
         {{plane(0, 1, 0, -5), plane(-1, 0, 0, 0)}},
         {},
         false,
         {},
         {{{{2.5f, 5, 0}, {0, 5, 0}}, {{0, 10.0f / 3, 0}, {0, 0, 0}, {0, 5, 0}, {0, 10.0f / 3, 0}}}}},
        {"y > 5, x > 0",
         triangle,
         {{plane(0, -1, 0, 5), plane(-1, 0, 0, 0)}},
         {},
         false,
         {},
         {{{{0, 5, 0}, {2.5f, 5, 0}}, {{0, 10, 0}, {0, 5, 0}}}}},
        {"two volumes",
         triangle,
         {{plane(0, 1, 0, -2), plane(-1, 0, 0, 0)}, {plane(0, -1, 0, 6), plane(1, 0, 0, 0)}},
         {},
         false,
         {},
         {{{{4, 2, 0}, {0, 2, 0}}, {{0, 10.0f / 9, 0}, {0, 0, 0}, {0, 2, 0}, {0, 10.0f / 9, 0}}},
          {{{-2, 6, 0}, {0, 6, 0}}, {{0, 6, 0}, {0, 10, 0}}}}},
        {"keep volume inside the clip volume",
         triangle,
         {{plane(0, 1, 0, -5)}},
         {{plane(0, 1, 0, -2)}},
         true,
         {{-2.5f, 5, 0}, {2.5f, 5, 0}, {0, 10, 0}, {-5, 0, 0}, {5, 0, 0}, {-4, 2, 0}, {5, 0, 0}, {4, 2, 0}, {-4, 2, 0}},
         {{{{-4, 2, 0}, {4, 2, 0}}}, {{{2.5f, 5, 0}, {-2.5f, 5, 0}}}}},
        {"two oblique planes",
         triangle,
         {{plane(1 / kRoot2, -1 / kRoot2, 0, 3)}, {plane(-1 / kRoot2, -1 / kRoot2, 0, 3)}},
         {},
         true,
         {{-r, 0, 0}, {r, 0, 0}, {0, r, 0}},
         {{{{-r, 0, 0}, {0, r, 0}}}, {{{0, r, 0}, {r, 0, 0}}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DynamicStorage input = positionsOnly(c.input);
        DynamicStorage output;
        DynamicStorage::CutRecord cuts;
        input.clip(c.clip, c.keep, output, &cuts);
        if (c.checkOutput)
        {
            EXPECT_TRUE(near(positions(output), c.output));
        }
        // A record has an entry for every volume and every plane, even those that cut nothing, as
        // the empty lists of the cube case show.
        ASSERT_EQ(cuts.size(), c.cuts.size());
        for (size_t g = 0; g < cuts.size(); ++g)
        {
            ASSERT_EQ(cuts[g].size(), c.cuts[g].size()) << "volume " << g;
            // Segments run against the matching edge of the surviving triangle: for "y < 5" the
            // survivor has the edge from -2.5 to 2.5, and the segment goes from 2.5 to -2.5.
            for (size_t p = 0; p < cuts[g].size(); ++p)
                EXPECT_TRUE(near(endPoints(cuts[g][p]), c.cuts[g][p])) << "volume " << g << " plane " << p;
        }
    }
}

TEST(ClipVolumes, LongThinStripIsCutWithoutGaps)
{
    // The outline is 0.2 wide and over 4 high. Corner 0 lies in the middle of the slanted top
    // edge, so the fan built from it consists of long, narrow triangles.
    const V3 corners[6] = {{3.642801f, 1.966955f, 0}, {3.542801f, 1.866955f, 0}, {3.542801f, -2.323290f, 0},
                           {3.642801f, -2.423289f, 0}, {3.742801f, -2.523289f, 0}, {3.742801f, 2.066955f, 0}};
    std::vector<V3> fan;
    for (int k = 1; k + 1 < 6; ++k)
        fan.insert(fan.end(), {corners[0], corners[k], corners[k + 1]});
    // The normals are tilted by 8.7e-8, which at x = 3.7 shifts the cut by about 3e-7, far below
    // the tolerance. The first volume removes y < -1.035393, the second -0.818035 < y < 1.181964.
    const std::vector<ConvexVolume> clip = {
        {plane(8.7e-8f, 1, 0, 1.035393f)},
        {plane(8.7e-8f, 1, 0, -1.181964f), plane(-8.7e-8f, -1, 0, -0.818035f)}};
    DynamicStorage output;
    DynamicStorage::CutRecord cuts;
    positionsOnly(fan).clip(clip, {}, output, &cuts);

    // The direction follows from the side that survives: -1 where the strip remains above the
    // line, 1 where it remains below.
    const struct
    {
        size_t volume, plane;
        float y;
        float direction; // sign of every segment's x step
    } lines[] = {{0, 0, -1.035393f, -1}, {1, 0, 1.181964f, -1}, {1, 1, -0.818035f, 1}};
    for (const auto& line : lines)
    {
        SCOPED_TRACE(line.y);
        std::vector<std::pair<float, float>> spans;
        for (const Segment& s : cuts[line.volume][line.plane])
        {
            EXPECT_NEAR(s.start.y, line.y, kTolerance);
            EXPECT_NEAR(s.end.y, line.y, kTolerance);
            EXPECT_GT((s.end.x - s.start.x) * line.direction, 0.0f);
            spans.emplace_back(std::min(s.start.x, s.end.x), std::max(s.start.x, s.end.x));
        }
        // With the spans sorted by their left ends, one pass is enough to find a gap.
        std::sort(spans.begin(), spans.end());
        ASSERT_FALSE(spans.empty());
        EXPECT_NEAR(spans.front().first, 3.542801f, kTolerance);
        // The furthest x covered so far. A span may overlap earlier ones but must not begin beyond
        // this point; taking the maximum keeps a short span inside a longer one from pulling it
        // back.
        float reach = spans.front().second;
        for (const auto& span : spans)
        {
            EXPECT_LE(span.first, reach + kTolerance) << "gap before " << span.first;
            reach = std::max(reach, span.second);
        }
        EXPECT_NEAR(reach, 3.742801f, kTolerance);
    }
    // What survives: the band between the two lower cuts and the part above
    // the upper one.
    const float width = 3.742801f - 3.542801f;
    for (const V3& p : positions(output))
        EXPECT_TRUE((p.y >= -1.035393f - kTolerance && p.y <= -0.818035f + kTolerance) ||
                    p.y >= 1.181964f - kTolerance)
            << p.toString();
    const float fullArea = area(fan);
    // A loose lower bound: the band is 0.217 high, and the part above the upper cut is at least
    // 0.685 high at its lower side. Losing either piece's bulk would show here.
    EXPECT_GT(area(positions(output)), width * (0.21f + 0.5f));
    EXPECT_LT(area(positions(output)), fullArea);
}

TEST(ClipVolumes, VolumeRules)
{
    const std::vector<V3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const ConvexVolume around = {plane(1, 0, 0, -5), plane(-1, 0, 0, -5), plane(0, 1, 0, -5), plane(0, -1, 0, -5),
                                 plane(0, 0, 1, -5), plane(0, 0, -1, -5)};
    const ConvexVolume elsewhere = {plane(1, 0, 0, -20), plane(-1, 0, 0, 10)};
    const ConvexVolume facePlane = {plane(0, 0, 1, 0), plane(0, 0, -1, -1)}; // -1 < z < 0
    // A volume without planes contains everything, so as a clip volume it removes the whole
    // triangle and as a keep volume it saves it. Once there are keep volumes and no clip volumes,
    // whatever lies outside them is removed. A triangle lying exactly in a face is not inside and
    // survives uncut.
    const struct
    {
        const char* name;
        std::vector<ConvexVolume> clip;
        std::vector<ConvexVolume> keep;
        // Vertices in the output: 3 for the untouched triangle, 0 when it is gone.
        size_t survivors;
        size_t recorded; // cut segments of all planes
    } cases[] = {
        {"lying in a clip volume's face plane", {facePlane}, {}, 3, 0},
        {"keep wins over clip", {around}, {around}, 3, 0},
        {"keep volumes only, outside them", {}, {elsewhere}, 0, 0},
        {"keep volume without planes", {around}, {{}}, 3, 0},
        {"clip volume without planes", {{}, elsewhere}, {}, 0, 0},
        {"keep volume without planes, no clip volume", {}, {{}}, 3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicStorage output;
        DynamicStorage::CutRecord cuts;
        positionsOnly(triangle).clip(c.clip, c.keep, output, &cuts);
        EXPECT_EQ(output.getVertexCount(), c.survivors);
        size_t recorded = 0;
        for (const auto& volume : cuts)
            for (const auto& segments : volume)
                recorded += segments.size();
        EXPECT_EQ(recorded, c.recorded);
    }

    // Keep volumes only: the part outside is removed and its edges on the
    // keep volume's face are recorded.
    DynamicStorage output;
    DynamicStorage::CutRecord cuts;
    // The result is the part below y = 2, with its segment under volume 0, plane 0.
    positionsOnly({{-5, 0, 0}, {5, 0, 0}, {0, 10, 0}}).clip({}, {{plane(0, 1, 0, -2)}}, output, &cuts);
    EXPECT_TRUE(near(positions(output), {{-5, 0, 0}, {5, 0, 0}, {-4, 2, 0}, {5, 0, 0}, {4, 2, 0}, {-4, 2, 0}}));
    EXPECT_TRUE(near(endPoints(cuts[0][0]), {{-4, 2, 0}, {4, 2, 0}}));
}

TEST(ClipVolumes, WithoutPlanesTheOutputBecomesACopy)
{
    DynamicStorage input;
    input.begin(engine3D::kPrimitiveModeTriangles, 0, true, true, false);
    input.addGeometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {});
    DynamicStorage output;
    output.begin(engine3D::kPrimitiveModeTriangles, 0, true, true, false);
    // Six old vertices, and three stale cut entries below, show that the call replaces the
    // contents of both targets instead of adding to them.
    output.addGeometry({{7, 7, 7}, {8, 7, 7}, {7, 8, 7}, {7, 7, 9}, {8, 7, 9}, {7, 8, 9}}, {}, {}, {});
    DynamicStorage::CutRecord cuts(3);
    input.clip({}, {}, output, &cuts);
    ASSERT_EQ(output.getVertexCount(), 3u);
    // Comparing raw bytes over the full stride covers every attribute of the format, not just the
    // positions.
    EXPECT_EQ(std::memcmp(output.getVertices(), input.getVertices(), 3 * output.getFormat()->getStride()), 0);
    EXPECT_TRUE(cuts.empty());

    DynamicStorage fresh;
    // A storage that was never begun takes its format from the input, and the cut record may be
    // null.
    input.clip({}, {}, fresh, nullptr);
    EXPECT_EQ(fresh.getFormat()->getMask(), input.getFormat()->getMask());
    EXPECT_EQ(fresh.getVertexCount(), 3u);
}

TEST(ClipVolumes, ClipPolygonsMatchesClip)
{
    std::mt19937 random(89);
    for (int run = 0; run < 200; ++run)
    {
        std::vector<V3> points;
        for (int i = 0; i < 9; ++i)
            points.push_back(randomPoint(random, 2.0f));
        const std::vector<ConvexVolume> clip = {randomVolume(random)};
        const std::vector<ConvexVolume> keep = {randomVolume(random)};
        DynamicStorage output;
        DynamicStorage::CutRecord storageCuts, polygonCuts;
        positionsOnly(points).clip(clip, keep, output, &storageCuts);
        // The leftover point must vanish, or the exact comparison below would fail.
        std::vector<V3> clipped = {{1, 2, 3}};
        DynamicStorage::clipPolygons(points, clip, keep, clipped, &polygonCuts);
        // No tolerance here: both entry points have to give the same floats in the same order.
        ASSERT_EQ(clipped, positions(output));
        ASSERT_EQ(polygonCuts.size(), storageCuts.size());
    }
}

TEST(ClipVolumes, RandomTrianglesAgainstAConvexVolume)
{
    std::mt19937 random(20261212);
    int checked = 0;
    for (int run = 0; run < 10000; ++run)
    {
        const std::vector<V3> corners = {randomPoint(random, 2.0f), randomPoint(random, 2.0f),
                                         randomPoint(random, 2.0f)};
        const float inputArea = triangleArea(corners[0], corners[1], corners[2]);
        // The attribute check divides by n.dot(n), which is four times the squared area, so
        // slivers would magnify rounding errors.
        if (inputArea < 1e-2f)
            continue;
        DynamicStorage input;
        input.begin(engine3D::kPrimitiveModeTriangles, 3, true, true, false);
        const std::vector<V2> uv = {{0, 0}, {3, 1}, {-1, 2}};
        input.addGeometry(corners, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, uv, {});
        const ConvexVolume volume = randomVolume(random);
        DynamicStorage output;
        DynamicStorage::CutRecord cuts;
        input.clip({volume}, {}, output, &cuts);

        std::vector<math::Vector3<double>> polygon;
        for (const V3& c : corners)
            polygon.emplace_back(c.x, c.y, c.z);
        // With a single clip volume and no keep volume, the surviving area must be the input area
        // less the part inside the volume.
        const double removed = polygonArea(clipPolygon(polygon, volume));
        const double kept = area(positions(output));
        ASSERT_NEAR(kept, inputArea - removed, 1e-4 * inputArea + 1e-6) << "run " << run;

        // Every vertex carries the attributes of its place in the input triangle.
        const V3 e1 = corners[1] - corners[0], e2 = corners[2] - corners[0];
        const V3 n = e1.cross(e2);
        for (uint32_t i = 0; i < output.getVertexCount(); ++i)
        {
            const V3 q = output.getVertexPosition(i) - corners[0];
            // Barycentric weights of the vertex in the input triangle. At corner 1 q equals e1, so
            // b1 is 1 and b2 is 0; b0 takes the remainder so that the weights add up to 1.
            const float b1 = q.cross(e2).dot(n) / n.dot(n);
            const float b2 = e1.cross(q).dot(n) / n.dot(n);
            const float b0 = 1 - b1 - b2;
            // At the centroid, with all weights 1/3, this gives (2/3, 1).
            const V2 expected = uv[0] * b0 + uv[1] * b1 + uv[2] * b2;
            const V2 actual = output.getVertexTexCoord(i);
            ASSERT_NEAR(actual.x, expected.x, 1e-3f) << "run " << run;
            ASSERT_NEAR(actual.y, expected.y, 1e-3f) << "run " << run;
            const V3 normal = output.getVertexNormal(i);
            // Left unnormalized, because the output normals are expected to be blended linearly.
            const V3 interpolated = V3(0, 0, 1) * b0 + V3(0, 1, 0) * b1 + V3(1, 0, 0) * b2;
            // Each split re-packs the normal: truncation errors add up.
            ASSERT_NEAR(normal.x, interpolated.x, 0.05f) << "run " << run;
            ASSERT_NEAR(normal.y, interpolated.y, 0.05f) << "run " << run;
            ASSERT_NEAR(normal.z, interpolated.z, 0.05f) << "run " << run;
        }
        ++checked;
    }
    // Makes sure that skipping small triangles has not emptied the test.
    EXPECT_GT(checked, 9000);
}

TEST(ClipVolumes, RandomVolumesRemoveWhatTheyShould)
{
    std::mt19937 random(7);
    for (int run = 0; run < 1000; ++run)
    {
        std::vector<V3> points;
        for (int i = 0; i < 30; ++i)
            points.push_back(randomPoint(random, 2.0f));
        std::vector<ConvexVolume> clip, keep;
        // One to three clip volumes, then zero to two keep volumes, so runs without protection
        // occur as well.
        for (int k = int(random() % 3) + 1; k > 0; --k)
            clip.push_back(randomVolume(random));
        for (int k = int(random() % 3); k > 0; --k)
            keep.push_back(randomVolume(random));
        DynamicStorage output;
        DynamicStorage::CutRecord cuts;
        positionsOnly(points).clip(clip, keep, output, &cuts);
        const std::vector<V3> kept = positions(output);
        for (size_t i = 0; i + 2 < kept.size(); i += 3)
        {
            // The centroid stands for the whole triangle, since the cuts should leave no survivor
            // reaching across a clip boundary into removed space.
            const V3 centroid = (kept[i] + kept[i + 1] + kept[i + 2]) * (1.0f / 3);
            bool inClip = false, inKeep = false;
            for (const ConvexVolume& v : clip)
                inClip = inClip || strictlyInside(v, centroid);
            for (const ConvexVolume& v : keep)
                inKeep = inKeep || insideOrOn(v, centroid);
            // A survivor may lie within a clip volume only if a keep volume holds it too.
            ASSERT_FALSE(inClip && !inKeep) << "run " << run << " triangle " << i / 3;
        }
        for (size_t g = 0; g < cuts.size(); ++g)
        {
            // Maps a record index back to its volume: with two keep volumes, 0 and 1 are keep[0]
            // and keep[1], and 2 is clip[0].
            const ConvexVolume& volume = g < keep.size() ? keep[g] : clip[g - keep.size()];
            for (size_t p = 0; p < cuts[g].size(); ++p)
                for (const Segment& s : cuts[g][p])
                {
                    // Both ends must lie on the very plane they are filed under, so a segment
                    // recorded under the wrong index fails here.
                    ASSERT_LE(std::abs(volume[p].distance(s.start)), kTolerance) << "run " << run;
                    ASSERT_LE(std::abs(volume[p].distance(s.end)), kTolerance) << "run " << run;
                }
        }
    }
}
